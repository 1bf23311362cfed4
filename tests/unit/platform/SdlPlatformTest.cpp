// The SDL back-end on SDL's offscreen video driver: window and presentation, the queue and its timers,
// and the translation of SDL events (pushed here as a window system would deliver them) into messages.
#include <SDL.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/Keys.h"
#include "platform/sdl/SdlPlatform.h"
#include "support/TempDir.h"

#if defined(TSUMUGI_SANITIZED)
#include <dlfcn.h>

// SDL unloads the GL driver it opened when it shuts down, and the driver's globals, which still point at
// what it allocated for the process's lifetime, go with it: LeakSanitizer then reports all of that as
// leaked from an unknown module.  Keeping every library loaded lets the leak check see the real picture.
extern "C" int dlclose(void*) noexcept {
    // This definition replaces the C library's dlclose for the whole sanitized test process. Every
    // caller, SDL included, is told the close succeeded while the library stays mapped.
    return 0;
}
#endif

namespace tsumugi::platform {
namespace {

// The window is 64 wide and 48 + 8 = 56 high, with the menu strip on top. A window y of 20 is
// therefore game y 12, and y 2 is game y -6.
constexpr int kGameW = 64;
constexpr int kGameH = 48;
constexpr int kMenuH = 8;

// Sets an environment variable for the test's lifetime.
class ScopedEnv {
  public:
    // Whether the variable existed, and its old value, are recorded before anything is changed, so
    // the destructor can restore it exactly. A null value unsets the variable instead of setting
    // it.
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        m_had = std::getenv(name) != nullptr;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    // A variable that was absent before is unset again rather than set to an empty string.
    ~ScopedEnv() {
        if (m_had) {
            setenv(m_name.c_str(), m_old.c_str(), 1);
        } else {
            unsetenv(m_name.c_str());
        }
    }

  private:
    std::string m_name;
    std::string m_old;
    bool m_had = false;
};

class SdlPlatformTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The offscreen driver needs no display; another can be tried by hand through this variable.
        const char* driver = std::getenv("TSUMUGI_TEST_VIDEODRIVER");
        // The last argument, 1, overwrites any SDL_VIDEODRIVER already set in the environment, so
        // only TSUMUGI_TEST_VIDEODRIVER picks another driver.
        setenv("SDL_VIDEODRIVER", driver ? driver : "offscreen", 1);
        SdlPlatformOptions options;
        // Software presentation reads back exactly; whole-factor scaling keeps pixels unblended.
        options.acceleratedPresentation = false;
        options.integerScaling = true;
        std::string error;
        m_platform = CreateSdlPlatform(options, &error);
        // GTEST_SKIP in SetUp skips the test body. m_platform stays null, so no test body runs
        // without a back-end.
        if (!m_platform) GTEST_SKIP() << "no SDL video under the chosen driver: " << error;
    }

    // Showing the window queues messages such as focus and paint. Draining them here means each
    // test's expectations start from an empty queue.
    void OpenWindow() {
        WindowDesc desc;
        desc.titleUtf8 = "テスト";
        desc.width = kGameW;
        desc.height = kGameH;
        desc.menuBarHeight = kMenuH;
        ASSERT_TRUE(m_platform->CreateMainWindow(desc));
        m_platform->ShowMainWindow();
        Drain();
    }

    // Takes everything queued now, so that a test sees only what it causes.
    void Drain() {
        Message m;
        // Peek with true removes each message; the loop has no body and only empties the queue.
        while (m_platform->Peek(m, true)) {
        }
    }

    Message Next() {
        Message m;
        // On an empty queue this fails the test but still returns the default message, so the
        // caller's checks report against it instead of crashing.
        EXPECT_TRUE(m_platform->Peek(m, true)) << "no message waiting";
        return m;
    }

    SDL_Window* Window() { return SDL_GetWindowFromID(m_platform->WindowId()); }

    // SDL_PushEvent returns 1 when the event is queued and 0 or less when it is filtered or fails.
    // Anything but 1 fails the test with SDL's reason.
    void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

    void PushWindowEvent(Uint8 kind, int data1 = 0, int data2 = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = m_platform->WindowId();
        e.window.event = kind;
        e.window.data1 = data1;
        e.window.data2 = data2;
        Push(e);
    }

    // clicks carries SDL's click count: 2 turns a press into a double-click message, and 3 gives a
    // plain press again.
    void PushButton(Uint8 button, bool down, int x, int y, Uint8 clicks = 1) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = m_platform->WindowId();
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = clicks;
        e.button.x = x;
        e.button.y = y;
        Push(e);
    }

    // Reads the renderer's current output as ARGB8888 with a pitch of width * 4 bytes. If there is
    // no renderer or the read fails, the pixels stay 0.
    std::vector<uint32_t> ReadBack(int width, int height) {
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
        SDL_Renderer* renderer = SDL_GetRenderer(Window());
        EXPECT_NE(renderer, nullptr);
        if (renderer) {
            EXPECT_EQ(
                SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4),
                0)
                << SDL_GetError();
        }
        return pixels;
    }

    std::unique_ptr<SdlPlatform> m_platform;
};

