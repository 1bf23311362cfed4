// The bundled demo game played from start to end on the headless back-end with the input scripts in
// tests/e2e/scripts/: in normal mode (a click on every page), in skip mode and in auto mode.  Each run
// must end normally, through the same scenes and pages in the same order; the normal run's frames at
// chosen pages must match their stored reference hashes.  The game folder is the one the build makes
// (copied, since the engine writes its settings and flags into it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "core/Settings.h"
#include "lib/PngCodec.h"
#include "support/DemoCopy.h"
#include "support/FrameCheck.h"
#include "support/GameFolder.h"
#include "support/HeadlessRun.h"
#include "support/TempDir.h"
#include "support/ToolRunner.h"

#ifdef TSUMUGI_DEMO_DIR

namespace tsumugi::test {
namespace {

std::string Script(const std::string& name) {
    return ReadWholeFile(std::string(TSUMUGI_TEST_SOURCE_DIR) + "/e2e/scripts/" + name);
}

// The run as a list of steps: "bg NAME" whenever the background (shown or incoming) changes, and
// "page N" for every page end, N being the message number of the page.
std::vector<std::string> ScenesAndPages(const RunResult& run) {
    std::vector<std::string> steps;
    std::string background;
    int message = -1;
    for (const auto& e : run.events) {
        const std::string ev = e.value("ev", "");
        const bool backgroundLayer = e.contains("layer") && e["layer"].is_number() &&
                                     (e["layer"].get<int>() == 0 || e["layer"].get<int>() == 4);
        if (ev == "show" && backgroundLayer) {
            std::string name = e.value("picture", "");
            name = name.substr(name.rfind('\\') + 1);
            if (name != background) steps.push_back("bg " + name);
            background = name;
        } else if (ev == "msgread") {
            message = e.value("message", -1);
        } else if (ev == "page") {
            steps.push_back("page " + std::to_string(message));
        }
    }
    return steps;
}

std::vector<std::string> Pages(int first, int last) {
    std::vector<std::string> pages;
    for (int n = first; n <= last; ++n)
        pages.push_back("page " + std::to_string(n));
    return pages;
}

// The story as the scenario tells it: every scene's background, then its pages.
std::vector<std::string> ExpectedScenesAndPages() {
    std::vector<std::string> steps{"bg BASE", "bg BLACK", "bg BG01"};
    const auto add = [&](std::vector<std::string> more) {
        steps.insert(steps.end(), more.begin(), more.end());
    };
    add(Pages(1, 11));  // the morning hill
    add({"bg BG04"});   // the thread shop, through the mask wipe
    add(Pages(12, 15));
    add({"bg BG01", "page 16", "bg WHITE", "bg BG04"});  // the remembered hill, and the flash back
    add(Pages(17, 18));
    add({"bg BG02"});  // the evening riverside
    add(Pages(19, 21));
    add({"bg BG05", "page 22", "bg BG02"});  // the pan up to the sky
    add(Pages(23, 24));
    add({"bg BLACK", "page 25", "bg BG03"});  // the night
    add(Pages(26, 27));
    add({"bg EV01", "page 28", "bg EV01B", "page 29", "page 30", "bg WHITE", "bg BG01", "page 31",
         "bg BLACK"});
    return steps;
}

struct PlayCase {
    const char* name;
    const char* script;
    bool readUnread;    // MIDOKU on: skip runs through pages not read before
    const char* waits;  // how every page after the first ends
};

class DemoPlayThrough : public ::testing::TestWithParam<PlayCase> {};

TEST_P(DemoPlayThrough, RunsFromStartToEndThroughEveryScene) {
    const PlayCase& c = GetParam();
    DemoCopy game(TSUMUGI_DEMO_DIR);
    if (c.readUnread) game.Setting(OptionKey::MIDOKU, 1);
    RunOptions options;
    options.inputScript = Script(c.script);
    const RunResult run = RunHeadless(game.Path(), options);

    ASSERT_EQ(run.exitCode, 0) << run.failure;
    EXPECT_EQ(run.ExitReason(), "normal end");
    EXPECT_FALSE(run.Has("stop")) << "the scenario ran into no fault";
    EXPECT_EQ(ScenesAndPages(run), ExpectedScenesAndPages());

    const auto pages = run.Events("page");
    ASSERT_EQ(pages.size(), 31u);
    EXPECT_EQ(pages[0]["wait"], "click");
    for (size_t i = 1; i < pages.size(); ++i)
        EXPECT_EQ(pages[i]["wait"], c.waits) << "page " << i + 1;
    // The end asks before it quits, and the script said yes.
    const auto boxes = run.Events("msgbox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]["answer"], "yes");
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoPlayThrough,
                         ::testing::Values(PlayCase{"Normal", "demo-normal.txt", false, "click"},
                                           PlayCase{"Skip", "demo-skip.txt", true, "skip"},
                                           PlayCase{"Auto", "demo-auto.txt", false, "auto"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DemoPlayThrough, SkipModeDropsTheTransitionsThatNormalModeAnimates) {
    DemoCopy normalGame(TSUMUGI_DEMO_DIR);
    RunOptions normal;
    normal.inputScript = Script("demo-normal.txt");
    const RunResult played = RunHeadless(normalGame.Path(), normal);
    DemoCopy skipGame(TSUMUGI_DEMO_DIR);
    skipGame.Setting(OptionKey::MIDOKU, 1);
    RunOptions skip;
    skip.inputScript = Script("demo-skip.txt");
    const RunResult skipped = RunHeadless(skipGame.Path(), skip);
    ASSERT_EQ(played.exitCode, 0) << played.failure;
    ASSERT_EQ(skipped.exitCode, 0) << skipped.failure;

    // Every kind of transition the story uses runs in normal mode ...
    std::vector<std::string> kinds;
    int animatedInSkip = 0;
    for (const auto& e : played.Events("transition")) {
        const std::string kind = e["kind"];
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
        EXPECT_EQ(e["ran"], e["steps"]) << e.dump();
    }
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<std::string>{"crossfade", "cutin", "maskwipe", "movement", "narrow", "pan",
                                               "reveal", "shake", "shakecharacters", "wait", "widen"}));
    // ... and none of them draws its steps after the skip has started (a prepared scene's wait draws
    // nothing either way).
    const int64_t skipStart = skipped.Events("mode").back()["t"];
    for (const auto& e : skipped.Events("transition")) {
        if (e["kind"] != "wait" && e["start"].get<int64_t>() > skipStart && e["ran"].get<int>() > 0)
            ++animatedInSkip;
    }
    EXPECT_EQ(animatedInSkip, 0);
    // The story takes minutes of virtual time when read, seconds when skipped.
    EXPECT_GT(played.Events("exit").back()["t"].get<int64_t>(), 50000);
    EXPECT_LT(skipped.Events("exit").back()["t"].get<int64_t>(), 10000);
}

struct FrameCase {
    const char* file;  // written by the normal play-through's script
    const char* hash;
};

TEST(DemoPlayThrough, FramesAtChosenPagesMatchTheirReferences) {
    DemoCopy game(TSUMUGI_DEMO_DIR);
    RunOptions options;
    options.inputScript = Script("demo-normal.txt");
    const RunResult run = RunHeadless(game.Path(), options);
    ASSERT_EQ(run.exitCode, 0) << run.failure;
    const FrameCase frames[] = {
        {"demo-morning", "1b21b9214c059ca3"},        // page 1: the title's hill, the first page
        {"demo-cutin", "d80347185fb24565"},          // page 9: the cut-in over two characters
        {"demo-memory", "0688c7e9596558f7"},         // page 16: the remembered hill, sepia and blurred
        {"demo-pan", "ff563952ac135e38"},            // page 22: the tall background after the pan
        {"demo-shooting-star", "93c8555bf32e2e2f"},  // page 29: the event picture with its composed part
    };
    for (const auto& f : frames) {
        const std::string bytes = ReadWholeFile(game.PathOf(std::string(f.file) + ".png"));
        ASSERT_FALSE(bytes.empty()) << f.file << " was not written";
        std::string error;
        const auto image =
            tool::ReadPng(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), error);
        ASSERT_TRUE(image) << f.file << ": " << error;
        EXPECT_EQ(CheckFrame(f.file, image->pixels, image->width, image->height, f.hash), "");
    }
}

}  // namespace
}  // namespace tsumugi::test

#endif  // TSUMUGI_DEMO_DIR
