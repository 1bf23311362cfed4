// The player's input on the SDL back-end under the whole engine: the same scenario gives, at its first
// click-wait, the same composed frame as the headless run, and a click pushed as the window system would
// deliver it advances the page.  The frames are taken from the engine's presentations through a thin
// recording layer over the SDL back-end.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "SdlPlayer.h"
#include "core/Menu.h"
#include "app/Shell.h"
#include "platform/Trace.h"
#include "platform/sdl/SdlPlatform.h"
#include "support/FrameCheck.h"
#include "support/GameFolder.h"
#include "support/HeadlessRun.h"
#include "support/MessagePictures.h"
#include "support/RestFrameRecorder.h"
#include "support/ScenarioSource.h"
#include "support/TempDir.h"
#include "support/ToolRunner.h"

namespace tsumugi::test {
namespace {

size_t Count(const std::string& text, const std::string& needle) {
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

const char kTwoPages[] = R"(
        font    0, 24, 400
        msg     "N1", "「最初のページ」", "二行目", "M"
        msg     "N0", "次のページ", "M"
        stoppoint
)";

TEST(SdlInput, TheFirstClickWaitComposesTheHeadlessFrameAndAClickAdvances) {
    // The headless run of the same game folder.
    GameFolder game;
    game.Setting(OptionKey::SPEED, 0);
    game.Scenario(AssembleScenario(kTwoPages));
    game.Write();
    WriteMessagePictures(game.Path());
    RunOptions headlessOptions;
    headlessOptions.inputScript = "wait idle\n";
    const RunResult headless = RunHeadless(game.Path(), headlessOptions);
    ASSERT_EQ(headless.exitCode, 0) << headless.failure;
    const auto& reference = headless.platform->LastFrame();
    ASSERT_EQ(headless.platform->FrameHeight(), 600 + kMenuBarHeight);

    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    TempDir out;
    const std::string tracePath = out.PathOf("trace.jsonl");
    std::string error;
    platform::SdlPlatformOptions sdlOptions;
    sdlOptions.acceleratedPresentation = false;
    auto sdl = platform::CreateSdlPlatform(sdlOptions, &error);
    if (!sdl) GTEST_SKIP() << "no SDL video under the offscreen driver: " << error;
    RestFrameRecorder recorder(*sdl);
    ASSERT_TRUE(platform::trace::Open(tracePath));

    std::atomic<bool> rested{false}, advanced{false};
    const int code = RunEngineWithPlayer(recorder, game.Path(), [&](const std::atomic<bool>& done) {
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        rested = WaitUntil([&] { return recorder.RestFrame(pixels, w, h); }, done);
        // A click in the middle of the game area (window point: below the 20-row menu strip), until the
        // second page has been printed.
        if (rested) advanced = ClickUntilTraced(400, 300 + kMenuBarHeight, tracePath, "次のページ", done);
        CloseUntilDone(done);
    });
    platform::trace::Close();

    EXPECT_EQ(code, 0);
    ASSERT_TRUE(rested);
    std::vector<uint32_t> frame;
    int width = 0, height = 0;
    ASSERT_TRUE(recorder.RestFrame(frame, width, height));
    sdl.reset();
    ASSERT_EQ(width, 800);
    ASSERT_EQ(height, 600 + kMenuBarHeight);
    EXPECT_EQ(FrameHash(frame, width, height), FrameHash(reference, 800, 600 + kMenuBarHeight))
        << "the SDL run composed another frame than the headless run";
    EXPECT_TRUE(advanced) << "the pushed click advanced the page";
    const std::string trace = ReadWholeFile(tracePath);
    EXPECT_GE(Count(trace, "\"ev\":\"input\",\"what\":\"left up\""), 1u);
}

}  // namespace
}  // namespace tsumugi::test
