/*
 * Connects the sound units to the engine. StartSound registers the dump writer and opens the
 * device, and ResetSound resets every unit, the timer and device first. Sound is muted only while
 * both the mute-when-inactive choice and the window's inactivity hold. g_MuteWhenInactive survives
 * ResetSound, but g_Inactive is cleared by it. The mute reaches the mixer only while one exists,
 * so a choice made earlier takes effect when StartSound calls ApplyMute.
 */
#include "sound/SoundState.h"

#include "platform/ShiftJis.h"
#include "platform/StateDump.h"
#include "platform/Trace.h"
#include "sound/CharacterVoiceSettings.h"
#include "sound/FastForwardSound.h"
#include "sound/MusicChannel.h"
#include "sound/RandomVoice.h"
#include "sound/SoundDevice.h"
#include "sound/SoundEffects.h"
#include "sound/SoundPlayers.h"
#include "sound/SoundTimer.h"
#include "sound/VoiceEffects.h"
#include "sound/VoiceEntry.h"

namespace tsumugi {

namespace {

bool g_MuteWhenInactive = false;
bool g_Inactive = false;

void ApplyMute() {
    // Without a mixer nothing is applied; the flags stay and are applied on the next call that
    // finds one.
    if (Mixer* mixer = SoundMixer()) mixer->SetMuted(g_MuteWhenInactive && g_Inactive);
}

void WriteSoundState(nlohmann::ordered_json& out) {
    nlohmann::ordered_json& j = out["sound"];
    j["mode"] = SoundModeName(g_SoundMode);
    j["device"] = SoundMixer() != nullptr;
    j["muted"] = SoundMixer() != nullptr && SoundMixer()->Muted();
    Mixer* mixer = SoundMixer();
    // Without a mixer, volumes are reported as kVolumeSilent and the loop part as false.
    j["music"] = {
        {"track", g_MusicTrack},          {"requested", g_MusicRequested},
        {"loops", g_MusicLoops},          {"volume", mixer ? mixer->Volume(kMusicChannel) : kVolumeSilent},
        {"lowered", g_MusicLowered != 0}, {"loopPart", mixer && mixer->InLoopPart(kMusicChannel)},
        {"fade", MusicFadeName()}};
    // The names are indexed by channel number, so their order must follow the channel numbering.
    static constexpr const char* kNames[kSoundChannelCount] = {"music", "vse", "se", "voice", "movie"};
    nlohmann::ordered_json channels = nlohmann::ordered_json::object();
    for (int i = 0; i < kSoundChannelCount; ++i)
        channels[kNames[i]] = mixer && mixer->IsPlaying(i);
    j["playing"] = channels;
    // Per channel whose player needs a sound buffer: whether it has one ("buffer"), lost it for want of
    // a probe file ("nobuffer") or has not been asked for a sound yet ("none").
    nlohmann::ordered_json players = nlohmann::ordered_json::object();
    // Only buffered channels are listed; with no mode players the object stays empty.
    if (const SoundPlayers* modePlayers = ModePlayers())
        for (int i = 0; i < kSoundChannelCount; ++i)
            if (modePlayers->UsesBuffer(i)) players[kNames[i]] = modePlayers->PlayerState(i);
    j["players"] = players;
    j["se"] = {{"number", g_SeCurrent}, {"loops", g_SeLoops}};
    j["vse"] = {{"number", g_VseCurrent},
                {"requested", g_VseRequested},
                {"loops", g_VseLoops},
                {"volume", mixer ? mixer->Volume(kVseChannel) : kVolumeSilent}};
    j["voice"] = {{"playing", g_VoicePlaying != 0},
                  {"speaker", platform::SjisToUtf8(g_VoiceCharacter)},
                  {"muted", g_VoiceMuted != 0},
                  {"replay", VoiceReplayEnabled()},
                  {"settings", g_CharacterVoiceSettings}};
    j["deferred"] = SoundDeferred();
}

}  // namespace

void StartSound() {
    platform::state::Register("sound", WriteSoundState);
    OpenSoundDevice();
    ApplyMute();
}

void ResetSound() {
    // The timer and the device go first, so the units below are cleared with no timer armed and no
    // output open.
    ResetSoundTimer();
    ResetSoundDevice();
    ResetMusicChannel();
    ResetSoundEffects();
    ResetVoiceEffects();
    ResetVoiceEntry();
    ResetCharacterVoiceSettings();
    ResetRandomVoice();
    // g_MuteWhenInactive is left as set, being the player's choice for the whole run.
    g_Inactive = false;
}

void SetMuteWhenInactive(bool on) {
    g_MuteWhenInactive = on;
    ApplyMute();
}

void OnWindowFocus(bool active) {
    g_Inactive = !active;
    // The trace is written only when the effective mute changes; losing the focus while
    // mute-when-inactive is off writes nothing.
    const bool wasMuted = SoundMixer() && SoundMixer()->Muted();
    ApplyMute();
    const bool muted = SoundMixer() && SoundMixer()->Muted();
    if (muted != wasMuted) platform::trace::Emit("soundmute", {{"muted", muted}});
}

}  // namespace tsumugi
