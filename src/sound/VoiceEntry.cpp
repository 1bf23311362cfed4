#include "sound/VoiceEntry.h"

#include "platform/ShiftJis.h"
#include "platform/Trace.h"

namespace tsumugi {

VoiceRequest g_LastVoiceRequest;
uint32_t g_VoiceRequestCount = 0;

void PlayVoiceItem(std::string_view item, uint16_t archive, uint32_t clipOffset, bool fastForward) {
    g_LastVoiceRequest = VoiceRequest{std::string(item), archive, clipOffset, !fastForward};
    ++g_VoiceRequestCount;
    platform::trace::Emit("voice", {{"what", "play"},
                                    {"item", platform::SjisToUtf8(item)},
                                    {"archive", archive},
                                    {"clip", clipOffset},
                                    {"started", !fastForward}});
}

bool IsVoicePlaying() {
    return false;
}

bool IsVoiceSwitchedOff() {
    return false;
}

void StopVoice() {
    // Stopping acts only on a playing voice, and none plays until the voice players exist.
    if (!IsVoicePlaying()) return;
}

void ResyncSoundAfterFastForward() {
    platform::trace::Emit("voice", {{"what", "resync"}});
}

void KeepCurrentSoundForReadSkip() {
    platform::trace::Emit("voice", {{"what", "readskip"}});
}

std::string VoiceCharacterCode(std::string_view item) {
    return item.size() >= 4 ? std::string(item.substr(2, 2)) : std::string();
}

void ResetVoiceEntry() {
    g_LastVoiceRequest = VoiceRequest{};
    g_VoiceRequestCount = 0;
}

}  // namespace tsumugi
