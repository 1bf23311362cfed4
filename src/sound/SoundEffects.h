// The sound-effect channel (mixer channel 2): effects "SND\<prefix>W%03d.wav" played once, several
// times or endlessly, optionally waited for, and a queue of four effects played one at a time.  The
// option SE (0 on) switches effects; VOLUMESND and VOLUMEALL set their volume.  Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace tsumugi {

// ---- Per-game sound-effect state (reset by ResetSoundEffects) ----
extern int32_t g_SeCurrent;  // effect playing (or an endless one remembered while effects are off); 0 none
extern int32_t g_SeLoops;

// "SND\<prefix>W%03d.wav"; numbers above 999 give "".
std::string SoundEffectFileName(int32_t number);

// Starts effect `number` (0 stops the current one); with `wait` set, blocks until it has ended.
void PlaySe(int32_t number, int32_t loops, int32_t wait);
void StopSe();
void ClearSeQueue();
// Appends an effect when fewer than four are queued.
void QueueSe(int32_t number, int32_t loops);
// Plays the first queued effect at the effect volume, without making it the current effect.
void PlayQueuedSe();
// The effect channel's end notice.
void OnSeEnded();

void ResetSoundEffects();

}  // namespace tsumugi
