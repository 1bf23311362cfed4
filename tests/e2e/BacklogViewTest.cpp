// The backlog view (BACKLOGTYPE 1) on the headless back-end, over assembled scenarios: after 205 pages
// the ring has wrapped (200 pages listed, 193 scroll positions) and a page 150 pages back shows its own
// speaker and text; the wheel, the keys and the close controls; a voiced page replays its voice; a frame
// of the open view against its reference; a ring entry whose offset lies outside the image is refused
// with a warning and shown empty.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/AppState.h"
#include "core/Menu.h"
#include "core/RewindHistory.h"
#include "core/Settings.h"
#include "lib/OggSample.h"
#include "lib/VoiceArchiveWriter.h"
#include "save/SaveRecordLayout.h"
#include "support/FrameCheck.h"
#include "support/GameFolder.h"
#include "support/HeadlessRun.h"
#include "support/ScenarioSource.h"
#include "support/ScreenPictures.h"

namespace tsumugi::test {
namespace {

constexpr int kPages = 205;

// Page p (1-based) says "第p頁" in its first line; odd pages are the narrator's (語り手), even ones 葵's.
std::string ManyPages(int pages) {
    std::string source =
        "        backlog     1\n        gamestarted 1\n        saveallow   1\n        loadallow   1\n        "
        "font        0, 24, 400\n";
    for (int p = 1; p <= pages; ++p) {
        char line[128];
        std::snprintf(line, sizeof line, "        msg         \"N%d\", \"第%d頁\", \"二行目%d\", \"M\"\n",
                      p % 2 == 0, p, p);
        source += line;
    }
    return source + "        stoppoint\n";
}

struct Played {
    GameFolder game;
    RunResult run;

