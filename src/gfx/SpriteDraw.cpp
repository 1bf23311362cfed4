#include "gfx/SpriteDraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "gfx/Blend.h"

namespace tsumugi {
namespace {

// A distance below any gap between a sample point and a texel edge that the positions and scales in use
// can produce: it keeps 2.9999999 (a rounding of 3) from selecting texel 2.
constexpr double kSpriteSampleEpsilon = 1e-7;
constexpr int64_t kPrefetchRows = 2;

bool IsWholePixel(float v) {
    return std::floor(v) == v && v > -1e9f && v < 1e9f;
}

// One-to-one drawing at whole-pixel positions: runs of opaque texels are copied (when the colour does
// not tint them), partly transparent runs are blended, transparent texels are never visited.
void DrawUnscaled(const FrameSurface& target, const Texture& texture, int x, int y, uint32_t colour) {
    const TextureRect& content = texture.ContentBounds();
    if (content.Empty()) return;
    const int64_t rowBegin = std::max<int64_t>(content.y, -int64_t{y});
    const int64_t rowEnd = std::min<int64_t>(content.y + content.height, int64_t{target.height} - y);
    const int64_t colBegin = std::max<int64_t>(content.x, -int64_t{x});
    const int64_t colEnd = std::min<int64_t>(content.x + content.width, int64_t{target.width} - x);
    if (rowBegin >= rowEnd || colBegin >= colEnd) return;
    const bool white = colour == 0xFFFFFFFFu;
    for (int64_t ty = rowBegin; ty < rowEnd; ++ty) {
        const uint32_t* src = texture.Row(static_cast<int>(ty));
        uint32_t* dst = target.Row(static_cast<int>(ty + y));
        if (ty + kPrefetchRows < rowEnd) {
            // Texture rows lie a texture width apart, which the processor's own prefetching does not
            // follow across pages: ask for the row a little ahead, line by line.
            const char* ahead =
                reinterpret_cast<const char*>(texture.Row(static_cast<int>(ty + kPrefetchRows)) + colBegin);
            const size_t bytes = static_cast<size_t>(colEnd - colBegin) * sizeof(uint32_t);
            for (size_t line = 0; line < bytes; line += 64)
                __builtin_prefetch(ahead + line);
        }
        for (const Texture::Run& run : texture.RowRuns(static_cast<int>(ty))) {
            const int64_t start = std::max<int64_t>(run.start, colBegin);
            const int64_t end = std::min<int64_t>(int64_t{run.start} + run.length, colEnd);
            if (start >= end) continue;
            const size_t count = static_cast<size_t>(end - start);
            uint32_t* out = dst + (start + x);
            if (white && run.opaque) {
                std::memcpy(out, src + start, count * sizeof(uint32_t));
            } else if (white) {
                blend::OverRow(out, src + start, count);
            } else {
                blend::OverRowModulated(out, src + start, count, colour);
            }
        }
    }
}

// For each frame pixel of [first, last) along one axis, the texel it samples; pixels whose texel lies
// outside [lowTexel, highTexel) are trimmed from both ends (the mapping is monotonic).
struct AxisMap {
    int64_t first = 0;
    std::vector<int32_t> texels;
};

AxisMap MapAxis(double position, double scale, int textureSide, int frameSide, int lowTexel, int highTexel) {
    AxisMap map;
    const double low = position * scale;
    const double high = (position + textureSide) * scale;
    const int64_t first = std::max<int64_t>(static_cast<int64_t>(std::ceil(std::max(low, -1e12))), 0);
    const int64_t last = std::min<int64_t>(static_cast<int64_t>(std::ceil(std::min(high, 1e12))), frameSide);
    map.first = first;
    for (int64_t i = first; i < last; ++i) {
        const double t = std::floor((static_cast<double>(i) - low) / scale + kSpriteSampleEpsilon);
        const int32_t texel = static_cast<int32_t>(std::clamp(t, 0.0, static_cast<double>(textureSide - 1)));
        if (texel < lowTexel || texel >= highTexel) {
            if (map.texels.empty())
                map.first = i + 1;
            else
                break;
            continue;
        }
        map.texels.push_back(texel);
    }
    return map;
}

void DrawScaled(const FrameSurface& target, const Texture& texture, double x, double y, uint32_t colour,
                double scaleX, double scaleY) {
    const TextureRect& content = texture.ContentBounds();
    if (content.Empty()) return;
    const AxisMap columns =
        MapAxis(x, scaleX, texture.Width(), target.width, content.x, content.x + content.width);
    const AxisMap rows =
        MapAxis(y, scaleY, texture.Height(), target.height, content.y, content.y + content.height);
    if (columns.texels.empty() || rows.texels.empty()) return;
    for (size_t r = 0; r < rows.texels.size(); ++r) {
        uint32_t* dst = target.Row(static_cast<int>(rows.first + static_cast<int64_t>(r))) + columns.first;
        blend::OverRowSampled(dst, texture.Row(rows.texels[r]), columns.texels.data(), columns.texels.size(),
                              colour);
    }
}

}  // namespace

void DrawSprite(const FrameSurface& target, const Texture& texture, float x, float y, uint32_t colour,
                float scaleX, float scaleY) {
    if (!target.Valid() || (colour >> 24) == 0) return;
    if (!(scaleX > 0.0f) || !(scaleY > 0.0f)) return;
    if (scaleX == 1.0f && scaleY == 1.0f && IsWholePixel(x) && IsWholePixel(y)) {
        DrawUnscaled(target, texture, static_cast<int>(x), static_cast<int>(y), colour);
        return;
    }
    DrawScaled(target, texture, x, y, colour, scaleX, scaleY);
}

}  // namespace tsumugi
