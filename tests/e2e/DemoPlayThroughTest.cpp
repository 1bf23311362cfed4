// The bundled demo game played from start to end on the headless back-end with the input scripts in
// tests/e2e/scripts/: in normal mode (a click on every page), in skip mode and in auto mode, each
// starting from the title menu and taking its own branches of the two choices (between them, both
// branches of each).  Each run must end normally, through the scenes and pages of its branches in
// order; the normal run's frames at the title menu, the first choice and chosen pages must match their
// stored reference hashes.  The title menu's quit is played too.  The game folder is the one the build
// makes (copied, since the engine writes its settings and flags into it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/Settings.h"
#include "e2e/DemoScripts.h"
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

// The story as the scenario tells it, with the items picked at its two choices (1 or 2): every scene's
// background, then its pages.
std::vector<std::string> ExpectedScenesAndPages(int firstChoice, int secondChoice) {
    std::vector<std::string> steps{"bg BASE", "bg BLACK", "bg BG01"};
    const auto add = [&](std::vector<std::string> more) {
        steps.insert(steps.end(), more.begin(), more.end());
    };
    add(Pages(1, 11));  // the morning hill
    if (firstChoice == 1)
        add({"bg BG06", "page 32", "page 33"});  // down the slope street
    else
        add(Pages(34, 35));  // watching from the hill: the same background, Minato at the centre
    add({"bg BG04"});        // the thread shop, through the mask wipe
    add(Pages(12, 15));
    add({"bg BG01", "page 16", "bg WHITE", "bg BG04"});  // the remembered hill, and the flash back
    add(Pages(17, 18));
    add({"bg BG02"});  // the evening riverside
    add(Pages(19, 21));
    add({"bg BG05", "page 22", "bg BG02"});  // the pan up to the sky
    add(Pages(23, 24));
    // Minato called back onto the riverside, or Aoi looking up alone (the same background either way).
    add(secondChoice == 1 ? Pages(36, 37) : Pages(38, 39));
    add({"bg BLACK", "page 25", "bg BG03"});  // the night
    add(Pages(26, 27));
    add({"bg EV01", "page 28", "bg EV01B", "page 29", "page 30", "bg WHITE", "bg BG01", "page 31",
         "bg BLACK"});
    return steps;
}

// How each page ended ("click", "skip", "auto", ...), by its message number.
std::vector<std::pair<int, std::string>> PageWaits(const RunResult& run) {
    std::vector<std::pair<int, std::string>> waits;
    int message = -1;
    for (const auto& e : run.events) {
        const std::string ev = e.value("ev", "");
        if (ev == "msgread") message = e.value("message", -1);
        if (ev == "page") waits.emplace_back(message, e.value("wait", ""));
    }
    return waits;
}

struct PlayCase {
    const char* name;
    const char* script;
    bool readUnread;    // MIDOKU on: skip runs through pages not read before
    const char* waits;  // how the pages end once the mode is on
    int firstChoice;    // the items the script picks at the two choices
    int secondChoice;
    std::vector<int> clickPages;  // the pages the script turns by a click: where it takes over
};

class DemoPlayThrough : public ::testing::TestWithParam<PlayCase> {};

