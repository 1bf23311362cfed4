// The player's input in whole engine runs on the headless back-end: the ways to advance a waiting page,
// the hold-to-skip key, the hide-window command and the right button, the middle button by WHEELBTN,
// the bar strip and CURSORCLEAR, the menu commands and their refusals, the greyed menu, full screen by
// Alt+Enter, and the exit command's drawn dialog answered by clicks on its buttons.  Every scenario's
// source is quoted in its test; the pictures are small originals (support/MessagePictures.h,
// support/DialogPictures.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/AppState.h"
#include "core/Menu.h"
#include "core/Settings.h"
#include "lib/PngCodec.h"
#include "support/DialogPictures.h"
#include "support/GameFolder.h"
#include "support/HeadlessRun.h"
#include "support/MessagePictures.h"
#include "support/ScenarioSource.h"

namespace tsumugi::test {
namespace {

using Json = nlohmann::json;
using Settings = std::vector<std::pair<OptionKey, long>>;

// Bundles one headless run with the game folder it ran in, so the `state` and `frame` files the
// input script writes can be read back after the run.
struct InputRun {
    RunResult run;
    GameFolder game;

    std::vector<Json> Events(const std::string& ev) const { return run.Events(ev); }
    // Reads a JSON file the run wrote into the game folder; when the file cannot be opened it
    // returns a null Json, which callers check with is_null before indexing, and a file that is
    // not valid JSON makes the parse throw.
    Json State(const std::string& file) const {
        std::ifstream in(game.PathOf(file));
        return in ? Json::parse(in) : Json();
    }
    // The `menu` events of one command.
    std::vector<Json> Commands(int command) const {
        // Keeps the trace order of the `menu` events, so index 0 is the first time the command was
        // given, whether it came from the menu, a key, a click or the middle button.
        std::vector<Json> out;
        for (const auto& e : Events("menu"))
            if (e["command"] == command) out.push_back(e);
        return out;
    }
};

// Builds a game folder, runs the engine on it with the given input script and returns both; every
// run starts from SPEED 0, and the caller's settings are set after it in the order given.
std::unique_ptr<InputRun> RunInput(const std::string& source, const std::string& input,
                                   const Settings& settings = {}, bool dialogPictures = true) {
    auto r = std::make_unique<InputRun>();
    r->game.Setting(OptionKey::SPEED, 0);
    for (const auto& [key, value] : settings)
        r->game.Setting(key, value);
    // The scenario text is assembled before the folder is written, so the folder carries it from
    // the start of the run.
    r->game.Scenario(AssembleScenario(source));
    r->game.Write();
    // The message pictures are always written; the dialog pictures only when the flag is left
    // true, which lets one exit-dialog case run without them.
    WriteMessagePictures(r->game.Path());
    if (dialogPictures) WriteDialogPictures(r->game.Path());
    RunOptions options;
    options.inputScript = input;
    // The script is newline-separated commands, e.g. "wait idle\nclick 400 300\n"; the result
    // replaces the default-constructed run in the bundle.
    r->run = RunHeadless(r->game.Path(), options);
    return r;
}

// Three pages with the backlog recording and hiding allowed.
const char kThreePages[] = R"(
        font      0, 24, 400
        backlog   1
        hideallow 1
        msg       "N0", "一ページ目", "M"
        msg       "N0", "二ページ目", "M"
        msg       "N0", "三ページ目", "M"
        stoppoint
)";

// Takes the first line of the page text, which the tests compare with the text of one `msg` line,
// e.g. 一ページ目 while page 1 waits.
std::string PageOf(const Json& state) {
    return state["message"]["pageText"][0].get<std::string>();
}

// ---------------------------------------------------------------------------------------------------

struct AdvanceCase {
    // Used as the suffix of the instantiated test's name by the lambda at the instantiation, so it
    // must be a valid identifier.
    const char* name;
    const char* input;  // given while page 1 waits
    const char* page;   // the page shown afterwards
};
// Parameterised fixture: one engine run per row of the advance table.
class Advance : public ::testing::TestWithParam<AdvanceCase> {};

// Gives one input while page 1 waits, lets the engine settle and dumps the state; the expected
// page tells whether the input advanced.
TEST_P(Advance, TheInputAdvancesAWaitingPageOrLeavesIt) {
    const AdvanceCase& c = GetParam();
    // For the Click row the script becomes "wait idle\nclick 400 300\nwait 50\nwait idle\nstate
    // s.json\n"; the extra `wait idle` lets a page turn finish before the dump.
    auto r =
        RunInput(kThreePages, std::string("wait idle\n") + c.input + "\nwait 50\nwait idle\nstate s.json\n");
    ASSERT_EQ(r->run.exitCode, 0) << r->run.failure;
    const Json s = r->State("s.json");
    // A null state means the `state` line was never reached, so indexing it would be meaningless.
    ASSERT_FALSE(s.is_null());
    EXPECT_EQ(PageOf(s), c.page);
    // Every input is traced with the state it arrived in.
    const auto inputs = r->Events("input");
    // The input event of the row's input is the first one traced, and it must report appState 0,
    // the state of a page waiting for the player.
    ASSERT_FALSE(inputs.empty());
    EXPECT_EQ(inputs.front()["appState"], 0);
}

// Four inputs advance once, a double click included; wheel up, Alt+Return, a click at x 900 and
// key A leave page 1 in place.
INSTANTIATE_TEST_SUITE_P(
    Table, Advance,
    ::testing::Values(AdvanceCase{"Click", "click 400 300", "二ページ目"},
                      AdvanceCase{"Enter", "key Return", "二ページ目"},
                      AdvanceCase{"Space", "key Space", "二ページ目"},
                      AdvanceCase{"WheelDown", "wheel -1", "二ページ目"},
                      AdvanceCase{"DoubleClickAdvancesOnce", "dblclick 400 300", "二ページ目"},
                      AdvanceCase{"WheelUpRewindsNothing", "wheel 1", "一ページ目"},
                      AdvanceCase{"AltEnterIsNoClick", "key Alt+Return", "一ページ目"},
                      AdvanceCase{"ClickOutsideTheWindow", "click 900 300", "一ページ目"},
                      AdvanceCase{"OtherKey", "key A", "一ページ目"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------

TEST(Input, TheSkipKeyHeldOnAReadPageSkipsUntilAnUnreadOne) {
    // Pass 1 reads pages 1 and 2; on pass 2 the key (Control, SKIPKEY 17) goes down at page 1.
    auto r =
        RunInput(kReadTwiceScenario,
                 "wait idle\nclick 400 300\nwait idle\nclick 400 300\nwait idle\nkeydown Control\nwait 1\n"
                 "wait idle\nstate held.json\nkeyup Control\nwait 10\nstate end.json\n");
    // The five `page` events are pass 1's pages 1 and 2 (indexes 0 and 1), pass 2's page 1 where
    // the key goes down (2), its read page 2 (3) and the unread page 3 (4).
    ASSERT_EQ(r->run.exitCode, 0) << r->run.failure;
    // The first `skipkey` event reports the key as held, since it went down on a read page.
    const auto held = r->Events("skipkey");
    ASSERT_FALSE(held.empty());
    EXPECT_EQ(held[0]["held"], true);
    std::vector<std::string> waits;
    for (const auto& e : r->Events("page"))
        waits.push_back(e["wait"]);
    ASSERT_EQ(waits.size(), 5u);
    EXPECT_EQ(waits[3], "skip") << "the read page 2 of pass 2 is skipped";
    EXPECT_EQ(waits[4], "click") << "the unread page 3 stops";
    // The state dumped while the key is still down already shows page 3, where the skip stopped.
    EXPECT_EQ(PageOf(r->State("held.json")), "三ページ目");
    // After `keyup` and 10 ms the held skip is cleared.
    EXPECT_EQ(r->State("end.json")["message"]["heldSkip"], 0);
}

// With the key pressed at the very first, unread page, exactly one `skipkey` event is traced,
// reporting held false, and nothing moves.
TEST(Input, TheSkipKeyDoesNothingOnAnUnreadPage) {
    auto r =
        RunInput(kReadTwiceScenario, "wait idle\nkeydown Control\nwait 100\nstate s.json\nkeyup Control\n");
    ASSERT_EQ(r->run.exitCode, 0) << r->run.failure;
    const auto held = r->Events("skipkey");
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0]["held"], false);
    const Json s = r->State("s.json");
    EXPECT_EQ(PageOf(s), "一ページ目");
    // heldSkip stays 0 even while the key is still down at the dump.
    EXPECT_EQ(s["message"]["heldSkip"], 0);
}

// ---------------------------------------------------------------------------------------------------

struct HideCase {
    const char* name;
    const char* hide;  // the input that hides the window
};
// Parameterised fixture: each row hides the window by a different input.
class HideWindow : public ::testing::TestWithParam<HideCase> {};

// Hides the window, clicks once to bring it back and once more to advance; only the second click
// may turn the page.
TEST_P(HideWindow, HidesTheWindowUntilTheNextClickWhichDoesNotAdvance) {
    auto r =
        RunInput(kThreePages, std::string("wait idle\n") + GetParam().hide +
                                  "\nwait 50\nstate hidden.json\nclick 400 300\nwait 50\nstate back.json\n"
                                  "click 400 300\nwait 50\nwait idle\nstate next.json\n");
    ASSERT_EQ(r->run.exitCode, 0) << r->run.failure;
    // Three dumps: while hidden, after the first click, after the second.
    const Json hidden = r->State("hidden.json"), back = r->State("back.json"), next = r->State("next.json");
    ASSERT_FALSE(hidden.is_null() || back.is_null() || next.is_null());
    // The raw appState while hidden is 18, and 0 once the window is back.
    EXPECT_EQ(hidden["appState"], 18);
    EXPECT_EQ(hidden["input"]["menuCommands"], Json::array()) << "the whole menu is grey";
    EXPECT_EQ(back["appState"], 0);
    EXPECT_EQ(PageOf(back), "一ページ目") << "the click that showed the window did not advance";
    EXPECT_EQ(PageOf(next), "二ページ目");
    // Every hiding input, keys and clicks included, is traced as a hide command that was accepted.
    const auto accepted = r->Commands(CMD_HIDE_WINDOW);
    ASSERT_FALSE(accepted.empty());
    EXPECT_EQ(accepted[0]["accepted"], true);
}

// 32926 is the raw command number traced as CMD_HIDE_WINDOW; the bar click at (670, 480) lies
// inside button 2's box, x 653..691 and y 460..500.
INSTANTIATE_TEST_SUITE_P(Table, HideWindow,
                         ::testing::Values(HideCase{"Command", "menu 32926"}, HideCase{"LeftKey", "key Left"},
                                           HideCase{"RightClick", "click 400 300 right"},
                                           // Bar button 2 stands at (653, 460), 38 × 40, by default.
                                           HideCase{"BarButton", "click 670 480"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------

struct MenuThenIdleCase {
    const char* name;
    const char* scenario;
    const char* before;  // input after the first rest, before the command
    int command;
    int appState;      // after the command has run
    const char* page;  // the page shown then (nullptr: none is checked)
    const char* mode;  // the message mode then
};
// Parameterised fixture: each row sends a menu command and then `wait idle` with no pause between
// them.
class MenuThenWaitIdle : public ::testing::TestWithParam<MenuThenIdleCase> {};

TEST_P(MenuThenWaitIdle, WaitsUntilTheCommandHasRunAndTheEngineRestsAgain) {
    // No pause between the command and `wait idle`: the wait must not count the rest the engine was in
    // when the command was sent.
    const MenuThenIdleCase& c = GetParam();
    // For Auto the script is "wait idle\nmenu <CMD_AUTO>\nwait idle\nstate s.json\n"; ASPEED 1 is
    // set for every row.
    auto r = RunInput(c.scenario,
                      std::string("wait idle\n") + c.before + "menu " + std::to_string(c.command) +
                          "\nwait idle\nstate s.json\n",
                      {{OptionKey::ASPEED, 1}});
    ASSERT_EQ(r->run.exitCode, 0) << r->run.failure;
    const auto commands = r->Commands(c.command);
    // Exactly one event of the command, accepted; a second event would mean it ran twice.
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0]["accepted"], true);
    const Json s = r->State("s.json");
    ASSERT_FALSE(s.is_null());
    // In the trace the command's event comes before the state dump's.
    int menuAt = -1, dumpAt = -1;
    for (int k = 0; k < static_cast<int>(r->run.events.size()); ++k) {
        const Json& e = r->run.events[static_cast<size_t>(k)];
        if (e["ev"] == "menu" && e["command"] == c.command) menuAt = k;
        if (e["ev"] == "dump" && e["kind"] == "state") dumpAt = k;
    }
    EXPECT_LT(menuAt, dumpAt) << "the state was taken before the command ran";
    EXPECT_EQ(s["appState"], c.appState);
    // A null page skips the page check, used by Auto, which runs past all three pages to the stop
    // point.
    if (c.page) {
        EXPECT_EQ(PageOf(s), c.page);
    }
    EXPECT_EQ(s["message"]["messageMode"], c.mode);
}

// The Skip row first reads pages 1 and 2 with two clicks, so pass 2 has read pages to skip over.
INSTANTIATE_TEST_SUITE_P(
    Table, MenuThenWaitIdle,
    ::testing::Values(
        // Pass 2 of the scenario: the skip runs over the read page 2 and stops at the unread page 3.
        MenuThenIdleCase{"Skip", kReadTwiceScenario, "click 400 300\nwait idle\nclick 400 300\nwait idle\n",
                         CMD_SKIP, 0, "三ページ目", "normal"},
        // Auto mode turns pages 1 to 3 by itself and comes to rest at the stop point after them.
        MenuThenIdleCase{"Auto", kThreePages, "", CMD_AUTO, APPSTATE_SCRIPT_STOP, nullptr, "auto"},
        MenuThenIdleCase{"Hide", kThreePages, "", CMD_HIDE_WINDOW, APPSTATE_WINDOW_HIDDEN, "一ページ目",
                         "normal"}),
    [](const auto& info) { return std::string(info.param.name); });

// Without `hideallow` the hide command is traced as refused and the page keeps waiting in appState
// 0.
TEST(Input, HidingIsRefusedWhileTheScenarioForbidsIt) {
    auto r = RunInput(R"(
        font      0, 24, 400
        msg       "N0", "一ページ目", "M"
        stoppoint
    )",
                      "wait idle\nmenu 32926\nwait 50\nstate s.json\n");
    ASSERT_EQ(r->run.exitCode, 0) << r->run.failure;
    const auto hide = r->Commands(CMD_HIDE_WINDOW);
    ASSERT_EQ(hide.size(), 1u);
    EXPECT_EQ(hide[0]["accepted"], false);
    EXPECT_EQ(r->State("s.json")["appState"], 0);
}

// ---------------------------------------------------------------------------------------------------

struct MiddleCase {
    const char* name;
    // The WHEELBTN value the run is given.
    long wheelButton;
    int command;  // the command the middle button runs, 0 for none
};
// Parameterised fixture: one run for each WHEELBTN value in the table.
class MiddleButton : public ::testing::TestWithParam<MiddleCase> {};

// A middle click at (400, 300) runs the command chosen by WHEELBTN, or nothing, and never turns
// page 1.
TEST_P(MiddleButton, RunsTheActionWheelbtnChooses) {
    const MiddleCase& c = GetParam();
    auto r = RunInput(kThreePages, "wait idle\nclick 400 300 middle\nwait 50\nstate s.json\n",
                      {{OptionKey::WHEELBTN, c.wheelButton}});
    ASSERT_EQ(r->run.exitCode, 0) << r->run.failure;
    const auto menus = r->Events("menu");
    // For a value that chooses nothing, no `menu` event of any command may be traced.
    if (c.command == 0) {
        EXPECT_TRUE(menus.empty());
    } else {
        ASSERT_EQ(menus.size(), 1u);
        EXPECT_EQ(menus[0]["command"], c.command);
    }
    EXPECT_EQ(PageOf(r->State("s.json")), "一ページ目");
}

// WHEELBTN 3 gives quick save, 4 nothing, 0 skip and 1 save; the skip row still leaves page 1 in
// place.
INSTANTIATE_TEST_SUITE_P(Table, MiddleButton,
                         ::testing::Values(MiddleCase{"QuickSave", 3, CMD_QUICK_SAVE},
                                           MiddleCase{"Nothing", 4, 0}, MiddleCase{"Skip", 0, CMD_SKIP},
                                           MiddleCase{"Save", 1, CMD_SAVE}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------

TEST(Input, TheBottomStripSlidesTheBarInAndOutAndCursorclearHidesThePointerAboveTheWindow) {
    // Moves the pointer to y 590, then 100, then 500, with CURSORCLEAR 1 and OVERLAP 0, dumping
    // the state after each move.
    auto r =
        RunInput(kThreePages,
                 "wait idle\nmove 400 590\nwait 50\nstate in.json\nmove 400 100\nwait 50\nstate out.json\n"
                 "move 400 500\nwait 50\nstate shown.json\n",
                 {{OptionKey::CURSORCLEAR, 1}, {OptionKey::OVERLAP, 0}});
    ASSERT_EQ(r->run.exitCode, 0) << r->run.failure;
    const Json in = r->State("in.json"), out = r->State("out.json"), shown = r->State("shown.json");
    EXPECT_EQ(in["input"]["barShown"], true);
    // The pointer is hidden only above the window's top at y 440, so it shows at y 590 and y 500
    // and hides at y 100.
    EXPECT_EQ(in["input"]["cursorHidden"], false) << "the strip lies below the window's top (440)";
    EXPECT_EQ(out["input"]["barShown"], false);
    EXPECT_EQ(out["input"]["cursorHidden"], true);
    EXPECT_EQ(shown["input"]["cursorHidden"], false);
    // Exactly two bar slides: in at y 590 and out at y 100; the move to y 500 brings the bar no
    // slide at all.
    const auto bars = r->Events("bar");
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0]["slide"], "in");
    EXPECT_EQ(bars[1]["slide"], "out");
}

// Page 1 is followed by a one-second timed wait before page 2, so for a while after the click the
// engine runs instructions instead of waiting.
TEST(Input, ThePointerIsHiddenWhileInstructionsRunAndShownWhenTheyStopAlsoAfterCursorclear) {
    auto r = RunInput(R"(
        font      0, 24, 400
        msg       "N0", "一ページ目", "M"
        timedwait 0, 10, v1                 ; one second of running instructions
        msg       "N0", "二ページ目", "M"
        stoppoint
    )",
                      "wait idle\nmove 400 100\nwait 50\nstate above.json\nclick 400 100\nwait 500\n"
                      "state running.json\nwait idle\nstate after.json\n",
                      {{OptionKey::CURSORCLEAR, 1}});
    // The script hides the pointer by CURSORCLEAR at y 100, clicks there to advance, dumps after
    // 500 ms, halfway through the timed wait, and again at the next rest.
    ASSERT_EQ(r->run.exitCode, 0) << r->run.failure;
    const Json above = r->State("above.json"), running = r->State("running.json"),
               after = r->State("after.json");
    ASSERT_FALSE(above.is_null() || running.is_null() || after.is_null());
    // Above the window the pointer is hidden by CURSORCLEAR but not yet by the script.
    EXPECT_EQ(above["input"]["cursorHidden"], true);
    EXPECT_EQ(above["input"]["pointerHiddenByScript"], false);
    EXPECT_EQ(running["input"]["pointerHiddenByScript"], true);
    EXPECT_EQ(PageOf(after), "二ページ目");
    // Once page 2 waits, both kinds of hiding are gone and the platform reports the cursor
    // visible.
    EXPECT_EQ(after["input"]["pointerHiddenByScript"], false);
    EXPECT_EQ(after["input"]["cursorHidden"], false) << "the pointer CURSORCLEAR hid is back";
    EXPECT_TRUE(r->run.platform->CursorVisible());
}

// ---------------------------------------------------------------------------------------------------

struct CommandCase {
    const char* name;
    const char* input;
    int command;
    bool accepted;
    // Compared with the event's `why`, which is read as "" when the event has none.
    const char* why;  // "" when accepted
};
// Parameterised fixture: one run for each command row.
class Command : public ::testing::TestWithParam<CommandCase> {};

// Each input must give exactly one event of its command, accepted or refused, and a refusal
// carries its reason.
TEST_P(Command, IsAcceptedOrRefusedWithItsReason) {
    const CommandCase& c = GetParam();
    auto r = RunInput(kThreePages, std::string("wait idle\n") + c.input + "\nwait 50\n");
    ASSERT_EQ(r->run.exitCode, 0) << r->run.failure;
    const auto events = r->Commands(c.command);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["accepted"], c.accepted);
    EXPECT_EQ(events[0].value("why", ""), c.why);
}

