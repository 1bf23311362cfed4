// The bundled demo game's duel played on the headless back-end with the input scripts
// demo-battle-win.txt (a practice bout, won) and demo-battle-lose.txt (in earnest, lost): each run ends
// normally, the battle ends with its result, the scenes after it are the won or the lost ones and the
// night follows; every blow that lands is heard; the frame at the first action panel matches its
// stored reference.  demo-battle-resume.txt quick-saves at the first panel and quick-loads two panels
// later: the panel comes back as it was saved and the duel is won as without the load.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <vector>

#include "e2e/DemoScripts.h"
#include "lib/PngCodec.h"
#include "support/DemoCopy.h"
#include "support/FrameCheck.h"
#include "support/HeadlessRun.h"
#include "support/ToolRunner.h"

#ifdef TSUMUGI_DEMO_DIR

namespace tsumugi::test {
namespace {

// The message numbers of the pages, in order.
std::vector<int> PageMessages(const RunResult& run) {
    std::vector<int> pages;
    int message = -1;
    for (const auto& e : run.events) {
        const std::string ev = e.value("ev", "");
        if (ev == "msgread") message = e.value("message", -1);
        if (ev == "page") pages.push_back(message);
    }
    return pages;
}

struct DuelCase {
    const char* name;
    const char* script;
    int result;                  // 1 won, 2 lost
    std::vector<int> afterDuel;  // the pages from the duel's first to the night's last
};

class DemoDuel : public ::testing::TestWithParam<DuelCase> {};

TEST_P(DemoDuel, EndsWithItsResultAndItsOwnScenes) {
    const DuelCase& c = GetParam();
    DemoCopy game(TSUMUGI_DEMO_DIR);
    RunOptions options;
    options.inputScript = DemoScript(c.script);
    const RunResult run = RunHeadless(game.Path(), options);
    ASSERT_EQ(run.exitCode, 0) << run.failure;
    EXPECT_EQ(run.ExitReason(), "normal end");
    EXPECT_FALSE(run.Has("stop")) << "the scenario ran into no fault";

    std::vector<nlohmann::json> steps;
    int begun = 0;
    for (const auto& e : run.Events("battle")) {
        if (e["what"] == "begin") {
            ++begun;
            EXPECT_EQ(e["style"], 2);
            EXPECT_EQ(e["stagesToWin"], 1);
        }
        if (e["what"] == "step") steps.push_back(e);
    }
    EXPECT_EQ(begun, 1);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back()["state"], 16);
    EXPECT_EQ(steps.back()["result"], c.result);
    // Each blow that landed (the step machine reports code 9) played the blow's sound right after.
    int blows = 0;
    for (const auto& e : steps)
        blows += e["step"] == 9 ? 1 : 0;
    int blowSounds = 0;
    for (const auto& e : run.Events("se"))
        blowSounds += e.value("what", "") == "play" && e.value("number", 0) == 3 ? 1 : 0;
    EXPECT_EQ(blowSounds, blows);

    const std::vector<int> pages = PageMessages(run);
    const auto duel = std::find(pages.begin(), pages.end(), 40);
    ASSERT_NE(duel, pages.end()) << "the duel's first page";
    EXPECT_EQ(std::vector<int>(duel, pages.end()), c.afterDuel);
}

INSTANTIATE_TEST_SUITE_P(
    Demo, DemoDuel,
    ::testing::Values(DuelCase{"Won", "demo-battle-win.txt", 1, {40, 41, 42, 25, 26, 27, 28, 29, 30, 31}},
                      DuelCase{"Lost", "demo-battle-lose.txt", 2, {40, 43, 44, 25, 26, 27, 28, 29, 30, 31}},
                      DuelCase{
                          "Resumed", "demo-battle-resume.txt", 1, {40, 41, 42, 25, 26, 27, 28, 29, 30, 31}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DemoDuel, TheActionPanelFrameMatchesItsReference) {
    DemoCopy game(TSUMUGI_DEMO_DIR);
    RunOptions options;
    options.inputScript = DemoScript("demo-battle-win.txt");
    const RunResult run = RunHeadless(game.Path(), options);
    ASSERT_EQ(run.exitCode, 0) << run.failure;
    // The panel over the riverside: both hints unknown (dashes), the pairs' row, the four actions and,
    // with the pointer over the first, its three hint lines.  The random pool is seeded from the clock,
    // so the stance shown follows the run's timing (the title menu's fade-in is part of it).
    const std::string bytes = ReadWholeFile(game.PathOf("demo-battle-panel.png"));
    ASSERT_FALSE(bytes.empty());
    std::string error;
    const auto image =
        tool::ReadPng(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(CheckFrame("demo-battle-panel", image->pixels, image->width, image->height, "a40c6c80da97f1d8"),
              "");
}

TEST(DemoDuel, AQuickLoadBringsTheSavedPanelBack) {
    DemoCopy game(TSUMUGI_DEMO_DIR);
    RunOptions options;
    options.inputScript = DemoScript("demo-battle-resume.txt");
    const RunResult run = RunHeadless(game.Path(), options);
    ASSERT_EQ(run.exitCode, 0) << run.failure;
    // The quick save kept the fight; the load resumed it at the panel, with the gauge stepped aside.
    const auto saves = run.Events("save");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0]["fight"], "kept");
    std::vector<nlohmann::json> resumes;
    for (const auto& e : run.Events("battle"))
        if (e["what"] == "resume") resumes.push_back(e);
    ASSERT_EQ(resumes.size(), 1u);
    EXPECT_EQ(resumes[0]["panel"], true);
    EXPECT_EQ(resumes[0]["hitPoints"], 100);
    // After the load the battle, its gauge (stepped aside) and its panel are as they were at the save.
    const auto read = [&](const char* name) {
        std::ifstream in(game.PathOf(name));
        return in ? nlohmann::json::parse(in) : nlohmann::json();
    };
    const nlohmann::json saved = read("demo-battle-saved.json");
    const nlohmann::json resumed = read("demo-battle-resumed.json");
    ASSERT_FALSE(saved.is_null());
    ASSERT_FALSE(resumed.is_null());
    EXPECT_EQ(resumed["appState"], 29);
    EXPECT_EQ(resumed["battle"], saved["battle"]);
    EXPECT_EQ(resumed["battle"]["panel"], true);
    EXPECT_EQ(resumed["battle"]["gauge"]["shown"], false);
}

}  // namespace
}  // namespace tsumugi::test

#endif  // TSUMUGI_DEMO_DIR
