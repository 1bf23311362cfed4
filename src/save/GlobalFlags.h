// The scenario's 86 global flags (numbered 1..86): what the player has achieved across all games —
// endings and other unlocks that the extras consult.  In memory each flag is one byte that is either 0
// or the flag's bit; the flag file "SAVE\f_data.flg" carries them with the seen-picture marks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tsumugi {

constexpr int kGlobalFlagCount = 86;
// The flag that lets opcode 167 draw any of its four values again (the game has been completed).
constexpr int kGlobalFlagAnyRandom = 85;
// The flag set when the ending roll has run to its end.
constexpr int kGlobalFlagEndingSeen = 86;

// ---- Per-process flags (loaded once; never reset by a new game or a load) ----
extern std::array<uint8_t, kGlobalFlagCount> g_GlobalFlags;  // flag n is byte n − 1

// The bit that stands for flag n (1..86) in its byte, here and in the flag file: one of seven positions,
// cycling with the byte's index.
constexpr uint8_t GlobalFlagBit(int flag) {
    return static_cast<uint8_t>(1u << ((flag - 1) % 7));
}
constexpr bool IsGlobalFlagNumber(uint32_t flag) {
    return flag >= 1 && flag <= kGlobalFlagCount;
}

// False for a clear flag and for a number outside 1..86.
bool IsGlobalFlagSet(uint32_t flag);
// Sets flag n; returns true when it was clear before (the flag file must then be written).  Numbers
// outside 1..86 change nothing and return false.
bool SetGlobalFlag(uint32_t flag);

void ResetGlobalFlags();

}  // namespace tsumugi
