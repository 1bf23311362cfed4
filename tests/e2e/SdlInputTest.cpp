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

#include "app/Menu.h"
#include "app/Shell.h"
#include "platform/Trace.h"
#include "platform/sdl/SdlPlatform.h"
#include "support/FrameCheck.h"
#include "support/GameFolder.h"
#include "support/HeadlessRun.h"
#include "support/MessagePictures.h"
#include "support/ScenarioSource.h"
#include "support/TempDir.h"

namespace tsumugi::test {
namespace {

using namespace std::chrono_literals;
using platform::Platform;

// Hands every call to the SDL back-end and keeps the frame presented last when the engine first comes
// to rest (the first click-wait).
class RestFrameRecorder final : public Platform {
  public:
    explicit RestFrameRecorder(Platform& inner) : m_inner(inner) {}

    const char* Name() const override { return m_inner.Name(); }
    uint32_t TimeMs() override { return m_inner.TimeMs(); }
    void Sleep(uint32_t ms) override { m_inner.Sleep(ms); }
    void Post(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        m_inner.Post(message, wParam, lParam);
    }
    bool Peek(platform::Message& out, bool remove) override { return m_inner.Peek(out, remove); }
    bool TakeInRange(platform::Message& out, uint32_t first, uint32_t last) override {
        return m_inner.TakeInRange(out, first, last);
    }
    bool Get(platform::Message& out) override {
        NoteRest();
        return m_inner.Get(out);
    }
    void PostQuit(int exitCode) override { m_inner.PostQuit(exitCode); }
    bool WaitForMessage(uint32_t timeoutMs) override {
        NoteRest();
        return m_inner.WaitForMessage(timeoutMs);
    }
    void SetTimer(uint32_t id, uint32_t intervalMs) override { m_inner.SetTimer(id, intervalMs); }
    bool KillTimer(uint32_t id) override { return m_inner.KillTimer(id); }
    bool CreateMainWindow(const platform::WindowDesc& desc) override {
        return m_inner.CreateMainWindow(desc);
    }
    bool HasWindow() const override { return m_inner.HasWindow(); }
    void DestroyMainWindow() override { m_inner.DestroyMainWindow(); }
    void ShowMainWindow() override { m_inner.ShowMainWindow(); }
    void SetWindowTitle(const std::string& utf8) override { m_inner.SetWindowTitle(utf8); }
    void SetWindowGeometry(int x, int y, int width, int height, int menuBarHeight) override {
        m_inner.SetWindowGeometry(x, y, width, height, menuBarHeight);
    }
    void SetFullScreen(bool on) override { m_inner.SetFullScreen(on); }
    platform::SystemMetrics Metrics() override { return m_inner.Metrics(); }
    int DesktopBitsPerPixel() override { return m_inner.DesktopBitsPerPixel(); }
    int DesktopRefreshRate() override { return m_inner.DesktopRefreshRate(); }
    std::vector<platform::DisplayMode> DisplayModes() override { return m_inner.DisplayModes(); }
    void Present(const platform::FrameView& frame) override {
        {
            std::lock_guard lock(m_mutex);
            m_width = frame.width;
            m_height = frame.height;
            m_last.resize(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height));
            for (int y = 0; y < frame.height; ++y)
                std::copy_n(frame.pixels + static_cast<size_t>(y) * frame.pitch, frame.width,
                            m_last.begin() + static_cast<ptrdiff_t>(y) * frame.width);
        }
        m_inner.Present(frame);
    }
    void SetFrameLayout(const platform::FrameLayout& layout) override { m_inner.SetFrameLayout(layout); }
    platform::Presentation SetPresentation(bool accelerated) override {
        return m_inner.SetPresentation(accelerated);
    }
    bool ScreenSaverEnabled() override { return m_inner.ScreenSaverEnabled(); }
    void SetScreenSaverEnabled(bool on) override { m_inner.SetScreenSaverEnabled(on); }
    void ShowCursor(bool visible) override { m_inner.ShowCursor(visible); }
    void GetCursorPos(int& x, int& y) override { m_inner.GetCursorPos(x, y); }
    void SetCursorPos(int x, int y) override { m_inner.SetCursorPos(x, y); }
    void SetCapture(bool on) override { m_inner.SetCapture(on); }
    bool IsKeyDown(int virtualKey) override { return m_inner.IsKeyDown(virtualKey); }
    int MessageBox(const std::string& text, const std::string& caption,
                   platform::MessageBoxButtons buttons) override {
        return m_inner.MessageBox(text, caption, buttons);
    }
    void StartTextInput() override { m_inner.StartTextInput(); }
    void StopTextInput() override { m_inner.StopTextInput(); }
    bool OpenWithDesktop(const std::string& pathOrUrl) override { return m_inner.OpenWithDesktop(pathOrUrl); }

    // The frame at the first rest, once there was one.
    bool RestFrame(std::vector<uint32_t>& pixels, int& width, int& height) {
        std::lock_guard lock(m_mutex);
        if (!m_rested) return false;
        pixels = m_rest;
        width = m_restWidth;
        height = m_restHeight;
        return true;
    }

  private:
    void NoteRest() {
        std::lock_guard lock(m_mutex);
        if (m_rested || m_last.empty() || !EngineIsIdle()) return;
        m_rested = true;
        m_rest = m_last;
        m_restWidth = m_width;
        m_restHeight = m_height;
    }

    Platform& m_inner;
    std::mutex m_mutex;
    std::vector<uint32_t> m_last;
    int m_width = 0;
    int m_height = 0;
    bool m_rested = false;
    std::vector<uint32_t> m_rest;
    int m_restWidth = 0;
    int m_restHeight = 0;
};

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t Count(const std::string& text, const std::string& needle) {
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

void PushClick(int x, int y) {
    for (const bool down : {true, false}) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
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
    platform::SetPlatform(&recorder);

    std::atomic<bool> done{false}, rested{false}, advanced{false};
    std::thread player([&] {
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        for (int i = 0; i < 600 && !done && !rested; ++i) {
            rested = recorder.RestFrame(pixels, w, h);
            std::this_thread::sleep_for(100ms);
        }
        // A click in the middle of the game area (window point: below the 20-row menu strip), until the
        // second page has been printed.
        for (int attempt = 0; rested && attempt < 20 && !done && !advanced; ++attempt) {
            PushClick(400, 300 + kMenuBarHeight);
            for (int i = 0; i < 10 && !advanced; ++i) {
                std::this_thread::sleep_for(100ms);
                advanced = Slurp(tracePath).find("次のページ") != std::string::npos;
            }
        }
        while (!done) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
            std::this_thread::sleep_for(300ms);
        }
    });
    EngineOptions options;
    options.gameDir = game.Path();
    const auto previousDir = std::filesystem::current_path();
    const int code = RunEngine(options);
    std::filesystem::current_path(previousDir);
    done = true;
    player.join();
    platform::SetPlatform(nullptr);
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
    const std::string trace = Slurp(tracePath);
    EXPECT_GE(Count(trace, "\"ev\":\"input\",\"what\":\"left up\""), 1u);
}

}  // namespace
}  // namespace tsumugi::test