// A frame of menu strip + game area where every pixel tells its position.
std::vector<uint32_t> PatternFrame(int width, int height) {
    // Red grows with x * 3 and green with y * 5, with a fixed blue of 0x40. For example, x = 2 and
    // y = 3 give 0xFF060F40.
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            pixels[y * width + x] = 0xFF000000u | (x * 3u) << 16 | (y * 5u) << 8 | 0x40u;
    }
    return pixels;
}

TEST_F(SdlPlatformTest, PresentedFrameFillsTheWindowAndScalesWithIt) {
    OpenWindow();
    EXPECT_TRUE(m_platform->HasWindow());
    EXPECT_EQ(m_platform->Metrics().cyMenu, kMenuH);
    EXPECT_FALSE(m_platform->AcceleratedPresentation());
    EXPECT_FALSE(m_platform->RendererName().empty());
    int w = 0, h = 0;
    SDL_GetWindowSize(Window(), &w, &h);
    EXPECT_EQ(w, kGameW);
    EXPECT_EQ(h, kGameH + kMenuH);

    const int frameH = kGameH + kMenuH;
    const std::vector<uint32_t> frame = PatternFrame(kGameW, frameH);
    m_platform->Present(FrameView{frame.data(), kGameW, frameH, kGameW});
    const std::vector<uint32_t> shown = ReadBack(kGameW, frameH);
    // A sample of every 7th row and every 5th column covers the whole frame, both the strip and
    // the game area, without comparing every pixel.
    for (int y = 0; y < frameH; y += 7) {
        for (int x = 0; x < kGameW; x += 5)
            ASSERT_EQ(shown[y * kGameW + x], frame[y * kGameW + x]) << x << "," << y;
    }

    // The player doubles the window: the same frame is shown again at twice the size.
    SDL_SetWindowSize(Window(), kGameW * 2, frameH * 2);
    // The resize is handled while the queue is drained, and that is when the last frame is
    // presented again at the new size. ReadBack runs only after it, without another Present.
    Drain();
    const std::vector<uint32_t> doubled = ReadBack(kGameW * 2, frameH * 2);
    for (int y = 0; y < frameH; y += 7) {
        for (int x = 0; x < kGameW; x += 5) {
            // At factor 2, frame pixel (x, y) covers window pixels 2x to 2x + 1 and 2y to 2y + 1.
            // Sampling the odd corner stays inside that block. For example, x = 5 and y = 7 are
            // read at column 11, row 15.
            ASSERT_EQ(doubled[(2 * y + 1) * kGameW * 2 + 2 * x + 1], frame[y * kGameW + x]) << x << "," << y;
        }
    }
}

