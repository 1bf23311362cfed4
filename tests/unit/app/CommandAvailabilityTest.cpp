// Which commands are available in which state: the availability flags, the menu's grey states made from
// them, and the block table of the command groups.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "core/AppState.h"
#include "core/GameDefinition.h"
#include "core/Menu.h"
#include "core/MessageMode.h"
#include "core/RewindHistory.h"
#include "core/ScenarioState.h"
#include "core/Settings.h"
#include "screens/WidgetScreen.h"
#include "script/CommandAvailability.h"
#include "script/ScriptMachine.h"
#include "support/EngineFixture.h"
#include "text/BacklogRing.h"

namespace tsumugi::test {
namespace {

// A game in full swing: started, saving, loading and hiding allowed, the message read, backlog
// recording on with one page recorded, a quick save on disk.
class Availability : public EngineFixture {
  protected:
    // Runs before each test, after the base fixture's setup, and sets the globals so that at idle
    // nothing is unavailable; each case then names exactly the flags that its one change turns on.
    void SetUp() override {
        EngineFixture::SetUp();
        g_GameStarted = 1;
        g_SaveAllowed = g_LoadAllowed = g_HideAllowed = 1;
        g_MessageRead = 1;
        g_BacklogRecording = 1;
        // An all-default ring holds no recorded page; BacklogViewWithAPage gives entry 0 an offset
        // to make one.
        g_BacklogRing.fill(BacklogEntry{});
        ClearRewindHistory();
        // One rewind record, so rewind stays available until NoRewindHistory clears the history.
        AppendRewindRecord(100, 0);
        g_GameDef.m_saveId = "TESTSAVE";
        g_GameDef.m_saveIdLength = 8;
        std::filesystem::create_directory("SAVE");
        // The quick save starts with the same eight-character save id the game definition holds,
        // followed by padding. QuickSaveOfAnotherGame changes the game's id so that the two no
        // longer match.
        std::ofstream("SAVE/SaveData.QSV", std::ios::binary) << "TESTSAVE" << std::string(40, 'x');
        // Rebuilt for each test so that every item starts enabled before UpdateMenus greys some of
        // them.
        BuildMainMenu();
    }

