// The four per-character voice settings the scenario sets (index 0..3, one value each).  The engine
// keeps them as given: nothing else reads them yet, but the state dump shows them and the trace tells
// every change ({"ev":"voice","what":"setting","index":i,"value":v}).
#pragma once

#include <array>
#include <cstdint>

namespace tsumugi {

constexpr int kCharacterVoiceSettingCount = 4;

// ---- Per-game settings (reset by ResetCharacterVoiceSettings) ----
extern std::array<int32_t, kCharacterVoiceSettingCount> g_CharacterVoiceSettings;

// Sets setting `index` to `value`; false (nothing changed) for an index outside 0..3.
bool SetCharacterVoiceSetting(int32_t index, int32_t value);
void ResetCharacterVoiceSettings();

}  // namespace tsumugi