TEST_P(DemoPlayThrough, RunsFromStartToEndThroughEveryScene) {
    const PlayCase& c = GetParam();
    DemoCopy game(TSUMUGI_DEMO_DIR);
    if (c.readUnread) game.Setting(OptionKey::MIDOKU, 1);
    RunOptions options;
    options.inputScript = DemoScript(c.script);
    const RunResult run = RunHeadless(game.Path(), options);

    ASSERT_EQ(run.exitCode, 0) << run.failure;
    EXPECT_EQ(run.ExitReason(), "normal end");
    EXPECT_FALSE(run.Has("stop")) << "the scenario ran into no fault";
    EXPECT_EQ(ScenesAndPages(run), ExpectedScenesAndPages(c.firstChoice, c.secondChoice));

    // The title menu came first and was closed by its start item; the choices stored the picks.
    const auto screens = run.Events("screen");
    ASSERT_GE(screens.size(), 2u);
    EXPECT_EQ(screens[0]["what"], "open");
    EXPECT_EQ(screens[0]["screen"], "title");
    std::vector<int> stored;
    for (const auto& e : run.Events("choice")) {
        if (e["what"] == "stored") stored.push_back(e["item"].get<int>());
    }
    EXPECT_EQ(stored, (std::vector<int>{c.firstChoice, c.secondChoice}));

    // 31 pages of the main line and two of each branch taken.
    const auto pages = PageWaits(run);
    ASSERT_EQ(pages.size(), 35u);
    for (const auto& [message, wait] : pages) {
        const bool byClick =
            std::find(c.clickPages.begin(), c.clickPages.end(), message) != c.clickPages.end();
        EXPECT_EQ(wait, byClick ? "click" : c.waits) << "page " << message;
    }
    // The end asks before it quits, and the script said yes.
    const auto boxes = run.Events("msgbox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]["answer"], "yes");
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoPlayThrough,
                         ::testing::Values(PlayCase{"Normal", "demo-normal.txt", false, "click", 1, 2, {}},
                                           // A choice ends the skip; the script skips on from the
                                           // branch's first page.
                                           PlayCase{"Skip", "demo-skip.txt", true, "skip", 2, 2, {1, 34, 38}},
                                           // Auto mode comes back by itself after a choice.
                                           PlayCase{"Auto", "demo-auto.txt", false, "auto", 2, 1, {1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DemoPlayThrough, SkipModeDropsTheTransitionsThatNormalModeAnimates) {
    DemoCopy normalGame(TSUMUGI_DEMO_DIR);
    RunOptions normal;
    normal.inputScript = DemoScript("demo-normal.txt");
    const RunResult played = RunHeadless(normalGame.Path(), normal);
    DemoCopy skipGame(TSUMUGI_DEMO_DIR);
    skipGame.Setting(OptionKey::MIDOKU, 1);
    RunOptions skip;
    skip.inputScript = DemoScript("demo-skip.txt");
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
    // ... and none of them draws its steps while the skip is on (it stops at each choice and starts
    // again after it; a prepared scene's wait draws nothing either way).
    std::vector<std::pair<int64_t, int64_t>> skipping;  // from the skip's start to the next mode change
    for (const auto& e : skipped.Events("mode")) {
        const int64_t t = e["t"];
        if (!skipping.empty() && skipping.back().second < 0) skipping.back().second = t;
        if (e["mode"] == "skip") skipping.emplace_back(t, -1);
    }
    ASSERT_EQ(skipping.size(), 3u) << "from the first page and after each choice";
    if (skipping.back().second < 0) skipping.back().second = INT64_MAX;
    for (const auto& e : skipped.Events("transition")) {
        const int64_t start = e["start"];
        const bool inSkip = std::any_of(skipping.begin(), skipping.end(), [&](const auto& span) {
            return start > span.first && start < span.second;
        });
        if (e["kind"] != "wait" && inSkip && e["ran"].get<int>() > 0) ++animatedInSkip;
    }
    EXPECT_EQ(animatedInSkip, 0);
    // The story takes minutes of virtual time when read, seconds when skipped (the two choice panels
    // and the two pages where the skip is taken up again are shown at reading speed).  The opening
    // movie and the ending roll keep their own pace either way: the roll ends the skip, and the
    // skipped run lets both play to their end.
    int64_t ownPace = 0;
    for (const auto& e : skipped.Events("movie"))
        if (e["what"] == "end") ownPace += e["ms"].get<int64_t>();
    for (const auto& e : skipped.Events("roll"))
        if (e["what"] == "end") ownPace += e["ms"].get<int64_t>();
    EXPECT_GT(ownPace, 50000) << "the movie and the whole roll";
    EXPECT_GT(played.Events("exit").back()["t"].get<int64_t>(), 50000);
    EXPECT_LT(skipped.Events("exit").back()["t"].get<int64_t>() - ownPace, 20000);
}

nlohmann::json ReadDump(const DemoCopy& game, const std::string& name) {
    std::ifstream in(game.PathOf(name));
    return in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
}

TEST(DemoPlayThrough, TheTitleMenuRefusesItsGreyedItemsAndItsQuitAsksFirst) {
    // A fresh installation has no save: continue is greyed, and extras always is; clicks on them and
    // their digit keys pick nothing.  Quit declined brings the menu back; quit accepted ends the game
    // before its first page.
    DemoCopy game(TSUMUGI_DEMO_DIR);
    RunOptions options;
    options.inputScript =
        "wait idle\nchoose 2\nchoose 3\nkey 2\nkey 3\nwait idle\nstate refused.json\n"
        "answer no\nchoose 4\nwait idle\nstate again.json\n"
        "answer yes\nchoose 4\n";
    const RunResult run = RunHeadless(game.Path(), options);
    ASSERT_EQ(run.exitCode, 0) << run.failure;
    EXPECT_EQ(run.ExitReason(), "normal end");
    EXPECT_FALSE(run.Has("page")) << "the story never began";

    for (const char* dump : {"refused.json", "again.json"}) {
        const nlohmann::json state = ReadDump(game, dump);
        ASSERT_TRUE(state.is_object()) << dump;
        const auto& screen = state["screen"];
        ASSERT_TRUE(screen.is_object()) << dump << ": the title menu is up";
        EXPECT_EQ(screen["name"], "title");
        ASSERT_EQ(screen["widgets"].size(), 4u);
        EXPECT_NE(screen["widgets"][0]["state"], "disabled") << dump << ": start";
        EXPECT_EQ(screen["widgets"][1]["state"], "disabled") << dump << ": continue";
        EXPECT_EQ(screen["widgets"][2]["state"], "disabled") << dump << ": extras";
        EXPECT_NE(screen["widgets"][3]["state"], "disabled") << dump << ": quit";
    }
    std::vector<int> refused, picked;
    for (const auto& e : run.Events("widget")) {
        if (e["what"] == "refused") refused.push_back(e["widget"].get<int>());
        if (e["what"] == "pick") picked.push_back(e["widget"].get<int>());
    }
    EXPECT_EQ(refused, (std::vector<int>{1, 2})) << "the keys of continue and extras";
    EXPECT_EQ(picked, (std::vector<int>{3, 3})) << "only quit was picked, twice";
    int titleOpened = 0;
    for (const auto& e : run.Events("screen")) {
        if (e["what"] == "open" && e["screen"] == "title") ++titleOpened;
    }
    EXPECT_EQ(titleOpened, 2) << "once at the start, once after the quit was declined";
    const auto boxes = run.Events("msgbox");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0]["answer"], "no");
    EXPECT_EQ(boxes[1]["answer"], "yes");
}

struct FrameCase {
    const char* file;  // written by the normal play-through's script
    const char* hash;
};

TEST(DemoPlayThrough, FramesAtChosenPagesMatchTheirReferences) {
    DemoCopy game(TSUMUGI_DEMO_DIR);
    RunOptions options;
    options.inputScript = DemoScript("demo-normal.txt");
    const RunResult run = RunHeadless(game.Path(), options);
    ASSERT_EQ(run.exitCode, 0) << run.failure;
    const FrameCase frames[] = {
        {"demo-title", "123bf6fe6692b52b"},          // the title menu: continue and extras greyed
        {"demo-morning", "1b21b9214c059ca3"},        // page 1: the title's hill, the first page
        {"demo-choice", "0fdb44d5799241e1"},         // the first choice over the dimmed hill
        {"demo-cutin", "d80347185fb24565"},          // page 9: the cut-in over two characters
        {"demo-memory", "0688c7e9596558f7"},         // page 16: the remembered hill, sepia and blurred
        {"demo-pan", "4346e0ad19b4bb13"},            // page 22: the tall background after the pan
        {"demo-shooting-star", "93c8555bf32e2e2f"},  // page 29: the event picture with its composed part
        {"demo-roll", "9cf5aa37369ffb6c"},           // the ending roll: the first picture, the first credits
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
