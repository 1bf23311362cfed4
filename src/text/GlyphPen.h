// How text callers walk a Shift-JIS string: the length of the character at the pen, how far the pen
// moves after it, and where a tab (byte 9) takes the pen.  The message window and the widget labels
// move the pen themselves with these; glyph drawing only draws the cell at the pen.
#pragma once

#include <cstdint>

#include "platform/ShiftJis.h"

namespace tsumugi {

// 2 for a lead byte of code page 932, else 1.  A lead byte at the very end of a string is a
// character of one byte for the caller: it draws nothing and advances by one byte's width.
constexpr int CodeLength(uint8_t lead) {
    return platform::IsSjisLeadByte(lead) ? 2 : 1;
}

// A character of two bytes advances by height + 2, one of one byte by half of that (rounded down).
constexpr int PenAdvance(int codeLength, int height) {
    const int64_t full = int64_t{height} + 2;  // 64 bits: a script can set any height
    const int64_t advance = codeLength >= 2 ? full : full / 2;
    return advance > INT32_MAX ? INT32_MAX : static_cast<int>(advance);
}

// The next multiple of 4 x (height + 2) strictly to the right of `pen`.
constexpr int TabStop(int pen, int height) {
    const int64_t step = 4 * (int64_t{height} + 2);
    if (step <= 0) return pen;
    const int64_t p = pen;
    const int64_t below = (p >= 0 ? p / step : -((-p + step - 1) / step)) * step;  // floor to a multiple
    const int64_t next = below + step;
    return next > INT32_MAX ? pen : static_cast<int>(next);
}

}  // namespace tsumugi
