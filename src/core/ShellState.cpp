/*
 * Defines the shell's process-wide state with its starting values and derives two facts from it:
 * whether the engine waits for the player, and the game area's size from the SIZE option.
 * ResetShellState returns each field here to its starting value, except g_StartFailure, which it
 * leaves as it is. It also clears g_AppState.
 */
#include "core/ShellState.h"

#include "core/Settings.h"

namespace tsumugi {

// ---- Per-process shell state (reset by ResetShellState) ----
uint8_t g_SavedAppState = 0;
int32_t g_TimerStep = STEP_NONE;
uint32_t g_TimerId = 0;
uint32_t g_TimerInterval = 0;
int32_t g_ParkedStep = STEP_NONE;
uint8_t g_ScriptBusy = 0;
int32_t g_RunMessageLoop = 0;
uint8_t g_ModalPrompt = 0;
uint8_t g_IgnoreActivation = 0;
int32_t g_WindowActive = 0;
uint8_t g_ClickActivated = 0;
int32_t g_DisplayDirty = 0;
uint8_t g_CursorHidden = 0;
uint8_t g_ScriptHidPointer = 0;
OsVersion g_OsVersion;
int32_t g_StartedFromDisc = 0;
int32_t g_DesktopWidth = 0;
int32_t g_DesktopHeight = 0;
int32_t g_ColourDepth = 0;
std::array<platform::DisplayMode, kMaxDisplayModes> g_DisplayModes{};
int32_t g_DisplayModeCount = 0;
int32_t g_DisplayModeIndex = 0;
platform::DisplayMode g_FullScreenMode{};
int32_t g_FullScreenScale[2] = {1, 1};
int32_t g_ScreenSaverWasActive = 0;
uint8_t g_StartMode = 0;
int32_t g_FontFamilyCount = 0;
int32_t g_FullScreen = 0;
uint32_t g_TitleDeadline = 0;
int32_t g_PaintNesting = 0;
std::string g_StartFailure;

uint8_t g_QuitByScript = 0;

// True only while the message loop runs, the script machine is suspended, and the timer step is
// neither start-up nor running the script. For example, STEP_IDLE with g_ScriptBusy 0 and the loop
// running gives true.
bool EngineWaitsForPlayer() {
    return g_RunMessageLoop != 0 && g_ScriptBusy == 0 && g_TimerStep != STEP_STARTUP &&
           g_TimerStep != STEP_RUN_SCRIPT;
}

// Width and height are SIZE's two values as held in memory, so an override made with
// SetOptionValue shows here too.
int32_t GameWidth() {
    return Option(OptionKey::SIZE, 0);
}
int32_t GameHeight() {
    return Option(OptionKey::SIZE, 1);
}

void ResetShellState() {
    g_AppState = 0;
    g_SavedAppState = 0;
    g_TimerStep = STEP_NONE;
    g_TimerId = 0;
    g_TimerInterval = 0;
    g_ParkedStep = STEP_NONE;
    g_ScriptBusy = 0;
    g_RunMessageLoop = 0;
    g_ModalPrompt = 0;
    g_IgnoreActivation = 0;
    g_WindowActive = 0;
    g_ClickActivated = 0;
    g_DisplayDirty = 0;
    g_CursorHidden = 0;
    g_ScriptHidPointer = 0;
    g_OsVersion = OsVersion{};
    g_StartedFromDisc = 0;
    g_DesktopWidth = g_DesktopHeight = 0;
    g_ColourDepth = 0;
    g_DisplayModes.fill(platform::DisplayMode{0, 0, 0, 0});
    g_DisplayModeCount = 0;
    g_DisplayModeIndex = 0;
    g_FullScreenMode = platform::DisplayMode{0, 0, 0, 0};
    g_FullScreenScale[0] = g_FullScreenScale[1] = 1;
    g_ScreenSaverWasActive = 0;
    g_StartMode = 0;
    g_FontFamilyCount = 0;
    g_FullScreen = 0;
    g_TitleDeadline = 0;
    g_PaintNesting = 0;
    g_QuitByScript = 0;
}

}  // namespace tsumugi
