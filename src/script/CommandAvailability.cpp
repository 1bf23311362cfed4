#include "script/CommandAvailability.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "core/AppState.h"
#include "core/GameDefinition.h"
#include "core/Menu.h"
#include "core/MessageMode.h"
#include "core/RewindHistory.h"
#include "core/ScenarioState.h"
#include "core/Settings.h"
#include "core/ShellHooks.h"
#include "platform/FileSystem.h"
#include "save/SaveFolder.h"
#include "script/ScriptMachine.h"
#include "text/BacklogRing.h"

namespace tsumugi {
namespace {

constexpr uint8_t kBlockedForModes[] = {1, 5, 7, 4, 24, 6, 13, 14, 12, 16, 8, 9, 18, 19, 25, 26, 22, 23, 28};
constexpr uint8_t kBlockedForHide[] = {1, 5, 7, 4, 24, 6, 13, 14, 12, 16, 8, 9, 25, 26, 22, 23, 28};
constexpr uint8_t kBlockedForScreens[] = {18, 25, 26, 22, 23, 28, 16, 1};
constexpr uint8_t kBlockedForHelp[] = {18, 25, 26};

// The scenario's load-screen instruction: while it waits, the load commands stay as they are.
constexpr int32_t kLoadScreenOpcode = 70;
// Bytes of a quick-save file's identification header read at most (the game definition gives its length).
constexpr int32_t kMaxSaveIdLength = 4096;

// "SAVE\SaveData.QSV" exists and starts with the game definition's save identification (padded with
// zero bytes to its length).
bool QuickSaveExists() {
    const auto path = SaveFilePath("SAVE\\SaveData.QSV", false);
    if (!path) return false;
    std::ifstream in(*path, std::ios::binary);
    if (!in) return false;
    const int32_t length = std::clamp(g_GameDef.m_saveIdLength, 0, kMaxSaveIdLength);
    std::string expected = g_GameDef.m_saveId;
    expected.resize(static_cast<size_t>(length), '\0');
    std::string header(static_cast<size_t>(length), '\0');
    in.read(header.data(), length);
    return in.gcount() == length && header == expected;
}

bool SaveFolderReadable() {
    const auto path = SaveFolderPath(false);
    return path && ::access(path->c_str(), R_OK | X_OK) == 0;
}

// Nothing to go back to: the backlog view lists the ring's entries, the rewind replays the history.
bool NothingToGoBackTo() {
    if (Option(OptionKey::BACKLOGTYPE) != 0) {
        return std::none_of(g_BacklogRing.begin(), g_BacklogRing.end(),
                            [](const BacklogEntry& e) { return e.offset != 0; });
    }
    return RewindRecordCount() == 0;
}

void Set(CommandAvailability& f, std::initializer_list<int> flags) {
    for (int flag : flags)
        f[static_cast<size_t>(flag)] = 1;
}

bool InRuleTwoStates(uint8_t state) {
    switch (state) {
        case 4:
        case 5:
        case 6:
        case 7:
        case 9:
        case 12:
        case 13:
        case 14:
        case 18:
        case 24:
        case 27:
            return true;
        default:
            return false;
    }
}

bool WholeMenuGreyIn(uint8_t state) {
    switch (state) {
        case APPSTATE_LOAD_SCREEN:
        case APPSTATE_SAVE_SCREEN:
        case APPSTATE_WINDOW_HIDDEN:
        case APPSTATE_SETTINGS1:
        case APPSTATE_SETTINGS2:
        case APPSTATE_BACKLOG:
            return true;
        default:
            return false;
    }
}

}  // namespace

const std::array<std::span<const uint8_t>, kCommandGroupCount> COMMAND_BLOCK_STATES = {
    std::span<const uint8_t>(kBlockedForModes),    // 0 auto
    std::span<const uint8_t>(kBlockedForModes),    // 1 rewind and backlog
    std::span<const uint8_t>(kBlockedForHide),     // 2 hide window
    std::span<const uint8_t>(kBlockedForModes),    // 3 skip
    std::span<const uint8_t>(),                    // 4 unused
    std::span<const uint8_t>(kBlockedForScreens),  // 5 full screen, settings screen 1
    std::span<const uint8_t>(kBlockedForScreens),  // 6 settings screen 2
    std::span<const uint8_t>(kBlockedForHelp),     // 7 help
};

bool CommandBlocked(int group, uint8_t appState) {
    if (group < 0 || group >= kCommandGroupCount) return false;
    const auto states = COMMAND_BLOCK_STATES[static_cast<size_t>(group)];
    return std::find(states.begin(), states.end(), appState) != states.end();
}

CommandAvailability GetCommandAvailability() {
    CommandAvailability f{};
    f[AVAIL_ALWAYS] = 1;
    const uint8_t state = g_AppState;

    // 1. What the save files allow.
    if (g_PendingOpcode != kLoadScreenOpcode) {
        if (!QuickSaveExists()) Set(f, {AVAIL_QUICK_LOAD});
        if (!SaveFolderReadable()) Set(f, {AVAIL_LOAD});
    }
    // 2. Screens that own the game.
    const bool ruleTwo = InRuleTwoStates(state);
    if (ruleTwo) {
        Set(f, {AVAIL_SKIP, AVAIL_AUTO, AVAIL_HIDE, AVAIL_LOAD, AVAIL_SAVE, AVAIL_QUICK_SAVE,
                AVAIL_QUICK_LOAD, AVAIL_REWIND});
    }
    // 3. The backlog, the title menu and the choice panel, each adding to the next.
    if (state == APPSTATE_BACKLOG) Set(f, {AVAIL_LOAD, AVAIL_QUICK_LOAD});
    if (state == APPSTATE_BACKLOG || state == APPSTATE_TITLE_MENU)
        Set(f, {AVAIL_QUICK_SAVE, AVAIL_SAVE, AVAIL_HIDE, AVAIL_REWIND});
    if (state == APPSTATE_BACKLOG || state == APPSTATE_TITLE_MENU || state == APPSTATE_CHOICE_KEYS)
        Set(f, {AVAIL_SKIP, AVAIL_AUTO});
    // 4. Rewind needs something to go back to.
    if (!ruleTwo && NothingToGoBackTo()) Set(f, {AVAIL_REWIND});
    // 5. What the scenario allows.
    if (!g_GameStarted) {
        Set(f, {AVAIL_FIRST_MENU, AVAIL_BACK_TO_MENU, AVAIL_LOAD, AVAIL_SAVE, AVAIL_QUICK_SAVE,
                AVAIL_QUICK_LOAD, AVAIL_NOT_STARTED});
    }
    if (!g_SaveAllowed) Set(f, {AVAIL_SAVE, AVAIL_QUICK_SAVE});
    if (!g_LoadAllowed) Set(f, {AVAIL_LOAD, AVAIL_QUICK_LOAD});
    if (!g_MessageRead && Option(OptionKey::MIDOKU) == 0 && !g_ReadSkip && g_RewindPos == -2)
        Set(f, {AVAIL_SKIP});
    if (!g_HideAllowed) Set(f, {AVAIL_HIDE});
    // 6. A stop point of the scenario, and the backlog's recording switch.
    if (state == APPSTATE_SCRIPT_STOP) Set(f, {AVAIL_REWIND, AVAIL_SKIP, AVAIL_AUTO, AVAIL_HIDE});
    if (!g_BacklogRecording) Set(f, {AVAIL_REWIND});
    return f;
}

void UpdateMenus() {
    const CommandAvailability f = GetCommandAvailability();
    EnableMainMenu(true);
    for (int menu = 0; menu < 5; ++menu)
        SetTopMenuGrey(menu, false);
    if (WholeMenuGreyIn(g_AppState)) {
        GreyAllMenus();
        return;
    }
    SetMenuItemGrey(CMD_AUTO, f[AVAIL_AUTO] != 0);
    SetMenuItemGrey(CMD_REWIND, f[AVAIL_REWIND] != 0);
    SetMenuItemGrey(CMD_HIDE_WINDOW, f[AVAIL_HIDE] != 0);
    SetMenuItemGrey(CMD_SKIP, f[AVAIL_SKIP] != 0);
    SetTopMenuGrey(0, f[AVAIL_FIRST_MENU] != 0);
    SetMenuItemGrey(CMD_BACK_TO_MENU, f[AVAIL_BACK_TO_MENU] != 0);
    SetMenuItemGrey(CMD_SAVE, f[AVAIL_SAVE] != 0);
    SetMenuItemGrey(CMD_QUICK_SAVE, f[AVAIL_SAVE] != 0);
    SetMenuItemGrey(CMD_LOAD, f[AVAIL_LOAD] != 0);
    SetMenuItemGrey(CMD_QUICK_LOAD, f[AVAIL_LOAD] != 0);
    // Quick load alone follows its own flag last.
    SetMenuItemGrey(CMD_QUICK_LOAD, f[AVAIL_QUICK_LOAD] != 0);
    SetTopMenuGrey(2, f[AVAIL_THIRD_MENU] != 0);
    MenuModelChanged();
}

}  // namespace tsumugi
