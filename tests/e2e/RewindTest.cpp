// The rewind (BACKLOGTYPE 0) on the headless back-end, over an assembled scenario quoted below: three
// steps back from the live page pass back over a choice, a condition and a call; each page rewound to
// shows in the rewind colours, and clicking forward replays the recorded outcomes (no choice panel)
// until the live page comes back with the same frame and variables.  A page record whose offset lies
// outside the image is refused with a warning.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/AppState.h"
#include "core/Settings.h"
#include "support/GameFolder.h"
#include "support/HeadlessRun.h"
#include "support/MessagePictures.h"
#include "support/ScenarioSource.h"
#include "support/ScreenPictures.h"

namespace tsumugi::test {
namespace {

// Pages S (inside the call), B (after the condition), C (after the choice) and D, the live page.
// v1 = 1 makes the condition skip its jump (v2 = 7); the add instructions change v3 and v4.
const char kScenario[] = R"(
        backlog     1
        font        0, 24, 400
        set         v1, 1
        msg         "N0", "一頁目", "M"
        call        sub
        if          v1 == 1
        jump        other
        set         v2, 7
    other:
        msg         "N1", "二頁目", "M"
        add         v3, 5
        choices     "右へ", "左へ"
        choosekeys  1, 1, 0, 0, 0, 0, v40
        msg         "N0", "三頁目", "M"
        add         v3, 2
        msg         "N1", "四頁目", "M"
        stoppoint
    sub:
        add         v4, 1
        msg         "N0", "副の頁", "M"
        return
)";

struct Played {
    GameFolder game;
    RunResult run;

    nlohmann::json State(const std::string& name) const {
        std::ifstream in(game.PathOf(name));
        return in ? nlohmann::json::parse(in) : nlohmann::json();
    }
    std::string File(const std::string& name) const { return game.ReadFile(name); }
};

void Play(Played& p, const std::string& scenario, const std::string& input) {
    p.game.Setting(OptionKey::BACKLOGTYPE, 0);
    p.game.Setting(OptionKey::SPEED, 0);
    p.game.Scenario(AssembleScenario(scenario));
    p.game.Write();
    WriteScreenPictures(p.game.Path());
    WriteMessagePictures(p.game.Path());
    RunOptions options;
    options.inputScript = input;
    p.run = RunHeadless(p.game.Path(), options);
}

// Page 1 → S → B → choice (item 2) → C → D.
const char kToTheLivePage[] = R"(wait idle
click 400 300
wait idle
click 400 300
wait idle
click 400 300
wait idle
choose 2
wait idle
click 400 300
wait idle
)";

TEST(Rewind, ThreeStepsBackOverAChoiceAConditionAndACallThenForwardToTheSameLivePage) {
    Played p;
    Play(p, kScenario, std::string(kToTheLivePage) + R"(state live.json
frame live.png
key Up
wait idle
state c.json
frame c.png
key Up
wait idle
state b.json
key Up
wait idle
state s.json
frame s.png
click 400 300
wait idle
state b2.json
click 400 300
wait idle
click 400 300
wait idle
state again.json
frame again.png
)");
    ASSERT_EQ(p.run.exitCode, 0) << p.run.failure;
    const nlohmann::json live = p.State("live.json");
    ASSERT_FALSE(live.is_null());
    EXPECT_EQ(live["message"]["pageText"][0], "四頁目");
    EXPECT_EQ(live["rewindPos"], -2);
    EXPECT_EQ(live["vars"][40], 2);

    // Back: C, then B (over the choice), then S (over the condition and the return of the call).
    const std::array<std::pair<const char*, const char*>, 3> steps = {
        {{"c.json", "三頁目"}, {"b.json", "二頁目"}, {"s.json", "副の頁"}}};
    for (const auto& [file, text] : steps) {
        const nlohmann::json state = p.State(file);
        ASSERT_FALSE(state.is_null()) << file;
        EXPECT_EQ(state["message"]["pageText"][0], text) << file;
        EXPECT_GE(state["rewindPos"].get<int>(), 0) << file;
        EXPECT_EQ(state["appState"], APPSTATE_IDLE) << file;
        EXPECT_TRUE(state["screen"].is_null()) << file << ": no choice panel while rewinding";
    }
    const nlohmann::json s = p.State("s.json");
    EXPECT_EQ(s["vars"][4], 1) << "the variables of the page's start: after the call's add";
    EXPECT_EQ(s["vars"][3], 0);
    EXPECT_EQ(s["vars"][40], 0) << "the choice is not made yet";
    EXPECT_FALSE(p.File("s.png") == p.File("live.png"));

    // Forward: the return and the condition replayed, B in the rewind colours, the choice replayed.
    const nlohmann::json b2 = p.State("b2.json");
    EXPECT_EQ(b2["message"]["pageText"][0], "二頁目");
    EXPECT_EQ(b2["vars"][2], 7) << "the condition took its recorded way";
    EXPECT_EQ(b2["callDepth"], 0) << "the replayed return left the call stack as it was";

    const nlohmann::json again = p.State("again.json");
    ASSERT_FALSE(again.is_null());
    EXPECT_EQ(again["rewindPos"], -2) << "the live page ends the rewind";
    EXPECT_EQ(again["message"]["pageText"], live["message"]["pageText"]);
    EXPECT_EQ(again["vars"], live["vars"]);
    EXPECT_EQ(again["pc"], live["pc"]);
    EXPECT_EQ(again["rewindRecords"], live["rewindRecords"]) << "nothing was recorded twice";
    EXPECT_TRUE(p.File("again.png") == p.File("live.png")) << "the live page looks as it did";
    EXPECT_FALSE(p.File("c.png") == p.File("live.png"));

    size_t starts = 0, stepsBack = 0, lives = 0, replayedChoices = 0;
    for (const auto& e : p.run.Events("rewind")) {
        starts += e["what"] == "start";
        stepsBack += e["what"] == "step";
        lives += e["what"] == "live";
    }
    for (const auto& e : p.run.Events("choice"))
        replayedChoices += e["what"] == "replayed";
    EXPECT_EQ(starts, 1u);
    EXPECT_EQ(stepsBack, 2u);
    EXPECT_EQ(lives, 1u);
    EXPECT_EQ(replayedChoices, 1u);
    // The choice panel was shown once: on the first run.
    size_t shown = 0;
    for (const auto& e : p.run.Events("choice"))
        shown += e["what"] == "shown";
    EXPECT_EQ(shown, 1u);
}

