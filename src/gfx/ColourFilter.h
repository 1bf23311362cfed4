// Colour filters, applied to a picture's 24-bit colour image after it is unpacked and before it becomes
// a texture (the mask is never touched).  Names are compared exactly, whole string:
//
//   "NONE", "NULL"  nothing
//   "MONO"          every channel (b + g + r + 1) / 3
//   "REVMONO"       v = r·298/1000 + g·587/1000 + b·114/1000 (each term divided on its own); every
//                   channel v XOR 255
//   "TDOWN"         every channel halved
//   "SEPIA"         x = 0.298912·r + 0.586611·g + 0.114477·b in single precision; blue, green, red =
//                   truncate(x × 145/255, x × 200/255, x × 240/255) with the factors as floats
//   "BLACK"/"WHITE" every colour byte 0 / 255
//   "NEGA"          every channel 255 − value
//   anything else   the tone table of that name (ToneTable.h); nothing when there is none
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "gfx/ArchiveFile.h"

namespace tsumugi {

enum class FilterResult : uint8_t {
    Nothing,     // "NONE" or "NULL"
    BuiltIn,     // one of the built-in filters was applied
    ToneTable,   // a tone table was applied
    NoTable,     // not built in and no tone table of that name: the colours stay
    NotColour24  // the picture is not a valid 24-bit colour image: nothing was changed
};

// True for the nine built-in names (the two that do nothing included).
bool IsBuiltInFilter(std::string_view name);

// Applies the filter `name` to the colour image at the front of `picture` (the loaded bytes).
FilterResult ApplyFilter(std::string_view name, std::span<uint8_t> picture,
                         const PictureFileOpener& open = OpenGameFile);

}  // namespace tsumugi
