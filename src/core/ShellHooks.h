// The few calls that the floors below the shell make into it.  The shell installs its side once
// (InstallShellHooks, run by ResetEngine); until then each call does the least that keeps a lower floor
// usable on its own, which is what unit tests of one subsystem see: no dispatch, no timer, no screens
// to close, the system message box.  Every upward call of the engine is listed here.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/Message.h"

namespace tsumugi {

struct ShellHooks {
    // Hands one message to the window procedure (the dispatch of every message loop).
    void (*dispatchMessage)(const platform::Message& m) = nullptr;
    // stop = 0 starts the window timer running `step` every `interval` ms; stop ≠ 0 stops it.
    int32_t (*setStepTimer)(int stop, int32_t step, uint32_t interval) = nullptr;
    // The orderly end of the program: screens, engine objects, then the quit message.
    void (*shutdownApp)() = nullptr;
    // Tears every open screen down.
    void (*destroyScreens)() = nullptr;
    // The in-game message dialog (drawn by the shell once the renderer exists).
    int (*showMessageDialog)(std::string_view text, std::string_view caption, int buttonSet) = nullptr;
    // The drawn menu bar follows a change of the menu model.
    void (*menuModelChanged)() = nullptr;
    // Around a movie that needs the display switched: entering before it, leaving after it.
    void (*movieDisplayMode)(bool entering) = nullptr;
};

extern ShellHooks g_ShellHooks;

void DispatchMessage(const platform::Message& m);
int32_t SetStepTimer(int stop, int32_t step, uint32_t interval);
void ShutdownApp();
void DestroyScreens();
void MenuModelChanged();
void SwitchMovieDisplayMode(bool entering);

}  // namespace tsumugi
