// Drawing the menu bar (MenuBar.h): the strip with the five titles, and the open pop-up with its items,
// key hints, separators, grey items and check marks.  The renderer calls these at every presentation in
// windowed mode; they draw the model's current state.
#pragma once

#include "gfx/FrameSurface.h"

namespace tsumugi {

// Paints the strip rows of a windowed frame (kMenuBarHeight rows over the game area's width).
void PaintMenuStrip(const FrameSurface& strip);
// Paints the open pop-up over the game area (the output below the strip); nothing when none is open.
void PaintMenuPopup(const FrameSurface& output);
// True when the strip would look different from the last one painted (grey states, the open title).
bool MenuStripLooksChanged();

void ResetMenuBarPainter();

}  // namespace tsumugi
