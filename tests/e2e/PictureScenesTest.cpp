// Picture instructions run by the whole engine on the headless back-end, with pictures made by the
// toolkit's writers and scenarios assembled from the source quoted in each test: the frame each scene
// change leaves (stored reference hashes), transition steps and step times by OVERLAP in virtual time,
// a click cutting short an interruptible cross-fade only, and fast-forward dropping the transition.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/Settings.h"
#include "gfx/ArgbImage.h"
#include "lib/BmpPicture.h"
#include "lib/IafWriter.h"
#include "lib/SamplePicture.h"
#include "support/FrameCheck.h"
#include "support/GameFolder.h"
#include "support/HeadlessRun.h"
#include "support/ScenarioSource.h"

namespace tsumugi::test {
namespace {

// Builds a picture from the image, with a mask when asked, and wraps it in an IAF record with
// Stored packing. It then writes the bytes to CG/<name>.IAF in the game folder. The numbers are
// passed to the record as they are. If the record fails, ASSERT_TRUE returns from this helper
// only: the failure is recorded, nothing is written, and the calling test goes on running.
void WriteIaf(const GameFolder& game, const std::string& name, const ArgbImage& image, bool withMask,
              PictureNumbers numbers = {0, 0, 400, 0}) {
    // The record is tested for truth before it is dereferenced, so a failed build never reaches
    // data() or size().
    const auto record =
        tool::MakeIafRecord(tool::MakeBmpPicture(image, withMask), numbers, tool::PackMethod::Stored);
    ASSERT_TRUE(record);
    // Opening an ofstream does not create missing directories, so CG must exist first.
    // create_directories reports no error when the folder is already there, so every call may
    // repeat it.
    std::filesystem::create_directories(game.PathOf("CG"));
    // Binary mode writes the record bytes unchanged. The temporary stream flushes and closes at
    // the end of the full expression, so the file is complete before the engine runs.
    std::ofstream(game.PathOf("CG/" + name + ".IAF"), std::ios::binary)
        .write(reinterpret_cast<const char*>(record->data()), static_cast<std::streamsize>(record->size()));
}

// Sample pictures differ by their seed's bits above bit 0, so the seeds here are odd.
ArgbImage Sample(int width, int height, uint32_t seed) {
    // The toolkit's sample pixels come in BGRA order and are converted to ARGB here.
    ArgbImage image = tool::ArgbFromBgra(width, height, tool::MakeSamplePicture(width, height, seed));
    // Forces every alpha byte to 0xFF, so a sample background is fully opaque before any mask is
    // cut into it.
    for (uint32_t& p : image.pixels)
        p |= 0xFF000000u;
    return image;
}

// A standing picture: an ellipse of sample pixels on a transparent ground.
ArgbImage Character(int width, int height, uint32_t seed) {
    ArgbImage image = Sample(width, height, seed);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Maps the pixel centre to a coordinate from -1 to 1 across the width. For width 300,
            // x = 0 gives (0.5 - 150) / 150 ≈ -0.997.
            const double dx = (x + 0.5 - width / 2.0) / (width / 2.0);
            const double dy = (y + 0.5 - height / 2.0) / (height / 2.0);
            // A pixel is cleared to 0 (transparent) when it lies outside the unit ellipse. For a
            // 300×500 image, the corner (0, 0) gives about 0.993 + 0.996 > 1, so it is cleared,
            // while the centre pixel is kept. The index is row-major, and y is widened to size_t
            // before the multiply.
            if (dx * dx + dy * dy > 1.0) image.pixels[static_cast<size_t>(y) * width + x] = 0;
        }
    }
    return image;
}

