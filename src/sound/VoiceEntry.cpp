/*
 * Starts speech for a scenario voice item and tracks whether it is playing. PlayVoiceItem records
 * the request and the speaker code (characters 3 and 4 of the item), which selects one of five
 * per-speaker options. PlayVoice checks that speaker's switch and looks up the archive name in the
 * voice list, read once per game. It then opens the clip as an Ogg window and hands it to the
 * mixer's voice channel. The last request is kept so ReplayCurrentVoice can play it again, and
 * OnVoiceEnded clears the playing flag and may raise the music.
 */
#include "sound/VoiceEntry.h"

#include <cstdio>
#include <optional>

#include "core/Settings.h"
#include "core/ShellState.h"
#include "platform/ShiftJis.h"
#include "platform/Trace.h"
#include "sound/ChannelRequest.h"
#include "sound/FastForwardSound.h"
#include "sound/MusicChannel.h"
#include "sound/OggPcmSource.h"
#include "sound/SoundDevice.h"
#include "sound/SoundPlayers.h"
#include "sound/VoiceArchive.h"
#include "sound/VoiceList.h"

namespace tsumugi {

VoiceRequest g_LastVoiceRequest;
uint32_t g_VoiceRequestCount = 0;
int32_t g_VoicePlaying = 0;
// The speaker's switch as last read by PlayVoice; non-zero means that speaker is muted.
int32_t g_VoiceMuted = 0;
std::string g_VoiceCharacter;

namespace {

// Speakers "01" to "04" use the first four keys; any other speaker code uses the fifth.
constexpr OptionKey kGroupKeys[] = {OptionKey::VOLUMEC01, OptionKey::VOLUMEC02, OptionKey::VOLUMEC03,
                                    OptionKey::VOLUMEC04, OptionKey::VOLUMEC05};

// The voice list, read once per game at the first voice.
std::optional<VoiceList> g_VoiceList;
// The flag is set before loading, so a missing list is tried only once per game.
bool g_VoiceListRead = false;
// True when the current speaker's switch is 0, i.e. the speaker is not muted, so the voice may be
// replayed.
bool g_VoiceReplay = false;

const VoiceList* Voices() {
    if (!g_VoiceListRead) {
        g_VoiceListRead = true;
        g_VoiceList = LoadVoiceList();
    }
    return g_VoiceList ? &*g_VoiceList : nullptr;
}

void TraceVoice(const char* what, nlohmann::ordered_json fields) {
    nlohmann::ordered_json line = {{"what", what}};
    line.update(fields);
    platform::trace::Emit("voice", line);
}

}  // namespace

// Maps "01".."04" to 0..3; any other code, including an empty one, maps to 4.
int VoiceGroup(std::string_view code) {
    static constexpr std::string_view kCodes[] = {"01", "02", "03", "04"};
    for (int i = 0; i < 4; ++i)
        if (code == kCodes[i]) return i;
    return 4;
}

void PlayVoiceItem(std::string_view item, uint16_t archive, uint32_t clipOffset, bool fastForward) {
    // The clip is stored even during fast-forward, with started false, so a later replay can use
    // it.
    g_LastVoiceRequest = VoiceRequest{std::string(item), archive, clipOffset, !fastForward};
    ++g_VoiceRequestCount;
    g_VoiceCharacter = VoiceCharacterCode(item);
    g_VoiceReplay = Option(kGroupKeys[VoiceGroup(g_VoiceCharacter)], 0) == 0;
    TraceVoice("play", {{"item", platform::SjisToUtf8(item)},
                        {"archive", archive},
                        {"clip", clipOffset},
                        {"started", !fastForward},
                        {"speaker", platform::SjisToUtf8(g_VoiceCharacter)}});
    // During fast-forward the item is recorded without sound.
    if (!fastForward) PlayVoice(archive, clipOffset);
}

bool PlayVoice(uint16_t archive, uint32_t clipOffset) {
    const OptionKey group = kGroupKeys[VoiceGroup(g_VoiceCharacter)];
    g_VoiceMuted = Option(group, 0);
    // The muted state is stored before any other check, so IsVoiceSwitchedOff answers even when
    // nothing plays.
    if (g_VoiceMuted != 0) return false;
    if (SoundDeferred() || clipOffset == 0xFFFFFFFFu) return false;
    if (!OpenSoundDevice()) {
        g_VoicePlaying = 0;
        return false;
    }
    // The speaker's volume (index 1 of its option) is scaled by the master volume and then by the
    // voice volume.
    const int32_t volume = VolumeScale(VolumeScale(Option(group, 1), Option(OptionKey::VOLUMEALL)),
                                       Option(OptionKey::VOLUMEVIC));
    const std::string where = std::to_string(archive) + ":" + std::to_string(clipOffset);
    if (const SoundPlayers* players = ModePlayers(); players && !players->HasVoiceTable()) {
        // The single player has no voice table: its voice open fails with error 1, and nothing plays.
        char text[160];
        std::snprintf(text, sizeof text, "音声用ファイル(m_fnm[fno(%d)]:%s)がオープンできませんでした。",
                      static_cast<int>(archive), "");
        SoundWarning("voice", where, text);
        g_VoicePlaying = 0;
        return false;
    }
    // A missing list and an archive index absent from the list produce different warnings.
    const VoiceList* list = Voices();
    const auto name = list ? list->Name(archive) : std::nullopt;
    if (!name) {
        SoundWarning("voice", where, list ? "the archive index is not in VOICE.LST" : "VOICE.LST is missing");
        return false;
    }
    std::string error;
    VoiceArchive file;
    std::optional<VoiceClip> clip;
    // Each step runs only if the previous one succeeded, so the first failure's reason stays in
    // error for the single warning below.
    if (file.OpenGameFile(*name, error)) clip = file.ClipAt(clipOffset, error);
    std::unique_ptr<PcmSource> source;
    // Only the clip's Ogg bytes, after the length word, are opened as the source.
    if (clip) source = OpenOggWindow(file.Path(), clip->DataStart(), clip->length, error);
    if (!source) {
        SoundWarning("voice", std::string(*name) + " " + where, error);
        return false;
    }
    // A refusal returns false before the current voice is touched.
    if (!AdmitOnModePlayer(kVoiceChannel, *source, std::string(*name) + " " + where)) return false;
    CancelMusicFadeForVoice();
    Mixer* mixer = SoundMixer();
    // A voice still playing is stopped before the new one starts on the same channel.
    if (g_VoicePlaying) StopVoice();
    mixer->Play(kVoiceChannel, std::move(source), 1, volume);
    g_VoicePlaying = 1;
    TraceVoice("start", {{"archive", archive},
                         {"file", platform::SjisToUtf8(*name)},
                         {"clip", clipOffset},
                         {"speaker", platform::SjisToUtf8(g_VoiceCharacter)},
                         {"volume", volume}});
    return true;
}

bool VoiceReplayEnabled() {
    return g_VoiceReplay;
}

void DisableVoiceReplay() {
    g_VoiceReplay = false;
}

bool ReplayCurrentVoice() {
    // Replay reuses the last request's archive and clip, even when that request was made during
    // fast-forward.
    if (!g_VoiceReplay) return false;
    TraceVoice("replay", {{"archive", g_LastVoiceRequest.archive},
                          {"clip", g_LastVoiceRequest.clipOffset},
                          {"speaker", platform::SjisToUtf8(g_VoiceCharacter)}});
    StopVoice();
    return PlayVoice(g_LastVoiceRequest.archive, g_LastVoiceRequest.clipOffset);
}

bool IsVoicePlaying() {
    return g_VoicePlaying != 0;
}

bool IsVoiceSwitchedOff() {
    return g_VoiceMuted != 0;
}

void StopVoice() {
    // The flag is cleared before stopping, so OnVoiceEnded does not trace the stop's end notice as
    // a voice that played out.
    if (!g_VoicePlaying) return;
    g_VoicePlaying = 0;
    if (Mixer* mixer = SoundMixer()) mixer->Stop(kVoiceChannel);
    TraceVoice("stop", {{"archive", g_LastVoiceRequest.archive}, {"clip", g_LastVoiceRequest.clipOffset}});
}

void OnVoiceEnded() {
    // A stopped voice has already been told; only a voice that played out is reported here.
    if (g_VoicePlaying) {
        TraceVoice("end", {{"archive", g_LastVoiceRequest.archive}, {"clip", g_LastVoiceRequest.clipOffset}});
    }
    g_VoicePlaying = 0;
    // While the script runs, the page it is on decides when the music comes back (auto mode's page
    // end); a voice that ends while the engine waits for the player raises it at once.
    if (g_ScriptBusy != 0) return;
    // Without the lowering option only the voice effect was held down.
    if (Option(OptionKey::MUSICDOWN) == 0 || Option(OptionKey::VOLUMEDWN) >= 100) g_MusicLowered = 0;
    RestoreMusicVolume();
}

std::string VoiceCharacterCode(std::string_view item) {
    // Characters 3 and 4 of the item; an item such as "AB03…" gives "03". Items shorter than four
    // characters give an empty code, which VoiceGroup maps to 4.
    return item.size() >= 4 ? std::string(item.substr(2, 2)) : std::string();
}

void ResetVoiceEntry() {
    g_LastVoiceRequest = VoiceRequest{};
    g_VoiceRequestCount = 0;
    g_VoicePlaying = 0;
    g_VoiceMuted = 0;
    g_VoiceCharacter.clear();
    // The voice list is dropped so the next game reads its own.
    g_VoiceList.reset();
    g_VoiceListRead = false;
    g_VoiceReplay = false;
}

}  // namespace tsumugi
