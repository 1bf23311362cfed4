// The music channel: tracks "MUS\<prefix>M%03d.ogg" on mixer channel 0, their loop parts
// ("...M%03dL.ogg", which follow the first pass and loop), the waits for a track's end, timed and quick
// fades, cross-fades, fades handed to a screen transition, and the lowering of the music while a voice
// plays.  Volumes are in hundredths of a decibel and follow VolumeScale's arithmetic exactly; a timed
// fade moves in 50 ms steps driven by SoundFadeTick.  Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace tsumugi {

// percent × (volume + 3000) ÷ 100 − 3000, truncating toward zero.
int32_t VolumeScale(int32_t volume, int32_t percent);

// ---- Per-game music state (reset by ResetMusicChannel) ----
extern int32_t g_MusicTrack;      // track playing, or remembered while music is off; 0 none
extern int32_t g_MusicRequested;  // track most recently started
extern int32_t g_MusicLoops;      // loop argument of the playing track
extern int32_t
    g_MusicResumeLoops;  // loop argument to start the track again with; non-zero: a track is current
extern int32_t g_MusicHasLoopFile;
extern int32_t g_MusicLowered;  // 1 while a voice has the music lowered
extern int32_t g_MusicFadeState, g_MusicFadeSteps, g_MusicFadeCount, g_MusicFadeTarget;
extern uint32_t g_MusicFadeNextTick;
extern int32_t g_MusicNextTrack, g_MusicNextLoops, g_MusicNextDuration;
// Whether quick fades are handed to the next screen transition (the scenario switches it).
extern int32_t g_MusicFadesToTransition;

// "MUS\<prefix>M%03d.ogg"; tracks above 999 are refused (empty).
std::string MusicFileName(int32_t track);
// The loop part's name: "L" before each "." of the name.
std::string LoopFileName(const std::string& name);
// Whether a track has a loop part: tracks 1 to 17.
bool TrackHasLoopPart(int32_t track);

void PlayMusic(int32_t track, int32_t loops, int32_t wait);
void StopMusic();
// Blocks until the music ends; returns at once with music off or no track.  A wait of kind `key` that
// the player breaks stops the music.
void WaitMusicEnd(int32_t key);
void QuickFadeInMusic(int32_t track, int32_t loops, int32_t wait);
void QuickFadeOutMusic();
void FadeInMusic(int32_t track, int32_t loops, int32_t wait, int32_t duration);
void FadeOutMusic(int32_t duration);
void CrossFadeMusic(int32_t track, int32_t loops, int32_t wait, int32_t outDuration, int32_t inDuration);
// One 50 ms step of a running timed fade (rate-limited), then what a finished fade left pending.
void SoundFadeTick();
void MusicFadeTick(uint32_t now);
void FinishPendingFades();
// The transition's side of a fade.
int32_t TakeOverMusicFade();
void TransitionFadeStep(int step, int steps, int32_t start, int32_t last);
void EndTransitionFade();
// The three hooks a screen transition calls: at its start (takes a running fade over), before each
// frame, and at its end.
void BeginTransitionMusicFade();
void StepTransitionMusicFade(int step, int steps);

// A voice starts: the music is lowered and the voice effect falls silent.  A voice ends: both are
// raised again in five steps.
void CancelMusicFadeForVoice();
void LowerMusicForVoice();
void RestoreMusicVolume();
// Takes queued end notices of the music channel off the queue and forgets the track.
void DrainMusicEndNotices();
// The window procedure's reaction to the music channel's end notice.
void OnMusicEnded();
// The track began its loop part, or its beginning again.
void OnMusicPass(bool loopPart);

// The music's part of the state dump.
std::string MusicFadeName();

void ResetMusicChannel();

}  // namespace tsumugi
