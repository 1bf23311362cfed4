// The read-message flags: one bit per message number (0..81919) saying that the player has read that
// message, for skipping read text and for the read-text colour.  Bit n mod 8 of byte n / 8.  Kept in
// memory for the whole run; the flag file "SAVE\f_mess.flg" carries them across runs (FlagStore.h:
// MarkMessageRead tells the caller when a flag is newly set, which is when the file is written).
#pragma once

#include <array>
#include <cstdint>

namespace tsumugi {

constexpr int kReadFlagBytes = 10240;
constexpr int32_t kReadFlagCount = kReadFlagBytes * 8;

// ---- Per-process read flags (never reset by a new game or a load) ----
extern std::array<uint8_t, kReadFlagBytes> g_ReadFlags;

// False for −1 (no message) and any number outside the table.
bool IsMessageRead(int32_t message);
// Sets the flag; true when it was clear before.  Numbers outside the table change nothing.
bool MarkMessageRead(int32_t message);

void ResetReadFlags();

}  // namespace tsumugi