TEST_F(SdlPlatformTest, FrameWithoutMenuRowsFillsOnlyTheGameArea) {
    OpenWindow();
    // A wider pitch than the width, as a sub-rectangle of a bigger buffer would have.
    const int pitch = kGameW + 16;
    std::vector<uint32_t> frame(static_cast<size_t>(pitch) * kGameH, 0xFFFFFFFFu);
    m_platform->Present(FrameView{frame.data(), kGameW, kGameH, pitch});
    const std::vector<uint32_t> shown = ReadBack(kGameW, kGameH + kMenuH);
    // The frame has only kGameH rows, so it is placed below the strip, and rows 0 to 7 stay black.
    // The mask drops alpha.
    EXPECT_EQ(shown[0] & 0xFFFFFF, 0u) << "menu strip stays black";
    EXPECT_EQ(shown[(kMenuH - 1) * kGameW + 10] & 0xFFFFFF, 0u);
    EXPECT_EQ(shown[kMenuH * kGameW + 10] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(shown[(kGameH + kMenuH - 1) * kGameW + kGameW - 1] & 0xFFFFFF, 0xFFFFFFu);

    // Frames that make no sense are refused without touching memory.
    m_platform->Present(FrameView{nullptr, kGameW, kGameH, kGameW});
    m_platform->Present(FrameView{frame.data(), kGameW, kGameH, kGameW - 1});
    m_platform->Present(FrameView{frame.data(), -5, kGameH, kGameW});
    m_platform->Present(FrameView{frame.data(), kGameW, 0, kGameW});
}

TEST_F(SdlPlatformTest, RendererInUseIsReportedAndSoftwareCanBeChosenAtRunTime) {
    // Default options: a GPU renderer where one can be made, software otherwise; either way it is named.
    m_platform.reset();
    std::string error;
    m_platform = CreateSdlPlatform(SdlPlatformOptions{}, &error);
    ASSERT_TRUE(m_platform) << error;
    OpenWindow();
    ASSERT_FALSE(m_platform->RendererName().empty());
    // Accelerated presentation is reported exactly when the renderer is not the one named
    // "software".
    EXPECT_EQ(m_platform->AcceleratedPresentation(), m_platform->RendererName() != "software");

    m_platform->SetAcceleratedPresentation(false);
    EXPECT_FALSE(m_platform->AcceleratedPresentation());
    EXPECT_EQ(m_platform->RendererName(), "software");
    const std::vector<uint32_t> frame(static_cast<size_t>(kGameW) * (kGameH + kMenuH), 0xFF336699u);
    m_platform->Present(FrameView{frame.data(), kGameW, kGameH + kMenuH, kGameW});
    // Index 100 is row 1, column 36. Reading the fill colour there shows the rebuilt software
    // renderer presents frames.
    EXPECT_EQ(ReadBack(kGameW, kGameH + kMenuH)[100] & 0xFFFFFF, 0x336699u);
    // Rebuilding the renderer asks the engine to draw again.
    bool paint = false;
    Message m;
    // The whole queue is scanned, because other messages may come before the Paint the rebuild
    // posts.
    while (m_platform->Peek(m, true))
        paint = paint || m.message == msg::Paint;
    EXPECT_TRUE(paint);
}

TEST_F(SdlPlatformTest, CreationFailsWithAReason) {
    std::string error;
    // The fixture's back-end is still alive here, so this attempt is refused with a reason that
    // says so.
    EXPECT_EQ(CreateSdlPlatform(&error), nullptr) << "SDL is process-wide: one back-end at a time";
    EXPECT_NE(error.find("already"), std::string::npos) << error;

    // Releasing the fixture's back-end lets the next attempts get as far as video setup.
    m_platform.reset();
    {
        // An unknown driver makes video setup fail, and the reason names the display. ScopedEnv
        // puts the test's driver back when the block ends.
        const ScopedEnv driver("SDL_VIDEODRIVER", "no-such-driver");
        error.clear();
        EXPECT_EQ(CreateSdlPlatform(&error), nullptr);
        EXPECT_NE(error.find("display"), std::string::npos) << error;
    }
    // A failed attempt leaves nothing behind that would refuse the next one.
    error.clear();
    EXPECT_NE(CreateSdlPlatform(&error), nullptr) << error;
}

TEST_F(SdlPlatformTest, TimerTicksAfterItsIntervalAndKeepsAtMostOnePending) {
    // Get blocks until timer 7 ticks. The tick's time is at least 30 ms after start.
    m_platform->SetTimer(7, 30);
    const uint32_t start = m_platform->TimeMs();
    Message m;
    ASSERT_TRUE(m_platform->Get(m));
    EXPECT_EQ(m.message, msg::Timer);
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_GE(m.time - start, 30u);

    // However long nobody looks, one tick waits; the next is due one interval after it was taken.
    m_platform->SetTimer(7, 150);
    // About two and a half intervals pass here, yet only one tick is waiting. Setting id 7 again
    // also changed its interval to 150.
    m_platform->Sleep(400);
    // Peek with false leaves the tick queued, so the removing Peek that follows finds that same
    // tick, and after it the queue is empty.
    ASSERT_TRUE(m_platform->Peek(m, false));
    EXPECT_EQ(m.message, msg::Timer);
    ASSERT_TRUE(m_platform->Peek(m, true));
    EXPECT_EQ(m.message, msg::Timer);
    EXPECT_FALSE(m_platform->Peek(m, true));

    // KillTimer reports whether the id was running, so a second kill of 7 gives false. With no
    // timer left, a 40 ms wait times out.
    EXPECT_TRUE(m_platform->KillTimer(7));
    EXPECT_FALSE(m_platform->KillTimer(7));
    EXPECT_FALSE(m_platform->WaitForMessage(40));
}

TEST_F(SdlPlatformTest, TimerTicksComeAfterPostedMessages) {
    m_platform->SetTimer(3, 10);
    // The timer is already due before the two posts, but the posts are still returned first, in
    // the order they were made.
    m_platform->Sleep(30);
    const uint32_t before = m_platform->TimeMs();
    // An lParam of -1 comes back as -1, so the signed value passes through the queue unchanged.
    m_platform->Post(0x0400, 1, -1);
    m_platform->Post(msg::WM_DSOUND_END, 0xFFFA, 2);
    EXPECT_TRUE(m_platform->WaitForMessage(0));

    Message m;
    ASSERT_TRUE(m_platform->Get(m));
    EXPECT_EQ(m.message, 0x0400u);
    EXPECT_EQ(m.lParam, -1);
    EXPECT_GE(m.time, before);
    ASSERT_TRUE(m_platform->Get(m));
    EXPECT_EQ(m.message, msg::WM_DSOUND_END);
    EXPECT_EQ(m.wParam, 0xFFFAu);
    ASSERT_TRUE(m_platform->Get(m));
    EXPECT_EQ(m.message, msg::Timer);
    EXPECT_EQ(m.wParam, 3u);
}

TEST_F(SdlPlatformTest, TakeInRangeSkipsOtherMessagesAndLeavesThemQueued) {
    m_platform->Post(msg::Paint, 0, 0);
    // MakePointParam(-1, -1) packs negative coordinates. The test only checks which message is
    // taken, not its point.
    m_platform->Post(msg::LButtonUp, 0, MakePointParam(-1, -1));
    m_platform->Post(msg::KeyDown, vk::Space, 1);
    Message m;
    // TakeInRange takes the first queued message whose number lies between the two bounds,
    // including both ends. It skips the Paint in front of it and leaves it in place.
    ASSERT_TRUE(m_platform->TakeInRange(m, msg::MouseMove, msg::XButtonDblClk));
    EXPECT_EQ(m.message, msg::LButtonUp);
    EXPECT_FALSE(m_platform->TakeInRange(m, msg::MouseMove, msg::XButtonDblClk));
    // Bounds given in reverse order take nothing. Paint and KeyDown are then still there, in their
    // original order.
    EXPECT_FALSE(m_platform->TakeInRange(m, 10, 1));
    ASSERT_TRUE(m_platform->Peek(m, true));
    EXPECT_EQ(m.message, msg::Paint);
    ASSERT_TRUE(m_platform->Peek(m, true));
    EXPECT_EQ(m.message, msg::KeyDown);
}

TEST_F(SdlPlatformTest, PostFromAnotherThreadWakesABlockedGet) {
    // With no timer running, Get waits in SDL without end; only the post's wake-up can end the wait.  A
    // watchdog ends a broken wait with a different message, so a failure shows instead of hanging.
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    // If the main thread has not set finished within 20 s, the watchdog pushes SDL_QUIT. Get then
    // returns with a different message, and the check on WM_WAVEOUT_END fails instead of the test
    // hanging.
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (!done.wait_for(lock, std::chrono::seconds(20), [&] { return finished; })) {
            SDL_Event e{};
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
        }
    });
    std::thread sound([this] {
        // The 50 ms delay makes the post arrive while Get is already waiting.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        m_platform->Post(msg::WM_WAVEOUT_END, 0, 3);
    });
    Message m;
    const bool got = m_platform->Get(m);
    {
        std::lock_guard<std::mutex> lock(mutex);
        // finished is set under the mutex before notify, so the watchdog's predicate sees it and
        // the watchdog leaves at once. Both threads are joined before any check, so neither
        // outlives the test.
        finished = true;
    }
    done.notify_all();
    sound.join();
    watchdog.join();
    EXPECT_TRUE(got);
    EXPECT_EQ(m.message, msg::WM_WAVEOUT_END);
    EXPECT_EQ(m.lParam, 3);
}