// The bar click at (700, 520) lies in button 5's box, x 653..777 and y 505..545; wheel up is
// traced as the rewind command and F1 as help.
INSTANTIATE_TEST_SUITE_P(
    Table, Command,
    ::testing::Values(
        CommandCase{"Auto", "menu 32927", CMD_AUTO, true, ""},
        CommandCase{"AutoByRightKey", "key Right", CMD_AUTO, true, ""},
        // Bar button 5 stands at (653, 505), 124 × 40, by default.
        CommandCase{"AutoByBarButton", "click 700 520", CMD_AUTO, true, ""},
        CommandCase{"SkipOnUnread", "menu 32920", CMD_SKIP, false, "the message may not be skipped"},
        CommandCase{"SaveNotAllowedByTheScenario", "menu 32925", CMD_SAVE, false, "not available now"},
        CommandCase{"Settings", "menu 32842", CMD_SETTINGS_1, true, ""},
        CommandCase{"RewindByWheelUp", "wheel 1", CMD_REWIND, true, ""},
        CommandCase{"HideByLeftKeyOnce", "key Left", CMD_HIDE_WINDOW, true, ""},
        CommandCase{"HelpWithoutAFile", "key F1", CMD_HELP, false, "no help file in the game folder"}),
    [](const auto& info) { return std::string(info.param.name); });

