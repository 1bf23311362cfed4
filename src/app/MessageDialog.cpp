// ShowMessageDialog: the engine's modal message.  Before the renderer exists it is the system message
// box; afterwards the drawn dialog (MessageDialogPanel) is raised over the game and a modal loop pumps
// messages until one of its buttons is clicked.
#include <memory>

#include "app/Input.h"
#include "app/MessageDialogPanel.h"
#include "app/Shell.h"
#include "core/AppState.h"
#include "core/Menu.h"
#include "core/ShellServices.h"
#include "gfx/Renderer.h"
#include "platform/Platform.h"
#include "platform/ShiftJis.h"
#include "platform/Trace.h"
#include "script/CommandAvailability.h"
#include "script/ScriptMachine.h"

namespace tsumugi {

MessageDialogPanel* g_ActiveDialog = nullptr;

namespace {

// One turn of the dialog's loop sleeps this long.
constexpr uint32_t kDialogTurnMs = 100;

// Takes the drawn dialog off the renderer however the loop is left (an automated run may end inside
// it), so that no frame ever draws a dialog that is gone.
struct DialogRegistration {
    Overlay* previous;
    explicit DialogRegistration(MessageDialogPanel* panel) : previous(g_PopupPanel) {
        g_PopupPanel = panel;
        g_ActiveDialog = panel;
    }
    ~DialogRegistration() {
        g_PopupPanel = previous;
        g_ActiveDialog = nullptr;
    }
    DialogRegistration(const DialogRegistration&) = delete;
    DialogRegistration& operator=(const DialogRegistration&) = delete;
};

int RunDrawnDialog(MessageDialogPanel& panel, int buttonSet) {
    auto& sys = platform::Sys();
    // Build: the application is in the dialog's state and a running timer step waits.
    const uint8_t savedState = g_AppState;
    const int32_t savedStep = g_TimerStep;
    const uint32_t savedInterval = g_TimerInterval;
    if (savedStep != STEP_NONE) SetStepTimer(1, 0, 0);
    SetAppState(APPSTATE_DIALOG);
    // The dialog is a widget over the game: no menu command while it asks.
    GreyAllMenus();

    const uint8_t savedModal = g_ModalPrompt;
    const uint8_t savedBusy = g_ScriptBusy;
    const int32_t savedClick = g_ClickPending;
    const uint8_t savedKeyBusy = g_KeyBusy;
    // A pointer hidden above the message window (CURSORCLEAR) is shown for the dialog's buttons.
    // So is the pointer hidden while the script's instructions run (a dialog raised from within them).
    const bool cursorWasHidden = g_CursorHidden != 0 || g_ScriptHidPointer != 0;
    if (cursorWasHidden) sys.ShowCursor(true);
    g_ModalPrompt = 1;
    g_ScriptBusy = 0;
    g_ClickPending = 0;
    g_KeyBusy = 0;
    int answer = 0;
    {
        DialogRegistration registration(&panel);
        g_Renderer->Redraw();
        const DialogButton& first = panel.Buttons().front();
        PushCursor(first.x + 8, first.y - 8, true);
        nlohmann::ordered_json buttons = nlohmann::ordered_json::array();
        for (const auto& b : panel.Buttons())
            buttons.push_back({{"answer", DialogAnswerName(b.answer)}, {"x", b.x}, {"y", b.y}});
        platform::trace::Emit(
            "dialog",
            {{"picture", panel.PictureName()}, {"x", panel.X()}, {"y", panel.Y()}, {"buttons", buttons}});
        while (panel.Result() == 0) {
            if (const int scripted = sys.ScriptedDialogAnswer(ToPlatformButtons(buttonSet)); scripted != 0) {
                panel.SetResult(scripted);
                break;
            }
            if (!PumpMessages()) {
                // The quit message was taken: the dialog is answered by its last button (No, Cancel or
                // OK) and the quit goes back on the queue for the loop that owns it.
                panel.SetResult(panel.Buttons().back().answer);
                sys.PostQuit(0);
                break;
            }
            if (panel.Result() != 0) break;
            sys.Sleep(kDialogTurnMs);
            if (g_MouseMoveCounter != 0) g_MouseMoveCounter = 0;
        }
        answer = panel.Result();
    }
    g_Renderer->Repaint();
    g_ModalPrompt = savedModal;
    g_ScriptBusy = savedBusy;
    g_ClickPending = savedClick;
    g_KeyBusy = savedKeyBusy;
    PopCursor();

    SetAppState(savedState);
    UpdateMenus();
    if (savedStep != STEP_NONE) SetStepTimer(0, savedStep, savedInterval);
    g_Renderer->Redraw();
    if (cursorWasHidden && (g_CursorHidden || g_ScriptHidPointer)) sys.ShowCursor(false);
    return answer;
}

}  // namespace

int ShowDrawnMessageDialog(std::string_view text, std::string_view caption, int buttonSet) {
    if (g_Renderer && !g_ActiveDialog) {
        auto panel = std::make_unique<MessageDialogPanel>(text, buttonSet, g_Renderer->ScreenWidth(),
                                                          g_Renderer->ScreenHeight());
        if (panel->Build()) {
            const int answer = RunDrawnDialog(*panel, buttonSet);
            TraceDialogAnswer(platform::SjisToUtf8(text), platform::SjisToUtf8(caption), buttonSet, answer,
                              panel->PictureName().c_str());
            return answer;
        }
        // Without its picture the dialog would have nothing to click: the system box asks instead.
        platform::trace::Emit("warning", {{"what", "dialog picture missing, the system box asks"},
                                          {"picture", panel->PictureName()}});
    }
    return ShowSystemMessageBox(text, caption, buttonSet);
}

}  // namespace tsumugi
