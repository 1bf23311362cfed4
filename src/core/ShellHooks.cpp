/*
 * Forwards each upward call of the lower floors to the hook the shell installed in g_ShellHooks.
 * When a hook is null, the call does nothing, returns 0 for the timer, or falls back locally for
 * quitting and for closing screens.
 */
#include "core/ShellHooks.h"

#include "core/AppState.h"
#include "platform/Platform.h"

namespace tsumugi {

ShellHooks g_ShellHooks;

void DispatchMessage(const platform::Message& m) {
    if (g_ShellHooks.dispatchMessage) g_ShellHooks.dispatchMessage(m);
}

int32_t SetStepTimer(int stop, int32_t step, uint32_t interval) {
    return g_ShellHooks.setStepTimer ? g_ShellHooks.setStepTimer(stop, step, interval) : 0;
}

void ShutdownApp() {
    if (g_ShellHooks.shutdownApp) {
        g_ShellHooks.shutdownApp();
        return;
    }
    // With no shell installed, ending the program only posts the quit message.
    platform::Sys().PostQuit(0);
}

void DestroyScreens() {
    if (g_ShellHooks.destroyScreens) {
        g_ShellHooks.destroyScreens();
        return;
    }
    SetAppState(APPSTATE_IDLE);
}

void MenuModelChanged() {
    if (g_ShellHooks.menuModelChanged) g_ShellHooks.menuModelChanged();
}

void SwitchMovieDisplayMode(bool entering) {
    if (g_ShellHooks.movieDisplayMode) g_ShellHooks.movieDisplayMode(entering);
}

}  // namespace tsumugi
