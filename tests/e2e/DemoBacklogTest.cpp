// The demo's pages looked back at in both ways, with its input scripts demo-backlog.txt and
// demo-rewind.txt: the backlog view lists the pages read so far with their speakers and replays a
// voiced page, then closes and the story goes on; with BACKLOGTYPE 0 the rewind goes back over the
// first choice and forward again to the same live page, frame and variables.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "core/AppState.h"
#include "core/Settings.h"
#include "e2e/DemoScripts.h"
#include "support/DemoCopy.h"
#include "support/HeadlessRun.h"
#include "support/ToolRunner.h"

#ifdef TSUMUGI_DEMO_DIR

namespace tsumugi::test {
namespace {

// Reads a JSON dump the run wrote into the game copy. A missing file gives null JSON, and
// malformed text gives a discarded value instead of throwing, so the assertions below fail rather
// than abort.
nlohmann::json Dump(const DemoCopy& game, const std::string& name) {
    std::ifstream in(game.PathOf(name));
    return in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
}

TEST(DemoBacklog, TheViewListsThePagesReadWithTheirSpeakersAndReplaysAVoice) {
    DemoCopy game(TSUMUGI_DEMO_DIR);
    RunOptions options;
    options.inputScript = DemoScript("demo-backlog.txt");
    const RunResult run = RunHeadless(game.Path(), options);
    ASSERT_EQ(run.exitCode, 0) << run.failure;
    EXPECT_FALSE(run.Has("stop"));

    const nlohmann::json open = Dump(game, "demo-backlog-open.json");
    ASSERT_TRUE(open["backlog"].is_object());
    EXPECT_EQ(open["appState"], APPSTATE_BACKLOG);
    EXPECT_EQ(open["backlog"]["pages"], 5);
    const auto& rows = open["backlog"]["rows"];
    EXPECT_EQ(rows[0]["lines"][0], "風の強い朝だった。");
    EXPECT_EQ(rows[1]["lines"][0], "「湊、遅い！　もう日が高くなっちゃうよ」");
    EXPECT_EQ(rows[1]["speaker"], "葵");
    EXPECT_EQ(rows[1]["voice"], true);
    EXPECT_EQ(rows[4]["speaker"], "湊");
    // Only the five pages read so far (rows 0 to 4) carry lines; the row after them is empty.
    EXPECT_TRUE(rows[5]["lines"].empty());

    size_t replays = 0;
    // Each backlog event that is a replay and reports a started voice adds 1, since a bool
    // converts to 0 or 1.
    for (const auto& e : run.Events("backlog"))
        replays += e.value("what", "") == "replay" && e.value("started", false);
    EXPECT_EQ(replays, 1u);

    const nlohmann::json closed = Dump(game, "demo-backlog-closed.json");
    EXPECT_EQ(closed["appState"], APPSTATE_IDLE);
    // After closing, the window shows the same text as the fifth page's dump, so the view returns
    // to where reading stood.
    EXPECT_EQ(closed["message"]["pageText"], Dump(game, "demo-backlog-page5.json")["message"]["pageText"]);
    EXPECT_EQ(Dump(game, "demo-backlog-page6.json")["currentMessage"], 6) << "the story goes on";
}

TEST(DemoBacklog, TheRewindGoesBackOverTheFirstChoiceAndForwardToTheSamePage) {
    DemoCopy game(TSUMUGI_DEMO_DIR);
    // The setting is written into the copied folder before RunHeadless, which receives only the
    // folder path.
    game.Setting(OptionKey::BACKLOGTYPE, 0);
    RunOptions options;
    options.inputScript = DemoScript("demo-rewind.txt");
    const RunResult run = RunHeadless(game.Path(), options);
    ASSERT_EQ(run.exitCode, 0) << run.failure;
    EXPECT_FALSE(run.Has("stop"));

    const nlohmann::json live = Dump(game, "demo-rewind-live.json");
    ASSERT_FALSE(live.is_null());
    EXPECT_EQ(live["currentMessage"], 33);
    EXPECT_EQ(Dump(game, "demo-rewind-32.json")["message"]["pageText"][0],
              "二人は町へ続く坂道を、一気に駆け下りた。");
    const nlohmann::json eleven = Dump(game, "demo-rewind-11.json");
    EXPECT_EQ(eleven["message"]["pageText"][0], "「追いかけよう。あの糸、町のほうへ飛んでいった」");
    // While on a rewound page, rewindPos is 0 or more; back at the live page it is -2.
    EXPECT_GE(eleven["rewindPos"].get<int>(), 0);
    EXPECT_EQ(eleven["vars"][41], 0) << "before the choice";

    const nlohmann::json again = Dump(game, "demo-rewind-again.json");
    EXPECT_EQ(again["rewindPos"], -2);
    EXPECT_EQ(again["vars"], live["vars"]);
    EXPECT_EQ(again["message"]["pageText"], live["message"]["pageText"]);
    // The screenshots are compared byte for byte. The frame after going forward again equals the
    // live one, while page 32's frame differs, which shows the comparison can tell frames apart.
    EXPECT_TRUE(ReadWholeFile(game.PathOf("demo-rewind-again.png")) ==
                ReadWholeFile(game.PathOf("demo-rewind-live.png")));
    EXPECT_FALSE(ReadWholeFile(game.PathOf("demo-rewind-32.png")) ==
                 ReadWholeFile(game.PathOf("demo-rewind-live.png")));
    size_t panels = 0;
    for (const auto& e : run.Events("choice"))
        panels += e["what"] == "shown";
    EXPECT_EQ(panels, 1u) << "the replayed choice shows no panel";
}

}  // namespace
}  // namespace tsumugi::test

#endif  // TSUMUGI_DEMO_DIR