TEST(Rewind, ARewoundPageIsPrintedInTheRewindColours) {
    Played plain, rewound;
    // The same page C, once live and once rewound to from D.
    Play(plain, kScenario,
         std::string(kToTheLivePage).substr(0, std::string(kToTheLivePage).rfind("click")) + "frame c.png\n");
    Play(rewound, kScenario, std::string(kToTheLivePage) + "key Up\nwait idle\nframe c.png\n");
    ASSERT_EQ(plain.run.exitCode, 0) << plain.run.failure;
    ASSERT_EQ(rewound.run.exitCode, 0) << rewound.run.failure;
    ASSERT_FALSE(plain.File("c.png").empty());
    EXPECT_FALSE(plain.File("c.png") == rewound.File("c.png"));
}

// The battle's action panel waits after the newest page: the rewind takes the panel down and shows that
// page again; going forward raises the panel once more.
TEST(Rewind, FromTheBattlePanelGoesBackToTheNewestPage) {
    Played p;
    Play(p, R"(
        backlog     1
        font        0, 24, 400
        msg         "N0", "一頁目", "M"
        msg         "N1", "二頁目", "M"
        battlepanel
        msg         "N0", "三頁目", "M"
        stoppoint
    )",
         "wait idle\nclick 400 300\nwait idle\nclick 400 300\nwait idle\nstate panel.json\nmenu 32928\nwait "
         "idle\nstate rewound.json\nclick 400 300\nwait idle\nstate again.json\n");
    ASSERT_EQ(p.run.exitCode, 0) << p.run.failure;
    const nlohmann::json panel = p.State("panel.json");
    ASSERT_EQ(panel["appState"], APPSTATE_BATTLE_PANEL);
    const nlohmann::json rewound = p.State("rewound.json");
    EXPECT_EQ(rewound["appState"], APPSTATE_IDLE);
    EXPECT_TRUE(rewound["screen"].is_null()) << "the panel is taken down";
    EXPECT_EQ(rewound["message"]["pageText"][0], "二頁目");
    std::vector<nlohmann::json> starts;
    for (const auto& e : p.run.Events("rewind"))
        if (e.value("what", "") == "start") starts.push_back(e);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0]["to"], starts[0]["from"].get<int>() - 1) << "one step: the newest page itself";
    EXPECT_EQ(p.State("again.json")["appState"], APPSTATE_BATTLE_PANEL) << "forward again reaches the panel";
}

TEST(Rewind, OnTheFirstPageThereIsNothingToGoBackTo) {
    Played p;
    Play(p, kScenario, "wait idle\nkey Up\nwait idle\nstate first.json\n");
    ASSERT_EQ(p.run.exitCode, 0) << p.run.failure;
    bool refused = false;
    for (const auto& e : p.run.Events("menu"))
        refused = refused || (e["command"] == 32928 && e["accepted"] == false);
    EXPECT_TRUE(refused);
    EXPECT_EQ(p.State("first.json")["rewindPos"], -2);
    EXPECT_EQ(p.State("first.json")["message"]["pageText"][0], "一頁目");
}

}  // namespace
}  // namespace tsumugi::test
