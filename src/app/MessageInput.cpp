/*
 * Turns the player's pointer input and the skip and auto commands into changes of the message
 * mode, the waits, the bar and the script machine. Each handler first cuts waits and stops or
 * promotes modes, then dispatches on g_AppState: a screen state hands the point to that screen's
 * hover, press or click function, and only AppState 0 (APPSTATE_IDLE) handles bar buttons and the
 * armed click here. A left press records g_PressedButton and may set g_ClickPending; the matching
 * release either runs that bar button or resumes the script through RunScript. Skip and auto store
 * a requested mode (2 or −2), and OnLeftButtonUp later turns it into the running one (1 or −1).
 */
#include "app/MessageInput.h"

#include <algorithm>
#include <array>

#include "app/BacklogCommands.h"
#include "app/Input.h"
#include "app/SaveCommands.h"
#include "app/SettingsCommands.h"
#include "app/Shell.h"
#include "battle/ActionPanel.h"
#include "core/AppState.h"
#include "core/LayoutTables.h"
#include "core/Menu.h"
#include "core/MessageMode.h"
#include "core/ScenarioState.h"
#include "core/Settings.h"
#include "core/ShellServices.h"
#include "core/WaitState.h"
#include "gfx/Renderer.h"
#include "platform/Keys.h"
#include "platform/Trace.h"
#include "screens/ChoicePanel.h"
#include "screens/ExtrasMenu.h"
#include "screens/FourButtonPanel.h"
#include "screens/GalleryScreen.h"
#include "screens/TitleMenu.h"
#include "script/ScriptMachine.h"
#include "sound/FastForwardSound.h"
#include "sound/VoiceEntry.h"
#include "text/BacklogRing.h"
#include "text/ButtonBar.h"
#include "text/FastForward.h"
#include "text/MessageWindow.h"
#include "text/MessageWindowDrawable.h"
#include "text/PageText.h"