TEST_F(SdlPlatformTest, PostQuitEndsGet) {
    // Get returns false for the quit message and carries the exit code 3 in wParam.
    m_platform->PostQuit(3);
    Message m;
    EXPECT_FALSE(m_platform->Get(m));
    EXPECT_EQ(m.message, msg::Quit);
    EXPECT_EQ(m.wParam, 3u);
}

TEST_F(SdlPlatformTest, QueueNobodyEmptiesStopsGrowingButStillTakesQuit) {
    for (int i = 0; i < 10050; ++i)
        m_platform->Post(0x0400, static_cast<uintptr_t>(i), 0);
    m_platform->PostQuit(0);
    Message m;
    int taken = 0;
    while (m_platform->Get(m))
        ++taken;
    EXPECT_EQ(taken, 10000);
    EXPECT_EQ(m.message, msg::Quit);
}

TEST_F(SdlPlatformTest, CloseRequestsArriveAsCloseCommand) {
    OpenWindow();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    // The application quit event and the window's close event each arrive as the same close
    // command. Neither one ends Get.
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    for (int i = 0; i < 2; ++i) {
        Message m;
        ASSERT_TRUE(m_platform->Get(m));
        EXPECT_EQ(m.message, msg::SysCommand);
        EXPECT_EQ(m.wParam, SysCommandClose);
    }
}

TEST_F(SdlPlatformTest, KeyEventsArriveWithVirtualKeysAndFlags) {
    OpenWindow();
    struct KeyCase {
        Uint32 type;
        SDL_Keycode key;
        SDL_Scancode scancode;
        Uint16 mod;
        Uint8 repeat;
        uint32_t message;
        int virtualKey;
        intptr_t flags;
    };
    // lParam holds a repeat count of 1 in its low 16 bits, with flags above it. An SDL repeat, or
    // any key-up, adds WasDown. Alt held turns key messages into their Sys forms with AltDown.
    // Left Ctrl gives the generic Control code.
    const KeyCase cases[] = {
        {SDL_KEYDOWN, SDLK_F5, SDL_SCANCODE_F5, 0, 0, msg::KeyDown, vk::F1 + 4, 0},
        {SDL_KEYDOWN, SDLK_F5, SDL_SCANCODE_F5, 0, 1, msg::KeyDown, vk::F1 + 4, KeyFlagWasDown},
        {SDL_KEYUP, SDLK_F5, SDL_SCANCODE_F5, 0, 0, msg::KeyUp, vk::F1 + 4, KeyFlagWasDown},
        {SDL_KEYDOWN, SDLK_KP_7, SDL_SCANCODE_KP_7, KMOD_NUM, 0, msg::KeyDown, vk::Numpad0 + 7, 0},
        {SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, 0, msg::SysKeyDown, vk::Return,
         KeyFlagAltDown},
        {SDL_KEYUP, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, 0, msg::SysKeyUp, vk::Return,
         KeyFlagAltDown | KeyFlagWasDown},
        {SDL_KEYDOWN, SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL, 0, msg::KeyDown, vk::Control, 0},
    };
    for (const KeyCase& c : cases) {
        SDL_Event e{};
        e.type = c.type;
        e.key.windowID = m_platform->WindowId();
        e.key.state = c.type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = c.repeat;
        e.key.keysym.sym = c.key;
        e.key.keysym.scancode = c.scancode;
        e.key.keysym.mod = c.mod;
        Push(e);
        const Message m = Next();
        EXPECT_EQ(m.message, c.message) << vk::ToName(c.virtualKey);
        EXPECT_EQ(m.wParam, static_cast<uintptr_t>(c.virtualKey));
        EXPECT_EQ(m.lParam & 0xFFFF, 1) << "repeat count";
        EXPECT_EQ(m.lParam & ~intptr_t{0xFFFF}, c.flags) << vk::ToName(c.virtualKey);
    }
    // A key with no virtual-key code and a key for another window send nothing.
    SDL_Event other{};
    other.type = SDL_KEYDOWN;
    other.key.windowID = m_platform->WindowId();
    other.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    Push(other);
    other.key.windowID = m_platform->WindowId() + 100;
    other.key.keysym.scancode = SDL_SCANCODE_A;
    other.key.keysym.sym = SDLK_a;
    Push(other);
    Message m;
    EXPECT_FALSE(m_platform->Peek(m, true));
}

