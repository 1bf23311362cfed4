#include "gfx/QuadDraw.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gfx/Blend.h"

namespace tsumugi {
namespace {

// Positions are snapped to 1/256 pixel before coverage is decided, so that the two triangles of a
// quad agree exactly on their shared edge.
constexpr double kSubpixels = 256.0;
constexpr double kSampleEpsilon = 1e-7;
// Farther than any frame: corners beyond it are clamped so that the fixed-point products stay in range.
constexpr double kFarAway = 1 << 20;

struct FixedPoint {
    int64_t x = 0;
    int64_t y = 0;
};

FixedPoint Snap(const QuadVertex& v) {
    auto snap = [](float f) {
        const double d = std::isfinite(f) ? std::clamp(static_cast<double>(f), -kFarAway, kFarAway) : 0.0;
        return static_cast<int64_t>(std::llround(d * kSubpixels));
    };
    return {snap(v.x), snap(v.y)};
}

int32_t Texel(double coordinate, int side) {
    const double t = std::floor(coordinate * side + kSampleEpsilon);
    if (!std::isfinite(t)) return 0;
    const int64_t wrapped = static_cast<int64_t>(std::fmod(t, static_cast<double>(side)));
    return static_cast<int32_t>(wrapped < 0 ? wrapped + side : wrapped);
}

uint32_t Shade(uint32_t texel, uint32_t diffuse, uint32_t dst) {
    return blend::Over(blend::DiffuseAlphaMix(texel, diffuse), dst);
}

// ceil(a / b) for b > 0.
int64_t CeilDiv(int64_t a, int64_t b) {
    return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

// Edge function of the edge p→q at point s: positive on the inner side once the triangle is oriented.
int64_t Edge(const FixedPoint& p, const FixedPoint& q, int64_t sx, int64_t sy) {
    return (q.x - p.x) * (sy - p.y) - (q.y - p.y) * (sx - p.x);
}

// A sample exactly on an edge belongs to the triangle only when the edge is a top edge (horizontal,
// inside below it) or a left edge (inside to its right); elsewhere the edge must be passed strictly.
int64_t EdgeBias(const FixedPoint& p, const FixedPoint& q) {
    const bool top = p.y == q.y && q.x > p.x;
    const bool left = q.y < p.y;
    return (top || left) ? 0 : -1;
}

void DrawTriangle(const FrameSurface& target, const Texture& texture, QuadVertex a, QuadVertex b,
                  QuadVertex c) {
    FixedPoint pa = Snap(a), pb = Snap(b), pc = Snap(c);
    int64_t area = Edge(pa, pb, pc.x, pc.y);
    if (area == 0) return;
    if (area < 0) {
        std::swap(b, c);
        std::swap(pb, pc);
        area = -area;
    }
    const auto sub = static_cast<int64_t>(kSubpixels);
    const int64_t x0 = std::max<int64_t>(CeilDiv(std::min({pa.x, pb.x, pc.x}), sub), 0);
    const int64_t y0 = std::max<int64_t>(CeilDiv(std::min({pa.y, pb.y, pc.y}), sub), 0);
    const int64_t x1 = std::min<int64_t>(std::max({pa.x, pb.x, pc.x}) / sub + 1, target.width);
    const int64_t y1 = std::min<int64_t>(std::max({pa.y, pb.y, pc.y}) / sub + 1, target.height);
    const int64_t biasA = EdgeBias(pb, pc), biasB = EdgeBias(pc, pa), biasC = EdgeBias(pa, pb);
    const double inv = 1.0 / static_cast<double>(area);
    for (int64_t j = y0; j < y1; ++j) {
        uint32_t* row = target.Row(static_cast<int>(j));
        for (int64_t i = x0; i < x1; ++i) {
            const int64_t sx = i * sub, sy = j * sub;
            const int64_t ea = Edge(pb, pc, sx, sy), eb = Edge(pc, pa, sx, sy), ec = Edge(pa, pb, sx, sy);
            if (ea + biasA < 0 || eb + biasB < 0 || ec + biasC < 0) continue;
            const double wa = ea * inv, wb = eb * inv, wc = ec * inv;
            const double u = wa * a.u + wb * b.u + wc * c.u;
            const double v = wa * a.v + wb * b.v + wc * c.v;
            uint32_t diffuse = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const double ch = wa * blend::Channel(a.diffuse, shift) +
                                  wb * blend::Channel(b.diffuse, shift) +
                                  wc * blend::Channel(c.diffuse, shift);
                diffuse |= static_cast<uint32_t>(std::clamp(std::lround(ch), 0L, 255L)) << shift;
            }
            const uint32_t texel = texture.At(Texel(u, texture.Width()), Texel(v, texture.Height()));
            row[i] = Shade(texel, diffuse, row[i]);
        }
    }
}

// The common case: an axis-aligned rectangle whose texture coordinates run along its sides and whose
// four colours are equal.  Same coverage and sampling as the triangles, computed per row and column.
bool IsPlainRect(const Quad& q) {
    return q[0].x == q[1].x && q[2].x == q[3].x && q[0].y == q[2].y && q[1].y == q[3].y && q[0].u == q[1].u &&
           q[2].u == q[3].u && q[0].v == q[2].v && q[1].v == q[3].v && q[0].diffuse == q[1].diffuse &&
           q[0].diffuse == q[2].diffuse && q[0].diffuse == q[3].diffuse;
}

// Pixels [first, first + texels.size()) along one axis and the texel each samples.
struct AxisSamples {
    int64_t first = 0;
    std::vector<int32_t> texels;
};

AxisSamples SampleAxis(const QuadVertex& p, const QuadVertex& q, bool horizontal, int textureSide,
                       int frameSide) {
    const double ps =
        std::llround(std::clamp<double>(horizontal ? p.x : p.y, -kFarAway, kFarAway) * kSubpixels) /
        kSubpixels;
    const double qs =
        std::llround(std::clamp<double>(horizontal ? q.x : q.y, -kFarAway, kFarAway) * kSubpixels) /
        kSubpixels;
    const double pt = horizontal ? p.u : p.v;
    const double qt = horizontal ? q.u : q.v;
    AxisSamples samples;
    if (ps == qs) return samples;
    const int64_t first = std::max<int64_t>(static_cast<int64_t>(std::ceil(std::min(ps, qs))), 0);
    const int64_t last = std::min<int64_t>(static_cast<int64_t>(std::ceil(std::max(ps, qs))), frameSide);
    samples.first = first;
    for (int64_t i = first; i < last; ++i) {
        const double t = pt + (static_cast<double>(i) - ps) / (qs - ps) * (qt - pt);
        samples.texels.push_back(Texel(t, textureSide));
    }
    return samples;
}

void DrawPlainRect(const FrameSurface& target, const Texture& texture, const Quad& q) {
    if (!std::isfinite(q[0].u) || !std::isfinite(q[2].u) || !std::isfinite(q[0].v) || !std::isfinite(q[1].v))
        return;
    const AxisSamples columns = SampleAxis(q[0], q[2], true, texture.Width(), target.width);
    const AxisSamples rows = SampleAxis(q[1], q[0], false, texture.Height(), target.height);
    if (columns.texels.empty() || rows.texels.empty()) return;
    const uint32_t diffuse = q[0].diffuse;
    for (size_t r = 0; r < rows.texels.size(); ++r) {
        uint32_t* dst = target.Row(static_cast<int>(rows.first + static_cast<int64_t>(r))) + columns.first;
        const uint32_t* src = texture.Row(rows.texels[r]);
        if ((diffuse >> 24) == 255) {
            // An opaque vertex colour leaves the texel as it is.
            blend::OverRowSampled(dst, src, columns.texels.data(), columns.texels.size(), 0xFFFFFFFFu);
            continue;
        }
        for (size_t i = 0; i < columns.texels.size(); ++i)
            dst[i] = Shade(src[columns.texels[i]], diffuse, dst[i]);
    }
}

}  // namespace

Quad QuadTemplate() {
    Quad quad;
    const float uv[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        quad[i].u = uv[i][0];
        quad[i].v = uv[i][1];
    }
    return quad;
}

void SetRect(Quad& quad, float left, float top, float right, float bottom) {
    quad[0].x = left, quad[0].y = bottom;
    quad[1].x = left, quad[1].y = top;
    quad[2].x = right, quad[2].y = bottom;
    quad[3].x = right, quad[3].y = top;
}

void SetDiffuse(Quad& quad, uint32_t colour) {
    for (auto& v : quad)
        v.diffuse = colour;
}

void DrawQuad(const FrameSurface& target, const Quad& quad, const Texture* texture) {
    if (!texture || !target.Valid()) return;
    for (const QuadVertex& v : quad) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) return;  // a damaged quad shows nothing
    }
    if (IsPlainRect(quad)) {
        DrawPlainRect(target, *texture, quad);
        return;
    }
    DrawTriangle(target, *texture, quad[0], quad[1], quad[2]);
    DrawTriangle(target, *texture, quad[1], quad[3], quad[2]);
}

}  // namespace tsumugi
