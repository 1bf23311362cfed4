/*
 * Routes the main window's pointer messages. Each message except a move is traced first. Points
 * outside the window are then dropped, and the click that activated the window is swallowed. While
 * the drawn dialog is up it takes the pointer; otherwise each message kind goes to its press,
 * release, wheel or move handler. PostClick fakes a left release at (−1, −1), which passes every
 * check above; the hide-window command and ShowHiddenWindow use it and g_HiddenFromState to hide
 * and restore the window. ResetInput zeroes this state and registers the "input" dump section.
 */
#include "app/Input.h"

#include "app/MenuBar.h"
#include "app/MessageDialogPanel.h"
#include "app/MessageInput.h"
#include "app/SaveCommands.h"
#include "app/Shell.h"
#include "core/AppState.h"
#include "core/Menu.h"
#include "core/MessageMode.h"
#include "core/ScenarioState.h"
#include "core/ShellState.h"
#include "gfx/Renderer.h"
#include "platform/Platform.h"
#include "platform/StateDump.h"
#include "platform/Trace.h"
#include "script/CommandAvailability.h"
#include "script/ScriptMachine.h"
#include "text/ButtonBar.h"
#include "text/MessageWindow.h"
#include "text/MessageWindowDrawable.h"

namespace tsumugi {

// Passed to OnLeftButtonUp as the release's time.
uint32_t g_LastMessageTime = 0;
// PostClick sets this to 2 just before it posts the made-up release.
int32_t g_ClickPending = 0;
uint8_t g_CommandBusy = 0;
// HideWindowCommand refuses with "a command runs" while this is set.
uint8_t g_KeyBusy = 0;
int8_t g_MouseMoveCounter = 0;
uint8_t g_SkipKeyState = 0;
// The AppState the hide command left, which ShowHiddenWindow restores; only idle or choice-keys
// get stored.
uint8_t g_HiddenFromState = 0;

namespace {

namespace msg = platform::msg;

// These names appear in the "input" trace; any message not listed is traced as "mouse".
const char* MouseMessageName(uint32_t message) {
    switch (message) {
        case msg::LButtonDown:
            return "left down";
        case msg::LButtonUp:
            return "left up";
        case msg::LButtonDblClk:
            return "left double";
        case msg::RButtonDown:
            return "right down";
        case msg::RButtonUp:
            return "right up";
        case msg::MButtonDown:
            return "middle down";
        case msg::MButtonUp:
            return "middle up";
        case msg::MouseWheel:
            return "wheel";
        case msg::MouseMove:
            return "move";
        default:
            return "mouse";
    }
}

// In a window, points beyond the game area and its frame are not the game's; the made-up click's
// (−1, −1) always is.  Points above the game area belong to the menu bar, which took them already.
bool PointInWindow(int x, int y) {
    if (x == -1 && y == -1) return true;
    if (x < 0 || y < 0) return false;
    if (g_FullScreen) return true;
    const platform::SystemMetrics m = platform::Sys().Metrics();
    // In a window, x must fall inside the game width plus two side frames, and y inside the game
    // height plus the caption, two frames and the menu. For example, a 640×480 game with frames of
    // 4, a caption of 20 and a menu of 20 accepts x < 648 and y < 528.
    return x < GameWidth() + 2 * m.cxFrame && y < GameHeight() + m.cyCaption + 2 * m.cyFrame + m.cyMenu;
}

// The drawn dialog takes the pointer while it is up: a click on a button answers it.
void DialogPointer(uint32_t message, int x, int y) {
    // Dereferenced without a check: OnMouseMessage only calls this when g_ActiveDialog is set.
    MessageDialogPanel& dialog = *g_ActiveDialog;
    if (message == msg::MouseMove) {
        // Only a move that Hover reports as a change costs a redraw; presses and the wheel do
        // nothing while the dialog is up.
        if (dialog.Hover(x, y) && g_Renderer) g_Renderer->Redraw();
    } else if (message == msg::LButtonUp) {
        if (dialog.Click(x, y))
            platform::trace::Emit("input", {{"what", "dialog button"}, {"answer", dialog.Result()}});
    }
}

// The click that brought the window to the front only focuses it: its press and its release do
// nothing else (the made-up click of PostClick is never that click).
bool SwallowsActivatingClick(uint32_t message, int x, int y) {
    // g_ClickActivated steps from 1 to 2 on the first press, which is swallowed. A press at any
    // other value passes. Any release sets it back to 0 and is swallowed, even when no press was
    // seen. Moves and the wheel never count.
    if (g_ClickActivated == 0 || (x == -1 && y == -1)) return false;
    switch (message) {
        case msg::LButtonDown:
        case msg::LButtonDblClk:
        case msg::RButtonDown:
        case msg::MButtonDown:
            if (g_ClickActivated != 1) return false;
            g_ClickActivated = 2;
            break;
        case msg::LButtonUp:
        case msg::RButtonUp:
        case msg::MButtonUp:
            g_ClickActivated = 0;
            break;
        default:
            return false;
    }
    platform::trace::Emit("input", {{"what", "the click that activated the window"}, {"x", x}, {"y", y}});
    return true;
}

void RegisterInputState() {
    // The section reports the pointer and menu state of the moment the dump is taken, not of
    // registration.
    platform::state::Register("input", [](nlohmann::ordered_json& j) {
        j["input"] = {
            {"menuBarShown", MenuBarShown()},       {"menuCommands", EnabledCommands()},
            {"clickPending", g_ClickPending},       {"barShown", g_BarShown != 0},
            {"cursorHidden", g_CursorHidden != 0},  {"pointerHiddenByScript", g_ScriptHidPointer != 0},
            {"dialogUp", g_ActiveDialog != nullptr}};
    });
}

}  // namespace

void TraceInput(const char* what, int x, int y) {
    platform::trace::Emit("input", {{"what", what}, {"x", x}, {"y", y}, {"appState", g_AppState}});
}

void OnMouseMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    const int x = platform::PointX(lParam);
    const int y = platform::PointY(lParam);
    // Moves are many and say little; every other pointer event is traced as it arrives.
    if (message != msg::MouseMove) TraceInput(MouseMessageName(message), x, y);
    if (!PointInWindow(x, y)) return;
    // The activating-click test comes before the dialog, so that click never answers a dialog.
    if (SwallowsActivatingClick(message, x, y)) return;
    if (g_ActiveDialog) {
        DialogPointer(message, x, y);
        return;
    }
    switch (message) {
        case msg::LButtonDown:
            OnLeftButtonDown(x, y);
            break;
        case msg::LButtonDblClk:
            // Only the save and load screens tell a double click; elsewhere it is a press like the first.
            if (g_AppState == APPSTATE_SAVE_SCREEN || g_AppState == APPSTATE_LOAD_SCREEN ||
                g_AppState == APPSTATE_KEYBOARD)
                SaveLoadDoubleClick(x, y);
            else
                OnLeftButtonDown(x, y);
            break;
        case msg::LButtonUp:
            OnLeftButtonUp(x, y, g_LastMessageTime);
            break;
        case msg::RButtonDown:
            OnRightButtonDown();
            break;
        case msg::RButtonUp:
            OnRightButtonUp();
            break;
        // A middle press has no case: only its release acts, though the press still counts for the
        // activating click.
        case msg::MButtonUp:
            OnMiddleButtonUp();
            break;
        case msg::MouseWheel:
            OnWheel(platform::WheelDistance(wParam));
            break;
        case msg::MouseMove:
            OnPointerMove(x, y);
            break;
        default:
            break;
    }
}

