// The four-button panel on the headless back-end: a click on a button stores its index; after an
// answer 3 the next panel instruction raises nothing and answers 3 again after its pause, unless a
// click cuts the pause short (255).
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

// Buttons 64 × 20 at x 4; from the top: 0 (y 4), 1 (y 24), 3 (y 44), 2 (y 64).
constexpr const char* kTwoPanels = R"(
        panel4      v40
        panel4      v41
        set         v42, 1
        stoppoint
)";

struct PanelRun {
    RunResult run;
    nlohmann::json panel;
    nlohmann::json end;
    uint16_t Var(int index) const { return end["vars"][index].get<uint16_t>(); }
};

PanelRun RunPanels(const std::string& input) {
    GameFolder game;
    game.Scenario(AssembleScenario(kTwoPanels));
    game.Setting(OptionKey::OVERLAP, 100);  // the repeated answer waits 1000 + 20 × 100 ms
    game.Write();
    PanelRun result;
    RunOptions options;
    options.inputScript = "wait idle\nstate panel.json\n" + input + "wait idle\nstate end.json\n";
    result.run = RunHeadless(game.Path(), options);
    std::ifstream panel(game.PathOf("panel.json"));
    if (panel) result.panel = nlohmann::json::parse(panel);
    std::ifstream end(game.PathOf("end.json"));
    if (end) result.end = nlohmann::json::parse(end);
    return result;
}

int OpenedPanels(const RunResult& run) {
    int opened = 0;
    for (const auto& e : run.Events("screen"))
        opened += e["what"] == "open" && e["screen"] == "fourbuttons" ? 1 : 0;
    return opened;
}

struct ClickCase {
    const char* name;
    int y;
    uint16_t answer;
};

class FourButtonClick : public ::testing::TestWithParam<ClickCase> {};

TEST_P(FourButtonClick, StoresTheIndexOfTheButtonClicked) {
    const ClickCase& c = GetParam();
    // A click beside the panel first: nothing happens.
    PanelRun r =
        RunPanels("click 100 30\nwait idle\nclick 36 " + std::to_string(c.y) + "\nwait idle\nclick 36 14\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    ASSERT_FALSE(r.panel.is_null());
    EXPECT_EQ(r.panel["appState"], APPSTATE_FOUR_BUTTONS);
    EXPECT_EQ(r.panel["screen"]["name"], "fourbuttons");
    ASSERT_FALSE(r.end.is_null());
    EXPECT_EQ(r.Var(40), c.answer);
    EXPECT_EQ(r.Var(41), 0) << "the second panel was answered with button 0";
    EXPECT_EQ(r.Var(42), 1);
    EXPECT_EQ(OpenedPanels(r.run), 2);
}

INSTANTIATE_TEST_SUITE_P(Table, FourButtonClick,
                         // (Button 3, whose answer repeats, has a test of its own below.)
                         ::testing::Values(ClickCase{"Top", 5, 0}, ClickCase{"Second", 43, 1},
                                           ClickCase{"Bottom", 83, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FourButtonPanel, AnAnswerThreeRepeatsItselfAfterItsPause) {
    PanelRun r = RunPanels("click 36 54\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    ASSERT_FALSE(r.end.is_null());
    EXPECT_EQ(r.Var(40), 3);
    EXPECT_EQ(r.Var(41), 3);
    EXPECT_EQ(r.Var(42), 1);
    EXPECT_EQ(OpenedPanels(r.run), 1) << "the repeated answer raises no panel";
    const auto repeats = r.run.Events("widget");
    ASSERT_FALSE(repeats.empty());
    EXPECT_EQ(repeats.back()["what"], "repeat");
    // The pause: 1000 + 20 × OVERLAP ms after the click.
    const auto clicks = r.run.Events("input");
    ASSERT_FALSE(clicks.empty());
    const uint64_t clicked = clicks.back()["t"].get<uint64_t>();
    EXPECT_GE(repeats.back()["t"].get<uint64_t>(), clicked + 3000);
    EXPECT_LT(repeats.back()["t"].get<uint64_t>(), clicked + 3200);
}

TEST(FourButtonPanel, AClickDuringThePauseAnswersNone) {
    PanelRun r = RunPanels("click 36 54\nwait 500\nclick 400 300\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    ASSERT_FALSE(r.end.is_null());
    EXPECT_EQ(r.Var(40), 3);
    EXPECT_EQ(r.Var(41), 255);
    EXPECT_EQ(r.Var(42), 1);
}

}  // namespace
}  // namespace tsumugi::test
