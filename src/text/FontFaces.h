// FontFaces: the FreeType side of glyph drawing.  One FT_Library for the process; the gothic and the
// mincho face are opened on first use from the files FontLocator finds.  A glyph is asked for by face,
// cell height, boldness and Unicode character, and comes back as a bitmap placed in its cell.
//
// Size: the engine's font height is a cell height, the height of the character cell from the top of
// the tallest ascender to the bottom of the lowest descender as the font's Windows metrics give them
// (OS/2 usWinAscent + usWinDescent), not the em size.  A font asked for at cell height h is therefore
// scaled to an em of h x unitsPerEm / (winAscent + winDescent) pixels (about 0.93 h for the IPA gothic
// face), and its ascent, which puts the baseline in the cell, is winAscent scaled the same way, rounded.
// Faces without those metrics use their ascender and descender instead.
//
// Bold is drawn by thickening the outline (by 1/24 em, FreeType's usual emboldening strength): the
// installed faces have no bold member.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "text/FontLocator.h"

namespace tsumugi {

enum class GlyphRender {
    Grey65,  // anti-aliased, coverage in 65 levels 0..64
    Mono,    // one bit per pixel: 0 or 1
};

// A rendered glyph: levels[r * width + k] is the pixel at cell column left + k, cell row top + r
// (row 0 is the cell's top).  Parts may lie outside the cell.
struct GlyphRaster {
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    std::vector<uint8_t> levels;
};

// The Unicode character of one Shift-JIS character (1 or 2 bytes, code page 932); nullopt when the
// bytes are not exactly one valid character.
std::optional<char32_t> SjisCharacterToUnicode(std::span<const uint8_t> code);

class FontFaces {
  public:
    FontFaces() = default;
    ~FontFaces();
    FontFaces(const FontFaces&) = delete;
    FontFaces& operator=(const FontFaces&) = delete;

    // Renders `ch` at cell height `cellHeight`; false when the face is not installed, the height is not
    // positive or FreeType fails.  A character the face has no glyph for renders as the face's
    // missing-glyph symbol.
    bool Render(MessageFace face, int cellHeight, bool bold, char32_t ch, GlyphRender mode, GlyphRaster& out);
    // The ascent of the cell at that height; nullopt as for Render.
    std::optional<int> Ascent(MessageFace face, int cellHeight);
    // The file a face was opened from (empty when it is not open).
    std::string FileOf(MessageFace face) const;
    // Closes the faces and the library; the next Render opens them again (and looks the files up
    // again, so a changed TSUMUGI_FONT_* takes effect).
    void Close();

  private:
    struct Face;
    struct Size;
    Face* OpenFace(MessageFace face);
    Size* SizeFor(Face& face, int cellHeight);

    void* m_library = nullptr;  // FT_Library, kept opaque so that users need no FreeType headers
    Face* m_faces[2] = {nullptr, nullptr};
    bool m_tried[2] = {false, false};
    // Grey value to coverage level for the last grey count and result mode seen (-1: none yet).
    int m_levelGreys = -1;
    bool m_levelMono = false;
    std::array<uint8_t, 256> m_levelOfGrey{};
};

// Per process.
extern FontFaces g_FontFaces;

}  // namespace tsumugi
