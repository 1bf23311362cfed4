// The demo game on the SDL back-end (offscreen video driver): its first scenes play in real time up to
// the first click-wait, whose composed frame must be the headless run's, and a click pushed as the
// window system delivers it moves on to the second page.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "SdlPlayer.h"
#include "core/Menu.h"
#include "app/MessageDialogPanel.h"
#include "app/Shell.h"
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

TEST(SdlDemo, TheFirstPageLooksAsInTheHeadlessRunAndAClickTurnsIt) {
    std::vector<uint32_t> reference;
    int referenceHeight = 0;
    {
        DemoCopy demo(TSUMUGI_DEMO_DIR);
        RunOptions options;
        options.inputScript = "wait idle\n";
        const RunResult headless = RunHeadless(demo.Path(), options);
        ASSERT_EQ(headless.exitCode, 0) << headless.failure;
        reference = headless.platform->LastFrame();
        referenceHeight = headless.platform->FrameHeight();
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

    std::atomic<bool> rested{false}, advanced{false};
    const int code = RunEngineWithPlayer(recorder, demo.Path(), [&](const std::atomic<bool>& done) {
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        // The title card and the first cross-fade take a few seconds of real time.
        rested = WaitUntil([&] { return recorder.RestFrame(pixels, w, h); }, done);
        if (rested) advanced = ClickUntilTraced(400, 300 + kMenuBarHeight, tracePath, "\"message\":2", done);
        // The close button, then "yes" on the game's own quit dialog once it is up.
        CloseUntilDone(done, [&] {
            if (const auto yes = YesButton(tracePath))
                PushClick(yes->first + kDialogButtonWidth / 2,
                          yes->second + kDialogButtonHeight / 2 + kMenuBarHeight);
        });
    });
    platform::trace::Close();

    EXPECT_EQ(code, 0);
    ASSERT_TRUE(rested) << "the SDL run never came to its first click-wait";
    std::vector<uint32_t> frame;
    int width = 0, height = 0;
    ASSERT_TRUE(recorder.RestFrame(frame, width, height));
    sdl.reset();
    ASSERT_EQ(width, 800);
    ASSERT_EQ(height, referenceHeight);
    const std::string mismatch =
        CheckFrame("sdl-demo-first-page", frame, width, height, FrameHash(reference, 800, height));
    // On a mismatch the headless frame is written beside the SDL one, for a look at both.
    if (!mismatch.empty()) CheckFrame("sdl-demo-first-page-headless", reference, 800, height, "");
    EXPECT_EQ(mismatch, "") << "the SDL run composed another first page than the headless run";
    EXPECT_TRUE(advanced) << "the pushed click turned the page";
}

}  // namespace
}  // namespace tsumugi::test

#endif  // TSUMUGI_DEMO_DIR
