// The choice instructions on the headless back-end: each of the four opcodes raises the panel, a pick
// by the pointer (and by the digit keys where the opcode allows them) stores the item number + 1 in the
// result variable and takes the panel down; a click beside the items picks nothing; bad choice counts
// are warned about and never leave the game stuck.  Each scenario's source is quoted in the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/AppState.h"
#include "core/Settings.h"
#include "support/GameFolder.h"
#include "support/HeadlessRun.h"
#include "support/ScenarioSource.h"
#include "support/ScreenPictures.h"

namespace tsumugi::test {
namespace {

// Both dumps stay null when their file could not be opened, so each test asserts on is_null before
// reading from them.
struct ChoiceRun {
    RunResult run;
    nlohmann::json panel;  // the state dump taken while the panel was up ("panel.json"), if asked for
    nlohmann::json end;    // the state dump once the engine came to rest after the input

    // Reads only from the end dump, so callers assert that end is not null before calling it.
    uint16_t Var(int index) const { return end["vars"][index].get<uint16_t>(); }
};

// A missing file gives a null json, which is how a dump that was never taken shows up; a file that
// is present but not JSON makes parse throw.
nlohmann::json ReadJson(const GameFolder& game, const std::string& name) {
    std::ifstream in(game.PathOf(name));
    return in ? nlohmann::json::parse(in) : nlohmann::json();
}

// Wraps the caller's input between two dumps: panel.json once the engine first goes idle, which
// for the panel tests is while the panel waits, and end.json after the input has settled. The
// input must end with a newline, since it is joined straight onto the next command.
ChoiceRun RunChoice(const std::string& source, const std::string& input) {
    GameFolder game;
    game.Scenario(AssembleScenario(source));
    game.Write();
    ChoiceRun result;
    RunOptions options;
    options.inputScript = "wait idle\nstate panel.json\n" + input + "wait idle\nstate end.json\n";
    result.run = RunHeadless(game.Path(), options);
    result.panel = ReadJson(game, "panel.json");
    result.end = ReadJson(game, "end.json");
    return result;
}

// Three choices at the default layout: items at (8, 192), (8, 256) and (8, 320), 784 × 32 each.
std::string ThreeChoices(const std::string& instruction) {
    // The instruction sits between the item list and set v41, 1, so v41 becomes 1 only once the
    // script has gone past the choice; the tests use this to tell a finished pick from a panel
    // that is still up.
    return R"(
        choices     "北へ", "南へ", "帰る"
    )" + instruction +
           R"(
        set         v41, 1
        stoppoint
    )";
}

// One row of the pick table: the instruction under test, the input script that makes the pick, the
// app state the panel dump must show, and the value v40 must end with.
struct PickCase {
    const char* name;
    const char* instruction;
    const char* input;
    int appState;  // while the panel is up
    uint16_t v40;
};

class ChoicePick : public ::testing::TestWithParam<PickCase> {};

TEST_P(ChoicePick, StoresTheItemNumberPlusOneAndTakesThePanelDown) {
    const PickCase& c = GetParam();
    ChoiceRun r = RunChoice(ThreeChoices(c.instruction), c.input);
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    ASSERT_FALSE(r.panel.is_null());
    // The panel dump is taken before any input, so this tells which wait state the opcode entered.
    EXPECT_EQ(r.panel["appState"], c.appState);
    ASSERT_FALSE(r.end.is_null());
    EXPECT_EQ(r.Var(40), c.v40);
    EXPECT_EQ(r.Var(41), 1) << "the script went on after the choice";
    EXPECT_EQ(r.end["appState"], APPSTATE_SCRIPT_STOP);
    EXPECT_TRUE(r.end["screen"].is_null()) << "the panel was taken down";
    // The last choice event must be the store, and it must carry the same value as v40.
    const auto stored = r.run.Events("choice");
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.back()["what"], "stored");
    EXPECT_EQ(stored.back()["item"], c.v40);
}

