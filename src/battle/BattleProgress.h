// A fight in progress as a small block of its own: the step machine's state, style, stage, charge, hit
// points, the exchange's move and action, the hints and whether a battle runs.  The save record keeps
// only the statistics and the damage table (BattleSaveFields.h) and has no room for these, so a saved
// game that should resume mid-fight carries this block beside its record.
//
// The block is "BATL", a version, then 15 signed 32-bit little-endian values.  Decoding checks every
// value against the range the rules can produce (a style outside 1..3, a stage past the stages to win,
// hit points below 0 or above the maximum, ...) and refuses a damaged block with a message, leaving the
// battle as it was.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "battle/BattleState.h"

namespace tsumugi {

inline constexpr size_t kBattleProgressBytes = 8 + 15 * 4;

std::vector<uint8_t> EncodeBattleProgress(const BattleState& state);
// An empty string when taken, else what is wrong (and `state` unchanged).
std::string DecodeBattleProgress(std::span<const uint8_t> block, BattleState& state);

}  // namespace tsumugi
