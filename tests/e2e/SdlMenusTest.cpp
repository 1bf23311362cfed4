// Settings screen 1 on the SDL back-end under the whole engine: raised by the scenario's settings
// instruction, with the pointer moved over its close button as the window system would deliver it, the
// presented frame is the headless run's, and a click on the button closes (applies) the screen.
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
#include "support/MenuPictures.h"
#include "support/RestFrameRecorder.h"
#include "support/ScenarioSource.h"
#include "support/TempDir.h"
#include "support/ToolRunner.h"

namespace tsumugi::test {
namespace {

const char kSettings[] = R"(
        menu        1
        settings
        stoppoint
)";

TEST(SdlMenus, TheSettingsScreenUnderThePointerLooksAsInTheHeadlessRunAndItsCloseButtonCloses) {
    GameFolder game;
    // A full-screen size no display offers: the resolution list stays empty on both back-ends, whose
    // display modes differ.
    game.Setting(OptionKey::FULLSZ, 1, 1);
    game.Scenario(AssembleScenario(kSettings));
    game.Write();
    WriteMenuPictures(game.Path());
    RunOptions headlessOptions;
    headlessOptions.inputScript = "wait idle\nmove 672 28\nwait idle\n";
    const RunResult headless = RunHeadless(game.Path(), headlessOptions);
    ASSERT_EQ(headless.exitCode, 0) << headless.failure;
    const auto& shown = headless.platform->LastFrame();
    const std::vector<uint32_t> reference(shown.begin(), shown.end());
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

    std::atomic<bool> hovered{false}, closed{false};
    std::vector<uint32_t> frame;
    int width = 0, height = 0;
    const int code = RunEngineWithPlayer(recorder, game.Path(), [&](const std::atomic<bool>& done) {
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        if (WaitUntil([&] { return recorder.RestFrame(pixels, w, h); }, done)) {
            SDL_Event e{};
            e.type = SDL_MOUSEMOTION;
            e.motion.x = 672;
            e.motion.y = 28 + kMenuBarHeight;
            SDL_PushEvent(&e);
            hovered = WaitUntil(
                [&] { return ReadWholeFile(tracePath).find("\"what\":\"hover\"") != std::string::npos; },
                done);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            recorder.LastFrame(frame, width, height);
            closed = ClickUntilTraced(672, 28 + kMenuBarHeight, tracePath, "\"what\":\"applied\"", done);
        }
        CloseUntilDone(done);
    });
    platform::trace::Close();
    sdl.reset();

    EXPECT_EQ(code, 0);
    ASSERT_TRUE(hovered) << "the pointer move reached the screen";
    ASSERT_EQ(width, 800);
    ASSERT_EQ(height, 600 + kMenuBarHeight);
    EXPECT_EQ(FrameHash(frame, width, height), FrameHash(reference, 800, 600 + kMenuBarHeight))
        << "the SDL run composed another frame than the headless run";
    EXPECT_TRUE(closed) << "the click on the close button applied and closed the screen";
}

}  // namespace
}  // namespace tsumugi::test
