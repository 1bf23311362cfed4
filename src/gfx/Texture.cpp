/*
 * Builds textures whose sides follow the size rule, tracks the rectangle that holds every non-zero
 * texel together with a version counter, and derives per-row runs of visible texels from that
 * version only when they are asked for. Create sets up the padded row storage. Writers change
 * texels through MutableRow and then call Touched, which grows the content bounds and bumps the
 * version. Clear zeroes only the content bounds. RowRuns rebuilds the whole run index whenever the
 * version has moved since the last build, so the first call after any change pays for every row.
 */
#include "gfx/Texture.h"

#include <algorithm>

namespace tsumugi {
namespace {

// Opaque or transparent stretches shorter than this inside a partly transparent area are folded into
// it: a separate run would cost more than blending the few texels.
constexpr int32_t kFoldLength = 8;
// Texels added to each stored row: one 64-byte cache line.
constexpr size_t kRowPadding = 16;

}  // namespace

// The first candidate strictly above the side wins: a side of 8 gives 16, and a side of 100 gives
// 128.
int Texture::SizeFor(int pictureSide) {
    for (int size = 8; size <= 4096; size *= 2) {
        if (size > pictureSide) return size;
    }
    // No candidate is strictly greater than 4096, so sides of 4096 or more come back unchanged; a
    // 5000-wide picture gets a 5000-wide texture.
    return pictureSide;
}

std::optional<Texture> Texture::Create(int pictureWidth, int pictureHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0) return std::nullopt;
    const int width = SizeFor(pictureWidth);
    const int height = SizeFor(pictureHeight);
    // Since SizeFor returns the side itself above 4096, this is where pictures wider or taller
    // than kMaxSide are refused.
    if (width > kMaxSide || height > kMaxSide) return std::nullopt;
    Texture texture;
    texture.m_width = width;
    texture.m_height = height;
    texture.m_pictureWidth = pictureWidth;
    texture.m_pictureHeight = pictureHeight;
    texture.m_pitch = static_cast<size_t>(width) + kRowPadding;
    texture.m_pixels.Reset(texture.m_pitch * static_cast<size_t>(height));
    return texture;
}

void Texture::Touched(const TextureRect& rect) {
    const int x0 = std::max(rect.x, 0);
    const int y0 = std::max(rect.y, 0);
    // A negative width or height counts as 0, so such a rectangle clips to empty.
    const int x1 = std::min(rect.x + std::max(rect.width, 0), m_width);
    const int y1 = std::min(rect.y + std::max(rect.height, 0), m_height);
    // An empty clip returns before the version bump, so the cached runs stay valid.
    if (x0 >= x1 || y0 >= y1) return;
    // The version moves even when the bounds do not grow, because texels inside them may have
    // changed and the run index must be rebuilt.
    ++m_version;
    if (m_content.Empty()) {
        m_content = {x0, y0, x1 - x0, y1 - y0};
        return;
    }
    // Union of old bounds and the clipped rectangle: bounds {0,0,10,10} touched with {20,5,4,4}
    // become {0,0,24,10}.
    const int cx1 = std::max(m_content.x + m_content.width, x1);
    const int cy1 = std::max(m_content.y + m_content.height, y1);
    m_content.x = std::min(m_content.x, x0);
    m_content.y = std::min(m_content.y, y0);
    m_content.width = cx1 - m_content.x;
    m_content.height = cy1 - m_content.y;
}

// Zeroing only the content bounds clears the whole texture, because every texel outside them is
// already 0.
void Texture::Clear() {
    if (m_content.Empty()) return;
    for (int y = m_content.y; y < m_content.y + m_content.height; ++y)
        std::fill_n(MutableRow(y) + m_content.x, m_content.width, 0u);
    m_content = {};
    ++m_version;
}

std::span<const Texture::Run> Texture::RowRuns(int y) const {
    // m_runsVersion starts at UINT64_MAX and m_version at 0, so the first call always builds the
    // index; it is rebuilt even for an out-of-range y.
    if (m_runsVersion != m_version) BuildRuns();
    if (y < 0 || y >= m_height) return {};
    const size_t begin = m_runStart[static_cast<size_t>(y)];
    const size_t end = m_runStart[static_cast<size_t>(y) + 1];
    return std::span<const Run>(m_runs).subspan(begin, end - begin);
}

void Texture::BuildRuns() const {
    m_runs.clear();
    m_runStart.assign(static_cast<size_t>(m_height) + 1, 0);
    const int x0 = m_content.x;
    const int x1 = m_content.x + m_content.width;
    for (int y = 0; y < m_height; ++y) {
        // Every row records its start, so rows outside the content get an empty range [n, n).
        m_runStart[static_cast<size_t>(y)] = static_cast<uint32_t>(m_runs.size());
        if (m_content.Empty() || y < m_content.y || y >= m_content.y + m_content.height) continue;
        const uint32_t* row = Row(y);
        bool haveRun = false;
        Run current;
        int x = x0;
        while (x < x1) {
            const uint32_t a = row[x] >> 24;
            if (a == 0) {
                ++x;
                continue;
            }
            // One segment of the same class: all opaque or all partly transparent.
            const bool opaque = a == 255;
            const int start = x;
            while (x < x1) {
                const uint32_t b = row[x] >> 24;
                if (b == 0 || (b == 255) != opaque) break;
                ++x;
            }
            const Run segment{start, x - start, opaque};
            if (!haveRun) {
                current = segment;
                haveRun = true;
                continue;
            }
            // Two short or partial segments less than kFoldLength apart merge: opaque [0,3) and
            // opaque [5,8) become one partial run [0,8). An opaque segment of 8 or more texels
            // always starts a new run.
            const int32_t gap = segment.start - (current.start + current.length);
            const bool currentFoldable = !current.opaque || current.length < kFoldLength;
            const bool segmentFoldable = !segment.opaque || segment.length < kFoldLength;
            if (gap < kFoldLength && currentFoldable && segmentFoldable) {
                current.length = segment.start + segment.length - current.start;
                // The merged run stays opaque only when both parts are opaque and touch; any
                // folded gap holds alpha-0 texels, which must be blended, not copied.
                current.opaque = current.opaque && segment.opaque && gap == 0;
            } else {
                m_runs.push_back(current);
                current = segment;
            }
        }
        if (haveRun) m_runs.push_back(current);
    }
    m_runStart[static_cast<size_t>(m_height)] = static_cast<uint32_t>(m_runs.size());
    // Stamping the version last marks the index as matching the current texels.
    m_runsVersion = m_version;
}

}  // namespace tsumugi
