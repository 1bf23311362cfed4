// The menu bar's text: Shift-JIS strings of the menu model drawn with the gothic face (the face that
// stands in for the game's gothic message font), anti-aliased, onto a frame surface.
//
// Characters sit in cells kMenuTextHeight pixels high; a two-byte character advances the pen by the cell
// height and a one-byte character by half of it (the gothic face is fixed-pitch), so widths are known
// without rasterising.  Glyphs are rasterised once and kept.  A character the face cannot give draws
// nothing and still advances the pen.  Main thread only.
#pragma once

#include <cstdint>
#include <string_view>

#include "gfx/FrameSurface.h"

namespace tsumugi {

constexpr int kMenuTextHeight = 12;

// Width in pixels of the string drawn with DrawMenuText.
int MenuTextWidth(std::string_view sjis);
// Draws the string with its cells' top-left corner at (x, y), blending `colour` (0xAARRGGBB, alpha
// ignored) by the glyphs' coverage; whatever falls outside the surface is clipped.
void DrawMenuText(const FrameSurface& target, int x, int y, std::string_view sjis, uint32_t colour);

// Forgets the kept glyphs.
void ResetMenuText();

}  // namespace tsumugi