// The pictures every scenario below uses: three backgrounds, three characters, a cut-in and a wipe mask
// (a grey ramp from left to right).
void WritePictures(const GameFolder& game) {
    // Backgrounds are written without a mask and with the default numbers. BLACK is a solid opaque
    // colour rather than a sample.
    WriteIaf(game, "BASE", Sample(800, 600, 1), false);
    WriteIaf(game, "BG1", Sample(800, 600, 11), false);
    WriteIaf(game, "BG2", Sample(800, 600, 13), false);
    WriteIaf(game, "BLACK", tool::SolidArgb(800, 600, 0xFF000000u), false);
    // Characters and the cut-in are written with masks, so the transparent ellipse ground carries
    // through. The characters get their own numbers; the cut-in uses the default ones.
    WriteIaf(game, "CH1", Character(300, 500, 21), true, {20, 100, 400, 0});
    WriteIaf(game, "CH2", Character(300, 500, 41), true, {20, 100, 400, 0});
    WriteIaf(game, "CH3", Character(300, 500, 61), true, {20, 100, 400, 0});
    WriteIaf(game, "CUT", Character(800, 200, 31), true);
    ArgbImage ramp;
    ramp.width = 800;
    ramp.height = 600;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            // Integer division spreads x from 0 to 799 over 0 to 255. For example, x = 400 gives
            // 102000 / 799 = 127.
            const auto v = static_cast<uint8_t>(x * 255 / 799);
            ramp.pixels.push_back(MakeArgb(255, v, v, v));
        }
    }
    // The mask goes through MakeGreyBmp rather than MakeBmpPicture, so it cannot use WriteIaf. It
    // is written here with all-zero numbers. CG already exists because the WriteIaf calls above
    // created it.
    const auto mask = tool::MakeIafRecord(tool::MakeGreyBmp(ramp), {0, 0, 0, 0}, tool::PackMethod::Stored);
    ASSERT_TRUE(mask);
    std::ofstream(game.PathOf("CG/MASK.IAF"), std::ios::binary)
        .write(reinterpret_cast<const char*>(mask->data()), static_cast<std::streamsize>(mask->size()));
}

// Pairs the headless run with the state dumped at the end. The state stays a null json when
// end.json was not written, which the tests check with is_null before indexing it.
struct SceneRun {
    RunResult run;
    nlohmann::json state;
};

// Each call builds a fresh game folder. The OVERLAP setting is written before any extra settings.
// The folder is written before the pictures are added.
SceneRun RunPictures(const std::string& source, int overlap = 100, const std::string& input = "",
                     bool fullScreen = true, std::vector<std::pair<OptionKey, long>> settings = {}) {
    GameFolder game;
    game.Scenario(AssembleScenario(source));
    game.Setting(OptionKey::OVERLAP, overlap);
    for (const auto& [key, value] : settings)
        game.Setting(key, value);
    game.Write();
    WritePictures(game);
    RunOptions options;
    // The caller's input runs first. Then the engine is left to reach idle and its state is dumped
    // to end.json, which is the only file read back below.
    options.inputScript = input + "wait idle\nstate end.json\n";
    options.fullScreen = fullScreen;
    SceneRun result;
    result.run = RunHeadless(game.Path(), options);
    std::ifstream in(game.PathOf("end.json"));
    // A missing file leaves the state null instead of failing the parse.
    if (in) result.state = nlohmann::json::parse(in);
    return result;
}

struct FrameCase {
    const char* name;
    const char* source;  // each scenario ends with a stop point
    const char* hash;
};

