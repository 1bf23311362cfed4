// Process-wide state that the scenario's instructions own: what the scenario allows the player (saving,
// loading, hiding the window, skipping), where it stopped, the option overrides it remembers, the extras'
// bookkeeping and the answer a closed screen leaves for the completing instruction (g_ScreenResult).
// The menu commands, the screens and the save files read and write these too.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tsumugi {

// ---- Per-game scenario state (ResetScenarioState at start; the return to the start resets the part
// ---- named in ReturnToStartScenarioState) ----
extern int32_t g_GameStarted;      // the start-only menu commands are available (opcode 35)
extern int32_t g_SaveAllowed;      // saving and quick saving allowed (opcode 101; cleared at stop points)
extern int32_t g_LoadAllowed;      // loading and quick loading allowed (opcode 71; cleared at stop points)
extern int32_t g_HideAllowed;      // hiding the message window allowed (opcode 76)
extern int32_t g_SkipAllowed;      // skipping the current message allowed (opcode 144)
extern int32_t g_QuickSaveFlag;    // tested by quick save and quick load (opcode 97)
extern int32_t g_InExtras;         // the scenario runs its extras
extern uint32_t g_StopPosition;    // image offset of the stop point or choice the machine waits at; 0 none
extern uint32_t g_ChoiceTextPos;   // image offset of the last choice-text instruction
extern uint8_t g_OptionMemory;     // OVERLAP / SE value kept by their overrides (one byte for both)
extern uint8_t g_BgmMemory;        // BGM value kept by its override; 99 when empty
extern uint8_t g_VoiceMemory;      // VOICE value kept by its override; 99 when empty
extern int32_t g_EscapePressed;    // the Esc key was pressed (read by opcode 19)
extern int32_t g_ExtrasMode;       // 0, 2 picture gallery, 3 extras scene replay
extern int32_t g_SelectionVar;     // variable index holding the gallery page
extern int32_t g_ReturnSelection;  // gallery page remembered for the return from the extras
extern int32_t g_GalleryPicture;   // event picture the gallery shows (0 none)
extern int32_t g_PrevRandom;       // previous result of opcode 167; 0 before the first
extern uint8_t g_WindowStyleAlt;   // message window alternative style (opcode 178)
extern uint8_t g_ScreenResult;     // a closed screen's answer: chosen item number + 1, 0 for none
extern int32_t g_ReplayMode;       // no seen-picture marks while set (opcode 20)

// The text remembered by opcode 102 for the message window's replay caption: up to 128 bytes of
// Shift-JIS and a NUL.
constexpr std::size_t kReplayCaptionLength = 128;
extern std::array<char, kReplayCaptionLength + 1> g_ReplayCaption;

// Empty value of the option memories of opcodes 89 and 170.
constexpr uint8_t kOptionMemoryEmpty = 99;

// What a return to the start resets: the extras end, the Esc key is forgotten, the option memories of
// the BGM and VOICE overrides are emptied.
void ReturnToStartScenarioState();

void ResetScenarioState();

}  // namespace tsumugi