// The click at (750, 480) lies in button 4's box, x 739..777 and y 460..500; the toggled
// BACKLOGTYPE=0 is found in the DTEST file after the run, and page 1 is still shown.
TEST(Input, BarButtonFourTogglesBacklogtypeAndSavesItWithoutAdvancing) {
    // Button 4 stands at (739, 460), 38 × 40, by default; BACKLOGTYPE starts at 1.
    auto r = RunInput(kThreePages, "wait idle\nclick 750 480\nwait 50\nstate s.json\n");
    ASSERT_EQ(r->run.exitCode, 0) << r->run.failure;
    EXPECT_NE(r->game.ReadFile("DTEST").find("BACKLOGTYPE=0"), std::string::npos);
    EXPECT_EQ(PageOf(r->State("s.json")), "一ページ目");
}

TEST(Input, TheHelpCommandOpensTheHelpFileOfTheDataNameWithTheDesktopsOpener) {
    // Builds its own folder, without SPEED 0 and without dialog pictures, so that readme.TXT can
    // be added before the run.
    auto r = std::make_unique<InputRun>();
    r->game.Scenario(AssembleScenario(kThreePages));
    r->game.Write();
    WriteMessagePictures(r->game.Path());
    ASSERT_TRUE(r->game.WriteFile("readme.TXT", std::string("help")));
    RunOptions options;
    options.inputScript = "wait idle\nkey F1\nwait 50\n";
    r->run = RunHeadless(r->game.Path(), options);
    ASSERT_EQ(r->run.exitCode, 0) << r->run.failure;
    // Exactly one path is handed to the desktop opener: an absolute one naming readme.TXT.
    const auto& opened = r->run.platform->OpenedWithDesktop();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].front(), '/') << "an absolute path";
    EXPECT_NE(opened[0].find("readme.TXT"), std::string::npos) << opened[0];
}