    nlohmann::json State(const std::string& name) const {
        std::ifstream in(game.PathOf(name));
        return in ? nlohmann::json::parse(in) : nlohmann::json();
    }
};

void Play(Played& p, const std::string& source, const std::string& input) {
    p.game.Setting(OptionKey::BACKLOGTYPE, 1);
    p.game.Setting(OptionKey::SPEED, 0);
    p.game.Scenario(AssembleScenario(source));
    p.game.Write();
    WriteScreenPictures(p.game.Path());
    RunOptions options;
    options.inputScript = input;
    p.run = RunHeadless(p.game.Path(), options);
}

std::string ClickThrough(int pages) {
    std::string input = "wait idle\n";
    for (int p = 1; p < pages; ++p)
        input += "click 400 300\nwait idle\n";
    return input;
}

std::string Repeat(const std::string& line, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += line;
    return out;
}

TEST(BacklogView, AfterTheRingWrapsAPage150PagesBackShowsItsSpeakerAndText) {
    Played p;
    // Open on the newest page, go to the oldest, then 49 rows down: half pages (Right) and one row.
    Play(p, ManyPages(kPages),
         ClickThrough(kPages) +
             "key Up\nwait idle\nstate open.json\nwheel 60\nwait idle\nstate oldest.json\n" +
             Repeat("key Right\n", 12) +
             "key Down\nwait idle\nstate back150.json\nclick 400 300 right\nwait "
             "idle\nstate closed.json\n");
    ASSERT_EQ(p.run.exitCode, 0) << p.run.failure;

    const nlohmann::json open = p.State("open.json");
    ASSERT_TRUE(open["backlog"].is_object());
    EXPECT_EQ(open["appState"], APPSTATE_BACKLOG);
    EXPECT_EQ(open["backlog"]["pages"], 200) << "the ring holds 200 pages once it wrapped";
    EXPECT_EQ(open["backlog"]["positions"], 193);
    EXPECT_EQ(open["backlog"]["top"], 192) << "the newest page in the bottom row";
    EXPECT_EQ(open["backlog"]["slider"], 500);
    EXPECT_EQ(open["backlog"]["rows"][7]["lines"][0], "第205頁");
    EXPECT_EQ(open["backlog"]["rows"][7]["speaker"], "語り手");
    EXPECT_EQ(open["backlog"]["rows"][6]["lines"][0], "第204頁");
    EXPECT_EQ(open["backlog"]["rows"][6]["speaker"], "葵");

    // 205 pages in 200 slots: page p in slot (p − 1) mod 200; the slot after the newest page's (5) was
    // cleared for the next page and is the oldest listed.
    const nlohmann::json oldest = p.State("oldest.json");
    EXPECT_EQ(oldest["backlog"]["top"], 0);
    EXPECT_EQ(oldest["backlog"]["topSlot"], 5);
    EXPECT_TRUE(oldest["backlog"]["rows"][0]["lines"].empty());
    EXPECT_EQ(oldest["backlog"]["rows"][1]["lines"][0], "第7頁");
    EXPECT_EQ(oldest["backlog"]["slider"], 500 - 192 * 2);

    const nlohmann::json back = p.State("back150.json");
    EXPECT_EQ(back["backlog"]["top"], 49);
    EXPECT_EQ(back["backlog"]["topSlot"], 54);
    const auto& row = back["backlog"]["rows"][0];
    EXPECT_EQ(row["lines"], nlohmann::json({"第55頁", "二行目55"}));
    EXPECT_EQ(row["speaker"], "語り手");
    EXPECT_EQ(back["backlog"]["rows"][1]["speaker"], "葵");

    const nlohmann::json closed = p.State("closed.json");
    EXPECT_EQ(closed["appState"], APPSTATE_IDLE);
    EXPECT_TRUE(closed["backlog"].is_null());
    EXPECT_EQ(closed["message"]["pageText"][0], "第205頁") << "the page comes back";
    EXPECT_EQ(closed["pendingOpcode"], 81);

    std::vector<std::string> whats;
    for (const auto& e : p.run.Events("backlog"))
        if (e.contains("what")) whats.push_back(e["what"]);
    ASSERT_GE(whats.size(), 3u);
    EXPECT_EQ(whats.front(), "open");
    EXPECT_EQ(whats[1], "scroll");
    EXPECT_EQ(whats.back(), "close");
}

struct CloseCase {
    const char* name;
    const char* input;  // with the view open on the newest of three pages
};

class BacklogViewCloses : public ::testing::TestWithParam<CloseCase> {};

TEST_P(BacklogViewCloses, AndTheGameWaitsAtItsPageAgain) {
    Played p;
    Play(p, ManyPages(3),
         ClickThrough(3) + "wheel 1\nwait idle\nstate open.json\n" + GetParam().input +
             "wait idle\nstate end.json\n");
    ASSERT_EQ(p.run.exitCode, 0) << p.run.failure;
    EXPECT_EQ(p.State("open.json")["appState"], APPSTATE_BACKLOG) << "wheel up opens the view";
    EXPECT_EQ(p.State("open.json")["backlog"]["pages"], 3);
    const nlohmann::json end = p.State("end.json");
    EXPECT_EQ(end["appState"], APPSTATE_IDLE);
    EXPECT_TRUE(end["backlog"].is_null());
    EXPECT_TRUE(end["screen"].is_null());
    EXPECT_EQ(end["message"]["pageText"][0], "第3頁");
}

INSTANTIATE_TEST_SUITE_P(Table, BacklogViewCloses,
                         ::testing::Values(CloseCase{"WheelTowardsThePlayerOnTheNewestPage", "wheel -1\n"},
                                           CloseCase{"RightButton", "click 400 300 right\n"},
                                           CloseCase{"MiddleButton", "click 400 300 middle\n"},
                                           CloseCase{"CloseControl", "click 778 20\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Steps of one run over 50 pages (43 scroll positions, top 0..42): each input, then the first row it
// must leave the view at.
struct ScrollStep {
    const char* name;
    const char* input;
    int top;
};

TEST(BacklogView, PageKeysHomeEndAndTheDraggedKnobScrollIt) {
    // The knob is 24 pixels on a 500-pixel track from y 50; with top t of 42 its top is at
    // 50 + t × 476 / 42, and a knob dragged to y is centred there: top = (y − 12 − 50) × 42 / 475, rounded.
    const ScrollStep steps[] = {
        {"OpensOnTheNewestPage", "", 42},
        {"PageUpGoesBackEightRows", "key PageUp\n", 34},
        {"PgUpIsTheSameKey", "key PgUp\n", 26},
        {"PageDownGoesForwardEightRows", "key PageDown\n", 34},
        {"PageDownStopsAtTheNewestPage", "key PageDown\nkey PgDn\n", 42},
        {"HomeGoesToTheOldestPage", "key Home\n", 0},
        {"PageUpStopsAtTheOldestPage", "key PageUp\n", 0},
        {"EndGoesToTheNewestPage", "key End\n", 42},
        {"KnobDraggedToTheTop", "press 780 530 left\nmove 780 62\n", 0},
        {"KnobDraggedToTheMiddle", "move 780 300\n", 21},
        {"ReleaseEndsTheDrag", "release 780 300 left\nmove 780 500\n", 21},
        {"AClickOnTheTrackBelowTheKnobIsAPage", "click 780 500\n", 29},
    };
    std::string input = ClickThrough(50) + "key Up\nwait idle\n";
    for (size_t i = 0; i < std::size(steps); ++i)
        input += std::string(steps[i].input) + "wait idle\nstate step" + std::to_string(i) + ".json\n";
    Played p;
    Play(p, ManyPages(50), input);
    ASSERT_EQ(p.run.exitCode, 0) << p.run.failure;
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(steps[i].name);
        const nlohmann::json state = p.State("step" + std::to_string(i) + ".json");
        ASSERT_TRUE(state["backlog"].is_object()) << steps[i].name << ": the view is open";
        EXPECT_EQ(state["backlog"]["top"], steps[i].top) << steps[i].name;
        EXPECT_EQ(state["backlog"]["rows"][0]["lines"][0], "第" + std::to_string(steps[i].top + 1) + "頁")
            << steps[i].name << ": the first row shows its page";
    }
    bool dragged = false;
    for (const auto& e : p.run.Events("backlog"))
        dragged = dragged || e.value("by", "") == "drag";
    EXPECT_TRUE(dragged) << "the knob's moves are traced as a drag";
}

// The skip key pressed as the view opens (its click reaches the view, not the page): closing the view
// lets the held skip run (the script resumes and skips the read pages up to the unread one), while a
// view opened without the key leaves the game on its page.
struct HeldSkipCase {
    const char* name;
    const char* open;  // at page 1 of the second pass (read)
    bool resumes;
    const char* pageAfterClose;
};

class BacklogViewHeldSkip : public ::testing::TestWithParam<HeldSkipCase> {};

TEST_P(BacklogViewHeldSkip, ClosingResumesTheScriptOnlyWhileTheSkipRuns) {
    const HeldSkipCase& c = GetParam();
    Played p;
    Play(p, R"(
        backlog     1
        font        0, 24, 400
    start:
        msgno       1
        msg         "N0", "一頁", "M"
        msgno       2
        msg         "N0", "二頁", "M"
        if          v1 == 1
        jump        first_pass
        msgno       3
        msg         "N0", "三頁", "M"
        stoppoint
    first_pass:
        set         v1, 1
        jump        start
    )",
         std::string("wait idle\nclick 400 300\nwait idle\nclick 400 300\nwait idle\nstate before.json\n") +
             c.open +
             "wait idle\nstate open.json\nclick 400 300 right\nwait idle\nstate closed.json\nkeyup Control\n"
             "wait idle\n");
    ASSERT_EQ(p.run.exitCode, 0) << p.run.failure;
    EXPECT_EQ(p.State("before.json")["message"]["pageText"][0], "一頁");
    EXPECT_EQ(p.State("open.json")["appState"], APPSTATE_BACKLOG);
    const nlohmann::json closed = p.State("closed.json");
    EXPECT_EQ(closed["appState"], APPSTATE_IDLE);
    EXPECT_EQ(closed["message"]["pageText"][0], std::string(c.pageAfterClose));
    bool resumed = false;
    for (const auto& e : p.run.Events("backlog"))
        resumed = resumed || e.value("what", "") == "resume held skip";
    EXPECT_EQ(resumed, c.resumes);
}

INSTANTIATE_TEST_SUITE_P(Table, BacklogViewHeldSkip,
                         ::testing::Values(HeldSkipCase{"SkipKeyWithTheWheel", "keydown Control\nwheel 1\n",
                                                        true, "三頁"},
                                           HeldSkipCase{"WheelAlone", "wheel 1\n", false, "一頁"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BacklogView, AClickOnAVoicedPageReplaysItsVoice) {
    Played p;
    std::string error;
    auto tone = tool::MakeOggTone({44100, 1, 0.4, 660.0}, error);
    ASSERT_TRUE(tone.has_value()) << error;
    auto archive = tool::BuildVoiceArchive({*tone}, error);
    ASSERT_TRUE(archive.has_value()) << error;
    auto list = tool::MakeVoiceList({"VOICE\\CH01.SUD"}, error);
    ASSERT_TRUE(list.has_value()) << error;
    std::filesystem::create_directories(std::filesystem::path(p.game.PathOf("VOICE")));
    ASSERT_TRUE(p.game.WriteFile("VOICE/CH01.SUD", archive->bytes));
    ASSERT_TRUE(p.game.WriteFile("VOICE.LST", *list));
    // The voiced page is the first of two: row 0 of the view (y 6 to 78), the other in row 1.
    Play(p, R"(
        backlog     1
        msg         "N1", "V001"(0, 0), "声のある頁", "M"
        msg         "N0", "声のない頁", "M"
        stoppoint
    )",
         "wait idle\nwait 1000\nclick 400 300\nwait idle\nkey Up\nwait idle\nstate open.json\nclick 100 "
         "40\nwait idle\nclick 100 110\nwait idle\n");
    ASSERT_EQ(p.run.exitCode, 0) << p.run.failure;
    const nlohmann::json open = p.State("open.json");
    EXPECT_EQ(open["backlog"]["rows"][0]["voice"], true);
    EXPECT_EQ(open["backlog"]["rows"][1]["voice"], false);
    EXPECT_EQ(open["screen"]["widgets"][4 + 0]["state"], "normal");
    EXPECT_EQ(open["screen"]["widgets"][4 + 1]["state"], "disabled")
        << "a row without a voice is not a button";
    std::vector<nlohmann::json> replays;
    for (const auto& e : p.run.Events("backlog"))
        if (e.value("what", "") == "replay") replays.push_back(e);
    ASSERT_EQ(replays.size(), 1u) << "the row without a voice replays nothing";
    EXPECT_EQ(replays[0]["archive"], 0);
    EXPECT_EQ(replays[0]["started"], true);
}

TEST(BacklogView, TheOpenViewMatchesItsReferenceFrame) {
    Played p;
    Play(p, ManyPages(10), ClickThrough(10) + "key Up\nwait idle\nmove 790 20\nwait idle\n");
    ASSERT_EQ(p.run.exitCode, 0) << p.run.failure;
    ASSERT_TRUE(p.run.platform);
    const auto frame = p.run.platform->LastFrame();
    const int height = p.run.platform->FrameHeight();
    ASSERT_EQ(height, 600 + kMenuBarHeight);
    EXPECT_EQ(CheckFrame("backlog-view", frame, 800, height, "353ec0d7cd3b32f8"), "");
}

// A quick save made on the third page carries the ring and the rewind history; its oldest ring entry
// and the page record of the second page are pointed past the image before the save is loaded again.
// The view shows that entry empty and the rewind refuses that page, each with a warning.
TEST(BacklogView, RecordsOutsideTheScenarioImageAreRefusedWithAWarning) {
    GameFolder game;
    game.Setting(OptionKey::SPEED, 0);
    game.Scenario(AssembleScenario(ManyPages(3)));
    game.Write();
    WriteScreenPictures(game.Path());
    RunOptions save;
    save.inputScript = ClickThrough(3) + "key F11\nwait idle\n";
    ASSERT_EQ(RunHeadless(game.Path(), save).exitCode, 0);
    std::string file = game.ReadFile("SAVE/SaveData.QSV");
    constexpr size_t kHeader = 4;  // the test definition's save identification "TSMG"
    ASSERT_EQ(file.size(), kHeader + kSaveRecordBytes);
    const auto put32 = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            file[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
    };
    constexpr uint32_t kFarAway = 0x7FFFFF00;
    put32(kHeader + SaveFieldOffset(SaveField::BacklogRing), kFarAway);  // ring slot 0: page 1
    // The history's newest records are pages 3 (39) and 2 (38); page 1 is at 37.
    put32(kHeader + SaveFieldOffset(SaveField::RewindRecords) + 38 * sizeof(RewindRecord), kFarAway);
    ASSERT_TRUE(game.WriteFile("SAVE/SaveData.QSV", file));

    const auto warnings = [](const RunResult& run, const std::string& about) {
        size_t n = 0;
        for (const auto& e : run.Events("warning"))
            n += e.value("what", "").find(about) != std::string::npos;
        return n;
    };
    RunOptions view;
    view.inputScript = "wait idle\nanswer yes\nkey F12\nwait idle\nkey Up\nwait idle\nstate view.json\n";
    game.Setting(OptionKey::BACKLOGTYPE, 1);
    game.Write();
    const RunResult viewed = RunHeadless(game.Path(), view);
    ASSERT_EQ(viewed.exitCode, 0) << viewed.failure;
    std::ifstream in(game.PathOf("view.json"));
    const nlohmann::json state = nlohmann::json::parse(in);
    ASSERT_TRUE(state["backlog"].is_object());
    EXPECT_EQ(state["backlog"]["rows"][0]["slot"], 0);
    EXPECT_TRUE(state["backlog"]["rows"][0]["lines"].empty());
    EXPECT_EQ(state["backlog"]["rows"][1]["lines"][0], "第2頁") << "the other entries are shown";
    EXPECT_EQ(warnings(viewed, "backlog entry refused"), 1u);

    RunOptions rewind;
    rewind.inputScript = "wait idle\nanswer yes\nkey F12\nwait idle\nkey Up\nwait idle\nstate rewound.json\n";
    game.Setting(OptionKey::BACKLOGTYPE, 0);
    game.Write();
    const RunResult rewound = RunHeadless(game.Path(), rewind);
    ASSERT_EQ(rewound.exitCode, 0) << rewound.failure;
    EXPECT_EQ(warnings(rewound, "rewind record refused"), 1u);
    std::ifstream in2(game.PathOf("rewound.json"));
    const nlohmann::json after = nlohmann::json::parse(in2);
    EXPECT_EQ(after["rewindPos"], -2) << "nothing was rewound";
    EXPECT_EQ(after["message"]["pageText"][0], "第3頁");
    EXPECT_EQ(after["pc"], state["pc"]);
}

}  // namespace
}  // namespace tsumugi::test
