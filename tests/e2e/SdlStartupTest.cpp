// The SDL back-end under the whole engine: start-up on a real (offscreen) window and a close request
// from the window system, answered through the message box fallback.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "SdlPlayer.h"
#include "app/Shell.h"
#include "platform/Trace.h"
#include "platform/sdl/SdlPlatform.h"
#include "support/GameFolder.h"

namespace tsumugi::test {
namespace {

TEST(SdlStartup, StartsAndEndsOnACloseRequest) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    GameFolder game;
    game.Write();
    std::string error;
    auto sdl = platform::CreateSdlPlatform(&error);
    ASSERT_TRUE(sdl) << error;

    platform::trace::ClearLines();
    platform::trace::Capture(true);
    // The window system's close button, pressed until the engine is ready to ask (a close is refused
    // while the scenario starts up).
    const int code =
        RunEngineWithPlayer(*sdl, game.Path(), [](const std::atomic<bool>& done) { CloseUntilDone(done); });
    platform::trace::Capture(false);
    sdl.reset();

    EXPECT_EQ(code, 0);
    bool started = false, resumed = false, asked = false, exited = false;
    for (const auto& line : platform::trace::Lines()) {
        auto e = nlohmann::json::parse(line);
        if (e["ev"] == "start") started = e["backend"] == "sdl";
        if (e["ev"] == "resume") resumed = true;
        if (e["ev"] == "close" && e["refused"] == false) asked = e["answer"] == "yes";
        if (e["ev"] == "exit") exited = e["code"] == 0;
    }
    platform::trace::ClearLines();
    EXPECT_TRUE(started);
    EXPECT_TRUE(resumed) << "the scenario ran before the window closed";
    EXPECT_TRUE(asked);
    EXPECT_TRUE(exited);
}

}  // namespace
}  // namespace tsumugi::test
