/*
 * Holds the storage and starting values of the scenario state globals, and the two ways of
 * resetting them. ResetScenarioState returns every one of them to its starting value.
 * ReturnToStartScenarioState touches only the extras flag, the Esc flag and the BGM and VOICE
 * memories, and leaves the permissions and positions as they are.
 */
#include "core/ScenarioState.h"

namespace tsumugi {

int32_t g_GameStarted = 0;
int32_t g_SaveAllowed = 0;
int32_t g_LoadAllowed = 0;
int32_t g_HideAllowed = 0;
int32_t g_SkipAllowed = 0;
int32_t g_QuickSaveFlag = 0;
int32_t g_InExtras = 0;
uint32_t g_StopPosition = 0;
uint32_t g_ChoiceTextPos = 0;
uint8_t g_OptionMemory = 0;
// These two start at kOptionMemoryEmpty (99), not 0, and both resets restore that value;
// g_OptionMemory starts at 0.
uint8_t g_BgmMemory = kOptionMemoryEmpty;
uint8_t g_VoiceMemory = kOptionMemoryEmpty;
int32_t g_EscapePressed = 0;
int32_t g_ExtrasMode = 0;
int32_t g_SelectionVar = 0;
int32_t g_ReturnSelection = 0;
int32_t g_GalleryPicture = 0;
int32_t g_PrevRandom = 0;
uint8_t g_WindowStyleAlt = 0;
uint8_t g_ScreenResult = 0;
int32_t g_ReplayMode = 0;
std::array<char, kReplayCaptionLength + 1> g_ReplayCaption{};

void ReturnToStartScenarioState() {
    g_InExtras = 0;
    g_EscapePressed = 0;
    g_BgmMemory = kOptionMemoryEmpty;
    g_VoiceMemory = kOptionMemoryEmpty;
}

void ResetScenarioState() {
    g_GameStarted = 0;
    g_SaveAllowed = 0;
    g_LoadAllowed = 0;
    g_HideAllowed = 0;
    g_SkipAllowed = 0;
    g_QuickSaveFlag = 0;
    g_InExtras = 0;
    g_StopPosition = 0;
    g_ChoiceTextPos = 0;
    g_OptionMemory = 0;
    g_BgmMemory = kOptionMemoryEmpty;
    g_VoiceMemory = kOptionMemoryEmpty;
    g_EscapePressed = 0;
    g_ExtrasMode = 0;
    g_SelectionVar = 0;
    g_ReturnSelection = 0;
    g_GalleryPicture = 0;
    g_PrevRandom = 0;
    g_WindowStyleAlt = 0;
    g_ScreenResult = 0;
    g_ReplayMode = 0;
    g_ReplayCaption.fill(0);
}

}  // namespace tsumugi
