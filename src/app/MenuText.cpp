/*
 * Draws Shift-JIS menu strings onto a frame surface. Each character is decoded to a code point,
 * and its glyph is taken from a cache that the gothic face fills on first use. Its coverage levels
 * are then blended into the target in the given colour. MenuTextWidth and DrawMenuText share one
 * lead-byte rule, so a measured string and the same string drawn always agree.
 */
#include "app/MenuText.h"

#include <algorithm>
#include <array>
#include <map>
#include <span>

#include "platform/ShiftJis.h"
#include "text/FontFaces.h"

namespace tsumugi {
namespace {

// Glyphs already rasterised, by character (a missing one is kept empty so it is not asked for again).
std::map<char32_t, GlyphRaster> g_MenuGlyphs;

// A failed render stores an empty raster, which DrawGlyphAt skips, so the face is asked only once
// per character.
const GlyphRaster& Glyph(char32_t ch) {
    auto it = g_MenuGlyphs.find(ch);
    if (it != g_MenuGlyphs.end()) return it->second;
    GlyphRaster raster;
    if (!g_FontFaces.Render(MessageFace::Gothic, kMenuTextHeight, false, ch, GlyphRender::Grey65, raster))
        raster = GlyphRaster{};
    return g_MenuGlyphs.emplace(ch, std::move(raster)).first->second;
}

// Mixes each of the three low bytes by coverage and forces alpha to 0xFF. For example, colour
// channel 255 over 0 at level 32 gives (255·32 + 0·32 + 32) / 64 = 128, where the +32 rounds to
// nearest.
uint32_t Blend(uint32_t under, uint32_t colour, unsigned level) {
    // level is the coverage 0..64.
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const unsigned a = (colour >> shift) & 0xFF, b = (under >> shift) & 0xFF;
        out |= ((a * level + b * (64 - level) + 32) / 64) << shift;
    }
    return out;
}

void DrawGlyphAt(const FrameSurface& target, int cellX, int cellY, const GlyphRaster& g, uint32_t colour) {
    // Rasters whose level table is shorter than width × rows are refused, which keeps the indexing
    // below in range.
    if (g.width <= 0 || g.rows <= 0 || g.levels.size() < static_cast<size_t>(g.width) * g.rows) return;
    for (int r = 0; r < g.rows; ++r) {
        const int y = cellY + g.top + r;
        if (y < 0 || y >= target.height) continue;
        uint32_t* row = target.Row(y);
        for (int k = 0; k < g.width; ++k) {
            const int x = cellX + g.left + k;
            if (x < 0 || x >= target.width) continue;
            const unsigned level = std::min<unsigned>(g.levels[static_cast<size_t>(r) * g.width + k], 64);
            if (level) row[x] = Blend(row[x], colour, level);
        }
    }
}

}  // namespace

int MenuTextWidth(std::string_view sjis) {
    int width = 0;
    for (size_t i = 0; i < sjis.size();) {
        // A lead byte that is the string's last byte counts as a one-byte character, as in
        // DrawMenuText. For example, "AB" followed by one two-byte character measures 6 + 6 + 12 =
        // 24.
        const bool wide = platform::IsSjisLeadByte(static_cast<uint8_t>(sjis[i])) && i + 1 < sjis.size();
        width += wide ? kMenuTextHeight : kMenuTextHeight / 2;
        i += wide ? 2 : 1;
    }
    return width;
}

void DrawMenuText(const FrameSurface& target, int x, int y, std::string_view sjis, uint32_t colour) {
    if (!target.Valid()) return;
    int pen = x;
    for (size_t i = 0; i < sjis.size();) {
        const bool wide = platform::IsSjisLeadByte(static_cast<uint8_t>(sjis[i])) && i + 1 < sjis.size();
        const size_t length = wide ? 2 : 1;
        const std::array<uint8_t, 2> code = {static_cast<uint8_t>(sjis[i]),
                                             wide ? static_cast<uint8_t>(sjis[i + 1]) : uint8_t{0}};
        // Spaces, control codes and bytes that fail to decode draw nothing but still move the pen.
        if (const auto ch = SjisCharacterToUnicode(std::span<const uint8_t>(code.data(), length));
            ch && *ch > 0x20)
            DrawGlyphAt(target, pen, y, Glyph(*ch), colour);
        pen += wide ? kMenuTextHeight : kMenuTextHeight / 2;
        i += length;
    }
}

void ResetMenuText() {
    g_MenuGlyphs.clear();
}

}  // namespace tsumugi
