// The credit lines of the ending roll: a fixed table of 146 Shift-JIS lines.  Lines 0 to 32 and 113 to
// 145 are empty, so that the roll starts and ends on a screen without text; 46 of the lines between
// carry the credits (headings and names), the others space them.
#pragma once

#include <string>
#include <vector>

namespace tsumugi {

constexpr int kCreditLineCount = 146;
constexpr int kFirstCreditLine = 33;

const std::vector<std::string>& CreditLines();

}  // namespace tsumugi