// ---------------------------------------------------------------------------------------------------

TEST(Input, TheMenuGreysWhatGetCommandAvailabilityRulesOut) {
    // Reads the menu as it stands at the first rest on page 1.
    auto r = RunInput(kThreePages, "wait idle\nstate page.json\n");
    ASSERT_EQ(r->run.exitCode, 0) << r->run.failure;
    const Json page = r->State("page.json");
    ASSERT_FALSE(page.is_null());
    EXPECT_EQ(page["input"]["menuBarShown"], true);
    // menuCommands holds only the enabled commands, so a command missing from it is grey.
    const auto commands = page["input"]["menuCommands"].get<std::vector<int>>();
    auto has = [&](int c) { return std::find(commands.begin(), commands.end(), c) != commands.end(); };
    EXPECT_TRUE(has(CMD_AUTO));
    EXPECT_TRUE(has(CMD_HIDE_WINDOW));
    EXPECT_TRUE(has(CMD_FULLSCREEN));
    EXPECT_TRUE(has(CMD_REWIND)) << "the first page is in the backlog";
    EXPECT_FALSE(has(CMD_EXIT)) << "the first top menu is grey before the game has started";
    EXPECT_FALSE(has(CMD_SKIP)) << "an unread message with MIDOKU 0";
    EXPECT_FALSE(has(CMD_QUICK_LOAD)) << "no quick save";
}

