/*
 * Holds the per-character voice settings in one fixed array; writes are bounds-checked and traced,
 * and a reset zeroes every entry.
 */
#include "sound/CharacterVoiceSettings.h"

#include "platform/Trace.h"

namespace tsumugi {

std::array<int32_t, kCharacterVoiceSettingCount> g_CharacterVoiceSettings{};

bool SetCharacterVoiceSetting(int32_t index, int32_t value) {
    // A rejected index leaves the array untouched and emits no trace.
    if (index < 0 || index >= kCharacterVoiceSettingCount) return false;
    g_CharacterVoiceSettings[static_cast<size_t>(index)] = value;
    platform::trace::Emit("voice", {{"what", "setting"}, {"index", index}, {"value", value}});
    return true;
}

void ResetCharacterVoiceSettings() {
    g_CharacterVoiceSettings.fill(0);
}

}  // namespace tsumugi
