// The voice channel and the entry points the message window calls: playing the voice of a message
// item (a clip read in place from an archive of "VOICE.LST", on mixer channel 3, at its speaker's volume
// unless that speaker is switched off), stopping it, asking whether one is playing, and bringing the
// music back in line after fast-forwarding.  Every request is traced ({"ev":"voice",...}).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tsumugi {

// One voice request of a message item ("V..." with its archive index and clip offset).
struct VoiceRequest {
    std::string item;  // the item text, Shift-JIS
    uint16_t archive = 0;
    uint32_t clipOffset = 0;
    bool started = false;  // false when fast-forward held and the voice was only noted
};

// ---- Per-game voice bookkeeping (reset by ResetVoiceEntry) ----
extern VoiceRequest g_LastVoiceRequest;
extern uint32_t g_VoiceRequestCount;

extern int32_t g_VoicePlaying;        // 1 from a successful start until its end notice or a stop
extern int32_t g_VoiceMuted;          // the current speaker's switch: 0 on, non-zero off
extern std::string g_VoiceCharacter;  // the current two-character code

// The voice item: notes the clip as the current voice and starts it unless `fastForward`.
void PlayVoiceItem(std::string_view item, uint16_t archive, uint32_t clipOffset, bool fastForward);
// Plays clip `clipOffset` of archive `archive` at the current speaker's volume; false when nothing
// started (speaker off, no device, a bad archive index, a missing archive, a clip past its end or not
// Ogg Vorbis: each told as a `warning`).
bool PlayVoice(uint16_t archive, uint32_t clipOffset);
// True while a voice plays.
bool IsVoicePlaying();
// True when the current voice's character is switched off by the player.
bool IsVoiceSwitchedOff();
void StopVoice();
// The voice channel's end notice.
void OnVoiceEnded();
// The voice-replay button of the name plate: a voice item whose speaker is switched on enables it, the
// next speaker item disables it.
bool VoiceReplayEnabled();
void DisableVoiceReplay();
// The button's click: the current voice plays again from its start (traced as "replay"); false when
// the button is disabled or the voice could not play.
bool ReplayCurrentVoice();
// The speaker group (0..4) of a two-character code: "01".."04" are groups 0..3, any other code 4.
int VoiceGroup(std::string_view code);
// The two-character voice character code of a voice item: its third and fourth characters ("" when the
// item is shorter).
std::string VoiceCharacterCode(std::string_view item);

void ResetVoiceEntry();

}  // namespace tsumugi
