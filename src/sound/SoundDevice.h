// The sound device: the platform's audio output fed by the engine's Mixer, opened by the first sound
// request and kept until the engine is reset, and the sound mode settled from the option DSNOUSE and
// the device.  Every mode plays through the one mixer with the channel rules of the DirectSound
// players (volumes, fades and loop counts work alike); the mode is told in the trace and the state
// dump.  A device that cannot be opened leaves the game playable and silent: every request then plays
// nothing.  End notices of the channels reach the window procedure as WM_DSOUND_END messages.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Message.h"
#include "sound/Mixer.h"

namespace tsumugi {

// Sent by a channel whose sound has ended or been stopped: wParam kDsoundEndWParam, lParam the channel.
constexpr uint32_t WM_DSOUND_END = platform::msg::WM_DSOUND_END;
constexpr uintptr_t kDsoundEndWParam = 0xFFFA;

// Sent by a channel whose sound starts another pass: wParam the channel, lParam 1 for its loop part.
// (A message of this engine's own, beside the players' end notices.)
constexpr uint32_t WM_SOUND_PASS = 0xFFFC;

enum class SoundMode : int { None = 0, DirectSound = 1, ThreeWaveOut = 2, SingleWaveOut = 3 };

struct SoundModeDecision {
    SoundMode mode = SoundMode::None;
    const char* reason = "";
};
// The mode from the first value of the option DSNOUSE and the device state (0 no device, 1 usable,
// 2 no buffer format, 3 no sample rate).
SoundModeDecision DecideSoundMode(int32_t dsnouse, int32_t deviceState);
const char* SoundModeName(SoundMode mode);

// ---- Per-game state of the device (reset by ResetSoundDevice) ----
extern int32_t g_SoundDeviceState;
extern SoundMode g_SoundMode;

// First call: opens the output, settles the mode and says so in the trace ("soundmode"); later calls
// do nothing.  False when no sound can be played.
bool OpenSoundDevice();
// The mixer of an open device; null when there is none (no device, or not opened yet).
Mixer* SoundMixer();
// A sound request could not be served: a `warning` trace event and a line on stderr.
void SoundWarning(const std::string& what, const std::string& file, const std::string& reason);

// Closes the output and drops every sound.
void ResetSoundDevice();

}  // namespace tsumugi