// Worked rows: a click at (400, 272) falls in the second item (y 256..287), so v40 is 2; key 1
// does nothing under choose, then (20, 330) hits the third item (y 320..351) for 3; (790, 192) is
// the top-right corner of the first item (x 8..791) for 1; with three items, key 4 is past the
// enabled count and does nothing, and key 2 then gives 2.
INSTANTIATE_TEST_SUITE_P(
    Table, ChoicePick,
    ::testing::Values(
        PickCase{"PointerOnly112", "choose 1, 1, 1, 0, 0, 0, v40", "click 400 272\n", APPSTATE_CHOICE, 2},
        PickCase{"DigitKeysDoNothingWith112", "choose 1, 1, 1, 0, 0, 0, v40",
                 "key 1\nwait idle\nclick 20 330\n", APPSTATE_CHOICE, 3},
        PickCase{"PointerWith113", "choosekeys 1, 1, 1, 0, 0, 0, v40", "click 790 192\n",
                 APPSTATE_CHOICE_KEYS, 1},
        // Items 0 and 2 enabled for the keys: the second enabled item is the third.
        PickCase{"TheSecondEnabledItemBy113sKeys", "choosekeys 1, 0, 1, 0, 0, 0, v40", "key 2\n",
                 APPSTATE_CHOICE_KEYS, 3},
        PickCase{"NumpadKeyWith205", "chooseall v40", "key Numpad1\n", APPSTATE_CHOICE_KEYS, 1},
        PickCase{"FewerEnabledItemsThanTheKeyPickNothing", "chooseall v40", "key 4\nwait idle\nkey 2\n",
                 APPSTATE_CHOICE_KEYS, 2},
        PickCase{"ChooseCommandWith206", "choosefont 0, v40", "choose 3\n", APPSTATE_CHOICE_KEYS, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChoicePanel, AClickBesideTheItemsPicksNothingAndThePanelStays) {
    // (400, 240) lies between the first two items.
    ChoiceRun r = RunChoice(ThreeChoices("choose 1, 1, 1, 0, 0, 0, v40"), "click 400 240\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    ASSERT_FALSE(r.end.is_null());
    // The engine still waits in the choice state with opcode 112 pending, and v41 stays 0 because
    // the script never got past the choice.
    EXPECT_EQ(r.end["appState"], APPSTATE_CHOICE);
    EXPECT_EQ(r.end["pendingOpcode"], 112);
    EXPECT_EQ(r.Var(41), 0);
    ASSERT_TRUE(r.end["screen"].is_object());
    EXPECT_EQ(r.end["screen"]["name"], "choice");
}

TEST(ChoicePanel, TheStateDumpDescribesTheOpenPanelAndThePointersHighlight) {
    // (100, 330) lies in the third item (y 320..351), so only widget 2 is expected to be in the
    // hover state.
    ChoiceRun r = RunChoice(ThreeChoices("choosekeys 1, 1, 1, 0, 0, 0, v40"), "move 100 330\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    const auto& screen = r.end["screen"];
    ASSERT_TRUE(screen.is_object());
    EXPECT_EQ(screen["name"], "choice");
    // Ten widget slots are dumped for three items; the first three carry the items, in order.
    ASSERT_EQ(screen["widgets"].size(), 10u);
    const std::vector<std::string> texts = {"北へ", "南へ", "帰る"};
    for (int i = 0; i < 3; ++i) {
        const auto& w = screen["widgets"][i];
        EXPECT_EQ(w["kind"], "text button");
        EXPECT_EQ(w["x"], 8);
        EXPECT_EQ(w["y"], 192 + 64 * i);
        EXPECT_EQ(w["width"], 784);
        EXPECT_EQ(w["height"], 32);
        EXPECT_EQ(w["text"], texts[static_cast<size_t>(i)]);
        EXPECT_EQ(w["state"], i == 2 ? "hover" : "normal");
    }
    EXPECT_EQ(screen["widgets"][3]["width"], 0) << "rows past the count get no rectangle";
    const auto shown = r.run.Events("choice");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0]["what"], "shown");
    EXPECT_EQ(shown[0]["items"], nlohmann::json(texts));
    const auto screens = r.run.Events("screen");
    ASSERT_FALSE(screens.empty());
    EXPECT_EQ(screens[0]["what"], "open");
    EXPECT_EQ(screens[0]["screen"], "choice");
}

// With an empty choices list, no panel is raised and the earlier 9 in v40 is expected to be
// overwritten with 0, with a warning.
TEST(ChoicePanel, WithoutItemsNoPanelIsRaisedAndTheScriptGoesOn) {
    ChoiceRun r = RunChoice(R"(
        set         v40, 9
        choices
        choosekeys  1, 1, 1, 1, 1, 1, v40
        set         v41, 1
        stoppoint
    )",
                            "");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    ASSERT_FALSE(r.end.is_null());
    EXPECT_EQ(r.Var(40), 0);
    EXPECT_EQ(r.Var(41), 1);
    // Not a single screen event was traced, so the panel was never opened, not even briefly.
    EXPECT_FALSE(r.run.Has("screen"));
    bool warned = false;
    for (const auto& w : r.run.Events("warning"))
        warned = warned || w["what"].get<std::string>().find("choice without items") != std::string::npos;
    EXPECT_TRUE(warned);
}

TEST(ChoicePanel, MoreThanTenChoicesShowTheFirstTen) {
    // A closer layout keeps all ten items in the game area: step 40 from y 100.
    ChoiceRun r = RunChoice(R"(
        choicelayout 8, 100, 784, 32, 40, 3, 24, 900
        choices     "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"
        chooseall   v40
        stoppoint
    )",
                            "choose 10\n");
    // choose 10 picks the tenth item, so v40 is 10; items 11 and 12 are never shown, and a warning
    // says so.
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    ASSERT_FALSE(r.panel.is_null());
    EXPECT_EQ(r.panel["screen"]["widgets"][9]["text"], "10");
    // The tenth item sits at 100 + 40 × 9 = 460, still inside the game area.
    EXPECT_EQ(r.panel["screen"]["widgets"][9]["y"], 100 + 40 * 9);
    EXPECT_EQ(r.Var(40), 10);
    bool warned = false;
    for (const auto& w : r.run.Events("warning"))
        warned = warned || w["what"].get<std::string>().find("more than ten") != std::string::npos;
    EXPECT_TRUE(warned);
}

