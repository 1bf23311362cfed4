// The pixel arithmetic of glyph drawing, apart from fonts and images: the 80 x 80 scratch bitmap that
// monochrome glyphs are drawn into, the mapping of 65 coverage levels to alpha, and the two software
// filters that soften a monochrome drawing: the double-size box filter (gothic kind 0, drawn at twice
// the cell height) and the edge filter (the other kinds, drawn at the cell height).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "text/FontFaces.h"

namespace tsumugi {

inline constexpr int kGlyphScratchSide = 80;

// Rows top to bottom; a non-zero byte is ink.  Glyphs are drawn so that their cell ends at the
// bottom row: a cell of height h starts at row 80 - h.  Pixels outside the bitmap read as no ink.
class GlyphScratch {
  public:
    void Clear() { m_bits.fill(0); }
    bool Ink(int x, int y) const {
        return x >= 0 && y >= 0 && x < kGlyphScratchSide && y < kGlyphScratchSide &&
               m_bits[static_cast<size_t>(y * kGlyphScratchSide + x)] != 0;
    }
    void Set(int x, int y, uint8_t value) {
        if (x >= 0 && y >= 0 && x < kGlyphScratchSide && y < kGlyphScratchSide) {
            m_bits[static_cast<size_t>(y * kGlyphScratchSide + x)] = value;
        }
    }
    // Draws the ink of a rendered glyph whose cell top is at scratch row `cellTop`, cell column 0 at
    // scratch column 0; what falls outside the bitmap is dropped.
    void Draw(const GlyphRaster& glyph, int cellTop);

  private:
    std::array<uint8_t, kGlyphScratchSide * kGlyphScratchSide> m_bits{};
};

// Coverage level 0..64 to alpha: level x 255 / 64, truncated (64 -> 255, 32 -> 127, 1 -> 3).
constexpr uint8_t LevelToAlpha(int level) {
    return static_cast<uint8_t>((level * 255) >> 6);
}

// Alpha of the height x height cell from a drawing at twice the height whose cell starts at scratch
// row 80 - 2 x height: each cell pixel is a 2 x 2 block (alpha 0, 63, 127, 191 or 255), outer corners
// of strokes cut down by a quarter, inner corners filled by a quarter, strokes one block thin kept
// whole.  `alpha` gets height x height values, row-major.
void BoxFilter(const GlyphScratch& scratch, int height, std::vector<uint8_t>& alpha);

// Alpha of the height x height cell from a drawing at the height whose cell starts at scratch row
// 80 - height: ink on an outer corner becomes 170, background in an inner corner 85, the rest 255 or 0.
void EdgeFilter(const GlyphScratch& scratch, int height, std::vector<uint8_t>& alpha);

}  // namespace tsumugi