// Each parameter is one scenario together with the stored reference hash of the frame it should
// leave.
class SceneFrame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(SceneFrame, TheFrameAfterTheSceneChangeMatchesItsReference) {
    const FrameCase& c = GetParam();
    // The appended stoppoint makes the run end with the engine waiting for the player, which is
    // the exit reason asserted below.
    SceneRun r = RunPictures(std::string(c.source) + "\n    stoppoint\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    ASSERT_EQ(r.run.ExitReason(), "the engine waits for the player");
    const auto& p = *r.run.platform;
    ASSERT_EQ(p.FrameWidth(), 800);
    ASSERT_EQ(p.FrameHeight(), 600);
    // CheckFrame returns an empty string on a match and otherwise a description of the mismatch.
    // That description is printed by the EXPECT_EQ below.
    const std::string mismatch =
        CheckFrame(std::string("picture-scene-") + c.name, p.LastFrame(), 800, 600, c.hash);
    EXPECT_EQ(mismatch, "");
}

// Each case's name becomes the test name suffix, so the names must be unique and contain only
// letters, digits or underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(PictureScenes, SceneFrame,
                         ::testing::Values(FrameCase{"Background", R"(
    bg      "BG1", 0, 0, 800, 600, 0, 0, v1)",
                                                     "611b3f435597a7cc"},
                                           FrameCase{"CentreCharacter", R"(
    bgchshow "BG1", "CH1", 0, 0, v1)",
                                                     "ddac05ed25dc1eae"},
                                           FrameCase{"ThreeCharactersByPriority", R"(
    scene   "CH1", "CH2", "CH3", "BG2", 3, 1, 2, 0, 0, v1)",
                                                     "34ab3de6ca5aff0a"},
                                           FrameCase{"DimmedBackground", R"(
    bgdim   "BG1", 0, 0, 800, 600, 0, 0, v1)",
                                                     "b16ba6b4ee824c6b"},
                                           FrameCase{"CrossFadedToBackgroundAndCharacter", R"(
    bg      "BG1", 0, 0, 800, 600, 0, 0, v1
    bgch    "BG2", "CH2", 10, 0, v1)",
                                                     "f2abd807da9d3094"},
                                           FrameCase{"CutIn", R"(
    bg      "BG1", 0, 0, 800, 600, 0, 0, v1
    cutinat "CUT", 1, 100, 200)",
                                                     "b92f970f3cd0ba9f"},
                                           FrameCase{"Filters", R"(
    bgchshow "BG1", "CH1", 0, 0, v1
    filter  "/0:SEPIA/2:NEGA")",
                                                     "744781ef854b9511"},
                                           FrameCase{"BlurredBackground", R"(
    bgblur  "BG1", 2, 9, 1, 0)",
                                                     "e1e751f37993dae3"},
                                           FrameCase{"MaskWipe", R"(
    bg      "BG1", 0, 0, 800, 600, 0, 0, v1
    bgwipe  "BG2", "MASK", 10, 0, 16, 16, 0)",
                                                     "88356ac12fd4975d"},
                                           FrameCase{"MovedInFromBothEdges", R"(
    bg      "BG1", 0, 0, 800, 600, 0, 0, v1
    move2   "CH1", 101, 2, "CH2", 102, 4, 10, 0)",
                                                     "6011f37a16a57738"},
                                           FrameCase{"EnteredBesideTheCentre", R"(
    bgchshow "BG2", "CH1", 0, 0, v1
    enter1  "CH3", 5, 4, 1)",
                                                     "a4013e8ff34941d5"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The overlap is passed to RunPictures as the OVERLAP setting. The transitions list the expected
// events in the order they are emitted.
struct OverlapCase {
    int overlap;
    // (kind, steps, ran, stepMs) of every transition, in order
    std::vector<std::tuple<std::string, int, int, int>> transitions;
};

class TransitionTiming : public ::testing::TestWithParam<OverlapCase> {};

// The first bg has duration 0, so it emits no transition event. That is why every expected list
// starts at the cross-fade. At OVERLAP 200, for example, the cross-fade runs 40 steps of 50 ms
// (2000 ms), and the movement runs 20 steps of 100 ms (also 2000 ms).
TEST_P(TransitionTiming, StepsAndStepTimesFollowOverlapInVirtualTime) {
    SceneRun r = RunPictures(R"(
    bg      "BG1", 0, 0, 800, 600, 0, 0, v1     ; at once
    bg      "BG2", 0, 0, 800, 600, 10, 0, v1    ; a cross-fade of one second (at OVERLAP 100)
    move1   "CH1", 101, 3, 10, 0                ; a movement of 2 × 10 steps
    bgwipe  "BG1", "MASK", 10, 0, 16, 16, 0     ; a mask wipe
    stoppoint
)",
                             GetParam().overlap);
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    const auto events = r.run.Events("transition");
    std::vector<std::tuple<std::string, int, int, int>> got;
    for (const auto& e : events) {
        // Each json field converts implicitly to the tuple member's type: a string for kind, ints
        // for the counts.
        got.emplace_back(e["kind"], e["steps"], e["ran"], e["stepMs"]);
        // Every step took exactly its step time of virtual time.
        EXPECT_EQ(e["t"].get<int64_t>() - e["start"].get<int64_t>(),
                  e["ran"].get<int64_t>() * e["stepMs"].get<int64_t>())
            << e.dump();
    }
    // The comparison is of whole vectors, so it checks the order and the number of transitions as
    // well as their values.
    EXPECT_EQ(got, GetParam().transitions);
}

INSTANTIATE_TEST_SUITE_P(
    PictureScenes, TransitionTiming,
    ::testing::Values(
        OverlapCase{0, {{"movement", 20, 0, 0}}},
        OverlapCase{100, {{"crossfade", 20, 20, 50}, {"movement", 20, 20, 50}, {"maskwipe", 20, 20, 50}}},
        OverlapCase{200, {{"crossfade", 40, 40, 50}, {"movement", 20, 20, 100}, {"maskwipe", 40, 40, 100}}}),
    [](const auto& info) { return "Overlap" + std::to_string(info.param.overlap); });