    // Gathers the set flags of the availability array as indices, where a set flag marks the
    // command unavailable, matching the cases' lists. AVAIL_ALWAYS is left out here and instead
    // checked to be set in every state.
    static std::set<int> Unavailable() {
        const CommandAvailability f = GetCommandAvailability();
        std::set<int> out;
        for (int i = 0; i < kAvailabilityFlagCount; ++i) {
            if (f[static_cast<size_t>(i)] && i != AVAIL_ALWAYS) out.insert(i);
        }
        // EXPECT rather than ASSERT, because gtest's fatal assertions need a void function and
        // this one returns a set.
        EXPECT_EQ(f[AVAIL_ALWAYS], 1);
        return out;
    }
};

// One parameter row: the test name, the state set first, an optional change applied after it, and
// the exact flags expected to be set.
struct FlagCase {
    const char* name;
    uint8_t appState;
    void (*change)();  // a change to the game in full swing, or nullptr
    std::set<int> unavailable;
};

class AvailabilityFlags : public Availability, public ::testing::WithParamInterface<FlagCase> {};

// Each case puts the engine in one app state and applies at most one change; the rule is checked
// by the exact set of flags that turn on.
TEST_P(AvailabilityFlags, FollowTheRulesInOrder) {
    const FlagCase& c = GetParam();
    SetAppState(c.appState);
    if (c.change) c.change();
    EXPECT_EQ(Unavailable(), c.unavailable);
}

// The states that own the screen all block these same eight flags.
const std::set<int> kScreenOwned = {AVAIL_SKIP, AVAIL_AUTO,       AVAIL_HIDE,       AVAIL_LOAD,
                                    AVAIL_SAVE, AVAIL_QUICK_SAVE, AVAIL_QUICK_LOAD, AVAIL_REWIND};

// The final lambda names each instantiation after its case, so failures show the case name instead
// of an index.
INSTANTIATE_TEST_SUITE_P(
    Cases, AvailabilityFlags,
    ::testing::Values(
        FlagCase{"IdleInFullSwing", APPSTATE_IDLE, nullptr, {}},
        FlagCase{"ExtrasMenu", APPSTATE_EXTRAS_MENU, nullptr, kScreenOwned},
        FlagCase{"WindowHidden", APPSTATE_WINDOW_HIDDEN, nullptr, kScreenOwned},
        FlagCase{"FourButtonPanel", APPSTATE_FOUR_BUTTONS, nullptr, kScreenOwned},
        FlagCase{"Backlog",
                 APPSTATE_BACKLOG,
                 nullptr,
                 {AVAIL_LOAD, AVAIL_QUICK_LOAD, AVAIL_QUICK_SAVE, AVAIL_SAVE, AVAIL_HIDE, AVAIL_REWIND,
                  AVAIL_SKIP, AVAIL_AUTO}},
        FlagCase{"TitleMenu",
                 APPSTATE_TITLE_MENU,
                 nullptr,
                 {AVAIL_QUICK_SAVE, AVAIL_SAVE, AVAIL_HIDE, AVAIL_REWIND, AVAIL_SKIP, AVAIL_AUTO}},
        FlagCase{"ChoiceWithKeys", APPSTATE_CHOICE_KEYS, nullptr, {AVAIL_SKIP, AVAIL_AUTO}},
        FlagCase{
            "StopPoint", APPSTATE_SCRIPT_STOP, nullptr, {AVAIL_REWIND, AVAIL_SKIP, AVAIL_AUTO, AVAIL_HIDE}},
        FlagCase{"NotStarted",
                 APPSTATE_IDLE,
                 [] { g_GameStarted = 0; },
                 {AVAIL_FIRST_MENU, AVAIL_BACK_TO_MENU, AVAIL_LOAD, AVAIL_SAVE, AVAIL_QUICK_SAVE,
                  AVAIL_QUICK_LOAD, AVAIL_NOT_STARTED}},
        FlagCase{"SavingForbidden", APPSTATE_IDLE, [] { g_SaveAllowed = 0; }, {AVAIL_SAVE, AVAIL_QUICK_SAVE}},
        FlagCase{
            "LoadingForbidden", APPSTATE_IDLE, [] { g_LoadAllowed = 0; }, {AVAIL_LOAD, AVAIL_QUICK_LOAD}},
        FlagCase{"HidingForbidden", APPSTATE_IDLE, [] { g_HideAllowed = 0; }, {AVAIL_HIDE}},
        FlagCase{"UnreadMessage", APPSTATE_IDLE, [] { g_MessageRead = 0; }, {AVAIL_SKIP}},
        FlagCase{"UnreadButMidokuOn",
                 APPSTATE_IDLE,
                 [] {
                     // With MIDOKU set, an unread message no longer blocks skip.
                     g_MessageRead = 0;
                     SetOptionValue(OptionKey::MIDOKU, 1);
                 },
                 {}},
        FlagCase{"UnreadWhileRewinding",
                 APPSTATE_IDLE,
                 [] {
                     // While rewinding (position 3), the unread message does not block skip
                     // either.
                     g_MessageRead = 0;
                     g_RewindPos = 3;
                 },
                 {}},
        FlagCase{"RecordingOff", APPSTATE_IDLE, [] { g_BacklogRecording = 0; }, {AVAIL_REWIND}},
        FlagCase{"NoRewindHistory", APPSTATE_IDLE, [] { ClearRewindHistory(); }, {AVAIL_REWIND}},
        FlagCase{"BacklogViewWithEmptyRing",
                 APPSTATE_IDLE,
                 [] { SetOptionValue(OptionKey::BACKLOGTYPE, 1); },
                 {AVAIL_REWIND}},
        FlagCase{"BacklogViewWithAPage",
                 APPSTATE_IDLE,
                 [] {
                     SetOptionValue(OptionKey::BACKLOGTYPE, 1);
                     // A non-zero offset in entry 0 counts as a recorded page, which makes rewind
                     // available again under the backlog view setting.
                     g_BacklogRing[0].offset = 200;
                 },
                 {}},
        FlagCase{"NoQuickSave",
                 APPSTATE_IDLE,
                 [] { std::filesystem::remove("SAVE/SaveData.QSV"); },
                 {AVAIL_QUICK_LOAD}},
        FlagCase{"QuickSaveOfAnotherGame",
                 APPSTATE_IDLE,
                 [] { g_GameDef.m_saveId = "OTHERGAM"; },
                 {AVAIL_QUICK_LOAD}},
        FlagCase{"NoSaveFolder",
                 APPSTATE_IDLE,
                 [] { std::filesystem::remove_all("SAVE"); },
                 {AVAIL_LOAD, AVAIL_QUICK_LOAD}},
        FlagCase{"LoadScreenOfTheScenarioIgnoresTheFiles",
                 APPSTATE_LOAD_SCREEN,
                 [] {
                     // With a pending opcode set, the load screen is expected to report nothing
                     // unavailable even though the save folder is gone.
                     std::filesystem::remove_all("SAVE");
                     g_PendingOpcode = 70;
                 },
                 {}}),
    [](const ::testing::TestParamInfo<FlagCase>& info) { return std::string(info.param.name); });

// A state, whether the game has started, the expected menu-enabled flag, the top menus left grey
// (by position) and the items left grey (by command id).
struct MenuCase {
    const char* name;
    uint8_t appState;
    bool gameStarted;
    bool menuEnabled;
    std::set<int> greyTopMenus;
    std::set<int> greyItems;
};

class MenuGrey : public Availability, public ::testing::WithParamInterface<MenuCase> {};

// UpdateMenus runs once after the state is set; greys are then gathered from the whole main menu.
TEST_P(MenuGrey, UpdateMenusGreysWhatIsUnavailable) {
    const MenuCase& c = GetParam();
    SetAppState(c.appState);
    // Overrides the fixture's started flag per case; before the start, top menu 0 and the
    // back-to-menu, save and load items are expected grey.
    g_GameStarted = c.gameStarted ? 1 : 0;
    UpdateMenus();
    EXPECT_EQ(g_MenuEnabled, c.menuEnabled ? 1 : 0);
    std::set<int> greyTop, greyItems;
    for (int menu = 0; menu < static_cast<int>(g_MainMenu.size()); ++menu) {
        if (g_MainMenu[menu].grey) greyTop.insert(menu);
        for (const MenuItem& item : g_MainMenu[menu].items) {
            if (item.grey) greyItems.insert(item.command);
        }
    }
    EXPECT_EQ(greyTop, c.greyTopMenus);
    EXPECT_EQ(greyItems, c.greyItems);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MenuGrey,
    ::testing::Values(MenuCase{"Idle", APPSTATE_IDLE, true, true, {}, {}},
                      MenuCase{"IdleBeforeTheGameStarted",
                               APPSTATE_IDLE,
                               false,
                               true,
                               {0},
                               {CMD_BACK_TO_MENU, CMD_SAVE, CMD_QUICK_SAVE, CMD_LOAD, CMD_QUICK_LOAD}},
                      MenuCase{"TitleMenu",
                               APPSTATE_TITLE_MENU,
                               true,
                               true,
                               {},
                               {CMD_SAVE, CMD_QUICK_SAVE, CMD_HIDE_WINDOW, CMD_REWIND, CMD_SKIP, CMD_AUTO}},
                      MenuCase{"ChoicePanel", APPSTATE_CHOICE_KEYS, true, true, {}, {CMD_SKIP, CMD_AUTO}},
                      MenuCase{"PictureGallery",
                               APPSTATE_PICTURE_GALLERY,
                               true,
                               true,
                               {},
                               {CMD_SAVE, CMD_QUICK_SAVE, CMD_LOAD, CMD_QUICK_LOAD, CMD_HIDE_WINDOW,
                                CMD_REWIND, CMD_SKIP, CMD_AUTO}},
                      // The states that own the screen grey the whole menu.
                      MenuCase{"LoadScreen", APPSTATE_LOAD_SCREEN, true, false, {0, 1, 2, 3, 4}, {}},
                      MenuCase{"SaveScreen", APPSTATE_SAVE_SCREEN, true, false, {0, 1, 2, 3, 4}, {}},
                      MenuCase{"WindowHidden", APPSTATE_WINDOW_HIDDEN, true, false, {0, 1, 2, 3, 4}, {}},
                      MenuCase{"SettingsScreen2", APPSTATE_SETTINGS2, true, false, {0, 1, 2, 3, 4}, {}},
                      MenuCase{"Backlog", APPSTATE_BACKLOG, true, false, {0, 1, 2, 3, 4}, {}}),
    [](const ::testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

// BuildMainMenu clears every grey, so greys come back only after the next UpdateMenus; this checks
// that the title menu's save grey is set again.
TEST_F(Availability, AFreshWindowMenuTakesTheGreysAgain) {
    SetAppState(APPSTATE_TITLE_MENU);
    UpdateMenus();
    BuildMainMenu();  // the window got its menu back: everything enabled
    EXPECT_FALSE(FindMenuItem(CMD_SAVE)->grey);
    // The same state and UpdateMenus call as before the rebuild must give the same grey.
    UpdateMenus();
    EXPECT_TRUE(FindMenuItem(CMD_SAVE)->grey);
}

// A widget screen being put up greys the whole menu; the state it then opens in decides what comes
// back.  The battle's action panel keeps its menu save, the choice panel everything but skip and auto.
struct ScreenMenuCase {
    const char* name;
    uint8_t appState;
    std::set<int> greyItems;
};

class ScreenMenuGrey : public Availability, public ::testing::WithParamInterface<ScreenMenuCase> {};

// While a widget screen exists in its own scope, all menus are grey and no command is enabled.
// Setting a state and calling UpdateMenus with the screen still alive brings the menus back with
// only that state's greys.
TEST_P(ScreenMenuGrey, AScreenGreysTheMenuUntilItsStateRefreshesIt) {
    const ScreenMenuCase& c = GetParam();
    SetAppState(APPSTATE_IDLE);
    UpdateMenus();
    ASSERT_EQ(g_MenuEnabled, 1);
    {
        const WidgetScreen screen("test");
        EXPECT_EQ(g_MenuEnabled, 0);
        for (const PopupMenu& menu : g_MainMenu)
            EXPECT_TRUE(menu.grey) << menu.title;
        EXPECT_TRUE(MenuItemGrey(CMD_SAVE));
        // Every command is expected to be disabled while the screen is up and no state has
        // refreshed the menu.
        EXPECT_TRUE(EnabledCommands().empty());
        SetAppState(c.appState);
        UpdateMenus();
        EXPECT_EQ(g_MenuEnabled, 1);
        std::set<int> greyItems;
        for (const PopupMenu& menu : g_MainMenu) {
            EXPECT_FALSE(menu.grey) << menu.title;
            for (const MenuItem& item : menu.items)
                if (item.grey) greyItems.insert(item.command);
        }
        EXPECT_EQ(greyItems, c.greyItems);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenMenuGrey,
    ::testing::Values(ScreenMenuCase{"BattlePanelKeepsTheSave", APPSTATE_BATTLE_PANEL, {}},
                      ScreenMenuCase{"ChoicePanel", APPSTATE_CHOICE_KEYS, {CMD_SKIP, CMD_AUTO}},
                      ScreenMenuCase{
                          "TitleMenu",
                          APPSTATE_TITLE_MENU,
                          {CMD_SAVE, CMD_QUICK_SAVE, CMD_HIDE_WINDOW, CMD_REWIND, CMD_SKIP, CMD_AUTO}}),
    [](const ::testing::TestParamInfo<ScreenMenuCase>& info) { return std::string(info.param.name); });

// A command group and the app states (0–255) in which it is blocked.
struct BlockCase {
    int group;
    std::set<int> blocked;
};

// Every one of the 256 possible states is queried for each group, so each list must be complete,
// not merely include the named states.
TEST(CommandBlockStates, ListTheStatesEachGroupRefuses) {
    // The states that block auto, rewind and skip; hide is blocked in the same ones except 18 and
    // 19.
    const std::set<int> modes = {1, 4, 5, 6, 7, 8, 9, 12, 13, 14, 16, 18, 19, 22, 23, 24, 25, 26, 28};
    std::set<int> hide = modes;
    hide.erase(18);
    hide.erase(19);
    const std::set<int> screens = {1, 16, 18, 22, 23, 25, 26, 28};
    // Group 4 blocks nothing, and the out-of-range groups -1 and kCommandGroupCount are blocked in
    // no state.
    const BlockCase cases[] = {{COMMAND_GROUP_AUTO, modes},
                               {COMMAND_GROUP_REWIND, modes},
                               {COMMAND_GROUP_HIDE, hide},
                               {COMMAND_GROUP_SKIP, modes},
                               {4, {}},
                               {COMMAND_GROUP_FULLSCREEN, screens},
                               {COMMAND_GROUP_SETTINGS2, screens},
                               {COMMAND_GROUP_HELP, {18, 25, 26}},
                               {-1, {}},
                               {kCommandGroupCount, {}}};
    for (const BlockCase& c : cases) {
        std::set<int> blocked;
        // The counter is an int so the loop can end; a uint8_t counter would wrap and never reach
        // 256.
        for (int state = 0; state < 256; ++state) {
            if (CommandBlocked(c.group, static_cast<uint8_t>(state))) blocked.insert(state);
        }
        EXPECT_EQ(blocked, c.blocked) << "group " << c.group;
    }
}

}  // namespace
}  // namespace tsumugi::test
