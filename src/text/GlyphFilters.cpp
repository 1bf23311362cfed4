#include "text/GlyphFilters.h"

namespace tsumugi {

void GlyphScratch::Draw(const GlyphRaster& glyph, int cellTop) {
    for (int r = 0; r < glyph.rows; ++r) {
        for (int k = 0; k < glyph.width; ++k) {
            if (glyph.levels[static_cast<size_t>(r) * glyph.width + k] != 0) {
                Set(glyph.left + k, cellTop + glyph.top + r, 0xFF);
            }
        }
    }
}

void BoxFilter(const GlyphScratch& scratch, int height, std::vector<uint8_t>& alpha) {
    const int h = height > 0 ? height : 0;
    const int top = kGlyphScratchSide - 2 * h;
    std::vector<int> v(static_cast<size_t>(h) * h, 0);
    auto at = [&](int c, int r) -> int& { return v[static_cast<size_t>(r) * h + c]; };
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < h; ++c) {
            const int x = 2 * c, y = top + 2 * r;
            at(c, r) =
                scratch.Ink(x, y) + scratch.Ink(x + 1, y) + scratch.Ink(x, y + 1) + scratch.Ink(x + 1, y + 1);
        }
    }
    // One pass in scan order, in place: cells above and to the left already hold their new values.
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < h; ++c) {
            const bool hasUp = r > 0, hasLeft = c > 0;
            const int u = hasUp ? at(c, r - 1) : 0;
            const int l = hasLeft ? at(c - 1, r) : 0;
            const int d = r + 1 < h ? at(c, r + 1) : 0;
            const int rt = c + 1 < h ? at(c + 1, r) : 0;
            int& cell = at(c, r);
            // The pairs (U, L), (D, R), (D, L), (U, R); a pair with a missing cell above or left is
            // not tested.
            auto points = [&](auto test) {
                return (hasUp && hasLeft && test(u, l)) + test(d, rt) + (hasLeft && test(d, l)) +
                       (hasUp && test(u, rt));
            };
            if (cell == 4) {
                if (points([](int a, int b) { return a < 2 && b < 2; }) == 0) continue;
                const bool thinAcross = hasUp && u < 2 && d < 2;   // a stroke one cell high
                const bool thinDown = hasLeft && l < 2 && rt < 2;  // a stroke one cell wide
                if (!thinAcross && !thinDown) cell = 3;
            } else if (cell <= 1) {
                const int value = cell;
                if (points([value](int a, int b) { return a > value + 2 && b > value + 2; }) > 0) ++cell;
            }
        }
    }
    alpha.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        alpha[i] = static_cast<uint8_t>(v[i] * 255 / 4);
}

void EdgeFilter(const GlyphScratch& scratch, int height, std::vector<uint8_t>& alpha) {
    const int h = height > 0 ? height : 0;
    const int top = kGlyphScratchSide - h;
    alpha.assign(static_cast<size_t>(h) * h, 0);
    for (int r = 0; r < h; ++r) {
        const int y = top + r;
        // The tests that need the pixel below are not made on the bitmap's bottom row, those that
        // need the pixel to the left not in column 0.
        const bool hasDown = y < kGlyphScratchSide - 1;
        for (int c = 0; c < h; ++c) {
            const bool hasLeft = c > 0;
            const bool u = scratch.Ink(c, y - 1), d = scratch.Ink(c, y + 1);
            const bool l = scratch.Ink(c - 1, y), rt = scratch.Ink(c + 1, y);
            auto anyPair = [&](bool ink) {
                return (hasLeft && u == ink && l == ink) || (u == ink && rt == ink) ||
                       (hasDown && hasLeft && d == ink && l == ink) || (hasDown && d == ink && rt == ink);
            };
            uint8_t value = 0;
            if (scratch.Ink(c, y)) {
                const bool thinAcross = hasDown && !u && !d;
                const bool thinDown = hasLeft && !l && !rt;
                value = anyPair(false) && !thinAcross && !thinDown ? 170 : 255;
            } else {
                value = anyPair(true) ? 85 : 0;
            }
            alpha[static_cast<size_t>(r) * h + c] = value;
        }
    }
}

}  // namespace tsumugi