TEST_F(SdlPlatformTest, MouseEventsArriveInGameAreaCoordinates) {
    OpenWindow();
    struct ButtonCase {
        Uint8 button;
        bool down;
        int x, y;
        Uint8 clicks;
        uint32_t message;
        int gameX, gameY;
        uintptr_t keys;
    };
    // Game y is window y - 8. wParam lists the buttons still held after the event. The third press
    // leaves Left held, so it appears in every later row. Points outside the window are not
    // clamped: y 300 becomes 292.
    const ButtonCase cases[] = {
        {SDL_BUTTON_LEFT, true, 10, 20, 1, msg::LButtonDown, 10, 12, MouseKeyLeft},
        {SDL_BUTTON_LEFT, false, 10, 20, 1, msg::LButtonUp, 10, 12, 0},
        {SDL_BUTTON_LEFT, true, 10, 20, 2, msg::LButtonDblClk, 10, 12, MouseKeyLeft},
        {SDL_BUTTON_LEFT, false, 10, 20, 2, msg::LButtonUp, 10, 12, 0},
        {SDL_BUTTON_LEFT, true, 10, 20, 3, msg::LButtonDown, 10, 12,
         MouseKeyLeft},  // third press: down again
        {SDL_BUTTON_RIGHT, true, 3, 2, 1, msg::RButtonDown, 3, -6,
         MouseKeyLeft | MouseKeyRight},  // menu strip
        {SDL_BUTTON_RIGHT, false, 3, 2, 1, msg::RButtonUp, 3, -6, MouseKeyLeft},
        {SDL_BUTTON_MIDDLE, true, 63, 55, 1, msg::MButtonDown, 63, 47, MouseKeyLeft | MouseKeyMiddle},
        {SDL_BUTTON_MIDDLE, false, 63, 55, 2, msg::MButtonUp, 63, 47, MouseKeyLeft},
        {SDL_BUTTON_LEFT, false, 200, 300, 1, msg::LButtonUp, 200, 292, 0},  // released outside the window
    };
    for (const ButtonCase& c : cases) {
        PushButton(c.button, c.down, c.x, c.y, c.clicks);
        const Message m = Next();
        EXPECT_EQ(m.message, c.message) << c.x << "," << c.y;
        EXPECT_EQ(PointX(m.lParam), c.gameX);
        EXPECT_EQ(PointY(m.lParam), c.gameY);
        EXPECT_EQ(m.wParam, c.keys);
    }

    // The player doubles the window: window points map back onto the same game pixels.
    SDL_SetWindowSize(Window(), kGameW * 2, (kGameH + kMenuH) * 2);
    Drain();
    // With the window doubled, window (21, 41) becomes (10, 20) in the frame, then game (10, 12)
    // once the 8-row strip is taken off.
    PushButton(SDL_BUTTON_LEFT, true, 21, 41);
    Message m = Next();
    EXPECT_EQ(m.message, msg::LButtonDown);
    EXPECT_EQ(PointX(m.lParam), 10);
    EXPECT_EQ(PointY(m.lParam), 12);

    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = m_platform->WindowId();
    motion.motion.state = SDL_BUTTON_LMASK;
    motion.motion.x = 40;
    motion.motion.y = 100;
    // Motion (40, 100) maps to (20, 50 - 8 = 42). The motion's button mask gives MouseKeyLeft.
    Push(motion);
    m = Next();
    EXPECT_EQ(m.message, msg::MouseMove);
    EXPECT_EQ(m.wParam, MouseKeyLeft);
    EXPECT_EQ(PointX(m.lParam), 20);
    EXPECT_EQ(PointY(m.lParam), 42);

    for (const int notches : {1, -2}) {
        SDL_Event wheel{};
        wheel.type = SDL_MOUSEWHEEL;
        wheel.wheel.windowID = m_platform->WindowId();
        wheel.wheel.y = notches;
        wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        wheel.wheel.mouseX = 64;
        wheel.wheel.mouseY = 16;
        // The wheel's high word is notches * WheelDelta, and its low word is the held buttons:
        // Left is still down from the press above. (64, 16) maps to (32, 0).
        Push(wheel);
        m = Next();
        EXPECT_EQ(m.message, msg::MouseWheel);
        EXPECT_EQ(WheelDistance(m.wParam), notches * WheelDelta);
        EXPECT_EQ(m.wParam & 0xFFFF, MouseKeyLeft);
        EXPECT_EQ(PointX(m.lParam), 32);
        EXPECT_EQ(PointY(m.lParam), 0);
    }
}

