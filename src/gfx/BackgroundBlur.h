// The background blur the scenario can put on a rectangle of a background picture (the blur rectangle
// and effect of layer record 3).  It runs on the 24-bit colour image after the colour filter and before
// the texture is made:
//   kind 0   nothing
//   kind 1   a 3 × 3 box: every pixel of the rectangle except its one-pixel border becomes, per channel,
//            (sum of its 9 neighbours + 4) / 9
//   other    a cross of size s: every pixel becomes the rounded mean (sum + n / 2) / n of the n pixels
//            of the vertical and the horizontal segment of length s centred on it (offsets −s/2 ..
//            s − 1 − s/2), both clipped to the rectangle; the pixel itself counts once
// Each pass reads the result of the previous one.  The rectangle is in screen coordinates (y from the
// top; the image's rows are stored bottom row first) and is clipped to the picture.
#pragma once

#include <cstdint>
#include <span>

#include "gfx/LayerRecord.h"

namespace tsumugi {

// At most this many passes run, whatever the scenario asks (each pass touches the whole rectangle).
constexpr int32_t kMaxBlurPasses = 255;

// Blurs the colour image at the front of `picture` with `effect` inside `rect` (x, y, width, height).
// False when nothing was changed (kind 0, no passes, an empty rectangle, not a 24-bit colour image).
bool ApplyBlur(std::span<uint8_t> picture, const BlurEffect& effect, const BackgroundRect& rect);
// The same with the blur of layer record 3.
bool ApplyBackgroundBlur(std::span<uint8_t> picture);

}  // namespace tsumugi
