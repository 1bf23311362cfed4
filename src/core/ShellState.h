// The shell's process-wide state that every floor reads: the timer step in force, whether the script
// loop runs, the window's activation, the desktop and display-mode survey, full screen, and the game
// area's size.  The shell (app/Shell.h) owns the loop that changes it; ResetShellState clears it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/AppState.h"
#include "platform/Platform.h"

namespace tsumugi {

// Timer steps.
constexpr int32_t STEP_NONE = -1;
constexpr int32_t STEP_STARTUP = 0;
constexpr int32_t STEP_RUN_SCRIPT = 1;
constexpr int32_t STEP_REDRAW = 8;
constexpr int32_t STEP_IDLE = 9;
constexpr int32_t STEP_TITLE_TIMEOUT = 97;
constexpr uint32_t MAIN_TIMER_ID = 10;
constexpr int kMaxDisplayModes = 26;

struct OsVersion {
    uint32_t major = 6;  // the geometry variants of version 6 and later are the ones used here
    uint32_t minor = 0;
    uint32_t platformId = 2;
};

// ---- Per-process shell state (reset by ResetShell) ----
extern uint8_t g_SavedAppState;
extern int32_t g_TimerStep;
extern uint32_t g_TimerId;
extern uint32_t g_TimerInterval;
extern int32_t g_ParkedStep;
extern uint8_t g_ScriptBusy;  // 0 suspended, 1 starting up, 2 the script loop runs
extern int32_t g_RunMessageLoop;
extern uint8_t g_ModalPrompt;
extern uint8_t g_IgnoreActivation;
extern int32_t g_WindowActive;
extern uint8_t g_ClickActivated;  // 1 activated by a click in the game area, 2 its press was swallowed
extern int32_t g_DisplayDirty;
extern uint8_t g_CursorHidden;      // the pointer was hidden above the message window (CURSORCLEAR)
extern uint8_t g_ScriptHidPointer;  // the script loop hid the pointer while its instructions run
extern OsVersion g_OsVersion;
extern int32_t g_StartedFromDisc;
extern int32_t g_DesktopWidth;
extern int32_t g_DesktopHeight;
extern int32_t g_ColourDepth;
extern std::array<platform::DisplayMode, kMaxDisplayModes> g_DisplayModes;
extern int32_t g_DisplayModeCount;
extern int32_t g_DisplayModeIndex;
extern platform::DisplayMode g_FullScreenMode;
extern int32_t g_FullScreenScale[2];
extern int32_t g_ScreenSaverWasActive;
extern uint8_t g_StartMode;
extern int32_t g_FontFamilyCount;
extern int32_t g_FullScreen;  // full screen on (the first value of FULLSCREEN in force)
extern uint32_t g_TitleDeadline;
extern int32_t g_PaintNesting;
// Why start-up failed (for the one-line reason on stderr); empty after a normal start.
extern std::string g_StartFailure;

// The scenario asked for the end of the game (or switched the menu off): a refused quit question then
// answers the waiting instruction with a click.
extern uint8_t g_QuitByScript;

// True when the script machine is suspended and nothing but the player can move the engine on.
bool EngineWaitsForPlayer();

// Game-area size W x H in force.
int32_t GameWidth();
int32_t GameHeight();

void ResetShellState();

}  // namespace tsumugi
