#include "app/BacklogCommands.h"

#include "app/Input.h"
#include "core/AppState.h"
#include "core/Menu.h"
#include "core/MessageMode.h"
#include "core/ScriptState.h"
#include "core/Settings.h"
#include "core/ShellHooks.h"
#include "core/ShellState.h"
#include "gfx/Renderer.h"
#include "platform/Keys.h"
#include "platform/Trace.h"
#include "screens/BacklogView.h"
#include "screens/ScreenRegistry.h"
#include "script/CommandAvailability.h"
#include "script/Rewind.h"
#include "script/ScriptMachine.h"
#include "sound/VoiceEntry.h"
#include "text/ButtonBar.h"
#include "text/MessageWindow.h"
#include "text/MessageWindowDrawable.h"

namespace tsumugi {
namespace {

constexpr int kWheelNotch = 120;

// What the view covers, put back when it closes.
uint8_t g_StateBeforeView = APPSTATE_IDLE;
WidgetScreen* g_ScreenBeforeView = nullptr;
Overlay* g_PanelBeforeView = nullptr;

const char* CommonRefusal() {
    if (CommandBlocked(COMMAND_GROUP_REWIND, g_AppState)) return "refused in this state";
    if (GetCommandAvailability()[AVAIL_REWIND]) return "nothing to go back to";
    if (g_MessageMode != 0) return "a mode runs";
    if (g_ScriptBusy != 0) return "the script runs";
    if (OpenScreenBusy()) return "a screen is busy";
    return nullptr;
}

void OpenBacklogView() {
    g_StateBeforeView = g_AppState;
    g_ScreenBeforeView = OpenScreen();
    g_PanelBeforeView = g_Renderer ? g_Renderer->m_raisedPanel : nullptr;
    if (g_TimerStep == STEP_REDRAW || g_TimerStep == STEP_TITLE_TIMEOUT) SetStepTimer(1, 0, 0);
    StopVoice();
    if (MessageWindowDrawable* window = MessageWindowObject()) {
        HideClickWait();
        window->SetVisible(false);
        window->Bar().Show(false);
    }
    g_BarShown = 0;
    SetAppState(APPSTATE_BACKLOG);
    if (!RaiseBacklogView()) {
        // The ring emptied under the command (it was checked): the game stays as it was.
        CloseBacklogViewCommand();
        return;
    }
    UpdateMenus();
}

}  // namespace

void RewindCommand() {
    if (const char* refused = CommonRefusal()) {
        TraceCommandResult(CMD_REWIND, false, refused);
        return;
    }
    if (Option(OptionKey::BACKLOGTYPE) != 0) {
        TraceCommandResult(CMD_REWIND, true);
        OpenBacklogView();
        return;
    }
    if (const char* refused = RewindRefusal()) {
        TraceCommandResult(CMD_REWIND, false, refused);
        // Nothing earlier to go back to: the command greys until the next page is recorded.
        SetMenuItemGrey(CMD_REWIND, true);
        MenuModelChanged();
        return;
    }
    TraceCommandResult(CMD_REWIND, true);
    // The page rewound to runs in the script machine; a second command meanwhile finds it busy.
    if (!RewindStep()) UpdateMenus();
}

void CloseBacklogViewCommand() {
    if (g_AppState != APPSTATE_BACKLOG) return;
    TakeDownBacklogView();
    if (g_ScreenBeforeView) SetOpenScreen(g_ScreenBeforeView);
    if (g_Renderer) g_Renderer->m_raisedPanel = g_PanelBeforeView;
    g_ScreenBeforeView = nullptr;
    g_PanelBeforeView = nullptr;
    SetAppState(g_StateBeforeView);
    if (MessageWindowDrawable* window = MessageWindowObject()) {
        window->SetVisible(g_WindowShown != 0);
        window->Bar().Show(window->Bar().Exists() && BarLocked());
    }
    if (g_AppState == APPSTATE_IDLE) SetStepTimer(0, STEP_REDRAW, 100);
    if (g_AppState == APPSTATE_TITLE_MENU) SetStepTimer(0, STEP_TITLE_TIMEOUT, 100);
    UpdateMenus();
    if (g_Renderer) g_Renderer->Redraw();
    if (g_HeldSkip != 0 && g_AppState == APPSTATE_IDLE && g_ScriptBusy == 0 && g_PendingOpcode != 0) {
        // Held skip runs (the skip key went down as the view opened and is still held): the message the
        // view was opened over is left as a click would, and the skip goes on from there.
        platform::trace::Emit("backlog", {{"what", "resume held skip"}});
        if (g_TimerStep == STEP_REDRAW) SetStepTimer(1, 0, 0);
        g_HeldSkip = 1;
        RunScript();
    }
}

void BacklogViewWheel(int distance) {
    BacklogView* view = ActiveBacklogView();
    if (!view || distance == 0) return;
    int notches = distance / kWheelNotch;
    if (notches == 0) notches = distance > 0 ? 1 : -1;
    if (view->Wheel(notches) == BacklogOutcome::Close) CloseBacklogViewCommand();
}

bool BacklogViewKey(int virtualKey) {
    BacklogView* view = ActiveBacklogView();
    if (!view) return false;
    namespace vk = platform::vk;
    switch (virtualKey) {
        case vk::Prior:
        case vk::Next:
        case vk::Left:
        case vk::Right:
        case vk::Up:
        case vk::Down:
        case vk::Home:
        case vk::End:
            view->Key(virtualKey);
            return true;
        default:
            return false;
    }
}

void BacklogViewPress(int x, int y) {
    if (BacklogView* view = ActiveBacklogView()) view->Press(x, y);
}

void BacklogViewMove(int x, int y) {
    if (BacklogView* view = ActiveBacklogView()) view->Move(x, y);
}

void BacklogViewRelease(int x, int y) {
    BacklogView* view = ActiveBacklogView();
    if (view && view->Release(x, y) == BacklogOutcome::Close) CloseBacklogViewCommand();
}

}  // namespace tsumugi