namespace tsumugi {
namespace {

// AppState values in which the skip and auto commands are refused (their command group).
constexpr std::array<uint8_t, 19> kModeCommandBlockStates = {1, 5, 7,  4,  24, 6,  13, 14, 12, 16,
                                                             8, 9, 18, 19, 25, 26, 22, 23, 28};
// The wait kind a click cuts short (TimedWait kinds 1 and 2).
constexpr int32_t kWaitCut = 99;

// Only membership matters; the array's order carries no meaning. SkipCommand and AutoCommand both
// refuse whenever this returns true.
bool Blocked(uint8_t state) {
    return std::find(kModeCommandBlockStates.begin(), kModeCommandBlockStates.end(), state) !=
           kModeCommandBlockStates.end();
}

// Pointer coordinates below the game area's origin are ignored, except the made-up click's (−1, −1).
bool AcceptedPoint(int x, int y) {
    // (0, 0) and (−1, −1) pass, while (−1, 0) or (5, −3) return false, so both left-button
    // handlers drop such points before touching any wait or mode.
    return (x >= 0 && y >= 0) || (x == -1 && y == -1);
}

// Skip and auto mode stop on a press in AppState 0: skip mode ends fast-forwarding (the sound catches
// up), auto mode simply ends.
void StopRunningMode(const char* why) {
    // Requested modes (2, −2) are left alone here, unlike StopOrSignModes, so a press that follows
    // a skip or auto command does not cancel the request before its release promotes it.
    if (g_MessageMode == 1) {
        EndFastForward();
        SetMessageMode(0, why);
    } else if (g_MessageMode == -1) {
        SetMessageMode(0, why);
    }
}

// The why field is added only when a reason is given; accepted commands pass none. Each event also
// records the current g_AppState.
void TraceModeCommand(uint16_t command, bool accepted, const char* why = nullptr) {
    platform::trace::Fields f = {{"command", command}, {"accepted", accepted}, {"appState", g_AppState}};
    if (why) f["why"] = why;
    platform::trace::Emit("menu", f);
}

// The right and middle buttons stop a running mode and make a requested one take its sign.
void StopOrSignModes(const char* why) {
    // Traced: 1 → 0 (fast-forward ended first), −1 → 0, 2 → 1, −2 → −1, 0 unchanged. A request
    // therefore becomes a running mode, and a second call stops it.
    if (g_MessageMode == 1) {
        EndFastForward();
        SetMessageMode(0, why);
    } else if (g_MessageMode == -1) {
        SetMessageMode(0, why);
    } else if (g_MessageMode == 2) {
        SetMessageMode(1, why);
    } else if (g_MessageMode == -2) {
        SetMessageMode(-1, why);
    }
}

// Set for the length of OnPointerMove's bar and cursor work; a nested call made while it is set
// returns at once. ResetPointerInput clears it.
bool g_MoveBusy = false;

// The bar's pressed look follows g_PressedButton; a redraw shows a change.
void ShowBarPressed(int number) {
    // Nothing is drawn when there is no window or renderer, or when SetPressed returns false.
    MessageWindowDrawable* window = MessageWindowObject();
    if (window && window->Bar().SetPressed(number) && g_Renderer) g_Renderer->Redraw();
}

// The voice-replay button of the name plate, numbered after the bar's buttons.
constexpr int kVoiceReplayButton = 101;

// The button under a game-area point: the name plate's voice-replay button, else a usable bar button.
int ButtonUnderPointer(int x, int y) {
    // The voice-replay button is tested first, so where it overlaps a bar button the replay wins;
    // otherwise BarButtonAt's answer is returned as is.
    if (const MessageWindowDrawable* window = MessageWindowObject(); window && window->VoiceButtonAt(x, y))
        return kVoiceReplayButton;
    return BarButtonAt(x, y);
}

// Flips an on/off option and writes it to the settings file at once.
void ToggleOption(OptionKey key) {
    // Any nonzero value counts as on: 0 becomes 1, and 1 or any other value becomes 0.
    SetOption(key, Option(key) != 0 ? 0 : 1);
}

// Runs the action of a bar button whose press and release both landed on it; OnLeftButtonUp is its
// caller here.
void RunBarButton(int number) {
    platform::trace::Emit("input", {{"what", "bar button"}, {"button", number}});
    // These buttons slide a shown, unlocked bar out before acting; hide, the backlog toggle, quick
    // save, the lock and voice replay leave it where it is.
    const bool slidesOut =
        number == 1 || number == 3 || number == 5 || number == 6 || number == 7 || number == 9;
    if (slidesOut && g_BarShown != 0 && !BarLocked()) SlideBarOut();
    switch (number) {
        case 1:
            SkipCommand();
            break;
        case 2:
            HideWindowCommand();
            break;
        case 3:
            OnCommand(CMD_SETTINGS_1);
            break;
        case 4:
            // The backlog type flips only outside the backlog view and while not rewinding
            // (g_RewindPos −2, as MessageMaySkip reads it); otherwise the button does nothing.
            if (g_AppState != APPSTATE_BACKLOG && g_RewindPos == -2) ToggleOption(OptionKey::BACKLOGTYPE);
            break;
        case 5:
            OnCommand(CMD_AUTO);
            break;
        case 6:
            OnCommand(CMD_LOAD);
            break;
        case 7:
            OnCommand(CMD_SAVE);
            break;
        case 8:
            OnCommand(CMD_QUICK_SAVE);
            break;
        case 9:
            OnCommand(CMD_QUICK_LOAD);
            break;
        case kVoiceReplayButton:
            ReplayCurrentVoice();
            break;
        case 10:
            // After the lock flips, the bar is created if needed and shown only when the window is
            // shown and the bar is now locked or already slid in, so unlocking while the bar is
            // out hides it.
            ToggleOption(OptionKey::WAKUBTNLOCK);
            if (MessageWindowDrawable* window = MessageWindowObject()) {
                ButtonBarStrip& bar = window->Bar();
                if (!bar.Exists()) bar.Create();
                bar.Show(g_WindowShown != 0 && (BarLocked() || g_BarShown != 0));
            }
            if (g_Renderer) g_Renderer->Redraw();
            break;
        default:
            break;
    }
}

}  // namespace

// Cleared by every release in AppState 0 and by ResetPointerInput.
int32_t g_PressedButton = 0;

bool MessageMaySkip() {
    // Any one condition suffices: an unread message with MIDOKU and read-skip off may still be
    // skipped while g_RewindPos is not −2.
    return g_MessageRead != 0 || Option(OptionKey::MIDOKU) != 0 || g_ReadSkip != 0 || g_RewindPos != -2;
}

void OnRightButtonDown() {
    StopOrSignModes("the right button");
}

void OnRightButtonUp() {
    if (g_WaitKind == 1) g_WaitKind = kWaitCut;
    // After a right press turned a requested skip (2) into 1, this second call stops it (1 → 0),
    // so a full right click cancels a request outright.
    StopOrSignModes("the right button");
    // Beyond waits and modes, nothing happens while a command or the script runs or while a page
    // is still printing (g_WaitState 1).
    if (g_CommandBusy || g_ScriptBusy != 0 || g_WaitState == 1) return;
    switch (g_AppState) {
        case APPSTATE_SETTINGS1:
        case APPSTATE_SETTINGS2:
            SettingsRightClick();
            return;
        case APPSTATE_EXTRAS_MENU:
        case APPSTATE_PICTURE_GALLERY:
        case APPSTATE_SCENE_GALLERY:
            // Back to the previous screen: the extras menu answers no choice, a gallery its back button.
            if (g_PendingOpcode == 0) return;
            // g_ScreenResult is set before RunScript so that the resumed instruction sees it; a
            // gallery's back button is reported one above its index.
            g_ScreenResult = g_AppState == APPSTATE_EXTRAS_MENU ? 0 : static_cast<uint8_t>(kGalleryBack + 1);
            RunScript();
            return;
        case APPSTATE_SUBSCREEN:
        case APPSTATE_LOAD_SCREEN:
        case APPSTATE_SAVE_SCREEN:
        case APPSTATE_KEYBOARD:
            SaveLoadRightClick();
            return;
        case APPSTATE_BACKLOG:
            CloseBacklogViewCommand();
            return;
        default:
            if (g_BarShown == 0) HideWindowCommand();
            return;
    }
}

void OnMiddleButtonUp() {
    if (g_WaitKind == 1) g_WaitKind = kWaitCut;
    StopOrSignModes("the middle button");
    if (g_AppState == APPSTATE_BACKLOG) {
        CloseBacklogViewCommand();
        return;
    }
    // With the bar slid in, the middle button only cuts the wait and stops or promotes modes.
    if (g_BarShown != 0) return;
    // WHEELBTN 4, or any value outside the listed ones, only leaves a trace.
    switch (Option(OptionKey::WHEELBTN)) {
        case 0:
            OnCommand(CMD_SKIP);
            break;
        case 1:
            OnCommand(CMD_SAVE);
            break;
        case 2:
            OnCommand(CMD_SETTINGS_1);
            break;
        case 3:
            OnCommand(CMD_QUICK_SAVE);
            break;
        case 5:
            // Exit is not run while the comment box has the keyboard.
            if (g_AppState != APPSTATE_KEYBOARD) OnCommand(CMD_EXIT);
            break;
        default:
            platform::trace::Emit("input", {{"what", "middle button"}, {"action", "none"}});
            break;
    }
}

void OnWheel(int distance) {
    // A zero distance does nothing, not even sliding the bar out.
    if (distance == 0) return;
    // The bar leaves before the state is looked at, so it slides out even in states that otherwise
    // ignore the wheel.
    if (g_BarShown != 0 && !BarLocked()) SlideBarOut();
    switch (g_AppState) {
        case APPSTATE_LOAD_SCREEN:
        case APPSTATE_SAVE_SCREEN:
            SaveLoadWheel(distance);
            return;
        case APPSTATE_BACKLOG:
            BacklogViewWheel(distance);
            return;
        // These states take no wheel action beyond the bar sliding out.
        case 4:
        case 5:
        case 6:
        case 7:
        case 17:
        case 18:
        case 19:
        case 22:
        case 23:
        case 24:
            return;
        default:
            break;
    }
    if (!g_BacklogRecording) return;
    if (distance < 0) {
        // The click is posted only while the script waits at a message in AppState 0, where a
        // release can resume it.
        if (ScriptWaitsAtMessage()) PostClick();
    } else {
        OnCommand(CMD_REWIND);
    }
}

void OnPointerMove(int x, int y) {
    // Each screen state gets its own hover handler and returns; only AppState 0 with the window
    // shown reaches the bar and cursor logic below.
    if (g_AppState == APPSTATE_BACKLOG) {
        BacklogViewMove(x, y);
        return;
    }
    if (g_AppState == APPSTATE_CHOICE_KEYS) {
        ChoiceHover(x, y);
        return;
    }
    if (g_AppState == APPSTATE_TITLE_MENU) {
        TitleHover(x, y);
        return;
    }
    if (g_AppState == APPSTATE_SAVE_SCREEN || g_AppState == APPSTATE_LOAD_SCREEN ||
        g_AppState == APPSTATE_KEYBOARD) {
        SaveLoadHover(x, y);
        return;
    }
    if (g_AppState == APPSTATE_FOUR_BUTTONS) {
        FourButtonHover(x, y);
        return;
    }
    if (g_AppState == APPSTATE_SETTINGS1 || g_AppState == APPSTATE_SETTINGS2) {
        SettingsHover(x, y);
        return;
    }
    if (g_AppState == APPSTATE_EXTRAS_MENU) {
        ExtrasHover(x, y);
        return;
    }
    if (g_AppState == APPSTATE_PICTURE_GALLERY || g_AppState == APPSTATE_SCENE_GALLERY) {
        GalleryHover(x, y);
        return;
    }
    if (g_AppState == APPSTATE_BATTLE_PANEL) {
        ActionPanelHover(x, y);
        return;
    }
    if (g_MoveBusy || g_AppState != APPSTATE_IDLE || !g_WindowShown) return;
    g_MoveBusy = true;
    // The bar button under the pointer is highlighted (the rectangles a press uses).
    if (MessageWindowDrawable* window = MessageWindowObject()) {
        if (window->Bar().SetHover(BarButtonAt(x, y)) && g_Renderer) g_Renderer->Redraw();
    }
    // With the 600 fallback and the 20-pixel strip, y 580 to 599 is inside; y 600 or more, and any
    // negative x, are outside.
    const int32_t height = g_Renderer ? g_Renderer->ScreenHeight() : 600;
    const bool inStrip = y >= height - kBarHeight && y < height && x >= 0;
    // A locked bar stays as it is whatever the pointer does.
    if (!BarLocked()) {
        if (inStrip && g_BarShown == 0)
            SlideBarIn();
        else if (!inStrip && g_BarShown != 0)
            SlideBarOut();
    }
    if (Option(OptionKey::CURSORCLEAR) != 0) {
        const MessageWindowDrawable* window = MessageWindowObject();
        // Without a window, above is false, so a hidden cursor is shown again.
        const bool above = window && y < window->Y();
        // g_CursorHidden pairs the calls: each hide is matched by one show instead of a ShowCursor
        // call on every move.
        if (above && !g_CursorHidden) {
            g_CursorHidden = 1;
            platform::Sys().ShowCursor(false);
        } else if (!above && g_CursorHidden) {
            g_CursorHidden = 0;
            platform::Sys().ShowCursor(true);
        }
    }
    g_MoveBusy = false;
}

void ResetPointerInput() {
    // Nothing is redrawn here; with g_PressedButton cleared, a later release runs no bar button.
    g_MoveBusy = false;
    g_PressedButton = 0;
    if (MessageWindowDrawable* window = MessageWindowObject()) {
        window->Bar().SetHover(0);
        window->Bar().SetPressed(0);
    }
}

bool ScriptWaitsAtMessage() {
    return g_AppState == APPSTATE_IDLE && g_ScriptBusy == 0 && g_RunMessageLoop != 0;
}

void OnLeftButtonDown(int x, int y) {
    if (!AcceptedPoint(x, y)) return;
    // Both click-interruptible wait kinds are cut here, whereas the right and middle buttons cut
    // only kind 1.
    if (g_WaitKind == 1 || g_WaitKind == 2) g_WaitKind = kWaitCut;
    if (g_WaitState == 1) {
        g_WaitState = 2;
        platform::trace::Emit("click", {{"what", "show the rest of the page"}});
        return;
    }
    // A running mode stops on a press only in AppState 0 with the window active; screens and
    // requested modes are left for later handling.
    if ((g_MessageMode == 1 || g_MessageMode == -1) && g_WindowActive && g_AppState == APPSTATE_IDLE)
        StopRunningMode("a click");
    if (g_AppState == APPSTATE_CHOICE || g_AppState == APPSTATE_CHOICE_KEYS) {
        ChoicePress(x, y);
        return;
    }
    if (g_AppState == APPSTATE_TITLE_MENU) {
        TitlePress(x, y);
        return;
    }
    if (g_AppState == APPSTATE_BACKLOG) {
        BacklogViewPress(x, y);
        return;
    }
    if (g_AppState == APPSTATE_SAVE_SCREEN || g_AppState == APPSTATE_LOAD_SCREEN ||
        g_AppState == APPSTATE_KEYBOARD) {
        SaveLoadPress(x, y);
        return;
    }
    if (g_AppState == APPSTATE_FOUR_BUTTONS) {
        FourButtonPress(x, y);
        return;
    }
    if (g_AppState == APPSTATE_SETTINGS1 || g_AppState == APPSTATE_SETTINGS2) {
        SettingsPress(x, y);
        return;
    }
    if (g_AppState == APPSTATE_EXTRAS_MENU) {
        ExtrasPress(x, y);
        return;
    }
    if (g_AppState == APPSTATE_PICTURE_GALLERY || g_AppState == APPSTATE_SCENE_GALLERY) {
        GalleryPress(x, y);
        return;
    }
    if (g_AppState == APPSTATE_BATTLE_PANEL) {
        ActionPanelPress(x, y);
        return;
    }
    if (g_AppState != APPSTATE_IDLE) return;
    // A hidden window or the made-up click presses no button; otherwise the voice or bar button
    // under the pointer is remembered for the release.
    g_PressedButton = g_WindowShown && !(x == -1 && y == -1) ? ButtonUnderPointer(x, y) : 0;
    ShowBarPressed(g_PressedButton);
    const bool waiting = g_WaitKind != 0 || g_WaitState != 0;
    // The click is armed only from rest. With g_MessageMode −2 this press arms nothing, and its
    // release promotes the request to −1 without resuming the script.
    if (g_MessageMode == 0 && !waiting && g_ClickPending == 0 && g_BarShown == 0) g_ClickPending = 1;
}

void OnLeftButtonUp(int x, int y, uint32_t messageTime) {
    if (!AcceptedPoint(x, y)) return;
    // A release older than the last stop is dropped unless skip is requested (2) or auto is
    // requested or running (below 0). For example, messageTime 100 with g_LastStopTime 150 in mode
    // 0 returns here.
    if (messageTime < g_LastStopTime && !(g_MessageMode == 2 || g_MessageMode < 0)) return;
    // Dropping 2 to 1 lets an armed click below advance even with the bar slid in.
    if (g_HeldSkip == 2) g_HeldSkip = 1;
    RestoreSavedSpeed();
    // Requests are promoted only while the window is active; a running mode is left unchanged by
    // the release.
    if (g_MessageMode != 0 && g_WindowActive) {
        if (g_MessageMode == 2) SetMessageMode(1, "a click");
        if (g_MessageMode == -2) SetMessageMode(-1, "a click");
    }
    if (g_AppState == APPSTATE_IDLE) {
        // A click that began and ended on a bar button runs the button instead of advancing.
        const int pressed = g_PressedButton;
        // Cleared before any test, so the pressed look never outlives the release whatever it
        // leads to.
        g_PressedButton = 0;
        ShowBarPressed(0);
        // Both ends must meet one button: a press on 3 and a release on 5 runs neither, and a
        // click armed by the press can still advance below.
        if (pressed != 0 && !(x == -1 && y == -1) && ButtonUnderPointer(x, y) == pressed) {
            g_ClickPending = 0;
            RunBarButton(pressed);
            return;
        }
        // A running redraw step is stopped before the script may resume.
        if (g_TimerStep == STEP_REDRAW) SetStepTimer(1, 0, 0);
        const bool armed = g_ClickPending != 0;
        if (armed && (g_BarShown == 0 || g_HeldSkip == 1)) {
            // The armed click is used up even when g_ScriptBusy is set; in that case nothing
            // resumes and the click is gone.
            g_ClickPending = 0;
            if (g_ScriptBusy == 0) {
                platform::trace::Emit("click", {{"what", "advance"}});
                RunScript();
            }
        }
        return;
    }
    if (g_AppState == APPSTATE_CHOICE || g_AppState == APPSTATE_CHOICE_KEYS) {
        g_ClickPending = 0;
        // A pick resumes the pending choice instruction, which stores it and takes the panel down.
        if (ChoiceClick(x, y) && g_ScriptBusy == 0 && g_PendingOpcode != 0) RunScript();
        return;
    }
    if (g_AppState == APPSTATE_TITLE_MENU) {
        g_ClickPending = 0;
        if (TitleClick(x, y) && g_ScriptBusy == 0 && g_PendingOpcode != 0) RunScript();
        return;
    }
    if (g_AppState == APPSTATE_BACKLOG) {
        g_ClickPending = 0;
        BacklogViewRelease(x, y);
        return;
    }
    if (g_AppState == APPSTATE_SAVE_SCREEN || g_AppState == APPSTATE_LOAD_SCREEN ||
        g_AppState == APPSTATE_KEYBOARD) {
        g_ClickPending = 0;
        SaveLoadClick(x, y);
        return;
    }
    if (g_AppState == APPSTATE_SETTINGS1 || g_AppState == APPSTATE_SETTINGS2) {
        g_ClickPending = 0;
        SettingsClick(x, y);
        return;
    }
    if (g_AppState == APPSTATE_EXTRAS_MENU) {
        g_ClickPending = 0;
        if (ExtrasClick(x, y) && g_ScriptBusy == 0 && g_PendingOpcode != 0) RunScript();
        return;
    }
    if (g_AppState == APPSTATE_PICTURE_GALLERY || g_AppState == APPSTATE_SCENE_GALLERY) {
        g_ClickPending = 0;
        if (GalleryClick(x, y) && g_ScriptBusy == 0 && g_PendingOpcode != 0) RunScript();
        return;
    }
    if (g_AppState == APPSTATE_FOUR_BUTTONS) {
        g_ClickPending = 0;
        // A negative result means no button was hit; index 0 reaches the script as 1.
        const int picked = FourButtonClick(x, y);
        if (picked >= 0 && g_ScriptBusy == 0 && g_PendingOpcode != 0) {
            g_ScreenResult = static_cast<uint8_t>(picked + 1);
            RunScript();
        }
        return;
    }
    if (g_AppState == APPSTATE_BATTLE_PANEL) {
        g_ClickPending = 0;
        // Only a positive action is passed on, and unchanged, unlike the four-button panel's index
        // plus one.
        const int action = ActionPanelClick(x, y);
        if (action > 0 && g_ScriptBusy == 0 && g_PendingOpcode != 0) {
            g_ScreenResult = static_cast<uint8_t>(action);
            RunScript();
        }
        return;
    }
    if (g_AppState == APPSTATE_WINDOW_HIDDEN) {
        g_ClickPending = 0;
        ShowHiddenWindow();
        return;
    }
    if (g_AppState == 19) {
        // AppState 19 goes back to the state stored in g_HiddenFromState.
        SetAppState(g_HiddenFromState);
        return;
    }
    // A click made up by the program in AppState 2 completes the suspended instruction (the scenario's
    // quit request that the player refused).
    if (g_ClickPending == 2) {
        // The value 2 is cleared in any state, but the script resumes only in APPSTATE_SCRIPT_STOP
        // with an instruction pending.
        g_ClickPending = 0;
        if (g_AppState == APPSTATE_SCRIPT_STOP && g_ScriptBusy == 0 && g_PendingOpcode != 0) RunScript();
    }
}

bool KeyMakesClick(int virtualKey, bool alt) {
    // Screens with their own key handling get no click. Elsewhere Space counts with or without
    // Alt, and Enter counts only without Alt.
    switch (g_AppState) {
        case APPSTATE_LOAD_SCREEN:
        case APPSTATE_SAVE_SCREEN:
        case APPSTATE_TITLE_MENU:
        case APPSTATE_KEYBOARD:
        case APPSTATE_BATTLE_PANEL:
            return false;
        default:
            break;
    }
    return (virtualKey == platform::vk::Return && !alt) || virtualKey == platform::vk::Space;
}

bool SkipCommand() {
    // Refusals are checked in order and each is traced with its reason: a blocked state, then a
    // mode already set or requested, a busy command or an unskippable message, then a script that
    // is not waiting.
    if (Blocked(g_AppState)) {
        TraceModeCommand(32920, false, "refused in this state");
        return false;
    }
    if (g_MessageMode != 0 || g_CommandBusy || !MessageMaySkip()) {
        TraceModeCommand(32920, false, g_MessageMode != 0 ? "a mode runs" : "the message may not be skipped");
        return false;
    }
    if (!ScriptWaitsAtMessage()) {
        TraceModeCommand(32920, false, "the script does not wait at a message");
        return false;
    }
    // The voice stops and the sound is resynchronised before the request; PostClick makes the
    // click whose release promotes 2 to 1.
    StopVoice();
    ResyncSoundAfterFastForward();
    SetMessageMode(2, "the skip command");
    TraceModeCommand(32920, true);
    PostClick();
    return true;
}

bool AutoCommand() {
    if (Blocked(g_AppState)) {
        TraceModeCommand(32927, false, "refused in this state");
        return false;
    }
    // Unlike skip, a running skip mode does not refuse auto: it is ended here, even if the command
    // is refused just below. A running auto mode or a requested skip is simply overwritten by −2.
    if (g_MessageMode == 1) {
        EndFastForward();
        SetMessageMode(0, "the auto command");
    }
    if (!ScriptWaitsAtMessage()) {
        TraceModeCommand(32927, false, "the script does not wait at a message");
        return false;
    }
    // The voice stops and the sound is resynchronised only when read-skip is on.
    if (g_ReadSkip) {
        StopVoice();
        ResyncSoundAfterFastForward();
    }
    SetMessageMode(-2, "the auto command");
    TraceModeCommand(32927, true);
    PostClick();
    return true;
}

}  // namespace tsumugi
