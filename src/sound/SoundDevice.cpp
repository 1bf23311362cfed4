/*
 * Opens the platform audio output once per game and feeds it a Mixer whose end and pass callbacks
 * post window messages. It then settles the sound mode from DSNOUSE and from whether the output
 * opened. OpenSoundDevice latches g_DeviceOpened on its first call, so later calls return the
 * remembered result, even after a failure. ResetSoundDevice clears that latch, closes the output
 * and drops the mode players and the mixer, so the next request opens the device again.
 */
#include "sound/SoundDevice.h"

#include <cstdio>
#include <memory>

#include "core/Settings.h"
#include "platform/Platform.h"
#include "platform/ShiftJis.h"
#include "platform/Trace.h"
#include "sound/SoundPlayers.h"

namespace tsumugi {

int32_t g_SoundDeviceState = 0;
SoundMode g_SoundMode = SoundMode::None;

namespace {
std::unique_ptr<Mixer> g_Mixer;
bool g_DeviceOpened = false;
bool g_OutputOpen = false;
}  // namespace

// DSNOUSE wins over any device state, and every state other than 1 falls back to single-waveOut;
// OpenSoundDevice itself only passes 0 or 1. Example: dsnouse 0 with state 0 gives SingleWaveOut
// with the reason "no sound device".
SoundModeDecision DecideSoundMode(int32_t dsnouse, int32_t deviceState) {
    if (dsnouse != 0) return {SoundMode::ThreeWaveOut, "the option DSNOUSE asks for the waveOut players"};
    if (deviceState == 1) return {SoundMode::DirectSound, "the device is usable"};
    if (deviceState == 0) return {SoundMode::SingleWaveOut, "no sound device"};
    if (deviceState == 2) return {SoundMode::SingleWaveOut, "the device has no buffer format"};
    return {SoundMode::SingleWaveOut, "the device has no sample rate"};
}

const char* SoundModeName(SoundMode mode) {
    switch (mode) {
        case SoundMode::DirectSound:
            return "directsound";
        case SoundMode::ThreeWaveOut:
            return "three-waveout";
        case SoundMode::SingleWaveOut:
            return "single-waveout";
        case SoundMode::None:
            break;
    }
    return "none";
}

bool OpenSoundDevice() {
    // A failed open therefore stays failed until ResetSoundDevice, and every later call returns
    // false without trying again.
    if (g_DeviceOpened) return g_OutputOpen;
    g_DeviceOpened = true;
    // The notice only posts a message: it runs on the output's thread.
    g_Mixer = std::make_unique<Mixer>(
        [](int channel) { platform::Sys().Post(WM_DSOUND_END, kDsoundEndWParam, channel); },
        [](int channel, bool loopPart) {
            platform::Sys().Post(WM_SOUND_PASS, static_cast<uintptr_t>(channel), loopPart ? 1 : 0);
        });
    std::string error;
    g_OutputOpen = platform::Sys().OpenAudio(g_Mixer.get(), error);
    g_SoundDeviceState = g_OutputOpen ? 1 : 0;
    // On failure the mixer is dropped, so SoundMixer returns null and sound requests play nothing;
    // the mode is still decided and traced, but no mode players are made, so ModePlayers stays
    // null.
    if (!g_OutputOpen) {
        g_Mixer.reset();
        SoundWarning("device", "", error);
    }
    const SoundModeDecision decision = DecideSoundMode(Option(OptionKey::DSNOUSE), g_SoundDeviceState);
    g_SoundMode = decision.mode;
    if (g_OutputOpen) ResetModePlayers(decision.mode);
    platform::trace::Emit(
        "soundmode",
        {{"mode", SoundModeName(decision.mode)}, {"reason", decision.reason}, {"device", g_OutputOpen}});
    return g_OutputOpen;
}

Mixer* SoundMixer() {
    return g_Mixer.get();
}

void SoundWarning(const std::string& what, const std::string& file, const std::string& reason) {
    platform::trace::Emit(
        "warning",
        {{"what", "sound"}, {"sound", what}, {"file", platform::SjisToUtf8(file)}, {"reason", reason}});
    // The file is converted from Shift-JIS for both the trace and stderr, and the separating space
    // is written only when a file is given.
    std::fprintf(stderr, "tsumugi: sound %s%s%s: %s\n", what.c_str(), file.empty() ? "" : " ",
                 platform::SjisToUtf8(file).c_str(), reason.c_str());
}

void ResetSoundDevice() {
    // CloseAudio is called only when the output really opened and a platform is still present.
    if (g_OutputOpen && platform::HasPlatform()) platform::Sys().CloseAudio();
    // The mode players and the mixer are dropped after the output is closed.
    ResetModePlayers(std::nullopt);
    g_Mixer.reset();
    g_OutputOpen = false;
    g_DeviceOpened = false;
    g_SoundDeviceState = 0;
    g_SoundMode = SoundMode::None;
}

}  // namespace tsumugi
