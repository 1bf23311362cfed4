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

// Frame columns [begin, end) of one row that later sprites cover; empty when begin >= end.
struct Cover {
    int32_t begin = 0;
    int32_t end = 0;
};

// One-to-one drawing at whole-pixel positions: runs of opaque texels are copied (when the colour does
// not tint them), partly transparent runs are blended, transparent texels are never visited.  With
// `covers` (one per frame row), the columns a row's cover names are left as they are.
void DrawUnscaled(const FrameSurface& target, const Texture& texture, int x, int y, uint32_t colour,
                  const Cover* covers = nullptr) {
    const TextureRect& content = texture.ContentBounds();
    if (content.Empty()) return;
    const int64_t rowBegin = std::max<int64_t>(content.y, -int64_t{y});
    const int64_t rowEnd = std::min<int64_t>(content.y + content.height, int64_t{target.height} - y);
    const int64_t colBegin = std::max<int64_t>(content.x, -int64_t{x});
    const int64_t colEnd = std::min<int64_t>(content.x + content.width, int64_t{target.width} - x);
    if (rowBegin >= rowEnd || colBegin >= colEnd) return;
    const bool white = colour == 0xFFFFFFFFu;
    // The covered columns of texture row ty, in texture columns (empty without covers).
    auto coverOf = [&](int64_t ty) -> std::pair<int64_t, int64_t> {
        if (!covers) return {0, 0};
        const Cover& c = covers[ty + y];
        return {int64_t{c.begin} - x, int64_t{c.end} - x};
    };
    // Texture rows lie a texture width apart, which the processor's own prefetching does not follow
    // across pages: ask for the part of a row a little ahead that will be drawn, line by line.
    auto prefetch = [&](int64_t ty, int64_t begin, int64_t end) {
        if (begin >= end) return;
        const char* from = reinterpret_cast<const char*>(texture.Row(static_cast<int>(ty)) + begin);
        const size_t bytes = static_cast<size_t>(end - begin) * sizeof(uint32_t);
        for (size_t line = 0; line < bytes; line += 64)
            __builtin_prefetch(from + line);
    };
    for (int64_t ty = rowBegin; ty < rowEnd; ++ty) {
        const auto [coverBegin, coverEnd] = coverOf(ty);
        if (ty + kPrefetchRows < rowEnd) {
            const auto [aheadBegin, aheadEnd] = coverOf(ty + kPrefetchRows);
            if (aheadBegin >= aheadEnd) {
                prefetch(ty + kPrefetchRows, colBegin, colEnd);
            } else {
                prefetch(ty + kPrefetchRows, colBegin, std::min(colEnd, aheadBegin));
                prefetch(ty + kPrefetchRows, std::max(colBegin, aheadEnd), colEnd);
            }
        }
        if (coverBegin < coverEnd && coverBegin <= colBegin && coverEnd >= colEnd) continue;  // all covered
        const uint32_t* src = texture.Row(static_cast<int>(ty));
        uint32_t* dst = target.Row(static_cast<int>(ty + y));
        auto put = [&](int64_t start, int64_t end, bool opaque) {
            if (start >= end) return;
            const size_t count = static_cast<size_t>(end - start);
            uint32_t* out = dst + (start + x);
            if (white && opaque) {
                std::memcpy(out, src + start, count * sizeof(uint32_t));
            } else if (white) {
                blend::OverRow(out, src + start, count);
            } else {
                blend::OverRowModulated(out, src + start, count, colour);
            }
        };
        for (const Texture::Run& run : texture.RowRuns(static_cast<int>(ty))) {
            const int64_t start = std::max<int64_t>(run.start, colBegin);
            const int64_t end = std::min<int64_t>(int64_t{run.start} + run.length, colEnd);
            if (start >= end) continue;
            if (coverBegin >= coverEnd || end <= coverBegin || start >= coverEnd) {
                put(start, end, run.opaque);
            } else {
                put(start, coverBegin, run.opaque);
                put(coverEnd, end, run.opaque);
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

bool IsOneToOne(const Sprite& s) {
    return s.scaleX == 1.0f && s.scaleY == 1.0f && IsWholePixel(s.x) && IsWholePixel(s.y);
}

// Adds the opaque runs a one-to-one untinted sprite lays on each frame row to `covers`.  One interval per
// row is kept: a run touching it joins it, a run apart from it replaces it when longer.
void AddCovers(const FrameSurface& target, const Sprite& s, Cover* covers) {
    const Texture& texture = *s.texture;
    const TextureRect& content = texture.ContentBounds();
    const int64_t x = static_cast<int64_t>(s.x), y = static_cast<int64_t>(s.y);
    const int64_t rowBegin = std::max<int64_t>(content.y, -y);
    const int64_t rowEnd = std::min<int64_t>(int64_t{content.y} + content.height, int64_t{target.height} - y);
    for (int64_t ty = rowBegin; ty < rowEnd; ++ty) {
        Cover& cover = covers[ty + y];
        for (const Texture::Run& run : texture.RowRuns(static_cast<int>(ty))) {
            if (!run.opaque) continue;
            const int64_t begin64 = std::max<int64_t>(run.start + x, 0);
            const int64_t end64 = std::min<int64_t>(int64_t{run.start} + run.length + x, target.width);
            if (begin64 >= end64) continue;
            const auto begin = static_cast<int32_t>(begin64), end = static_cast<int32_t>(end64);
            if (cover.begin < cover.end && begin <= cover.end && end >= cover.begin) {
                cover.begin = std::min(cover.begin, begin);
                cover.end = std::max(cover.end, end);
            } else if (end - begin > cover.end - cover.begin) {
                cover = Cover{begin, end};
            }
        }
    }
}

}  // namespace

void DrawSprites(const FrameSurface& target, std::span<const Sprite> sprites) {
    if (!target.Valid()) return;
    // Kept from frame to frame: block n is the running cover, block i what lies above sprite i.
    thread_local std::vector<Cover> blocks;
    thread_local std::vector<uint8_t> covered;
    const size_t rows = static_cast<size_t>(target.height), n = sprites.size();
    blocks.resize((n + 1) * rows);
    covered.assign(n, 0);
    Cover* running = blocks.data() + n * rows;
    std::fill_n(running, rows, Cover{});
    // From the top sprite down: what the sprites above each one cover, then what it covers itself.
    bool anyCover = false;
    for (size_t i = n; i-- > 0;) {
        const Sprite& s = sprites[i];
        if (!s.texture || (s.colour >> 24) == 0 || !IsOneToOne(s)) continue;
        if (anyCover) {
            std::copy_n(running, rows, blocks.data() + i * rows);
            covered[i] = 1;
        }
        if (s.colour == 0xFFFFFFFFu) {
            AddCovers(target, s, running);
            anyCover = true;
        }
    }
    for (size_t i = 0; i < n; ++i) {
        const Sprite& s = sprites[i];
        if (!s.texture) continue;
        if (covered[i]) {
            DrawUnscaled(target, *s.texture, static_cast<int>(s.x), static_cast<int>(s.y), s.colour,
                         blocks.data() + i * rows);
        } else {
            DrawSprite(target, *s.texture, s.x, s.y, s.colour, s.scaleX, s.scaleY);
        }
    }
}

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
