// Condition operands in the scenario assembly language. The readable form follows how the script
// machine evaluates a condition word list:
//     v5 == 3 && !v6 || !(v7 <= v9)
// items joined by && or ||, combined strictly from left to right (no precedence, no grouping). An item is
// a variable (true when non-zero) or a comparison of a variable with a constant 0..16383 or a variable
// 0..16383 (== != < > <= >=). A '!' negates an item; the machine keeps that flag on the connector after
// the item, so the last item cannot be negated. The raw form lists the words themselves, each with
// bit 15 set: [0x8005, 0x8008, 0x8006]; it writes any list, including those the readable form cannot
// (other operator or connector codes, chained comparisons, odd or empty lists).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "lib/AsmTokenizer.h"

namespace tsumugi::tool {

// Readable text for the words, or nullopt when the readable form would not encode back to them.
std::optional<std::string> FormatReadableCondition(std::span<const uint16_t> terms);
// "[0x8005, 0x8008, 0x8006]".
std::string FormatRawCondition(std::span<const uint16_t> terms);
// The readable form when there is one, else the raw form.
std::string FormatCondition(std::span<const uint16_t> terms);

// Parses a condition (either form) from the cursor up to the next top-level ',' or the end of the
// statement, and appends its words. Returns an error with its line on bad input.
std::optional<AsmError> ParseCondition(TokenCursor& cursor, std::vector<uint16_t>& terms);

}  // namespace tsumugi::tool
