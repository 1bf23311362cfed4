// The main window's procedure: every message of every message loop arrives here.
#include "app/DisplayMode.h"
#include "app/Input.h"
#include "app/MenuBar.h"
#include "app/MessageDialogPanel.h"
#include "app/SaveCommands.h"
#include "app/Shell.h"
#include "core/GameDefinition.h"
#include "core/Menu.h"
#include "core/Settings.h"
#include "core/ShellServices.h"
#include "core/WaitState.h"
#include "gfx/Renderer.h"
#include "movie/MoviePlayer.h"
#include "platform/Trace.h"
#include "sound/SoundEndNotice.h"
#include "sound/SoundState.h"
#include "sound/SoundTimer.h"

namespace tsumugi {
namespace {

namespace msg = platform::msg;

// Position of the window taken from the last move, stored as POSITION when the move ends.
int g_MovingX = 0;
int g_MovingY = 0;
// Set while OnCloseRequest's quit question is on screen, so that a second close request arriving
// during that dialog returns -1 without asking again.
bool g_DialogUp = false;

// Handles both gaining and losing the focus, with the activation kind in the low word of wParam.
// Gaining it re-enables the menu, repaints, and restarts the redraw step or the title timeout.
// Losing it parks the running timer step.
void OnActivate(uintptr_t wParam) {
    const uintptr_t how = wParam & 0xFFFF;
    platform::trace::Emit("activate", {{"active", how != platform::ActivateInactive}});
    OnWindowFocus(how != platform::ActivateInactive);
    // This check comes before the g_IgnoreActivation return, so wait state 5 moves to 6 even while
    // activations are ignored.
    if (g_WaitState == 5) g_WaitState = 6;
    if (g_IgnoreActivation) return;
    // Any change of the focus tells printing and a running transition to finish at once.
    if (g_WaitState == 11) g_WaitState = 12;
    if (g_WaitState == 1) g_WaitState = 2;
    // ... and a movie that may be skipped by now to end.
    RequestMovieSkip();
    if (how == platform::ActivateActive || how == platform::ActivateClickActive) {
        // The menu comes back only when the script is not in state 2 and the current AppState
        // allows menus.
        if (g_ScriptBusy != 2 && !MenuDisabledIn(g_AppState)) EnableMainMenu(true);
        g_WindowActive = 1;
        if (how == platform::ActivateClickActive) {
            int x = 0, y = 0;
            platform::Sys().GetCursorPos(x, y);
            // A click-activation counts as a click in the game only when the cursor lies inside
            // 0..GameWidth()-1 by 0..GameHeight()-1; with a game 800 wide, x = 800 is outside.
            if (x >= 0 && x < GameWidth() && y >= 0 && y < GameHeight()) g_ClickActivated = 1;
        }
        // Only a clean display (0) is raised to 1; any higher dirty value is kept as it is.
        if (g_DisplayDirty == 0) g_DisplayDirty = 1;
        g_ModalPrompt = 0;
        if (g_Renderer) {
            // Our frames live in our memory and cannot be lost: showing the last one again is enough,
            // and a full-screen window gets a fresh frame.
            g_Renderer->Repaint();
            if (g_FullScreen && g_AppState != APPSTATE_BACKLOG) g_Renderer->Redraw();
        }
        platform::Sys().SetCapture(true);
        platform::Sys().SetCapture(false);
        // Restarts work from AppState: idle gets the redraw step at 100 ms, and the title menu
        // gets a fresh 300000 ms deadline. Neither happens while the script is in state 2.
        if (g_AppState == APPSTATE_IDLE && g_ScriptBusy != 2) {
            SetStepTimer(0, STEP_REDRAW, 100);
        } else if (g_AppState == APPSTATE_TITLE_MENU && g_ScriptBusy != 2) {
            ArmTitleTimeout();
        }
        return;
    }
    g_WindowActive = 0;
    // On losing the focus the running step is remembered in g_ParkedStep and stopped, but only
    // when no modal prompt is up and the game idles or waits at the title; OnExitSizeMove is what
    // starts a parked step again.
    if (!g_ModalPrompt && (g_AppState == APPSTATE_IDLE || g_TimerStep == STEP_TITLE_TIMEOUT)) {
        if (g_TimerStep != STEP_NONE) {
            g_ParkedStep = g_TimerStep;
            SetStepTimer(1, 0, 0);
        }
    }
}

// The timer step is parked for the length of the drag. In windowed mode each intermediate position
// is written to POSITION values 0 and 1 and kept in g_MovingX/Y for the Move message.
void OnMoving(intptr_t lParam) {
    if (g_TimerStep != STEP_NONE) {
        g_ParkedStep = g_TimerStep;
        SetStepTimer(1, 0, 0);
    }
    if (!g_FullScreen) {
        g_MovingX = platform::PointX(lParam);
        g_MovingY = platform::PointY(lParam);
        SetOptionValue(OptionKey::POSITION, g_MovingX, 0);
        SetOptionValue(OptionKey::POSITION, g_MovingY, 1);
    }
}

// Restarts the parked step at 100 ms, whatever interval it ran at before. It then clears the slot,
// so a later end of a move does nothing.
void OnExitSizeMove() {
    if (g_ParkedStep != STEP_NONE) {
        SetStepTimer(0, g_ParkedStep, 100);
        g_ParkedStep = STEP_NONE;
    }
}

// g_PaintNesting caps re-entry at two levels: a paint arriving while two repaints are in progress
// only marks the display dirty.
void OnPaint() {
    g_DisplayDirty = 1;
    if (g_PaintNesting >= 2) return;
    ++g_PaintNesting;
    if (g_Renderer) g_Renderer->Repaint();
    --g_PaintNesting;
}

}  // namespace

// Refuses with -1 while the script is busy, a menu is open, a dialog is active, or the menu is
// disabled outside the load, save and two settings screens. Otherwise it stops the idle or
// title-timeout step and asks the quit question.
intptr_t OnCloseRequest() {
    const bool menuOrAllowedState = g_MenuEnabled || g_AppState == APPSTATE_LOAD_SCREEN ||
                                    g_AppState == APPSTATE_SAVE_SCREEN || g_AppState == APPSTATE_SETTINGS1 ||
                                    g_AppState == APPSTATE_SETTINGS2;
    if (g_ScriptBusy != 0 || g_MenuOpen || !menuOrAllowedState || g_ActiveDialog) {
        platform::trace::Emit("close",
                              {{"refused", true}, {"scriptBusy", g_ScriptBusy}, {"appState", g_AppState}});
        return -1;
    }
    // g_ModalPrompt stays 1 through the question, so losing the focus to the dialog does not park
    // the timer step in OnActivate.
    g_ModalPrompt = 1;
    if (g_AppState == APPSTATE_IDLE || g_TimerStep == STEP_TITLE_TIMEOUT) SetStepTimer(1, 0, 0);
    // A close request arriving from within the dialog's own message loop is refused here.
    if (g_DialogUp) return -1;
    g_DialogUp = true;
    const int answer = ShowMessageDialog(QuitQuestion(), g_GameDef.m_title, MB_SET_YESNO);
    g_DialogUp = false;
    platform::trace::Emit("close", {{"refused", false}, {"answer", answer == DIALOG_YES ? "yes" : "no"}});
    if (answer == DIALOG_YES) {
        DestroyScreens();
        DestroyEngine();
        // Clearing g_RunMessageLoop lets the message loop end once this message returns.
        g_RunMessageLoop = 0;
        return 0;
    }
    g_ModalPrompt = 0;
    AnswerScriptQuitRequest();
    // On no, the step stopped above is started again: the redraw step for the idle state, or the
    // title timeout with a new deadline for the title menu.
    if (g_AppState == APPSTATE_IDLE) {
        if (g_ScriptBusy != 2) SetStepTimer(0, STEP_REDRAW, 100);
    } else if (g_AppState == APPSTATE_TITLE_MENU) {
        ArmTitleTimeout();
    }
    return -1;
}

// Every message returns 0, except Command, whose result comes from OnCommand, and a close system
// command, whose result comes from OnCloseRequest.
intptr_t MainWndProc(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // The drawn menu bar takes its strip's points, and all input while a pop-up is open, before the
    // input handlers see them.
    if (MenuBarTakesMessage(message, wParam, lParam)) return 0;
    switch (message) {
        case msg::Create:
        case msg::EraseBackground:
        case msg::ImeStartComposition:
        case msg::ImeEndComposition:
        case msg::ImeSetContext:
        case msg::ImeReserved4C8:
        case msg::ShowWindow:
            return 0;
        case msg::Destroy:
            ShutdownApp();
            return 0;
        case msg::Move:
            // Move stores the position last recorded by Moving, not the one in this message's
            // lParam.
            if (!g_FullScreen) SetOption(OptionKey::POSITION, g_MovingX, g_MovingY);
            return 0;
        case msg::Moving:
            OnMoving(lParam);
            return 0;
        case msg::ExitSizeMove:
            OnExitSizeMove();
            return 0;
        case msg::Size:
            // Maximising the window means full screen (not while the display is switched for a movie).
            if (wParam == platform::SizeMaximized && !g_FullScreen && !g_MovieDisplayMode) ToggleFullScreen();
            return 0;
        case msg::Activate:
            OnActivate(wParam);
            return 0;
        case msg::Paint:
            OnPaint();
            return 0;
        case msg::KeyDown:
        case msg::SysKeyDown:
            OnKeyDown(static_cast<int>(wParam), static_cast<int>(lParam & 0xFFFF), lParam);
            return 0;
        case msg::KeyUp:
        case msg::SysKeyUp:
            OnKeyUp(static_cast<int>(wParam), lParam);
            return 0;
        case msg::Char:
            if (g_AppState == APPSTATE_KEYBOARD) SaveLoadChar(static_cast<uint8_t>(wParam & 0xFF));
            return 0;
        case msg::ImeComposition:
            if (g_AppState == APPSTATE_KEYBOARD) SaveLoadComposition();
            return 0;
        case msg::Command:
            return OnCommand(static_cast<uint16_t>(wParam & 0xFFFF));
        case msg::SysCommand:
            // The low four bits of a system command are masked off before it is compared with the
            // close command.
            if ((wParam & 0xFFF0) == platform::SysCommandClose) return OnCloseRequest();
            return 0;
        case msg::Timer:
            // Two timers share this message: the sound timer's id goes to SoundTimerTick, and any
            // other id goes to the window's step timer.
            if (wParam == kSoundTimerId)
                SoundTimerTick();
            else
                TimerTick();
            return 0;
        case msg::InitMenuPopup:
            g_PopupOpen = 1;
            return 0;
        case msg::UninitMenuPopup:
            g_PopupOpen = 0;
            return 0;
        case msg::MenuSelect:
            g_MenuOpen = 1;
            return 0;
        case msg::ExitMenuLoop:
            g_MenuOpen = 0;
            return 0;
        case msg::MouseMove:
            // The counter runs only once it has been set nonzero. It then counts moves up to 100
            // and falls back to 0, as it also does if it turns negative, which stops it.
            if (g_MouseMoveCounter != 0) {
                ++g_MouseMoveCounter;
                if (g_MouseMoveCounter > 100 || g_MouseMoveCounter < 0) g_MouseMoveCounter = 0;
            }
            OnMouseMessage(message, wParam, lParam);
            return 0;
        case msg::LButtonDown:
        case msg::LButtonUp:
        case msg::LButtonDblClk:
        case msg::RButtonDown:
        case msg::RButtonUp:
        case msg::MButtonUp:
        case msg::MouseWheel:
            OnMouseMessage(message, wParam, lParam);
            return 0;
        case WM_DSOUND_END:
            // Only the expected wParam marks a sound-end notice; lParam carries the number handed
            // to OnSoundEnded.
            if (wParam == kDsoundEndWParam) OnSoundEnded(static_cast<int>(lParam));
            return 0;
        case WM_SOUND_PASS:
            OnSoundPass(static_cast<int>(wParam), lParam != 0);
            return 0;
        default:
            return 0;
    }
}

}  // namespace tsumugi
