// WipeLine: the reveal of one line of story text, a wait over many frames with one entry point.
//
// The line's glyphs are drawn into the text images first (nothing uploaded).  Then the revealed length
// L grows by h + 2 pixels per step, one step every SPEED milliseconds (ASPEED in auto mode), until L
// reaches the line's width W plus 96.  Each step copies the revealed pixels x .. x + L of the line's h
// rows from the images into the text and shadow textures (the shadow two rows lower and two pixels to
// the right) and fades the last min(L, 96) revealed pixels: the pixel at x + L − 1 − k takes alpha ×
// P[95 − k] / 255, P being the wipe profile — the first 96 bytes of the mask of the picture "MSGGR" (its
// bottom row as stored); without that picture the profile is 255 throughout and the line is revealed
// in hard steps.  Pixels past the line's end are left alone.  Each step is presented.
//
// A click (g_WaitState no longer 1) or the window going inactive ends the reveal at once: the whole
// line (its h rows, from x to the image's right edge) is copied into the textures, and presented unless
// the window is inactive.  With the "wipe" trace family on, each step is traced.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "gfx/Texture.h"
#include "text/TextImage.h"

namespace tsumugi {

constexpr int kWipeProfileLength = 96;
using WipeProfile = std::array<uint8_t, kWipeProfileLength>;

void WipeLine(int x, int y, std::string_view text);

// One step for one image: the pixels left .. left + min(revealed, lineWidth) of rows top .. top + h go
// from the image into the texture, the last min(revealed, 96) of them faded by the profile.
void RevealWipeStep(Texture& texture, const TextImage& image, int left, int top, int h, int revealed,
                    int lineWidth, const WipeProfile& profile);

// The profile as WipeLine reads it from "MSGGR" (all 255 when it cannot be had).
WipeProfile LoadWipeProfile();

}  // namespace tsumugi