// waitKind is spliced in as the cross-fade's wait-kind argument. cutShort is what the test expects
// the click to do to that fade.
struct ClickCase {
    int waitKind;
    bool cutShort;
};

class ClickDuringCrossFade : public ::testing::TestWithParam<ClickCase> {};

// A duration of 30 at OVERLAP 100 gives 60 steps (3000 ms). The click comes at 1500 ms of virtual
// time, halfway through, so a fade that is cut short has run fewer than 60 steps.
TEST_P(ClickDuringCrossFade, CutsAnInterruptibleFadeShortAndLeavesTheOtherAlone) {
    const int kind = GetParam().waitKind;
    SceneRun r = RunPictures(R"(
    bg      "BG1", 0, 0, 800, 600, 0, 0, v1
    bg      "BG2", 0, 0, 800, 600, 30, )" +
                                 std::to_string(kind) + R"(, v1   ; three seconds
    stoppoint
)",
                             100, "wait 1500\nclick 400 300\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    const auto events = r.run.Events("transition");
    // Only one event is expected, because the first bg, with duration 0, runs no transition.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["cutShort"], GetParam().cutShort);
    EXPECT_EQ(events[0]["steps"], 60);
    if (GetParam().cutShort)
        EXPECT_LT(events[0]["ran"].get<int>(), 60);
    else
        EXPECT_EQ(events[0]["ran"], 60);
    ASSERT_FALSE(r.state.is_null());
    // v1 is expected to be 1 exactly when the fade was cut short, and 0 when it ran to its end.
    EXPECT_EQ(r.state["vars"][1], GetParam().cutShort ? 1 : 0);
    // Either way the new background is what stays on screen.
    EXPECT_EQ(r.state["renderer"]["layers"][0]["name"], "CG\\BG2");
}

INSTANTIATE_TEST_SUITE_P(PictureScenes, ClickDuringCrossFade,
                         ::testing::Values(ClickCase{1, true}, ClickCase{0, false}),
                         [](const auto& info) { return "WaitKind" + std::to_string(info.param.waitKind); });

// The fade-in of a rebuilt scene ends at a click, whichever instruction rebuilt it.
struct RevealCase {
    // Used only as the test name suffix.
    const char* name;
    // Spliced into the scenario after the first bg, so it must be a complete instruction line.
    const char* instruction;
};
class ClickDuringReveal : public ::testing::TestWithParam<RevealCase> {};

TEST_P(ClickDuringReveal, CutsItShortAndLeavesTheNewSceneShown) {
    // With a duration of 10, the reveal takes 1000 ms. The click at 500 ms falls in the middle of
    // it.
    SceneRun r = RunPictures(R"(
    bg      "BG1", 0, 0, 800, 600, 0, 0, v1
    )" + std::string(GetParam().instruction) +
                                 R"(   ; 20 steps of 50 ms
    stoppoint
)",
                             100, "wait 500\nclick 400 300\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    const auto events = r.run.Events("transition");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["kind"], "reveal");
    EXPECT_EQ(events[0]["steps"], 20);
    EXPECT_EQ(events[0]["cutShort"], true);
    EXPECT_LT(events[0]["ran"].get<int>(), 20);
    ASSERT_FALSE(r.state.is_null());
    EXPECT_EQ(r.state["renderer"]["layers"][0]["name"], "CG\\BG2");
}

