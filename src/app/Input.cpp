#include "app/Input.h"

#include "app/AppState.h"
#include "app/DisplayMode.h"
#include "app/Menu.h"
#include "app/MessageInput.h"
#include "app/Shell.h"
#include "app/ShellServices.h"
#include "platform/Keys.h"
#include "platform/Platform.h"
#include "platform/ShiftJis.h"
#include "platform/Trace.h"
#include "script/GameDefinition.h"
#include "script/ScriptMachine.h"

namespace tsumugi {

uint32_t g_LastMessageTime = 0;
int32_t g_ClickPending = 0;
uint8_t g_CommandBusy = 0;
uint8_t g_KeyBusy = 0;
int8_t g_MouseMoveCounter = 0;
uint8_t g_QuitByScript = 0;

namespace {

void TraceCommand(uint16_t command, bool accepted, const char* why = nullptr) {
    platform::trace::Fields f = {{"command", command}, {"accepted", accepted}, {"appState", g_AppState}};
    if (why) f["why"] = why;
    platform::trace::Emit("menu", f);
}

// The exit command: asks, then ends the program or goes back to where the player was.
intptr_t ExitCommand() {
    if (!g_MenuEnabled && g_AppState != APPSTATE_LOAD_SCREEN && g_AppState != APPSTATE_SAVE_SCREEN &&
        g_AppState != APPSTATE_SETTINGS1 && g_AppState != APPSTATE_SETTINGS2) {
        TraceCommand(CMD_EXIT, false, "menu disabled");
        return 0;
    }
    TraceCommand(CMD_EXIT, true);
    g_CommandBusy = 1;
    const int answer = ShowMessageDialog(QuitQuestion(), g_GameDef.m_title, MB_SET_YESNO);
    g_CommandBusy = 0;
    if (answer == DIALOG_YES) {
        DestroyScreens();
        DestroyEngine();
        g_RunMessageLoop = 0;
        return 0;
    }
    AnswerScriptQuitRequest();
    if (g_AppState == APPSTATE_IDLE && g_ScriptBusy != 2)
        SetStepTimer(0, STEP_REDRAW, 100);
    else if (g_AppState == APPSTATE_TITLE_MENU)
        ArmTitleTimeout();
    return 0;
}

}  // namespace

std::string QuitQuestion() {
    std::string text = platform::Utf8ToSjis("\n　　　　　");
    text += g_GameDef.m_title;
    text += platform::Utf8ToSjis("を終了します。\n\n　　　　　よろしいですか？");
    return text;
}

void OnKeyDown(int /*virtualKey*/, int /*repeat*/, intptr_t /*lParam*/) {
    // Only the hold-to-skip key acts on a press; it needs the message window, which is not built yet.
}

void OnKeyUp(int virtualKey, intptr_t lParam) {
    if (g_KeyBusy) return;
    g_KeyBusy = 1;
    const bool alt = (lParam & platform::KeyFlagAltDown) != 0;
    if (virtualKey == platform::vk::Escape && !alt) platform::Sys().Post(platform::msg::Command, CMD_EXIT, 0);
    if (KeyMakesClick(virtualKey, alt)) PostClick();
    g_KeyBusy = 0;
}

void PostClick() {
    g_ClickPending = 2;
    platform::Sys().Post(platform::msg::LButtonUp, 0, platform::MakePointParam(-1, -1));
}

void AnswerScriptQuitRequest() {
    if (!g_QuitByScript) return;
    g_QuitByScript = 0;
    PostClick();
}

void OnMouseMessage(uint32_t message, uintptr_t /*wParam*/, intptr_t lParam) {
    // The left button acts on the message window (MessageInput.cpp): interrupting printing, advancing a
    // waiting page, the made-up click of the keys and commands.  The other buttons, the wheel, the bar's
    // buttons and the screens' clicks arrive with their subsystems.
    const int x = platform::PointX(lParam);
    const int y = platform::PointY(lParam);
    switch (message) {
        case platform::msg::LButtonDown:
        case platform::msg::LButtonDblClk:
            OnLeftButtonDown(x, y);
            break;
        case platform::msg::LButtonUp:
            OnLeftButtonUp(x, y, g_LastMessageTime);
            break;
        default:
            break;
    }
}

intptr_t OnCommand(uint16_t command) {
    if (g_CommandBusy) {
        TraceCommand(command, false, "a command runs");
        return 0;
    }
    switch (command) {
        case CMD_EXIT:
            return ExitCommand();
        case CMD_FULLSCREEN:
            TraceCommand(command, true);
            ToggleFullScreen();
            return 0;
        case CMD_SKIP:
            SkipCommand();
            return 0;
        case CMD_AUTO:
            AutoCommand();
            return 0;
        case CMD_BACK_TO_MENU_UNUSED:
        case CMD_SCREEN_2_SHORT:
            TraceCommand(command, true);
            return 0;
        case CMD_PARAMETERS:
            TraceCommand(command, true);
            return 0;
        default:
            // The command's screen or subsystem is not part of this engine build yet: refused as when
            // its screen is busy.
            TraceCommand(command, false, "not available");
            return 0;
    }
}

void ResetInput() {
    g_LastMessageTime = 0;
    g_ClickPending = 0;
    g_CommandBusy = 0;
    g_KeyBusy = 0;
    g_MouseMoveCounter = 0;
    g_QuitByScript = 0;
}

}  // namespace tsumugi
