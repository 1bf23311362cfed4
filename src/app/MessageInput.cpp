#include "app/MessageInput.h"

#include <algorithm>
#include <array>

#include "app/AppState.h"
#include "app/Input.h"
#include "app/Settings.h"
#include "app/Shell.h"
#include "app/ShellServices.h"
#include "platform/Keys.h"
#include "platform/Trace.h"
#include "script/ScriptMachine.h"
#include "sound/VoiceEntry.h"
#include "text/ButtonBar.h"
#include "text/FastForward.h"
#include "text/MessageMode.h"
#include "text/PageText.h"
#include "text/WaitState.h"

namespace tsumugi {
namespace {

// AppState values in which the skip and auto commands are refused (their command group).
constexpr std::array<uint8_t, 19> kModeCommandBlockStates = {1, 5, 7,  4,  24, 6,  13, 14, 12, 16,
                                                             8, 9, 18, 19, 25, 26, 22, 23, 28};
// The wait kind a click cuts short (TimedWait kinds 1 and 2).
constexpr int32_t kWaitCut = 99;

bool Blocked(uint8_t state) {
    return std::find(kModeCommandBlockStates.begin(), kModeCommandBlockStates.end(), state) !=
           kModeCommandBlockStates.end();
}

// Pointer coordinates below the game area's origin are ignored, except the made-up click's (−1, −1).
bool AcceptedPoint(int x, int y) {
    return (x >= 0 && y >= 0) || (x == -1 && y == -1);
}

// Skip and auto mode stop on a press in AppState 0: skip mode ends fast-forwarding (the sound catches
// up), auto mode simply ends.
void StopRunningMode(const char* why) {
    if (g_MessageMode == 1) {
        EndFastForward();
        SetMessageMode(0, why);
    } else if (g_MessageMode == -1) {
        SetMessageMode(0, why);
    }
}

void TraceModeCommand(uint16_t command, bool accepted, const char* why = nullptr) {
    platform::trace::Fields f = {{"command", command}, {"accepted", accepted}, {"appState", g_AppState}};
    if (why) f["why"] = why;
    platform::trace::Emit("menu", f);
}

// The current message may be skipped: read, or unread text may be skipped, or read-skip, or rewinding.
bool MessageMaySkip() {
    return g_MessageRead != 0 || Option(OptionKey::MIDOKU) != 0 || g_ReadSkip != 0 || g_RewindPos != -2;
}

}  // namespace

bool ScriptWaitsAtMessage() {
    return g_AppState == APPSTATE_IDLE && g_ScriptBusy == 0 && g_RunMessageLoop != 0;
}

void OnLeftButtonDown(int x, int y) {
    if (!AcceptedPoint(x, y)) return;
    if (g_WaitKind == 1 || g_WaitKind == 2) g_WaitKind = kWaitCut;
    if (g_WaitState == 1) {
        g_WaitState = 2;
        platform::trace::Emit("click", {{"what", "show the rest of the page"}});
        return;
    }
    if ((g_MessageMode == 1 || g_MessageMode == -1) && g_WindowActive && g_AppState == APPSTATE_IDLE)
        StopRunningMode("a click");
    if (g_AppState != APPSTATE_IDLE) return;
    // The bar's buttons under the pointer come with the interface widgets.
    const bool waiting = g_WaitKind != 0 || g_WaitState != 0;
    if (g_MessageMode == 0 && !waiting && g_ClickPending == 0 && g_BarShown == 0) g_ClickPending = 1;
}

void OnLeftButtonUp(int x, int y, uint32_t messageTime) {
    if (!AcceptedPoint(x, y)) return;
    if (messageTime < g_LastStopTime && !(g_MessageMode == 2 || g_MessageMode < 0)) return;
    if (g_HeldSkip == 2) g_HeldSkip = 1;
    RestoreSavedSpeed();
    if (g_MessageMode != 0 && g_WindowActive) {
        if (g_MessageMode == 2) SetMessageMode(1, "a click");
        if (g_MessageMode == -2) SetMessageMode(-1, "a click");
    }
    if (g_AppState == APPSTATE_IDLE) {
        if (g_TimerStep == STEP_REDRAW) SetStepTimer(1, 0, 0);
        const bool armed = g_ClickPending != 0;
        if (armed && (g_BarShown == 0 || g_HeldSkip == 1)) {
            g_ClickPending = 0;
            if (g_ScriptBusy == 0) {
                platform::trace::Emit("click", {{"what", "advance"}});
                RunScript();
            }
        }
        return;
    }
    // A click made up by the program in AppState 2 completes the suspended instruction (the scenario's
    // quit request that the player refused).
    if (g_ClickPending == 2) {
        g_ClickPending = 0;
        if (g_AppState == APPSTATE_SCRIPT_STOP && g_ScriptBusy == 0 && g_PendingOpcode != 0) RunScript();
    }
}

bool KeyMakesClick(int virtualKey, bool alt) {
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
    if (g_MessageMode == 1) {
        EndFastForward();
        SetMessageMode(0, "the auto command");
    }
    if (!ScriptWaitsAtMessage()) {
        TraceModeCommand(32927, false, "the script does not wait at a message");
        return false;
    }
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