INSTANTIATE_TEST_SUITE_P(PictureScenes, ClickDuringReveal,
                         ::testing::Values(RevealCase{"Background", "bgrebuild \"BG2\", 10"},
                                           RevealCase{"BackgroundAndCharacter",
                                                      "bgchrebuild \"BG2\", \"CH1\", 10"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Losing the focus ends a running transition whatever its wait kind: the rest of it is not drawn.
class FocusLostDuringCrossFade : public ::testing::TestWithParam<int> {};

// Run once with wait kind 0 and once with wait kind 1. Losing the focus must end the fade either
// way, unlike a click.
TEST_P(FocusLostDuringCrossFade, EndsItAtOnceWithTheNewBackgroundShown) {
    SceneRun r = RunPictures(R"(
    bg      "BG1", 0, 0, 800, 600, 0, 0, v1
    bg      "BG2", 0, 0, 800, 600, 10, )" +
                                 std::to_string(GetParam()) + R"(, v1   ; 20 steps of 50 ms
    stoppoint
)",
                             100, "wait 500\nfocus off\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    const auto events = r.run.Events("transition");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["steps"], 20);
    EXPECT_LT(events[0]["ran"].get<int>(), 20);
    // The focus goes at 500 ms, inside a 50 ms step. An end time of up to 550 allows that step to
    // finish, but no step after it.
    EXPECT_LE(events[0]["t"].get<int64_t>(), 500 + 50) << "no step after the one the focus went in";
    ASSERT_FALSE(r.state.is_null());
    EXPECT_EQ(r.state["renderer"]["layers"][0]["name"], "CG\\BG2");
}

INSTANTIATE_TEST_SUITE_P(PictureScenes, FocusLostDuringCrossFade, ::testing::Values(0, 1),
                         [](const auto& info) { return "WaitKind" + std::to_string(info.param); });

TEST(PictureScenes, ACharacterAlreadyShownEntersAgainAtItsEntryPosition) {
    // Only the make-room count passes over shown names: the entrance itself loads every given name.
    SceneRun r = RunPictures(R"(
    bgchshow "BG1", "CH1", 0, 0, v1
    enter1  "CH1", 5, 10, 0
    stoppoint
)");
    // Layers 1 to 3 are scanned for CH1, because layer 0 holds the background. Two copies at
    // different x show that the entrance loaded CH1 again, not in place of the first copy.
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    ASSERT_FALSE(r.state.is_null());
    std::vector<int> xs;
    for (int layer = 1; layer <= 3; ++layer) {
        const auto& slot = r.state["renderer"]["layers"][layer];
        if (slot["name"] == "CG\\CH1") xs.push_back(slot["x"].get<int>());
    }
    ASSERT_EQ(xs.size(), 2u) << r.state["renderer"]["layers"].dump();
    EXPECT_NE(xs[0], xs[1]);
    const auto widen = r.run.Events("transition");
    ASSERT_FALSE(widen.empty());
    // The last transition must be a widen that ran all 20 steps.
    EXPECT_EQ(widen.back()["kind"], "widen");
    EXPECT_EQ(widen.back()["ran"], 20);
}

TEST(PictureScenes, ASwitchOfTheDisplayModePutsTheBackgroundAtTheBackgroundRectangle) {
    // The background position changes without a redraw; the rebuild after Alt+Enter places the
    // background there, as a pan would have.
    SceneRun r = RunPictures(R"(
    bg      "BG1", 0, 0, 800, 600, 0, 0, v1
    bgpos   -100, -50
    stoppoint
)",
                             100, "wait idle\nkey Alt+Return\nwait 100\n");
    // The caller's "wait idle" lets bgpos run before Alt+Return. RunPictures then adds another
    // wait idle before the state dump.
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    // A fullscreen event proves the display mode really switched, so the layer position below
    // comes from the rebuild.
    ASSERT_FALSE(r.run.Events("fullscreen").empty());
    ASSERT_FALSE(r.state.is_null());
    const auto& bg = r.state["renderer"]["layers"][0];
    EXPECT_EQ(bg["name"], "CG\\BG1");
    // The background is expected at the bgpos offset (-100, -50), not at its original origin.
    EXPECT_EQ(bg["x"], -100);
    EXPECT_EQ(bg["y"], -50);
}

TEST(PictureScenes, FastForwardShowsTheBackgroundWithoutATransition) {
    // The skip command (32920) turns the message's page end into skip mode; the background instruction
    // that follows then passes duration 0 and no cross-fade runs.
    SceneRun r = RunPictures(R"(
    msg     "a line", "M"
    bg      "BG2", 0, 0, 800, 600, 10, 0, v1
    endmode 0
    stoppoint
)",
                             100, "wait idle\nmenu 32920\n", true, {{OptionKey::MIDOKU, 1}});
    // fullScreen is passed only so that the MIDOKU setting can follow it among the arguments.
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    const auto modes = r.run.Events("mode");
    ASSERT_FALSE(modes.empty());
    // The mode event shows that skip mode was entered. No transition event at all means the bg's
    // duration 10 was dropped.
    EXPECT_TRUE(r.run.Events("transition").empty());
    const auto shows = r.run.Events("show");
    ASSERT_FALSE(shows.empty());
    EXPECT_EQ(shows.back()["picture"], "CG\\BG2");
    EXPECT_EQ(shows.back()["layer"], 0);  // straight into the shown layer
}

}  // namespace
}  // namespace tsumugi::test