// ---------------------------------------------------------------------------------------------------

TEST(Input, AltEnterTogglesFullScreenAndWritesFullscreen) {
    // Alt+Return while page 1 waits switches to full screen.
    auto r = RunInput(kThreePages, "wait idle\nkey Alt+Return\nwait 50\nstate s.json\n");
    ASSERT_EQ(r->run.exitCode, 0) << r->run.failure;
    // The last `fullscreen` event is checked, since start-up may trace its own toggle before the
    // key.
    const auto toggles = r->Events("fullscreen");
    ASSERT_FALSE(toggles.empty());
    EXPECT_EQ(toggles.back()["on"], true);
    EXPECT_EQ(toggles.back()["refused"], false);
    EXPECT_TRUE(r->run.platform->FullScreen());
    // The full-screen flag is written to DTEST as FULLSCREEN=1, and the state dump shows no menu
    // bar.
    EXPECT_NE(r->game.ReadFile("DTEST").find("FULLSCREEN=1"), std::string::npos);
    EXPECT_EQ(r->State("s.json")["input"]["menuBarShown"], false) << "no menu bar in full screen";
}

// ---------------------------------------------------------------------------------------------------

// The drawn dialog of the exit command.  Its longest line, five ideographic spaces and
// "テストゲームを終了します。", is 36 bytes: (36 / 2) · 16 = 288 > 256 gives "MSGDLG512" (544 × 120),
// centred at (128, 240); Yes at (528, 332), No at (600, 332).
constexpr int kYesX = 528 + 10, kNoX = 600 + 10, kButtonY = 332 + 10;

