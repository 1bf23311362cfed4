// The renderer inside whole engine runs on the headless back-end: start-up shows "CG\BASE" over the game
// area, the redraw step keeps presenting, and a presentation that cannot be accelerated switches the
// option EFFECT off for the next start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/Menu.h"
#include "core/Settings.h"
#include "support/GameFolder.h"
#include "support/HeadlessRun.h"
#include "unit/gfx/PictureFixtures.h"

namespace tsumugi::test {
namespace {

// A game folder whose CG folder holds BASE as a loose IAF picture of 800 × 600 whose pixels tell where
// they are.
void WriteBase(const GameFolder& game) {
    // std::ofstream does not create folders, so CG has to exist before BASE.IAF can be written
    // into it.
    std::filesystem::create_directories(game.PathOf("CG"));
    const std::vector<uint8_t> iaf = IafOf(Coordinates(800, 600, 9), {0, 0, 0, 0}, true);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the engine reads the file. Binary mode keeps the picture bytes unchanged.
    std::ofstream(game.PathOf("CG/BASE.IAF"), std::ios::binary)
        .write(reinterpret_cast<const char*>(iaf.data()), static_cast<std::streamsize>(iaf.size()));
}

TEST(RendererEngine, StartUpShowsBaseUnderTheMenuStrip) {
    GameFolder game;
    game.Write();
    WriteBase(game);
    RunOptions options;
    // Each command sits on its own line: wait until idle, save the last frame as shown.png, then
    // dump the state to shown.json, both in the game folder.
    options.inputScript = "wait idle\nframe shown.png\nstate shown.json\n";
    RunResult r = RunHeadless(game.Path(), options);
    ASSERT_EQ(r.exitCode, 0) << r.failure;
    ASSERT_EQ(r.platform->FrameWidth(), 800);
    // In a window the frame is the game area plus the menu strip above it.
    ASSERT_EQ(r.platform->FrameHeight(), 600 + kMenuBarHeight);
    const auto& frame = r.platform->LastFrame();
    const ArgbImage base = Coordinates(800, 600, 9);
    // The two corner points check that rows are shifted by exactly kMenuBarHeight. With a stride
    // of 800, an off-by-one would show up at (0, 0) or at (799, 599).
    for (auto [x, y] : {std::pair{0, 0}, std::pair{13, 7}, std::pair{25, 25}, std::pair{799, 599}}) {
        EXPECT_EQ(frame[static_cast<size_t>(y + kMenuBarHeight) * 800 + x], base.At(x, y)) << x << "," << y;
    }
    EXPECT_TRUE(std::filesystem::exists(game.PathOf("shown.png")));
    std::ifstream stateFile(game.PathOf("shown.json"));
    const auto state = nlohmann::json::parse(stateFile);
    // The C++ literal holds a single backslash, so the layer name is CG\BASE.
    EXPECT_EQ(state["renderer"]["layers"][0]["name"], "CG\\BASE");
    EXPECT_EQ(state["renderer"]["layers"][0]["colour"], "FFFFFFFF");
    // The output size is the 800 × 600 game area, without the menu strip.
    EXPECT_EQ(state["renderer"]["output"], nlohmann::json::array({800, 600}));
}

TEST(RendererEngine, FullScreenStartPresentsTheGameAreaAlone) {
    GameFolder game;
    game.Write();
    WriteBase(game);
    RunOptions options;
    options.inputScript = "wait idle\n";
    options.fullScreen = true;
    RunResult r = RunHeadless(game.Path(), options);
    ASSERT_EQ(r.exitCode, 0) << r.failure;
    // Full screen has no menu strip, so the height is just 600 and frame pixel 0 is game-area (0,
    // 0).
    EXPECT_EQ(r.platform->FrameHeight(), 600);
    EXPECT_EQ(r.platform->LastFrame()[0], Coordinates(800, 600, 9).At(0, 0));
}

struct EffectCase {
    bool accelerationAvailable;
    int effect;  // EFFECT in the settings file
    const char* inEffect;
    const char* effectLine;  // the line afterwards
};
class EffectFallback : public ::testing::TestWithParam<EffectCase> {};
TEST_P(EffectFallback, AFailedAcceleratedPresentationWritesEffectZero) {
    const EffectCase c = GetParam();
    GameFolder game;
    // The option has to be set before Write so that it ends up in the settings file the engine
    // reads.
    game.Setting(OptionKey::EFFECT, c.effect);
    game.Write();
    RunOptions options;
    options.inputScript = "wait idle\n";
    // The lambda captures c by reference. That holds because RunHeadless calls it before this test
    // body returns.
    options.configure = [&](platform::headless::HeadlessConfig& config) {
        config.acceleratedPresentation = c.accelerationAvailable;
    };
    RunResult r = RunHeadless(game.Path(), options);
    ASSERT_EQ(r.exitCode, 0) << r.failure;
    const auto chosen = r.Events("presentation");
    // Exactly one presentation is chosen per run, even when the accelerated one fails and falls
    // back.
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0]["inEffect"], c.inEffect);
    // The CR LF on both sides make this a match for a whole line, so a longer value such as
    // EFFECT=10 would not count.
    EXPECT_NE(game.ReadFile("DTEST").find(c.effectLine), std::string::npos) << game.ReadFile("DTEST");
    // Acceleration is only asked for when EFFECT is non-zero, whether or not the back-end can
    // provide it.
    EXPECT_EQ(r.platform->AcceleratedRequested(), c.effect != 0);
}
// If acceleration is unavailable, EFFECT=1 falls back to software and is rewritten as 0. If it is
// available, EFFECT stays 1. EFFECT=0 never asks and stays 0.
INSTANTIATE_TEST_SUITE_P(RendererEngine, EffectFallback,
                         ::testing::Values(EffectCase{false, 1, "software", "\r\nEFFECT=0\r\n"},
                                           EffectCase{true, 1, "accelerated", "\r\nEFFECT=1\r\n"},
                                           EffectCase{true, 0, "software", "\r\nEFFECT=0\r\n"}));

}  // namespace
}  // namespace tsumugi::test
