// The battle's part of a save record: the opponent's move statistics (field "battle statistics", 90
// unsigned 32-bit counters in [style][stage][pair][odd, even] order) and the damage table (field
// "battle damage", three signed 32-bit values per style), little-endian as every record field.
// Reading checks what it takes: a record of the wrong size or a negative damage value is refused with a
// message and leaves the battle as it was.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "battle/BattleState.h"

namespace tsumugi {

// Writes the two battle fields into a whole record; false (nothing written) for a record of the wrong
// size.
bool WriteBattleFields(std::span<uint8_t> record, const BattleState& state);
// Reads the two battle fields of a whole record into `state`; an empty string when taken, else what is
// wrong (and `state` unchanged).
std::string ReadBattleFields(std::span<const uint8_t> record, BattleState& state);

}  // namespace tsumugi
