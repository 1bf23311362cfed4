// The application shell: start-up (RunEngine), the main window's message handling (MainWndProc), the
// one window timer and its numbered steps (SetStepTimer, TimerTick), the application-wide mode
// AppState, and the orderly end of the program (ShutdownApp, DestroyScreens, DestroyEngine).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/ShellHooks.h"
#include "core/ShellState.h"
#include "platform/Message.h"
#include "platform/Platform.h"

namespace tsumugi {

// What the command line asks of one run.
struct EngineOptions {
    std::string gameDir;  // the engine changes into it
    std::optional<bool> fullScreen;  // --fullscreen / --windowed for this run, not written
    bool traceOps = false;
    bool muteInBackground = false;  // the sound falls silent while the window has no focus
    std::string saveDir;            // the host folder that stands for the save folder (empty: the game's)
};

// The process entry: start-up, message loop, teardown.  Returns the exit code.  The platform back-end
// must be installed.
int RunEngine(const EngineOptions& options);

intptr_t MainWndProc(uint32_t message, uintptr_t wParam, intptr_t lParam);
void TimerTick();
void ArmTitleTimeout();

void DestroyEngine();
// Installs the shell's side of the hooks the lower floors call (core/ShellHooks.h).
void InstallShellHooks();
// The shell's sides of those hooks: the window timer's steps and the drawn message dialog.
int32_t RunStepTimer(int stop, int32_t step, uint32_t interval);
int ShowDrawnMessageDialog(std::string_view text, std::string_view caption, int buttonSet);
// Returns 1 when start-up may go on, 0 when the program is ending.
int CheckColourDepth();
// The step-0 display-mode survey: fills g_DisplayModes from `modes` (in enumeration order).
void SurveyDisplayModes(const std::vector<platform::DisplayMode>& modes, int refreshRate);

// The close request (SC_CLOSE): −1 refused or answered no, 0 when the program ends.
intptr_t OnCloseRequest();

void ResetShell();

}  // namespace tsumugi