// Command 32823 opens the exit dialog; after 300 ms the state and a frame are taken, the No button
// is clicked and a later click must still turn the page.
TEST(ExitDialog, AnsweredNoByAClickKeepsPlaying) {
    auto r =
        RunInput(kThreePages, "wait idle\nmenu 32823\nwait 300\nstate dialog.json\nframe dialog.png\nclick " +
                                  std::to_string(kNoX) + " " + std::to_string(kButtonY) +
                                  "\nwait 300\nstate after.json\nclick 400 300\nwait 50\nwait idle\n"
                                  "state next.json\n");
    ASSERT_EQ(r->run.exitCode, 0) << r->run.failure;
    const auto dialogs = r->Events("dialog");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0]["picture"], "MSGDLG512");
    // The 544 × 120 picture is centred in the 800 × 600 game area: (800 − 544) / 2 = 128 and (600
    // − 120) / 2 = 240.
    EXPECT_EQ(dialogs[0]["x"], 128);
    EXPECT_EQ(dialogs[0]["y"], 240);
    // The buttons sit 400 and 472 pixels right of the dialog's left edge and 92 below its top: 128
    // + 400 = 528, 128 + 472 = 600, 240 + 92 = 332.
    EXPECT_EQ(dialogs[0]["buttons"][0], (Json{{"answer", "yes"}, {"x", 528}, {"y", 332}}));
    EXPECT_EQ(dialogs[0]["buttons"][1], (Json{{"answer", "no"}, {"x", 600}, {"y", 332}}));
    const Json dialog = r->State("dialog.json");
    // appState 26 while the dialog is up, back to 0 after the answer.
    EXPECT_EQ(dialog["appState"], 26);
    EXPECT_EQ(dialog["input"]["dialogUp"], true);
    // The answer is traced once as a `msgbox` event that names the dialog picture it came from.
    const auto boxes = r->Events("msgbox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]["answer"], "no");
    EXPECT_EQ(boxes[0]["dialog"], "MSGDLG512");
    EXPECT_EQ(r->State("after.json")["appState"], 0);
    EXPECT_EQ(PageOf(r->State("next.json")), "二ページ目") << "the game goes on";
}

