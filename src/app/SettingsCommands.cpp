/*
 * Opens one of the two settings screens on command, passes pointer input to it while no command or
 * script work runs, and closes it by applying its choices. Opening records the AppState it came
 * from. Closing applies and takes down the screen, and ends the program if the sound device
 * changed. Otherwise it restores the recorded state, or resumes the script when the pending
 * instruction is the scenario's settings instruction, then switches display mode, refreshes the
 * menus and issues the chosen button's command. ApplyOpenSettingsScreen applies without closing.
 */
#include "app/SettingsCommands.h"

#include "app/DisplayMode.h"
#include "app/Input.h"
#include "app/Shell.h"
#include "core/AppState.h"
#include "core/GameDefinition.h"
#include "core/Menu.h"
#include "core/ScenarioState.h"
#include "core/Settings.h"
#include "core/ShellHooks.h"
#include "core/ShellState.h"
#include "gfx/Renderer.h"
#include "platform/Trace.h"
#include "save/SaveRecordLayout.h"
#include "save/SaveStore.h"
#include "screens/ScreenRegistry.h"
#include "screens/SettingsScreen.h"
#include "script/CommandAvailability.h"
#include "script/ScriptMachine.h"

namespace tsumugi {
namespace {

// The scenario's settings instruction, completed when its screen closes.
constexpr uint16_t kScenarioSettingsOpcode = 15;
// The AppState the command opened the screen from.
uint8_t g_StateBeforeSettings = APPSTATE_IDLE;

// Hover, press, click and right click all do nothing unless a settings screen is up and neither
// the command layer nor the script is busy.
bool TakesInput() {
    return ActiveSettingsScreen() != nullptr && g_CommandBusy == 0 && g_ScriptBusy == 0;
}

// Any number other than 2 maps to screen 1's state, so 0 or 3 would open as screen 1.
uint8_t StateOf(int number) {
    return number == 2 ? APPSTATE_SETTINGS2 : APPSTATE_SETTINGS1;
}

// The state is set before the screen is raised and the menus are refreshed last, so the menus are
// built against the settings state.
void Open(int number) {
    SetAppState(StateOf(number));
    RaiseSettingsScreen(number);
    UpdateMenus();
}

// A value outside the enumeration falls through the switch and is also named "unreadable".
const char* SaveFileStateName(SaveFileState state) {
    switch (state) {
        case SaveFileState::Missing:
            return "missing";
        case SaveFileState::Ready:
            return "ready";
        case SaveFileState::Foreign:
            return "foreign";
        case SaveFileState::Damaged:
            return "damaged";
        case SaveFileState::Unreadable:
            return "unreadable";
    }
    return "unreadable";
}

// Reads the slot file and the quick-save file afresh (they may have been replaced while the game ran)
// and brings the load and quick-load commands in line with what they hold; a file that cannot be used
// is reported, never changed here.
void RereadSaveIndex() {
    const SaveFileShape shape =
        SaveFileShapeOf(g_GameDef.m_saveId, g_GameDef.m_saveIdLength, g_GameDef.m_saveFileSize);
    const SaveFileRead slots = ReadSaveFile(shape, SaveFileKind::Slots);
    const SaveFileRead quick = ReadSaveFile(shape, SaveFileKind::QuickSaves);
    // A slot counts as used only when its record reaches past the end of the Month field and the
    // view of it is not empty. A record shorter than Month's offset plus width is counted unused
    // without being viewed. No slot is counted unless the file is Ready.
    size_t used = 0;
    for (size_t i = 0; slots.state == SaveFileState::Ready && i < slots.records; ++i) {
        const auto record = RecordOf(slots, shape, i);
        const size_t monthEnd = SaveFieldOffset(SaveField::Month) + SaveFieldWidth(SaveField::Month);
        used += record.size() >= monthEnd && !SaveRecordView(record).IsEmpty() ? 1 : 0;
    }
    // Ready and Missing are normal outcomes; each file in any other state gets its own warning.
    for (const SaveFileRead* file : {&slots, &quick}) {
        if (file->state == SaveFileState::Ready || file->state == SaveFileState::Missing) continue;
        platform::trace::Emit("warning", {{"what", "save file not usable"},
                                          {"file", file == &slots ? "slots" : "quick saves"},
                                          {"state", SaveFileStateName(file->state)},
                                          {"problem", file->problem}});
    }
    // quickRecords is reported as 0 unless the quick-save file is Ready.
    platform::trace::Emit("widget",
                          {{"what", "save index re-read"},
                           {"screen", "settings"},
                           {"slots", SaveFileStateName(slots.state)},
                           {"usedSlots", used},
                           {"quickSaves", SaveFileStateName(quick.state)},
                           {"quickRecords", quick.state == SaveFileState::Ready ? quick.records : 0}});
}

void EndProgram() {
    DestroyScreens();
    DestroyEngine();
    g_RunMessageLoop = 0;
}

// Applies and takes down the screen, then runs what the button asked for.
void Close(SettingsAction action) {
    SettingsScreen* screen = ActiveSettingsScreen();
    if (!screen) return;
    // The number is read before the takedown, because the screen no longer exists afterwards.
    const int number = screen->Number();
    platform::trace::Emit(
        "widget", {{"what", "action"}, {"screen", screen->Name()}, {"action", SettingsActionName(action)}});
    const SettingsApplied applied = screen->Apply();
    TakeDownSettingsScreen();
    if (applied.soundDeviceChanged) {
        // The sound device is chosen at start-up only: the program ends so that the next start uses it.
        EndProgram();
        return;
    }
    const bool ofScenario = g_PendingOpcode == kScenarioSettingsOpcode;
    // Switching screens skips the state restore and the script, so g_StateBeforeSettings still
    // holds the state from the first opening.
    if (action == SettingsAction::SwitchScreen) {
        Open(number == 1 ? 2 : 1);
        return;
    }
    if (ofScenario) {
        // The script is resumed only when it is not already running.
        if (g_ScriptBusy == 0) RunScript();
    } else {
        SetAppState(g_StateBeforeSettings);
        // SettingsCommand stopped any redraw or title-timeout step on opening, so returning to
        // idle or the title menu starts that step again.
        if (g_AppState == APPSTATE_IDLE) SetStepTimer(0, STEP_REDRAW, 100);
        if (g_AppState == APPSTATE_TITLE_MENU) SetStepTimer(0, STEP_TITLE_TIMEOUT, 100);
    }
    // The stored full-screen option is rewritten only when the display mode actually switched.
    if (applied.fullScreenChanged && ToggleFullScreen())
        SetOption(OptionKey::FULLSCREEN, Option(OptionKey::FULLSCREEN, 0), Option(OptionKey::FULLSCREEN, 1));
    UpdateMenus();
    // The follow-up command runs after the state is restored and the menus are updated, so it
    // starts from the game state rather than from the settings state.
    switch (action) {
        case SettingsAction::Save:
            OnCommand(CMD_SAVE);
            break;
        case SettingsAction::Load:
            OnCommand(CMD_LOAD);
            break;
        case SettingsAction::BackToTitle:
            OnCommand(CMD_BACK_TO_MENU);
            break;
        case SettingsAction::RereadIndex:
            RereadSaveIndex();
            UpdateMenus();
            break;
        default:
            break;
    }
}

}  // namespace

void SettingsCommand(uint16_t command) {
    // Any command other than CMD_SETTINGS_2 opens screen 1, which is gated by the full-screen
    // command group.
    const int number = command == CMD_SETTINGS_2 ? 2 : 1;
    const int group = number == 2 ? COMMAND_GROUP_SETTINGS2 : COMMAND_GROUP_FULLSCREEN;
    const char* why = nullptr;
    // The first matching reason wins. For example, in a blocked state with another screen open,
    // only "refused in this state" is reported.
    if (CommandBlocked(group, g_AppState))
        why = "refused in this state";
    else if (OpenScreen() != nullptr)
        why = "a screen is open";
    else if (g_ScriptBusy != 0)
        why = "the script runs";
    else if (g_TimerStep != STEP_NONE && g_TimerStep != STEP_REDRAW && g_TimerStep != STEP_TITLE_TIMEOUT)
        why = "timer work runs";
    if (why) {
        TraceCommandResult(command, false, why);
        return;
    }
    TraceCommandResult(command, true);
    // A pending redraw or title-timeout step is cancelled here; Close restarts it.
    if (g_TimerStep != STEP_NONE) SetStepTimer(1, 0, 0);
    // The state is recorded only after every check passes, so a refused command leaves the earlier
    // value untouched.
    g_StateBeforeSettings = g_AppState;
    Open(number);
}

void SettingsHover(int x, int y) {
    if (!TakesInput()) return;
    ActiveSettingsScreen()->OnHover(x, y);
    if (g_Renderer) g_Renderer->Redraw();
}

void SettingsPress(int x, int y) {
    // A redraw happens only when Press returns a non-negative result.
    if (TakesInput() && ActiveSettingsScreen()->Press(x, y) >= 0 && g_Renderer) g_Renderer->Redraw();
}

void SettingsClick(int x, int y) {
    if (!TakesInput()) return;
    const SettingsAction action = ActiveSettingsScreen()->OnClick(x, y);
    if (g_Renderer) g_Renderer->Redraw();
    // Help and Exit leave the screen open, None does nothing, and every other action closes the
    // screen through Close.
    switch (action) {
        case SettingsAction::None:
            return;
        case SettingsAction::Help:
            OnCommand(CMD_HELP);
            return;
        case SettingsAction::Exit:
            // The exit question comes over the open screen; its answer Yes applies it first.
            OnCommand(CMD_EXIT);
            return;
        default:
            Close(action);
            return;
    }
}

void SettingsRightClick() {
    if (TakesInput()) Close(SettingsAction::Close);
}

// Unlike Close, the stored full-screen value is flipped (0 becomes 1, anything else 0) without
// switching the display mode, and the screen stays up.
void ApplyOpenSettingsScreen() {
    if (SettingsScreen* screen = ActiveSettingsScreen()) {
        const SettingsApplied applied = screen->Apply();
        if (applied.fullScreenChanged)
            SetOption(OptionKey::FULLSCREEN, Option(OptionKey::FULLSCREEN, 0) == 0 ? 1 : 0,
                      Option(OptionKey::FULLSCREEN, 1));
    }
}

}  // namespace tsumugi
