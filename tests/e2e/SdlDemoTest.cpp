// The demo game on the SDL back-end (offscreen video driver): it comes to rest on its title menu, whose
// composed frame must be the headless run's; clicks pushed as the window system delivers them pick the
// menu's start item and, once the first scenes have played in real time, turn the first page.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "SdlPlayer.h"
#include "app/MessageDialogPanel.h"
#include "app/Shell.h"
#include "core/Menu.h"
#include "lib/PngCodec.h"
#include "platform/Trace.h"
#include "platform/sdl/SdlPlatform.h"
#include "support/DemoCopy.h"
#include "support/FrameCheck.h"
#include "support/HeadlessRun.h"
#include "support/RestFrameRecorder.h"
#include "support/TempDir.h"
#include "support/ToolRunner.h"

#ifdef TSUMUGI_DEMO_DIR

namespace tsumugi::test {
namespace {

// The place of the "yes" button of the last drawn dialog in the trace, if one was raised.
std::optional<std::pair<int, int>> YesButton(const std::string& tracePath) {
    std::optional<std::pair<int, int>> place;
    std::istringstream lines(ReadWholeFile(tracePath));
    for (std::string line; std::getline(lines, line);) {
        if (line.find("\"ev\":\"dialog\"") == std::string::npos) continue;
        const auto e = nlohmann::json::parse(line, nullptr, false);
        if (e.is_discarded()) continue;
        for (const auto& b : e["buttons"]) {
            if (b.value("answer", "") == "yes") place = std::make_pair(b.value("x", 0), b.value("y", 0));
        }
    }
    return place;
}

TEST(SdlDemo, TheTitleMenuLooksAsInTheHeadlessRunAndClicksStartTheStory) {
    std::vector<uint32_t> reference;
    int referenceHeight = 0;
    {
        DemoCopy demo(TSUMUGI_DEMO_DIR);
        // The frame written at the title menu: the last frame of the run is drawn after the menu has
        // been taken down as the engine shuts down.
        RunOptions options;
        options.inputScript = "wait idle\nframe title.png\n";
        const RunResult headless = RunHeadless(demo.Path(), options);
        ASSERT_EQ(headless.exitCode, 0) << headless.failure;
        const std::string bytes = ReadWholeFile(demo.PathOf("title.png"));
        std::string error;
        const auto image =
            tool::ReadPng(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), error);
        ASSERT_TRUE(image) << "title.png: " << error;
        ASSERT_EQ(image->width, 800);
        reference = image->pixels;
        referenceHeight = image->height;
    }

    DemoCopy demo(TSUMUGI_DEMO_DIR);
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

    std::atomic<bool> rested{false}, started{false}, advanced{false};
    std::vector<uint32_t> titleFrame;
    int titleHeight = 0;
    const int code = RunEngineWithPlayer(recorder, demo.Path(), [&](const std::atomic<bool>& done) {
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        rested = WaitUntil([&] { return recorder.RestFrame(pixels, w, h); }, done);
        if (rested) {
            // The title menu's rest frame is kept before the clicks change the picture.
            titleFrame = pixels;
            titleHeight = h;
            // The start item (320 x 60 from (240, 300)); then the page clicks, while the chapter title
            // and the first cross-fade take a few seconds of real time.
            started = ClickUntilTraced(400, 330 + kMenuBarHeight, tracePath,
                                       "\"what\":\"close\",\"screen\":\"title\"", done);
            if (started)
                advanced = ClickUntilTraced(400, 300 + kMenuBarHeight, tracePath, "\"message\":2", done);
        }
        // The close button, then "yes" on the game's own quit dialog once it is up.
        CloseUntilDone(done, [&] {
            if (const auto yes = YesButton(tracePath))
                PushClick(yes->first + kDialogButtonWidth / 2,
                          yes->second + kDialogButtonHeight / 2 + kMenuBarHeight);
        });
    });
    platform::trace::Close();

    EXPECT_EQ(code, 0);
    sdl.reset();
    ASSERT_TRUE(rested) << "the SDL run never came to rest on its title menu";
    ASSERT_EQ(titleFrame.size(), static_cast<size_t>(800) * static_cast<size_t>(titleHeight));
    ASSERT_EQ(titleHeight, referenceHeight);
    const std::string mismatch =
        CheckFrame("sdl-demo-title", titleFrame, 800, titleHeight, FrameHash(reference, 800, titleHeight));
    // On a mismatch the headless frame is written beside the SDL one, for a look at both.
    if (!mismatch.empty()) CheckFrame("sdl-demo-title-headless", reference, 800, titleHeight, "");
    EXPECT_EQ(mismatch, "") << "the SDL run composed another title menu than the headless run";
    EXPECT_TRUE(started) << "the pushed click on start closed the title menu";
    EXPECT_TRUE(advanced) << "the pushed click turned the first page";
}

}  // namespace
}  // namespace tsumugi::test

#endif  // TSUMUGI_DEMO_DIR