// The menu is emptied while the dialog asks and offers CMD_AUTO again once No is clicked.
TEST(ExitDialog, NoMenuCommandIsEnabledWhileItAsksAndTheMenuComesBackAfterwards) {
    auto r = RunInput(kThreePages, "wait idle\nmenu 32823\nwait 300\nstate dialog.json\nclick " +
                                       std::to_string(kNoX) + " " + std::to_string(kButtonY) +
                                       "\nwait 300\nstate after.json\n");
    ASSERT_EQ(r->run.exitCode, 0) << r->run.failure;
    const Json dialog = r->State("dialog.json"), after = r->State("after.json");
    ASSERT_FALSE(dialog.is_null() || after.is_null());
    EXPECT_EQ(dialog["appState"], 26);
    EXPECT_EQ(dialog["input"]["menuCommands"], Json::array());
    const auto commands = after["input"]["menuCommands"].get<std::vector<int>>();
    EXPECT_NE(std::find(commands.begin(), commands.end(), CMD_AUTO), commands.end());
}

// Escape opens the same dialog; clicking Yes ends the run, so `state never.json` is not reached.
TEST(ExitDialog, AnsweredYesByAClickEndsTheRunWithCodeZero) {
    auto r = RunInput(kThreePages, "wait idle\nkey Escape\nwait 300\nclick " + std::to_string(kYesX) + " " +
                                       std::to_string(kButtonY) + "\nwait 300\nstate never.json\n");
    // EXPECT rather than ASSERT, so the trace is still checked if the code differs.
    EXPECT_EQ(r->run.exitCode, 0) << r->run.failure;
    const auto boxes = r->Events("msgbox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]["answer"], "yes");
    const auto exits = r->Events("exit");
    ASSERT_EQ(exits.size(), 1u);
    // Exactly one `exit` event, with code 0.
    EXPECT_EQ(exits[0]["code"], 0);
}

// Hovers No, grabs a frame, then answers No by script so the run can finish.
TEST(ExitDialog, TheFrameShowsTheDialogItsTextAndItsButtonFacesWithTheHoveredOneHighlighted) {
    auto r = RunInput(kThreePages, "wait idle\nmenu 32823\nwait 300\nmove " + std::to_string(kNoX) + " " +
                                       std::to_string(kButtonY) +
                                       "\nwait 300\nframe d.png\nanswer no\nwait 300\n");
    ASSERT_EQ(r->run.exitCode, 0) << r->run.failure;
    std::ifstream in(r->game.PathOf("d.png"), std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    // Decodes the frame; on failure the error text is printed.
    const auto frame = tool::ReadPng(png, error);
    ASSERT_TRUE(frame) << error;
    // The frame holds the menu strip on top of the 600-pixel game area.
    ASSERT_EQ(frame->height, 600 + kMenuBarHeight);
    // Game-area points, below the menu strip.
    auto at = [&](int x, int y) {
        return frame->pixels[static_cast<size_t>((y + kMenuBarHeight) * frame->width + x)];
    };
    // (132, 244) lies 4 pixels into the dialog, which spans x 128..671 and y 240..359; (120, 244)
    // lies 8 pixels left of it.
    EXPECT_EQ(at(132, 244), kWideDialogColour) << "the dialog's picture";
    EXPECT_EQ(at(120, 244), kBaseColour) << "left of the dialog";
    EXPECT_EQ(at(kYesX, kButtonY), DialogFaceColour(2, 0)) << "Yes, normal";
    // The pointer over No picks its highlighted face; Yes keeps its normal one.
    EXPECT_EQ(at(kNoX, kButtonY), DialogFaceColour(3, 1)) << "No, highlighted under the pointer";
    // Line 1 of the question starts after five ideographic spaces: 8 + 5 × 16 pixels into the dialog.
    int textPixels = 0;
    // Scans the band y 264..277 from x 216 = 128 + 8 + 5 × 16 to x 427, where the question's text
    // starts, counting pixels not of the dialog's colour.
    for (int y = 240 + 24; y < 240 + 24 + 14; ++y)
        for (int x = 128 + 88; x < 128 + 300; ++x)
            textPixels += at(x, y) != kWideDialogColour ? 1 : 0;
    EXPECT_GT(textPixels, 100) << "the question is drawn";
    int leadingPixels = 0;
    // The band from x 136 to 215 under the five ideographic spaces must keep the dialog's colour
    // throughout.
    for (int y = 240 + 24; y < 240 + 24 + 14; ++y)
        for (int x = 128 + 8; x < 128 + 88; ++x)
            leadingPixels += at(x, y) != kWideDialogColour ? 1 : 0;
    EXPECT_EQ(leadingPixels, 0) << "the spaces draw nothing";
}

TEST(ExitDialog, AScriptedAnswerStillAnswersTheDrawnDialog) {
    // `answer no` is queued before the command opens the dialog and still answers the drawn one.
    auto r = RunInput(kThreePages, "wait idle\nanswer no\nmenu 32823\nwait 300\nstate s.json\n");
    ASSERT_EQ(r->run.exitCode, 0) << r->run.failure;
    const auto boxes = r->Events("msgbox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]["answer"], "no");
    EXPECT_EQ(boxes[0]["dialog"], "MSGDLG512");
    EXPECT_EQ(r->State("s.json")["appState"], 0);
}

// Alt+Return is pressed while the dialog is up, then No is clicked.
TEST(ExitDialog, FullScreenIsRefusedWhileTheDialogIsUp) {
    auto r =
        RunInput(kThreePages, "wait idle\nmenu 32823\nwait 300\nkey Alt+Return\nwait 300\nclick " +
                                  std::to_string(kNoX) + " " + std::to_string(kButtonY) + "\nwait 300\n");
    ASSERT_EQ(r->run.exitCode, 0) << r->run.failure;
    bool arrivedDuringTheDialog = false;
    // Looks for the Return key's input event traced in appState 26, i.e. reaching the engine while
    // the dialog was up; the OR keeps the flag once set.
    for (const auto& e : r->Events("input"))
        arrivedDuringTheDialog =
            arrivedDuringTheDialog || (e.value("key", "") == "Return" && e["appState"] == 26);
    EXPECT_TRUE(arrivedDuringTheDialog);
    // Start-up's own toggle into the window is the only one that ran.
    for (const auto& e : r->Events("fullscreen"))
        EXPECT_FALSE(e["on"] == true && e["refused"] == false) << e;
    EXPECT_FALSE(r->run.platform->FullScreen());
    // The dialog is still answered exactly once.
    EXPECT_EQ(r->Events("msgbox").size(), 1u);
}

TEST(ExitDialog, WithoutItsPictureTheSystemBoxAsks) {
    // Passing false leaves the dialog pictures out of the folder.
    auto r = RunInput(kThreePages, "wait idle\nanswer no\nmenu 32823\nwait 300\n", {}, false);
    ASSERT_EQ(r->run.exitCode, 0) << r->run.failure;
    // No drawn dialog is traced, and the answer's `msgbox` event names no dialog picture.
    EXPECT_TRUE(r->Events("dialog").empty());
    const auto boxes = r->Events("msgbox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]["answer"], "no");
    EXPECT_FALSE(boxes[0].contains("dialog"));
}

}  // namespace
}  // namespace tsumugi::test
