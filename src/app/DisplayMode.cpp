#include "app/DisplayMode.h"

#include "core/AppState.h"
#include "script/CommandAvailability.h"
#include "core/Menu.h"
#include "app/MenuBar.h"
#include "core/Settings.h"
#include "app/Shell.h"
#include "core/ShellServices.h"
#include "gfx/Renderer.h"
#include "platform/Platform.h"
#include "platform/Trace.h"
#include "text/ButtonBar.h"
#include "text/MessageWindow.h"
#include "text/MessageWindowDrawable.h"

namespace tsumugi {

int32_t g_DisplaySwitch = 0;
int32_t g_DisplayToggling = 0;
int32_t g_MovieDisplayMode = 0;
uint8_t g_PresentationFromCommandLine = 0;

namespace {

// The toggle that brings a windowed start out of the full-screen state: it stores FULLSCREEN only when
// the settings file chose the presentation, and leaves the first frame to start-up.
bool g_StartupToggle = false;

void TraceToggle(bool on, const char* refused) {
    platform::trace::Fields f = {{"on", on}, {"refused", refused != nullptr}};
    if (refused) f["why"] = refused;
    platform::trace::Emit("fullscreen", f);
}

// Why a toggle towards full screen (or towards the window) is refused now; nullptr when it may run.
const char* RefusalReason(bool towardsWindow) {
    if (g_Renderer && g_Renderer->Restoring()) return "restoring";
    if (CommandBlocked(COMMAND_GROUP_FULLSCREEN, g_AppState)) return "app state";
    if (g_ScriptBusy != 0) return "script busy";
    if (g_TimerStep != STEP_NONE && g_TimerStep != STEP_REDRAW && g_TimerStep != STEP_TITLE_TIMEOUT)
        return "timer step";
    if (g_DisplayToggling) return "toggling";
    // Start-up greys the command on such a desktop; in full screen there is no menu to hold the grey, so
    // the accelerator is refused here instead.
    if (towardsWindow && g_DesktopWidth <= GameWidth()) return "desktop too narrow";
    return nullptr;
}

// The menu the window gets back: a fresh model with start-up's edits (the Direct3D item gets its check
// mark and is deleted at once, as the window's menu is edited).
void LoadWindowMenu() {
    BuildMainMenu();
    DeleteMenuItem(4, CMD_SCREENSHOT);
    DeleteMenuItem(4, CMD_PARAMETERS);
    DeleteMenuItem(4, CMD_BACK_TO_MENU_UNUSED);
    SetMenuItemChecked(CMD_DIRECT3D, Option(OptionKey::EFFECT) != 0);
    DeleteMenuItem(2, CMD_DIRECT3D);
}

}  // namespace

bool ToggleFullScreen() {
    auto& sys = platform::Sys();
    g_ClickActivated = 0;
    const bool towardsFull = Option(OptionKey::FULLSCREEN, 0) == 0;
    if (const char* why = RefusalReason(!towardsFull)) {
        TraceToggle(towardsFull, why);
        return false;
    }
    int32_t remembered = STEP_NONE;
    if (g_TimerStep == STEP_REDRAW || g_TimerStep == STEP_TITLE_TIMEOUT) {
        remembered = g_TimerStep;
        SetStepTimer(1, 0, 0);
    }
    if (g_BarShown) SlideBarOut();

    const int32_t value = towardsFull ? 1 : 0;
    SetOptionValue(OptionKey::FULLSCREEN, value, 0);
    g_FullScreen = value;
    g_DisplayToggling = 1;
    g_ScriptBusy = 1;
    if (sys.HasWindow()) g_DisplayDirty = 1;

    // The output is rebuilt for the new shape first (the window is shown black meanwhile); Restore also
    // rebuilds the message window's bar and every panel.
    if (g_Renderer) g_Renderer->Restore(2);
    if (towardsFull) {
        HideMenuBar();
        sys.SetFullScreen(true);
        if (g_ScreenSaverWasActive) sys.SetScreenSaverEnabled(false);
    } else {
        LoadWindowMenu();
        sys.SetFullScreen(false);
        // The window frame and caption belong to the desktop: the client area is the menu strip over the
        // game area, at POSITION.
        sys.SetWindowGeometry(Option(OptionKey::POSITION, 0), Option(OptionKey::POSITION, 1), GameWidth(),
                              GameHeight(), kMenuBarHeight);
        SetMenuItemChecked(CMD_FULLSCREEN, false);
        if (g_ScreenSaverWasActive) sys.SetScreenSaverEnabled(true);
    }

    if (!g_StartupToggle || !g_PresentationFromCommandLine)
        SetOption(OptionKey::FULLSCREEN, value, Option(OptionKey::FULLSCREEN, 1));
    if (MessageWindowDrawable* window = MessageWindowObject()) window->SetPosition(window->X(), window->Y());
    UpdateMenus();

    g_DisplayToggling = 0;
    g_ScriptBusy = 0;
    if (remembered == STEP_REDRAW) {
        SetStepTimer(0, STEP_REDRAW, 100);
    } else if (remembered == STEP_TITLE_TIMEOUT) {
        ArmTitleTimeout();
    }
    // The window shows the scene in its new shape at once, as the paint after the window moved would.
    if (g_Renderer && !g_StartupToggle) g_Renderer->Redraw();
    TraceToggle(towardsFull, nullptr);
    return true;
}

void HideMenuBar() {
    CloseMenuBar("hidden");
    // Without a menu the accelerators reach their commands directly, which apply their own guards.
    g_MainMenu.clear();
}

void LeaveStartupFullScreen() {
    auto& sys = platform::Sys();
    if (!g_FullScreen) {
        // The window is not actually put into the full-screen shape first: the toggle would undo it at
        // once, and on a real display that would only flash.
        g_ScriptBusy = 0;
        SetOptionValue(OptionKey::FULLSCREEN, 1, 0);
        g_FullScreen = 1;
        g_StartupToggle = true;
        ToggleFullScreen();
        g_StartupToggle = false;
        g_ScriptBusy = 1;
        return;
    }
    sys.SetFullScreen(true);
    if (g_Renderer && !g_Renderer->Geometry().fullScreen) g_Renderer->Restore(2);
    if (g_ScreenSaverWasActive) sys.SetScreenSaverEnabled(false);
}

void SetMovieDisplayMode() {
    // No display mode is set: desktop full screen keeps the resolution, so no restart can be needed.
    if (!g_FullScreen || g_MovieDisplayMode) return;
    const uint8_t busy = g_ScriptBusy;
    g_ScriptBusy = 0;
    ToggleFullScreen();
    g_ScriptBusy = busy;
    g_MovieDisplayMode = 1;
    g_DisplaySwitch = 1;
    WaitDisplayChange();
}

void RestoreDesktopMode() {
    if (!g_MovieDisplayMode) return;
    g_DisplaySwitch = -1;
    WaitDisplayChange();
    const uint8_t busy = g_ScriptBusy;
    g_ScriptBusy = 0;
    ToggleFullScreen();
    g_ScriptBusy = busy;
    g_MovieDisplayMode = 0;
}

void WaitDisplayChange() {
    if (g_DisplaySwitch == 0) return;
    // The screen keeps its size, so the change has already happened: the messages the switch caused are
    // handled once, and no wait without end can arise.
    PumpMessages();
    g_DisplaySwitch = 0;
}

void ResetDisplayMode() {
    g_DisplaySwitch = 0;
    g_DisplayToggling = 0;
    g_MovieDisplayMode = 0;
    g_PresentationFromCommandLine = 0;
    g_StartupToggle = false;
}

}  // namespace tsumugi