void PostClick() {
    // The pending mark is set before the post, so it is already in place when the release arrives.
    g_ClickPending = 2;
    platform::Sys().Post(msg::LButtonUp, 0, platform::MakePointParam(-1, -1));
}

void AnswerScriptQuitRequest() {
    if (!g_QuitByScript) return;
    // The flag is cleared before the click is posted, so one script request gets exactly one
    // click.
    g_QuitByScript = 0;
    PostClick();
}

void HideWindowCommand() {
    const uint16_t command = CMD_HIDE_WINDOW;
    // When the window is already hidden, or AppState is 19, the command shows it again through the
    // made-up click rather than by calling ShowHiddenWindow itself.
    if (g_AppState == APPSTATE_WINDOW_HIDDEN || g_AppState == 19) {
        TraceCommandResult(command, true, "shows the window");
        PostClick();
        return;
    }
    const char* refused = nullptr;
    // Reasons are tested in this order, and only the first that matches is traced.
    if (CommandBlocked(COMMAND_GROUP_HIDE, g_AppState))
        refused = "refused in this state";
    else if (g_MessageMode != 0)
        refused = "a mode runs";
    else if (g_CommandBusy)
        refused = "a command runs";
    else if (g_AppState != APPSTATE_IDLE && g_AppState != APPSTATE_CHOICE_KEYS)
        refused = "refused in this state";
    else if (!g_HideAllowed)
        refused = "the scenario forbids hiding";
    else if (!g_WindowShown)
        refused = "the window is not shown";
    if (refused) {
        TraceCommandResult(command, false, refused);
        return;
    }
    TraceCommandResult(command, true);
    // The idle redraw step is stopped while the window is hidden; ShowHiddenWindow arms it again
    // at 100 when it brings back idle.
    if (g_AppState == APPSTATE_IDLE && g_TimerStep == STEP_REDRAW) SetStepTimer(1, 0, 0);
    // Saved before SetAppState overwrites the current state.
    g_HiddenFromState = g_AppState;
    SetAppState(APPSTATE_WINDOW_HIDDEN);
    UpdateMenus();
    if (MessageWindowDrawable* window = MessageWindowObject()) {
        HideClickWait();
        window->SetVisible(false);
        window->Bar().Show(false);
    }
    g_BarShown = 0;
    platform::trace::Emit("hidewindow", {{"hidden", true}});
    if (g_Renderer) g_Renderer->Redraw();
}

void ShowHiddenWindow() {
    SetAppState(g_HiddenFromState);
    UpdateMenus();
    if (MessageWindowDrawable* window = MessageWindowObject()) {
        // The message window comes back only if the scenario has it shown, and its bar only when
        // the bar exists and is locked.
        window->SetVisible(g_WindowShown != 0);
        window->Bar().Show(window->Bar().Exists() && BarLocked());
    }
    platform::trace::Emit("hidewindow", {{"hidden", false}});
    if (g_Renderer) g_Renderer->Redraw();
    int x = 0, y = 0;
    platform::Sys().GetCursorPos(x, y);
    // A move at the cursor's current position is posted so the pointer handling runs again for
    // wherever the cursor now is.
    platform::Sys().Post(msg::MouseMove, 0, platform::MakePointParam(x, y));
    if (g_AppState == APPSTATE_IDLE) SetStepTimer(0, STEP_REDRAW, 100);
}

void ResetInput() {
    g_LastMessageTime = 0;
    g_ClickPending = 0;
    g_CommandBusy = 0;
    g_KeyBusy = 0;
    g_MouseMoveCounter = 0;
    g_QuitByScript = 0;
    g_SkipKeyState = 0;
    g_CursorHidden = 0;
    g_HiddenFromState = 0;
    // Pointer and key input reset their own state, then the dump section is registered again; in
    // ResetEngine the registry was emptied just before.
    ResetPointerInput();
    ResetKeyInput();
    RegisterInputState();
}

}  // namespace tsumugi
