// Key presses and releases by AppState.  A press matters only for the hold-to-skip key (SKIPKEY); the
// releases act: Enter and Space click, Esc asks to exit, the arrows and Backspace run the message
// window's commands, F1 opens help on the settings screens, digits choose title-menu items.
#include "app/BacklogCommands.h"
#include "app/Input.h"
#include "app/MessageInput.h"
#include "app/SaveCommands.h"
#include "battle/ActionPanel.h"
#include "core/AppState.h"
#include "core/Menu.h"
#include "core/MessageMode.h"
#include "core/ScenarioState.h"
#include "core/Settings.h"
#include "core/ShellState.h"
#include "platform/Keys.h"
#include "platform/Platform.h"
#include "platform/Trace.h"
#include "screens/ChoicePanel.h"
#include "screens/TitleMenu.h"
#include "script/ScriptMachine.h"
#include "sound/FastForwardSound.h"
#include "sound/VoiceEntry.h"
#include "text/BacklogRing.h"
#include "text/FastForward.h"

namespace tsumugi {
namespace {

namespace vk = platform::vk;

// The key whose press the accelerator table took, until its release.
int g_AcceleratedKey = -1;

void TraceKey(const char* what, int virtualKey) {
    platform::trace::Emit("input",
                          {{"what", what}, {"key", vk::ToName(virtualKey)}, {"appState", g_AppState}});
}

bool SkipKey(int virtualKey) {
    return virtualKey == Option(OptionKey::SKIPKEY);
}

void EndHeldSkip() {
    if (g_HeldSkip == 0) return;
    g_HeldSkip = 0;
    EndFastForward();
    platform::trace::Emit("skipkey", {{"held", false}});
}

// The keys of the game's own states (AppState 0, 2, 10, 11, ...).
void GameKeyUp(int virtualKey, bool alt) {
    const bool backlog = g_AppState == APPSTATE_BACKLOG;
    switch (virtualKey) {
        case vk::Back:
        case vk::Up:
            if (g_BacklogRecording && !backlog) OnCommand(CMD_REWIND);
            break;
        case vk::Return:
            if (!alt) PostClick();
            break;
        case vk::Escape:
            platform::Sys().Post(platform::msg::Command, CMD_EXIT, 0);
            break;
        case vk::Space:
            PostClick();
            break;
        case vk::Left:
            if (!backlog) HideWindowCommand();
            break;
        case vk::Right:
            if (!backlog) OnCommand(CMD_AUTO);
            break;
        case vk::Down:
            // While rewinding, Down steps forward like a click at the top-left corner.
            if (!backlog && g_RewindPos != -2) {
                g_ClickPending = 2;
                platform::Sys().Post(platform::msg::LButtonUp, 0, platform::MakePointParam(0, 0));
            }
            break;
        default:
            if (virtualKey == vk::F1 &&
                (g_AppState == APPSTATE_SETTINGS1 || g_AppState == APPSTATE_SETTINGS2))
                OnCommand(CMD_HELP);
            break;
    }
}

}  // namespace

void NoteAcceleratedKey(int virtualKey) {
    g_AcceleratedKey = virtualKey;
}

void ResetKeyInput() {
    g_AcceleratedKey = -1;
}

void OnKeyDown(int virtualKey, int /*repeat*/, intptr_t lParam) {
    // A held key's repeated presses count like the first (a held skip key that reaches read text after
    // an unread page starts skipping there); only the first is traced.
    const bool repeated = (lParam & platform::KeyFlagWasDown) != 0;
    if (!repeated) TraceKey("key down", virtualKey);
    if (g_CommandBusy) return;
    // The comment box's field has the keyboard (AppState 17).
    if (g_AppState == APPSTATE_KEYBOARD) {
        SaveLoadKeyDown(virtualKey, platform::Sys().IsKeyDown(vk::Shift));
        return;
    }
    if (!SkipKey(virtualKey) || !ScriptWaitsAtMessage() || g_MessageMode != 0) return;
    if (!MessageMaySkip()) {
        if (!repeated)
            platform::trace::Emit("skipkey", {{"held", false}, {"why", "the message may not be skipped"}});
        return;
    }
    g_SkipKeyState = 1;
    g_HeldSkip = 2;
    StopVoice();
    ResyncSoundAfterFastForward();
    platform::trace::Emit("skipkey", {{"held", true}});
    PostClick();
    const bool releasedMeanwhile = g_SkipKeyState == 2;
    g_SkipKeyState = 0;
    if (releasedMeanwhile) EndHeldSkip();
}

void OnKeyUp(int virtualKey, intptr_t lParam) {
    TraceKey("key up", virtualKey);
    if (g_KeyBusy) return;
    if (g_SkipKeyState == 1 && SkipKey(virtualKey)) {
        g_SkipKeyState = 2;
        return;
    }
    g_KeyBusy = 1;
    const bool alt = (lParam & platform::KeyFlagAltDown) != 0;
    if (virtualKey == g_AcceleratedKey) {
        // Its command ran on the press; the release only ends a held skip.
        g_AcceleratedKey = -1;
        if (g_AppState == APPSTATE_IDLE && SkipKey(virtualKey)) EndHeldSkip();
        g_KeyBusy = 0;
        return;
    }
    switch (g_AppState) {
        case APPSTATE_LOAD_SCREEN:
        case APPSTATE_SAVE_SCREEN:
            if (virtualKey == vk::F1)
                OnCommand(CMD_HELP);
            else
                SaveLoadKey(virtualKey);
            break;
        case APPSTATE_TITLE_MENU:
            if (virtualKey == vk::Escape) {
                platform::Sys().Post(platform::msg::Command, CMD_EXIT, 0);
            } else if (TitleKey(virtualKey)) {
                if (g_ScriptBusy == 0 && g_PendingOpcode != 0) RunScript();
            }
            break;
        case APPSTATE_KEYBOARD:
            // Enter and Esc end the comment box; Home and End move its caret.
            SaveLoadKey(virtualKey);
            break;
        case APPSTATE_BATTLE_PANEL:
            // The digit of an action picks it; every other key is the panel's to ignore.
            if (const int action = ActionPanelKey(virtualKey);
                action > 0 && g_ScriptBusy == 0 && g_PendingOpcode != 0) {
                g_ScreenResult = static_cast<uint8_t>(action);
                RunScript();
            }
            break;
        case APPSTATE_IDLE:
            if (SkipKey(virtualKey)) EndHeldSkip();
            GameKeyUp(virtualKey, alt);
            break;
        case APPSTATE_BACKLOG:
            if (!BacklogViewKey(virtualKey)) GameKeyUp(virtualKey, alt);
            break;
        case APPSTATE_CHOICE_KEYS:
            if (ChoiceKey(virtualKey)) {
                if (g_ScriptBusy == 0 && g_PendingOpcode != 0) RunScript();
            } else {
                GameKeyUp(virtualKey, alt);
            }
            break;
        default:
            GameKeyUp(virtualKey, alt);
            break;
    }
    g_KeyBusy = 0;
}

}  // namespace tsumugi