// Full screen with a display mode larger than the game area: the presented frame holds the game area in
// its middle with black borders, and pointer positions are mapped back through that layout.
TEST_F(SdlPlatformTest, FrameLargerThanTheGameAreaIsShownWholeAndPointsMapThroughItsLayout) {
    OpenWindow();
    // The frame is 96 x 72, with the 64 x 48 game area placed at (16, 12). A 192 x 144 window
    // shows it at factor 2, and no menu strip is subtracted.
    m_platform->SetFrameLayout(FrameLayout{96, 72, 0, 16, 12, kGameW, kGameH, kGameW, kGameH});
    SDL_SetWindowSize(Window(), 192, 144);  // whole factor 2
    Drain();
    const std::vector<uint32_t> frame = PatternFrame(96, 72);
    m_platform->Present(FrameView{frame.data(), 96, 72, 96});
    const std::vector<uint32_t> shown = ReadBack(192, 144);
    EXPECT_EQ(shown[0], frame[0]);
    EXPECT_EQ(shown[143 * 192 + 191], frame[71 * 96 + 95]);
    // Frame pixel (26, 17) lies in the game area at (10, 5) and is shown at window (52, 34).
    EXPECT_EQ(shown[(24 + 10) * 192 + 32 + 20], frame[(12 + 5) * 96 + 16 + 10]);

    struct PointCase {
        int x, y, gameX, gameY;
    };
    // Window point / 2 gives the frame point, minus (16, 12) gives the game point. For example,
    // (53, 35) goes to (26, 17) and then (10, 5); (10, 10) goes to (5, 5) and then (-11, -7).
    const PointCase cases[] = {
        {32, 24, 0, 0},      // the game area's first pixel, past the frame's borders
        {53, 35, 10, 5},     // two window points per frame pixel
        {159, 119, 63, 47},  // its last pixel
        {10, 10, -11, -7},   // the frame's border: outside the game area
    };
    for (const PointCase& c : cases) {
        PushButton(SDL_BUTTON_LEFT, true, c.x, c.y);
        const Message m = Next();
        EXPECT_EQ(PointX(m.lParam), c.gameX) << c.x << "," << c.y;
        EXPECT_EQ(PointY(m.lParam), c.gameY) << c.x << "," << c.y;
        PushButton(SDL_BUTTON_LEFT, false, c.x, c.y);
        Next();
    }
    // A layout that cannot be right is ignored: the last good one stays in force.
    m_platform->SetFrameLayout(FrameLayout{96, 72, 0, 60, 12, kGameW, kGameH, kGameW, kGameH});
    PushButton(SDL_BUTTON_LEFT, true, 53, 35);
    const Message m = Next();
    EXPECT_EQ(PointX(m.lParam), 10);
    EXPECT_EQ(PointY(m.lParam), 5);
}

TEST_F(SdlPlatformTest, WindowEventsArriveAsWindowMessages) {
    OpenWindow();
    struct WindowCase {
        Uint8 kind;
        int data1, data2;
        std::vector<std::pair<uint32_t, uintptr_t>> expected;  // message and wParam, in order
    };
    const WindowCase cases[] = {
        {SDL_WINDOWEVENT_FOCUS_GAINED, 0, 0, {{msg::Activate, ActivateActive}}},
        {SDL_WINDOWEVENT_FOCUS_LOST, 0, 0, {{msg::Activate, ActivateInactive}}},
        {SDL_WINDOWEVENT_EXPOSED, 0, 0, {{msg::Paint, 0}}},
        {SDL_WINDOWEVENT_MOVED, 120, 80, {{msg::Moving, 0}, {msg::Move, 0}, {msg::ExitSizeMove, 0}}},
        {SDL_WINDOWEVENT_MINIMIZED, 0, 0, {{msg::Size, SizeMinimized}}},
        {SDL_WINDOWEVENT_MAXIMIZED, 0, 0, {{msg::Size, SizeMaximized}}},
        {SDL_WINDOWEVENT_RESTORED, 0, 0, {{msg::Size, SizeRestored}}},
    };
    // A move yields Moving, Move and ExitSizeMove in that order, with the new position in Move's
    // lParam. The empty Peek after each case shows that no other message follows.
    for (const WindowCase& c : cases) {
        PushWindowEvent(c.kind, c.data1, c.data2);
        for (const auto& [message, wParam] : c.expected) {
            const Message m = Next();
            EXPECT_EQ(m.message, message) << "window event " << int{c.kind};
            EXPECT_EQ(m.wParam, wParam) << "window event " << int{c.kind};
            if (message == msg::Move) {
                EXPECT_EQ(PointX(m.lParam), 120);
                EXPECT_EQ(PointY(m.lParam), 80);
            }
        }
        Message extra;
        EXPECT_FALSE(m_platform->Peek(extra, true)) << "window event " << int{c.kind};
    }
}