TEST(ChoicePanel, AFaceOutsideItsSheetAndAMissingBackingAreWarnedAboutAndThePanelStillPicks) {
    GameFolder game;
    game.Scenario(AssembleScenario(ThreeChoices("choosekeys 1, 1, 1, 0, 0, 0, v40")));
    game.Write();
    // Writes the screen pictures first, so that the lines below can swap one picture and remove
    // another on top of a complete set.
    WriteScreenPictures(game.Path());
    // The face sheet becomes 640 pixels wide, narrower than the 784-pixel items; no backing at all.
    const std::filesystem::path cg = std::filesystem::path(game.Path()) / "CG";
    std::filesystem::copy_file(cg / "TITLEBTN.png", cg / "WAKU_S.png",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(cg / "SelBase.png");
    RunOptions options;
    options.inputScript = "wait idle\nchoose 2\nwait idle\nstate end.json\n";
    const RunResult run = RunHeadless(game.Path(), options);
    ASSERT_EQ(run.exitCode, 0) << run.failure;
    int outside = 0;
    bool backing = false;
    for (const auto& w : run.Events("warning")) {
        const std::string what = w["what"];
        if (what.find("outside its sheet") != std::string::npos) {
            ++outside;
            // The reported sheet size is that of the copied picture, 640 × 240, which is narrower
            // than the items.
            EXPECT_EQ(w["sheet"], nlohmann::json({640, 240}));
        }
        backing = backing || what.find("backing picture missing") != std::string::npos;
    }
    EXPECT_EQ(outside, 6) << "both faces of each of the three items";
    EXPECT_TRUE(backing);
    const nlohmann::json end = ReadJson(game, "end.json");
    ASSERT_FALSE(end.is_null());
    // Despite the warnings, choose 2 still stores 2.
    EXPECT_EQ(end["vars"][40], 2);
}

TEST(ChoicePanel, ChooseWithNoScreenOpenClicksNothingAndSaysSo) {
    ChoiceRun r = RunChoice("stoppoint\n", "choose 1\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    bool warned = false;
    for (const auto& w : r.run.Events("warning"))
        warned = warned || w["what"].get<std::string>().rfind("choose:", 0) == 0;
    EXPECT_TRUE(warned);
    // No left-button release was traced, so the choose command sent no click at all.
    for (const auto& e : r.run.Events("input"))
        EXPECT_NE(e["what"], "left up") << "no click was made";
}

// One timing row: the OVERLAP setting, the input sent while the panel grows, and bounds on the
// time from the panel opening to the machine's suspension.
struct AppearCase {
    const char* name;
    int overlap;
    const char* input;  // sent while the panel grows
    uint64_t least;     // ms from the panel's opening to the machine's suspension
    uint64_t most;
};

class ChoiceAppear : public ::testing::TestWithParam<AppearCase> {};

TEST_P(ChoiceAppear, GrowsItsItemsInTurnUnlessCutShort) {
    const AppearCase& c = GetParam();
    GameFolder game;
    game.Setting(OptionKey::OVERLAP, c.overlap);
    game.Scenario(AssembleScenario(ThreeChoices("choosekeys 1, 1, 1, 0, 0, 0, v40")));
    game.Write();
    RunOptions options;
    options.inputScript = std::string(c.input) + "wait idle\n";
    const RunResult run = RunHeadless(game.Path(), options);
    ASSERT_EQ(run.exitCode, 0) << run.failure;
    const auto opened = run.Events("screen");
    const auto suspended = run.Events("suspend");
    ASSERT_FALSE(opened.empty());
    ASSERT_FALSE(suspended.empty());
    // Measured from the first screen event to the last suspend event, both on the trace's clock.
    const uint64_t took = suspended.back()["t"].get<uint64_t>() - opened[0]["t"].get<uint64_t>();
    EXPECT_GE(took, c.least);
    EXPECT_LE(took, c.most);
}

// For example, OVERLAP 100 gives 25 ms a frame, so 3 × 16 × 25 = 1200 ms, allowed up to 1300;
// OVERLAP 200 gives 2400 ms, allowed up to 2550; a press at 300 ms must end the growth between 50
// and 350 ms.
INSTANTIATE_TEST_SUITE_P(
    Table, ChoiceAppear,
    // Three items of 16 frames of OVERLAP / 4 ms each.
    ::testing::Values(AppearCase{"SixteenFramesAnItem", 100, "", 3 * 16 * 25, 3 * 16 * 25 + 100},
                      AppearCase{"SlowerWithALargerOverlap", 200, "", 3 * 16 * 50, 3 * 16 * 50 + 150},
                      AppearCase{"AtOnceWithOverlapZero", 0, "", 0, 20},
                      AppearCase{"APressCutsItShort", 100, "wait 300\npress 5 5 left\nrelease 5 5 left\n", 50,
                                 350}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tsumugi::test
