// The choice panel on the SDL back-end under the whole engine: with the pointer moved over an item as
// the window system would deliver it, the presented frame is the headless run's, and a click on the
// item picks it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "SdlPlayer.h"
#include "core/Menu.h"
#include "platform/Trace.h"
#include "platform/sdl/SdlPlatform.h"
#include "support/FrameCheck.h"
#include "support/GameFolder.h"
#include "support/HeadlessRun.h"
#include "support/RestFrameRecorder.h"
#include "support/ScenarioSource.h"
#include "support/ScreenPictures.h"
#include "support/TempDir.h"
#include "support/ToolRunner.h"

namespace tsumugi::test {
namespace {

const char kChoice[] = R"(
        font        0, 24, 400
        choices     "北の丘へ行く", "南の川へ行く", "家に帰る"
        choosekeys  1, 1, 1, 0, 0, 0, v40
        stoppoint
)";

void PushMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

TEST(SdlScreens, TheChoicePanelUnderThePointerLooksAsInTheHeadlessRunAndAClickPicks) {
    GameFolder game;
    game.Setting(OptionKey::SPEED, 0);
    game.Scenario(AssembleScenario(kChoice));
    game.Write();
    WriteScreenPictures(game.Path());
    RunOptions headlessOptions;
    headlessOptions.inputScript = "wait idle\nmove 400 272\nwait idle\n";
    const RunResult headless = RunHeadless(game.Path(), headlessOptions);
    ASSERT_EQ(headless.exitCode, 0) << headless.failure;
    const auto& shown = headless.platform->LastFrame();
    const std::vector<uint32_t> reference(shown.begin(), shown.end());
    ASSERT_EQ(headless.platform->FrameHeight(), 600 + kMenuBarHeight);
    // The same frame the headless reference check stores (ScreenFramesTest.cpp).
    EXPECT_EQ(FrameHash(reference, 800, 600 + kMenuBarHeight), "30fd24c54f3f2f6b");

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

    std::atomic<bool> hovered{false}, picked{false};
    std::vector<uint32_t> frame;
    int width = 0, height = 0;
    const int code = RunEngineWithPlayer(recorder, game.Path(), [&](const std::atomic<bool>& done) {
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        if (WaitUntil([&] { return recorder.RestFrame(pixels, w, h); }, done)) {
            // The pointer over the second item (window point: below the menu strip).
            PushMotion(400, 272 + kMenuBarHeight);
            hovered = WaitUntil(
                [&] { return ReadWholeFile(tracePath).find("\"what\":\"hover\"") != std::string::npos; },
                done);
            // The frame of the highlight is presented right after the hover is traced.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            recorder.LastFrame(frame, width, height);
            picked = ClickUntilTraced(400, 272 + kMenuBarHeight, tracePath, "\"what\":\"stored\"", done);
        }
        CloseUntilDone(done);
    });
    platform::trace::Close();
    sdl.reset();

    EXPECT_EQ(code, 0);
    ASSERT_TRUE(hovered) << "the pointer move reached the panel";
    ASSERT_EQ(width, 800);
    ASSERT_EQ(height, 600 + kMenuBarHeight);
    EXPECT_EQ(FrameHash(frame, width, height), FrameHash(reference, 800, 600 + kMenuBarHeight))
        << "the SDL run composed another frame than the headless run";
    EXPECT_TRUE(picked) << "the click on the item completed the choice";
    EXPECT_NE(ReadWholeFile(tracePath).find("\"what\":\"stored\",\"item\":2"), std::string::npos);
}

}  // namespace
}  // namespace tsumugi::test
