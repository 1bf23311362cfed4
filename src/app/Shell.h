// The application shell: start-up (RunEngine), the main window's message handling (MainWndProc), the
// one window timer and its numbered steps (SetStepTimer, TimerTick), the application-wide mode
// AppState, and the orderly end of the program (ShutdownApp, DestroyScreens, DestroyEngine).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "app/AppState.h"
#include "platform/Message.h"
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

// What the command line asks of one run.
struct EngineOptions {
    std::string gameDir;  // the engine changes into it
    std::optional<bool> fullScreen;  // --fullscreen / --windowed for this run, not written
    bool traceOps = false;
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
extern uint8_t g_ClickActivated;
extern int32_t g_DisplayDirty;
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

// The process entry: start-up, message loop, teardown.  Returns the exit code.  The platform back-end
// must be installed.
int RunEngine(const EngineOptions& options);

intptr_t MainWndProc(uint32_t message, uintptr_t wParam, intptr_t lParam);
// Hands one message to the window procedure (the dispatch of every message loop).
void DispatchMessage(const platform::Message& m);
void TimerTick();
// stop = 0 starts the window timer running `step` every `interval` ms; stop ≠ 0 stops it.
int32_t SetStepTimer(int stop, int32_t step, uint32_t interval);
void ArmTitleTimeout();

void ShutdownApp();
void DestroyScreens();
void DestroyEngine();
// Returns 1 when start-up may go on, 0 when the program is ending.
int CheckColourDepth();
// The step-0 display-mode survey: fills g_DisplayModes from `modes` (in enumeration order).
void SurveyDisplayModes(const std::vector<platform::DisplayMode>& modes, int refreshRate);

// The close request (SC_CLOSE): −1 refused or answered no, 0 when the program ends.
intptr_t OnCloseRequest();

// True when the script machine is suspended and nothing but the player can move the engine on.
bool EngineWaitsForPlayer();

// Game-area size W x H in force.
int32_t GameWidth();
int32_t GameHeight();

void ResetShell();

}  // namespace tsumugi
