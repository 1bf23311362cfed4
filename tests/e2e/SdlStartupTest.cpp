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
#include "platform/SdlModule.h"
#include "platform/TextInputPort.h"
#include "platform/Trace.h"
#include "platform/sdl/SdlPlatform.h"
#include "support/GameFolder.h"

namespace tsumugi::test {
namespace {

// Runs the engine on `sdl` until a close request from the window system ends it, then checks the trace.
void StartAndEndOnACloseRequest(std::unique_ptr<platform::Platform> sdl) {
    GameFolder game;
    game.Write();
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

TEST(SdlStartup, StartsAndEndsOnACloseRequest) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    auto sdl = platform::CreateSdlPlatform(&error);
    ASSERT_TRUE(sdl) << error;
    StartAndEndOnACloseRequest(std::move(sdl));
}

// The program reaches the back-end through its module: the same back-end, text input included (the
// engine finds it across the module's boundary).
TEST(SdlStartup, TheProgramsModuleGivesTheSameBackEnd) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    auto sdl = platform::CreateSdlPlatformFromModule(platform::SdlPlatformOptions{}, &error);
    ASSERT_TRUE(sdl) << error;
    EXPECT_STREQ(sdl->Name(), "sdl");
    EXPECT_NE(platform::TextInputOf(*sdl), nullptr);
    // One back-end at a time, whichever way it was made.
    EXPECT_EQ(platform::CreateSdlPlatformFromModule(platform::SdlPlatformOptions{}, &error), nullptr);
    EXPECT_NE(error.find("already running"), std::string::npos) << error;
    StartAndEndOnACloseRequest(std::move(sdl));
}

}  // namespace
}  // namespace tsumugi::test
