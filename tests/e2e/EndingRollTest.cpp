// The ending roll played through the whole engine on the headless back-end: where the credit panels
// stand at chosen virtual times, when the pictures fade and the voice cues start, and the click that
// ends the roll, with what the instruction leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/GameFolder.h"
#include "support/HeadlessRun.h"
#include "support/PngFile.h"
#include "support/ScenarioSource.h"

namespace tsumugi::test {
namespace {

constexpr int kTickMs = 10;
constexpr int kFadeStepMs = 150;

ArgbImage Picture(uint32_t colour) {
    ArgbImage image{800, 600, {}};
    image.pixels.assign(800 * 600, colour);
    return image;
}

// A game with two roll pictures, ED01 (1 s to 4 s) and ED02 (from 2 s, so already due when it is
// loaded), two voice cues at 0.5 s and 1.2 s, and the roll with a 10 ms tick.
RunResult PlayRoll(GameFolder& game, const std::string& input, const std::string& pictures = "ED01 ED02") {
    for (const std::string name : {"ED01", "ED02"})
        if (pictures.find(name) != std::string::npos)
            WritePng(game.PathOf(name + ".PNG"), Picture(name == "ED01" ? 0xFF4080C0u : 0xFFC08040u));
    game.Scenario(AssembleScenario(R"(
        endpicture 0, "ED01", 1, 4
        endpicture 1, "ED02", 2, 30
        endcue     0, 5, 0, 0
        endcue     1, 12, 0, 16
        endroll    0, 0, 10
        set        v1, 7
        stoppoint
    )"));
    game.Write();
    RunOptions options;
    options.inputScript = input;
    options.configure = [&](platform::headless::HeadlessConfig& c) { c.dumpDir = game.Path(); };
    return RunHeadless(game.Path(), options);
}

nlohmann::json Json(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    return in ? nlohmann::json::parse(in) : nlohmann::json::object();
}

std::vector<nlohmann::json> RollEvents(const RunResult& run, const std::string& what) {
    std::vector<nlohmann::json> out;
    for (const auto& e : run.Events("roll"))
        if (e.value("what", "") == what) out.push_back(e);
    return out;
}

// Where the roll's times count from: its first frame, once the first picture is loaded.
double RollStart(const RunResult& run) {
    const auto starts = RollEvents(run, "start");
    EXPECT_EQ(starts.size(), 1u);
    return starts.empty() ? 0 : starts[0]["t"].get<double>();
}

TEST(EndingRoll, ThePanelsStandWhereTheTicksHaveMovedThem) {
    GameFolder game;
    // State dumps at run times inside the first, second and third turn of the panels.
    const int dumpsAt[] = {1003, 3703, 6405};
    std::string input;
    int now = 0;
    for (int at : dumpsAt) {
        input += "wait " + std::to_string(at - now) + "\nstate at" + std::to_string(at) + ".json\n";
        now = at;
    }
    RunResult run = PlayRoll(game, input + "click 400 300\nwait idle\n");
    ASSERT_EQ(run.exitCode, 0) << run.failure;
    const double start = RollStart(run);
    for (int at : dumpsAt) {
        SCOPED_TRACE(at);
        const double elapsed = at - start;
        const double intoTick = std::fmod(elapsed, kTickMs);
        ASSERT_TRUE(intoTick >= 2 && intoTick <= 8) << "a dump on a tick boundary proves nothing";
        const int ticks = static_cast<int>(elapsed) / kTickMs;
        const int n = ticks % 300, top = ticks / 300 % 3;
        const nlohmann::json roll = Json(game.PathOf("at" + std::to_string(at) + ".json"))["roll"];
        ASSERT_EQ(roll["running"], true);
        EXPECT_EQ(roll["ticks"], n);
        EXPECT_EQ(roll["top"], top);
        EXPECT_EQ(roll["line"], 30 + ticks / 20);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(roll["panelY"][i], (i - top + 3) % 3 * 300 - n) << "panel " << i;
    }
}

TEST(EndingRoll, PicturesFadeAndVoicesStartAtTheirTimes) {
    GameFolder game;
    // The roll starts 270 ms into the run; 2395 ms lies inside the eighth fade-in step of ED01 (from
    // 1000 ms after the start, 150 ms a step).
    RunResult run = PlayRoll(game, "wait 2395\nstate fade.json\nwait 5000\nclick 400 300\nwait idle\n");
    ASSERT_EQ(run.exitCode, 0) << run.failure;
    const double start = RollStart(run);

    struct Step {
        int index;
        const char* step;
        double at;  // ms after the start of the roll
    } const steps[] = {
        {0, "in", 1000},
        {0, "shown", 1000 + 15 * kFadeStepMs},
        {0, "out", 4000},
        {0, "hidden", 4000 + 15 * kFadeStepMs},
        // Read, unpacked and loaded in the three steps after, then due at once.
        {1, "in", 4000 + 18 * kFadeStepMs},
    };
    const auto pictures = RollEvents(run, "picture");
    ASSERT_EQ(pictures.size(), std::size(steps));
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(steps[i].step);
        EXPECT_EQ(pictures[i]["index"], steps[i].index);
        EXPECT_EQ(pictures[i]["step"], steps[i].step);
        EXPECT_NEAR(pictures[i]["t"].get<double>() - start, steps[i].at, kTickMs);
    }

    const auto voices = RollEvents(run, "voice");
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_NEAR(voices[0]["t"].get<double>() - start, 500, kTickMs);
    EXPECT_NEAR(voices[1]["t"].get<double>() - start, 1200, kTickMs);
    EXPECT_EQ(voices[1]["offset"], 16);

    const double elapsed = 2395 - start;
    const int j = static_cast<int>(elapsed - 1000) / kFadeStepMs + 1;
    ASSERT_EQ(j, 8) << "the dump must fall in the eighth step";
    const nlohmann::json roll = Json(game.PathOf("fade.json"))["roll"];
    EXPECT_EQ(roll["pictureState"], "fadein");
    EXPECT_EQ(roll["fade"], j);
    EXPECT_EQ(roll["colour"], 0x88FFFFFFu);
}

TEST(EndingRoll, AClickOrAMissingPictureEndsTheRollAndTheGameGoesOn) {
    struct Case {
        const char* name;
        std::string pictures;
        std::string input;
        const char* reason;
        bool started;
        double endsAt;  // virtual time of the run
    } const cases[] = {
        {"a click", "ED01 ED02", "wait 1500\nclick 400 300\n", "cut short", true, 1501},
        {"the first picture missing", "", "", "picture missing", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameFolder game;
        RunResult run = PlayRoll(game, c.input + "wait idle\nstate end.json\n", c.pictures);
        ASSERT_EQ(run.exitCode, 0) << run.failure;
        const auto ends = RollEvents(run, "end");
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0]["reason"], c.reason);
        EXPECT_EQ(RollEvents(run, "start").size(), c.started ? 1u : 0u);
        if (c.started) {
            EXPECT_NEAR(ends[0]["t"].get<double>(), c.endsAt, kTickMs);
        }
        // AppState 15 while the roll runs, 0 after it.
        std::vector<int> states;
        for (const auto& e : run.Events("appstate"))
            states.push_back(e["value"].get<int>());
        const auto roll = std::find(states.begin(), states.end(), 15);
        ASSERT_NE(roll, states.end());
        ASSERT_NE(roll + 1, states.end());
        EXPECT_EQ(roll[1], 0);
        const nlohmann::json state = Json(game.PathOf("end.json"));
        EXPECT_EQ(state["vars"][1], 7) << "the scenario goes on after the roll";
        EXPECT_EQ(state["roll"]["running"], false);
        EXPECT_EQ(state["roll"]["endingSeen"], true);
        bool written = false;
        for (const auto& e : run.Events("flags"))
            written = written || (e["file"] == "f_data.flg" && e["op"] == "written");
        EXPECT_TRUE(written) << "the ending seen reaches the data-flag file";
    }
}

}  // namespace
}  // namespace tsumugi::test
