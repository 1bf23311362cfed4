// The title menu on the headless back-end: its items picked by the pointer and by the digit keys, the
// greyed items (extras always, continue while no save exists) refused, the five-minute timeout and the
// return-to-start commands, which close it and start the scenario again.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "core/AppState.h"
#include "core/Settings.h"
#include "support/GameFolder.h"
#include "support/HeadlessRun.h"
#include "support/ScenarioSource.h"

namespace tsumugi::test {
namespace {

// The title menu, then a mark that the script went on.  Items of the default layout (320 × 60) stand
// centred from y 300: item 1 at (240, 300), item 2 at (240, 360), ...
constexpr const char* kTitleScenario = R"(
        add         v42, 1
        title       v40
        set         v41, 1
        stoppoint
)";

// Results of one headless run: the process result plus the two state dumps. The caller must check
// `end` for null before calling Var, which reads script variable `index` from the final dump as a
// 16-bit value.
struct TitleRun {
    RunResult run;
    nlohmann::json menu;
    nlohmann::json end;
    uint16_t Var(int index) const { return end["vars"][index].get<uint16_t>(); }
};

// Gives a null json when the dump file cannot be opened, so a test can assert is_null to catch a
// dump that was never written.
nlohmann::json ReadJson(const GameFolder& game, const std::string& name) {
    std::ifstream in(game.PathOf(name));
    return in ? nlohmann::json::parse(in) : nlohmann::json();
}

// Builds a fresh game folder on every call, so runs share no saves or settings. The title menu's
// state is dumped once the first idle comes, before the caller's input.
TitleRun RunTitle(const std::string& input, const std::string& source = kTitleScenario) {
    GameFolder game;
    game.Scenario(AssembleScenario(source));
    game.Write();
    TitleRun result;
    RunOptions options;
    // The caller's input is pasted between the two dumps as is, so it must end with a newline or
    // it runs into the next "wait idle".
    options.inputScript = "wait idle\nstate menu.json\n" + input + "wait idle\nstate end.json\n";
    result.run = RunHeadless(game.Path(), options);
    result.menu = ReadJson(game, "menu.json");
    result.end = ReadJson(game, "end.json");
    return result;
}

// One way of picking an item, and the item number the title command is expected to store in v40.
struct PickCase {
    const char* name;
    const char* input;
    uint16_t v40;
};

class TitlePick : public ::testing::TestWithParam<PickCase> {};

// v41 being 1 proves the script went on past the title command, and a null screen proves the menu
// closed.
TEST_P(TitlePick, HandsTheItemNumberToTheScript) {
    const PickCase& c = GetParam();
    TitleRun r = RunTitle(c.input);
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    ASSERT_FALSE(r.menu.is_null());
    EXPECT_EQ(r.menu["appState"], APPSTATE_TITLE_MENU);
    ASSERT_FALSE(r.end.is_null());
    EXPECT_EQ(r.Var(40), c.v40);
    EXPECT_EQ(r.Var(41), 1);
    EXPECT_TRUE(r.end["screen"].is_null());
}

// Worked example: item 4 stands at x 240 to 559 and y 480 to 539, so (559, 539) is its last pixel.
// (400, 330) lies inside item 1 (y 300 to 359). In the greyed row, (400, 390) hits item 2 and
// (400, 450) hits item 3. "key 5" names no item, and only the final "key 1" gets through, so v40
// is 1.
INSTANTIATE_TEST_SUITE_P(Table, TitlePick,
                         ::testing::Values(PickCase{"ClickOnTheFirst", "click 400 330\n", 1},
                                           PickCase{"ClickOnTheLast", "click 559 539\n", 4},
                                           PickCase{"DigitKey", "key 4\n", 4},
                                           PickCase{"NumpadKey", "key Numpad1\n", 1},
                                           PickCase{"ChooseCommand", "choose 4\n", 4},
                                           // Greyed: extras, and continue without a save.
                                           PickCase{"GreyedItemsRefuseKeysAndClicks",
                                                    "key 3\nkey 2\nclick 400 390\nclick 400 450\nwait "
                                                    "idle\nkey 5\nwait idle\nkey 1\n",
                                                    1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Hovering item 1 and waiting for idle leaves it fully lit (highlight 3). Items 2 and 3 are
// disabled because no save exists and extras are always greyed. Item 4 stays normal at highlight
// 0. Rows step down 60 from y 300.
TEST(TitleMenu, TheStateDumpShowsTheItemsAndWhichAreGreyed) {
    TitleRun r = RunTitle("move 400 330\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    const auto& screen = r.end["screen"];
    ASSERT_TRUE(screen.is_object());
    EXPECT_EQ(screen["name"], "title");
    ASSERT_EQ(screen["widgets"].size(), 4u);
    const char* states[] = {"hover", "disabled", "disabled", "normal"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(screen["widgets"][i]["state"], states[i]) << i;
        EXPECT_EQ(screen["widgets"][i]["highlight"], i == 0 ? 3 : 0) << i;
        EXPECT_EQ(screen["widgets"][i]["x"], 240);
        EXPECT_EQ(screen["widgets"][i]["y"], 300 + 60 * i);
    }
}

// y 510 falls in item 4 (y 480 to 539).
TEST(TitleMenu, MovingToAnotherItemFadesTheFirstOutBeforeTheSecondFadesIn) {
    // OVERLAP 100: four steps of 10 ms each way.  15 ms after the second move the first item is half
    // way out and the second has not begun.
    GameFolder game;
    game.Setting(OptionKey::OVERLAP, 100);
    game.Scenario(AssembleScenario(kTitleScenario));
    game.Write();
    RunOptions options;
    options.inputScript =
        "wait idle\nmove 400 330\nwait idle\nmove 400 510\nwait 15\nstate mid.json\nwait idle\nstate "
        "end.json\n";
    const RunResult run = RunHeadless(game.Path(), options);
    ASSERT_EQ(run.exitCode, 0) << run.failure;
    const nlohmann::json mid = ReadJson(game, "mid.json");
    const nlohmann::json end = ReadJson(game, "end.json");
    ASSERT_TRUE(mid["screen"].is_object());
    // The mid dump's hover is still 0, the first item's index, because the second item only takes
    // the hover once the fade-out ends.
    EXPECT_EQ(mid["screen"]["widgets"][0]["highlight"], 2);
    EXPECT_EQ(mid["screen"]["widgets"][3]["highlight"], 0);
    EXPECT_EQ(mid["screen"]["hover"], 0);
    ASSERT_TRUE(end["screen"].is_object());
    EXPECT_EQ(end["screen"]["widgets"][0]["highlight"], 0);
    EXPECT_EQ(end["screen"]["widgets"][3]["highlight"], 3);
    EXPECT_EQ(end["screen"]["hover"], 3);
}

// Only the end dump is checked here, so this shows where the highlight lands, not that no frame in
// between held a partial value.
TEST(TitleMenu, WithOverlapZeroTheHighlightMovesAtOnce) {
    GameFolder game;
    game.Setting(OptionKey::OVERLAP, 0);
    game.Scenario(AssembleScenario(kTitleScenario));
    game.Write();
    RunOptions options;
    options.inputScript = "wait idle\nmove 400 330\nwait idle\nmove 400 510\nwait idle\nstate end.json\n";
    const RunResult run = RunHeadless(game.Path(), options);
    ASSERT_EQ(run.exitCode, 0) << run.failure;
    const nlohmann::json end = ReadJson(game, "end.json");
    ASSERT_TRUE(end["screen"].is_object());
    EXPECT_EQ(end["screen"]["widgets"][0]["highlight"], 0);
    EXPECT_EQ(end["screen"]["widgets"][3]["highlight"], 3);
    EXPECT_EQ(end["screen"]["hover"], 3);
}

// A wait of 301000 ms passes the 300000 ms limit by one second.
TEST(TitleMenu, TheTimeoutReturnsToTheStartAfterFiveMinutes) {
    TitleRun r = RunTitle("wait 301000\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    ASSERT_FALSE(r.end.is_null());
    // Back at the start: the scenario ran again up to the title menu.
    EXPECT_EQ(r.end["appState"], APPSTATE_TITLE_MENU);
    // v42 is 1, not 2: the restart cleared it, and the opening "add" ran once more.
    EXPECT_EQ(r.Var(42), 1) << "the variables were cleared by the return to the start";
    const auto restarts = r.run.Events("restart");
    ASSERT_EQ(restarts.size(), 1u);
    const auto timeouts = r.run.Events("screen");
    int opened = 0;
    bool timedOut = false;
    for (const auto& e : timeouts) {
        opened += e["what"] == "open" ? 1 : 0;
        timedOut = timedOut || e["what"] == "timeout";
    }
    EXPECT_TRUE(timedOut);
    // Two opens: the first title menu and the one reached after the restart.
    EXPECT_EQ(opened, 2);
    // The event time must not come before the five-minute mark.
    EXPECT_GE(restarts[0]["t"].get<uint64_t>(), 300000u);
}

// The menu command ids are passed to the input script's "menu" command as they stand.
struct RestartCase {
    const char* name;
    const char* command;
};

class RestartCommand : public ::testing::TestWithParam<RestartCase> {};

// "choose 1" picks the title menu's first item, so the scenario goes on to the choice panel. The
// command then arrives while that panel is open.
TEST_P(RestartCommand, ClosesTheOpenScreenAndStartsTheScenarioAgain) {
    // A choice panel is open when the command comes.
    TitleRun r = RunTitle(std::string("choose 1\nwait idle\n") + GetParam().command + "\n", R"(
        add         v42, 1
        title       v40
        choices     "a", "b"
        chooseall   v43
        stoppoint
    )");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    ASSERT_FALSE(r.end.is_null());
    EXPECT_EQ(r.run.Events("restart").size(), 1u);
    EXPECT_EQ(r.end["appState"], APPSTATE_TITLE_MENU);
    EXPECT_EQ(r.end["screen"]["name"], "title");
    EXPECT_EQ(r.Var(42), 1);
    // v40 is 0 because the restart cleared it, and the reopened title menu has not been answered
    // yet.
    EXPECT_EQ(r.Var(40), 0);
}

// Each row's name becomes the suffix of its test name through the lambda.
INSTANTIATE_TEST_SUITE_P(Table, RestartCommand,
                         ::testing::Values(RestartCase{"Restart", "menu 32781"},
                                           RestartCase{"BackToTheMenu", "menu 32924"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tsumugi::test
