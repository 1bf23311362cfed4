// The sound's own window timer: while a timed fade runs or a finished one has work pending, it ticks
// and advances it (SoundFadeTick, then FinishPendingFades), so fades move on even while the
// engine waits for the player.  The window procedure hands ticks of kSoundTimerId to SoundTimerTick.
#pragma once

#include <cstdint>

namespace tsumugi {

constexpr uint32_t kSoundTimerId = 0x534E;
// Short, so that a step falls due within a millisecond of its 50 ms mark (a step is taken only once
// its time has passed).
constexpr uint32_t kSoundTimerIntervalMs = 1;

// Starts the timer (a running one keeps its rhythm).
void ArmSoundTimer();
// One tick: the fades advance; the timer stops once no fade is left.
void SoundTimerTick();
// Whether a fade still needs ticks.
bool SoundFadesRunning();

void ResetSoundTimer();

}  // namespace tsumugi