TEST_F(SdlPlatformTest, TypedTextArrivesAsShiftJisCharacters) {
    OpenWindow();
    m_platform->StartTextInput();
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = m_platform->WindowId();
    // Each typed character is turned into Shift-JIS and sent one byte per Char message, so "あA"
    // gives three messages.
    std::strcpy(e.text.text, "あA");
    Push(e);
    const uint8_t expected[] = {0x82, 0xA0, 0x41};
    for (const uint8_t byte : expected) {
        const Message m = Next();
        EXPECT_EQ(m.message, msg::Char);
        EXPECT_EQ(m.wParam, byte);
    }

    SDL_Event edit{};
    edit.type = SDL_TEXTEDITING;
    edit.edit.windowID = m_platform->WindowId();
    std::strcpy(edit.edit.text, "かな");
    edit.edit.start = 1;
    // A single ImeComposition message is sent. Composition then holds the UTF-8 text and, as
    // cursor, the event's start.
    Push(edit);
    const Message m = Next();
    EXPECT_EQ(m.message, msg::ImeComposition);
    EXPECT_EQ(m_platform->Composition().textUtf8, "かな");
    EXPECT_EQ(m_platform->Composition().cursor, 1);

    // The commit ends the composition before its characters arrive.
    SDL_Event commit{};
    commit.type = SDL_TEXTINPUT;
    commit.text.windowID = m_platform->WindowId();
    std::strcpy(commit.text.text, "仮");
    Push(commit);
    // The commit first clears the composition with its own message. The two Shift-JIS bytes of the
    // committed character follow it.
    EXPECT_EQ(Next().message, msg::ImeComposition);
    EXPECT_TRUE(m_platform->Composition().textUtf8.empty());
    EXPECT_EQ(Next().wParam, 0x89u);
    EXPECT_EQ(Next().wParam, 0xBCu);

    // Backspace types its character after its key press, as the field expects.
    SDL_Event back{};
    back.type = SDL_KEYDOWN;
    back.key.windowID = m_platform->WindowId();
    back.key.state = SDL_PRESSED;
    back.key.keysym.sym = SDLK_BACKSPACE;
    back.key.keysym.scancode = SDL_SCANCODE_BACKSPACE;
    Push(back);
    // The key press comes first, then a Char carrying the same code as vk::Back.
    EXPECT_EQ(Next().message, msg::KeyDown);
    const Message typed = Next();
    EXPECT_EQ(typed.message, msg::Char);
    EXPECT_EQ(typed.wParam, static_cast<uintptr_t>(vk::Back));

    m_platform->SetTextInputRect(10, 20, 2, 18);  // places the input method's window; no message
    Message none;
    EXPECT_FALSE(m_platform->Peek(none, true));
    m_platform->StopTextInput();
    // Stopping text input leaves no composition behind.
    EXPECT_TRUE(m_platform->Composition().textUtf8.empty());
}

TEST_F(SdlPlatformTest, FullScreenDropsTheMenuStripAndReturnsToTheWindow) {
    OpenWindow();
    // In full screen there is no menu strip, so cyMenu reads 0. Leaving it brings the strip's
    // height back.
    m_platform->SetFullScreen(true);
    EXPECT_TRUE(m_platform->IsFullScreen());
    EXPECT_EQ(m_platform->Metrics().cyMenu, 0);
    m_platform->SetFullScreen(false);
    Drain();
    EXPECT_EQ(m_platform->Metrics().cyMenu, kMenuH);
    // The window's height becomes the given height plus the given strip height, 48 + 12 = 60, not
    // kMenuH.
    m_platform->SetWindowGeometry(10, 20, kGameW, kGameH, 12);
    int w = 0, h = 0;
    SDL_GetWindowSize(Window(), &w, &h);
    EXPECT_EQ(w, kGameW);
    EXPECT_EQ(h, kGameH + 12);
}

TEST_F(SdlPlatformTest, DisplayDescribesTheDesktop) {
    const SystemMetrics metrics = m_platform->Metrics();
    EXPECT_GT(metrics.screenWidth, 0);
    EXPECT_GT(metrics.screenHeight, 0);
    // This back-end reports no frame or caption sizes: both read 0.
    EXPECT_EQ(metrics.cxFrame, 0);
    EXPECT_EQ(metrics.cyCaption, 0);
    const int bits = m_platform->DesktopBitsPerPixel();
    EXPECT_TRUE(bits == 16 || bits == 24 || bits == 32) << bits;
    const std::vector<DisplayMode> modes = m_platform->DisplayModes();
    ASSERT_FALSE(modes.empty());
    bool desktopListed = false;
    for (const DisplayMode& mode : modes) {
        EXPECT_GT(mode.width, 0);
        EXPECT_GT(mode.height, 0);
        // The desktop's own size and depth appear among the listed display modes.
        desktopListed = desktopListed || (mode.width == metrics.screenWidth &&
                                          mode.height == metrics.screenHeight && mode.bitsPerPixel == bits);
    }
    EXPECT_TRUE(desktopListed);
}

