// The voice entry points the message window calls: playing the voice of a message item, stopping it,
// asking whether one is playing, and bringing the sound back in line after fast-forwarding.
//
// The voice players and the music do not exist in this build yet (they come with the sound task).
// Until then every request is recorded and traced ({"ev":"voice",...}) and the engine behaves as if no
// voice were playing: IsVoicePlaying() is false, so voice waits end at once and auto mode waits its
// computed time.  The sound task replaces the bodies, not the callers.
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

// The voice item: notes the clip as the current voice and starts it unless `fastForward`.
void PlayVoiceItem(std::string_view item, uint16_t archive, uint32_t clipOffset, bool fastForward);
// True while a voice plays (never, until voices exist).
bool IsVoicePlaying();
// True when the current voice's character is switched off by the player (never, until voices exist).
bool IsVoiceSwitchedOff();
void StopVoice();
// The end of fast-forwarding: music and voice effect catch up with what the scenario asked for.
void ResyncSoundAfterFastForward();
// Read text entering read-skip: the voice and the sound effect stop and the music playing now becomes
// the music asked for.
void KeepCurrentSoundForReadSkip();

// The two-character voice character code of a voice item: its third and fourth characters ("" when the
// item is shorter).
std::string VoiceCharacterCode(std::string_view item);

void ResetVoiceEntry();

}  // namespace tsumugi
