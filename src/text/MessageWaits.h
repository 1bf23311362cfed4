// The waits of the message instruction, each a wait over many frames with one entry point:
// - VoiceWait, the "W0" and "W1" items: until the voice ends, in 200 ms slices (W0 with g_WaitState 1,
//   a click ending it and stopping the voice, then 200 ms more; W1 without interruption).  Nothing
//   when no voice plays or the voice is switched off.
// - ItemWait, "Wn" with n ≥ 2: n × 100 ms, not cut short by clicks; nothing while fast-forward holds.
// - AutoPageWait, the page end in auto mode: max(page bytes × ASPEED, 100 × ASPEED) ms (0 with ASPEED
//   0), or, while a voice plays that is not switched off, until it ends in 200 ms slices.  A click ends
//   the wait (its press stops auto mode; during the voice wait the wait itself leaves auto mode).
#pragma once

#include <cstdint>

namespace tsumugi {

void VoiceWait(int32_t n);
void ItemWait(int64_t n);
// The computed auto-mode wait in ms for a page of `pageBytes` bytes.
uint32_t AutoPageWaitMs(int32_t pageBytes);
// Runs the auto-mode wait at a page end; true when auto mode is still on afterwards.
bool AutoPageWait();

}  // namespace tsumugi