TEST_F(SdlPlatformTest, ScreenSaverFollowsTheEngine) {
    // The screen saver starts enabled, and each later call is reflected as soon as it is made.
    EXPECT_TRUE(m_platform->ScreenSaverEnabled()) << "the desktop's setting is kept at start";
    m_platform->SetScreenSaverEnabled(false);
    EXPECT_FALSE(m_platform->ScreenSaverEnabled());
    m_platform->SetScreenSaverEnabled(true);
    EXPECT_TRUE(m_platform->ScreenSaverEnabled());
}

TEST_F(SdlPlatformTest, CursorPositionIsInGameAreaCoordinates) {
    OpenWindow();
    SDL_SetWindowSize(Window(), kGameW * 2, (kGameH + kMenuH) * 2);
    Drain();
    // In the doubled window, game (20, 30) is window (40, 76), because (30 + 8) * 2 = 76. Reading
    // the position back maps it through the same layout.
    m_platform->SetCursorPos(20, 30);
    int x = 0, y = 0;
    m_platform->GetCursorPos(x, y);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 30);
}

TEST_F(SdlPlatformTest, MessageBoxWithoutADisplayPrintsAndAnswersTheFirstButton) {
    const ScopedEnv noX("DISPLAY", nullptr);
    const ScopedEnv noWayland("WAYLAND_DISPLAY", nullptr);
    ::testing::internal::CaptureStderr();
    // With neither display variable set, the message and title are printed to stderr. The answer
    // is the first button's, which is Yes for YesNo.
    const int answer = m_platform->MessageBox("終了しますか？", "題名", MessageBoxButtons::YesNo);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, MessageBoxYes);
    EXPECT_NE(printed.find("終了しますか？"), std::string::npos) << printed;
    EXPECT_NE(printed.find("題名"), std::string::npos) << printed;
}

std::string WaitForFile(const std::string& path) {
    // Polls up to 500 times, 10 ms apart, until the file is non-empty. An empty string after that
    // means the opener never wrote it.
    for (int i = 0; i < 500; ++i) {
        struct stat st {};
        if (stat(path.c_str(), &st) == 0 && st.st_size > 0) {
            // The opener writes a temporary file and then renames it into place. The short pause
            // before reading is a margin on top of that.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::ifstream in(path);
            std::stringstream text;
            text << in.rdbuf();
            return text.str();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

TEST_F(SdlPlatformTest, OpenWithDesktopPassesTheTargetAsOneArgument) {
    test::TempDir bin;
    const std::string log = bin.PathOf("args.txt");
    // A stand-in opener that records how many arguments it got, each one on its own line, and whether it
    // inherited a descriptor of the game's.
    const std::string script =
        "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done;"
        " if [ -e /proc/$$/fd/250 ]; then echo inherited; fi; } > '" +
        log + ".tmp' && mv '" + log + ".tmp' '" + log + "'\n";
    ASSERT_TRUE(bin.WriteFile("xdg-open", script));
    // Descriptor 250 is left open on /dev/null. The expected logs have no "inherited" line, so the
    // opener must not receive it.
    const int gameFile = open("/dev/null", O_RDONLY);
    ASSERT_EQ(dup2(gameFile, 250), 250);
    close(gameFile);
    ASSERT_EQ(chmod(bin.PathOf("xdg-open").c_str(), 0755), 0);
    // The temporary directory goes first on PATH, so the xdg-open found there is the recording
    // script.
    const std::string path = bin.Path() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
    {
        const ScopedEnv env("PATH", path.c_str());
        ASSERT_TRUE(m_platform->OpenWithDesktop("help file.chm; touch pwned $(id)"));
        // A count of 1 and the unchanged text show that spaces, ";" and "$(id)" reach the opener
        // as one literal argument.
        EXPECT_EQ(WaitForFile(log), "1\nhelp file.chm; touch pwned $(id)\n");
        std::remove(log.c_str());
        ASSERT_TRUE(m_platform->OpenWithDesktop("--version"));
        // A target beginning with "-" is passed as "./--version", so the opener cannot read it as
        // one of its options.
        EXPECT_EQ(WaitForFile(log), "1\n./--version\n");
    }
    close(250);
    test::TempDir empty;
    const ScopedEnv env("PATH", empty.Path().c_str());
    // With no opener on PATH the call returns false, and an empty target is refused too.
    EXPECT_FALSE(m_platform->OpenWithDesktop("https://example.invalid/"));
    EXPECT_FALSE(m_platform->OpenWithDesktop(""));
}

}  // namespace
}  // namespace tsumugi::platform
