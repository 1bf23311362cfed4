// Composing a part picture onto a base picture (the composite pictures of "CG\EVINFO.BIN"): the part's
// top-left lands at (x, y) of the base, counted from the base's top-left.  Per pixel, with the part's
// mask byte m: 255 keeps the base pixel, 0 takes the part pixel, anything between mixes each channel as
// (m × base) >> 8 + ((255 − m) × part) >> 8.  Only the base's colour image changes; its mask stays.
#pragma once

#include <cstdint>
#include <span>

namespace tsumugi {

// `base` and `part` are the loaded bytes of the two pictures.  Columns and rows of the part outside the
// base are clipped.  A part without a mask is composed as opaque.  Nothing happens (false) unless both
// are valid 24-bit colour pictures.
bool ComposePart(std::span<uint8_t> base, std::span<const uint8_t> part, int x, int y);

}  // namespace tsumugi
