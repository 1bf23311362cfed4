// The voice-effect channel (mixer channel 1): "VSE\<prefix>V%03d.OGG" with its own volume and switch
// (option VOLUMEVSE: volume, then 0 on / non-zero off), fades and cross-fades in the music's
// arithmetic, and silenced while a voice speaks (the music's rise brings it back).  Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace tsumugi {

// ---- Per-game voice-effect state (reset by ResetVoiceEffects) ----
extern int32_t g_VseCurrent, g_VseLoops, g_VseRequested, g_VseRequestedLoops;
extern int32_t g_VseFadeState, g_VseFadeSteps, g_VseFadeCount, g_VseFadeTarget;
extern uint32_t g_VseFadeNextTick;
extern int32_t g_VseNextNumber, g_VseNextLoops, g_VseNextDuration;

// "VSE\<prefix>V%03d.OGG"; numbers above 999 give "".
std::string VoiceEffectFileName(int32_t number);
bool VoiceEffectsOff();
// VolumeScale(VOLUMEVSE, VOLUMEALL).
int32_t VoiceEffectVolume();

// Starts voice effect `number` (0 stops it).
void PlayVse(int32_t number, int32_t loops);
// Stops the voice effect and forgets it (and any fade), with or without a sound device.
void StopVse();
void FadeInVse(int32_t number, int32_t loops, int32_t wait, int32_t duration);
void FadeOutVse(int32_t duration);
void CrossFadeVse(int32_t number, int32_t loops, int32_t wait, int32_t outDuration, int32_t inDuration);
void DrainVseEndNotices();
// The voice-effect halves of SoundFadeTick, FinishPendingFades and the transition hooks.
void VseFadeTick(uint32_t now);
void FinishPendingVseFade();
void BeginTransitionVseFade();
void StepTransitionVseFade(int step, int steps);
void EndTransitionVseFade();
// A voice starts: a running fade settles and the channel falls silent.
void SilenceVseForVoice();
void SetVseVolume(int32_t volume);
int32_t VseVolume();
// The channel's end notice.
void OnVseEnded();

void ResetVoiceEffects();

}  // namespace tsumugi
