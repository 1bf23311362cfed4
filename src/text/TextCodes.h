// The codes inside a message line: "@d" (or "@D") becomes the decimal value of the damage the battle
// last computed, "@e" (or "@E") the name of the technique of the player's current fighting style; an
// "@" before any other character is dropped and that character kept.  Everything else is copied byte
// for byte, a lead byte with its trail byte.
//
// The battle owns both numbers and the technique names; it hands them over with SetBattleTextSource.
// Until it does, "@d" gives "0" and "@e" nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tsumugi {

struct BattleTextValues {
    int32_t damage = 0;
    int32_t style = 0;  // 1..3 selects a technique name; other values give none
};
using BattleTextSource = BattleTextValues (*)();

// ---- Per-process text-code sources (reset by ResetTextCodes) ----
// The technique names by style 1..3 (Shift-JIS); the battle sets them with its data.
extern std::array<std::string, 3> g_TechniqueNames;
void SetBattleTextSource(BattleTextSource source);

// The line with its codes expanded.
std::string ExpandTextCodes(std::string_view line);

void ResetTextCodes();

}  // namespace tsumugi
