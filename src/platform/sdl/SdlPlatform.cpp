#include "platform/sdl/SdlPlatform.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/Keys.h"
#include "platform/ShiftJis.h"
#include "platform/Viewport.h"
#include "platform/sdl/SdlKeyMap.h"

extern char** environ;

namespace tsumugi::platform {
namespace {

std::atomic<bool> g_SdlPlatformAlive{false};

constexpr uint32_t kNoTimer = UINT32_MAX;
// The classic window timer's bounds: shorter intervals are raised to 10 ms, longer ones cut so that
// due times stay comparable on the wrapping 32-bit clock.
constexpr uint32_t kMinTimerInterval = 10;
constexpr uint32_t kMaxTimerInterval = 0x7FFFFFFF;
// Like the classic queue, a queue that nobody empties stops taking posts instead of growing for ever.
constexpr size_t kMaxQueuedMessages = 10000;
constexpr int kMaxTextureExtent = 16384;
// The composition-string-changed flag of the composition message; 0 says the composition was cleared.
constexpr intptr_t kCompositionChanged = 0x0008;

bool InRange(uint32_t message, uint32_t first, uint32_t last) {
    return message >= first && message <= last;
}

// True when `due` has been reached at `now` on the wrapping clock.
bool Reached(uint32_t now, uint32_t due) {
    return static_cast<int32_t>(now - due) >= 0;
}

int ClampToInt16(int v) {
    return std::clamp(v, -32768, 32767);
}

// The pixel depth a desktop reports for a format: the storage size, so that 32-bit modes say 32 as the
// game expects rather than the 24 bits of colour they carry.
int BitsPerPixel(Uint32 format) {
    if (format == SDL_PIXELFORMAT_UNKNOWN) return 32;
    if (const int bytes = SDL_BYTESPERPIXEL(format); bytes > 0 && !SDL_ISPIXELFORMAT_FOURCC(format))
        return bytes * 8;
    return SDL_BITSPERPIXEL(format);
}

uintptr_t ButtonMaskToKeys(Uint32 mask) {
    uintptr_t keys = 0;
    if (mask & SDL_BUTTON_LMASK) keys |= MouseKeyLeft;
    if (mask & SDL_BUTTON_RMASK) keys |= MouseKeyRight;
    if (mask & SDL_BUTTON_MMASK) keys |= MouseKeyMiddle;
    return keys;
}

bool JapaneseLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return std::strncmp(value, "ja", 2) == 0;
    }
    return false;
}

}  // namespace

// --- Creation and teardown ------------------------------------------------------------------------------

std::unique_ptr<SdlPlatform> CreateSdlPlatform(const SdlPlatformOptions& options, std::string* error) {
    auto fail = [error](std::string reason) {
        if (error) *error = std::move(reason);
        return std::unique_ptr<SdlPlatform>();
    };
    if (g_SdlPlatformAlive.exchange(true)) return fail("an SDL back-end is already running in this process");

    // Ctrl+C and termination signals keep their ordinary meaning; closing the window is asked through
    // the close message only (not a second time through SDL's quit event); the activating click reaches
    // the engine, which decides itself to swallow it; a full-screen window stays up when it loses focus;
    // and the screen saver keeps the desktop's setting until the engine changes it.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");

    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::string reason = std::string("cannot open the display: ") + SDL_GetError();
        g_SdlPlatformAlive.store(false);
        return fail(std::move(reason));
    }
    auto undo = [](std::string reason) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        if (SDL_WasInit(0) == 0) SDL_Quit();
        g_SdlPlatformAlive.store(false);
        return reason;
    };
    if (SDL_GetNumVideoDisplays() < 1) return fail(undo("the video driver reports no display"));
    const Uint32 wakeEvent = SDL_RegisterEvents(1);
    if (wakeEvent == static_cast<Uint32>(-1)) return fail(undo("SDL has no user event left"));
    // SDL starts text input with the video subsystem; keys go to the game, not to an input method, until
    // the engine opens its input field.
    SDL_StopTextInput();
    return std::unique_ptr<SdlPlatform>(new SdlPlatform(options, wakeEvent));
}

std::unique_ptr<Platform> CreateSdlPlatform(std::string* error) {
    return CreateSdlPlatform(SdlPlatformOptions{}, error);
}

SdlPlatform::SdlPlatform(const SdlPlatformOptions& options, uint32_t wakeEventType)
    : m_options(options), m_startTicks(SDL_GetTicks64()), m_wakeEventType(wakeEventType) {}

SdlPlatform::~SdlPlatform() {
    m_audio.Close();
    DestroyMainWindow();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (SDL_WasInit(0) == 0) SDL_Quit();
    g_SdlPlatformAlive.store(false);
}

// --- Clock ----------------------------------------------------------------------------------------------

uint32_t SdlPlatform::TimeMs() {
    return static_cast<uint32_t>(SDL_GetTicks64() - m_startTicks);
}

void SdlPlatform::Sleep(uint32_t ms) {
    SDL_Delay(ms);
}

// --- Message queue --------------------------------------------------------------------------------------

void SdlPlatform::Enqueue(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    const Message m{message, wParam, lParam, TimeMs()};
    std::lock_guard<std::mutex> lock(m_queueMutex);
    if (m_queue.size() >= kMaxQueuedMessages && message != msg::Quit) return;
    m_queue.push_back(m);
}

void SdlPlatform::Post(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    Enqueue(message, wParam, lParam);
    // Wake a Get blocked in SDL's wait.  One wake event in flight is enough: the main thread clears the
    // flag when it takes the event and looks at the queue afterwards, so no post is missed.
    if (!m_wakePending.exchange(true)) {
        SDL_Event wake{};
        wake.type = m_wakeEventType;
        if (SDL_PushEvent(&wake) != 1) m_wakePending.store(false);
    }
}

void SdlPlatform::PostQuit(int exitCode) {
    Post(msg::Quit, static_cast<uintptr_t>(exitCode), 0);
}

bool SdlPlatform::Peek(Message& out, bool remove) {
    PumpSdlEvents();
    return NextMessage(out, 0, UINT32_MAX, remove);
}

bool SdlPlatform::TakeInRange(Message& out, uint32_t first, uint32_t last) {
    PumpSdlEvents();
    return NextMessage(out, first, last, true);
}

bool SdlPlatform::Get(Message& out) {
    for (;;) {
        PumpSdlEvents();
        if (NextMessage(out, 0, UINT32_MAX, true)) return out.message != msg::Quit;
        WaitForSdlEvent(MsUntilNextTimer());
    }
}

bool SdlPlatform::WaitForMessage(uint32_t timeoutMs) {
    const uint32_t start = TimeMs();
    for (;;) {
        PumpSdlEvents();
        if (HasQueuedMessage() || DueTimer()) return true;
        const uint32_t elapsed = TimeMs() - start;
        if (elapsed >= timeoutMs) return false;
        WaitForSdlEvent(std::min(timeoutMs - elapsed, MsUntilNextTimer()));
    }
}

bool SdlPlatform::NextMessage(Message& out, uint32_t first, uint32_t last, bool remove) {
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
            if (!InRange(it->message, first, last)) continue;
            out = *it;
            if (remove) m_queue.erase(it);
            return true;
        }
    }
    // A timer tick is made only when nothing queued qualifies: ticks come after every posted message.
    if (!InRange(msg::Timer, first, last)) return false;
    WindowTimer* timer = DueTimer();
    if (!timer) return false;
    out = Message{msg::Timer, timer->id, 0, TimeMs()};
    if (remove) timer->due = out.time + timer->intervalMs;
    return true;
}

bool SdlPlatform::HasQueuedMessage() {
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return !m_queue.empty();
}

SdlPlatform::WindowTimer* SdlPlatform::DueTimer() {
    const uint32_t now = TimeMs();
    WindowTimer* best = nullptr;
    for (WindowTimer& t : m_timers) {
        if (!Reached(now, t.due)) continue;
        if (!best || static_cast<int32_t>(t.due - best->due) < 0) best = &t;
    }
    return best;
}

uint32_t SdlPlatform::MsUntilNextTimer() {
    const uint32_t now = TimeMs();
    uint32_t wait = kNoTimer;
    for (const WindowTimer& t : m_timers) {
        const uint32_t left = Reached(now, t.due) ? 0 : t.due - now;
        wait = std::min(wait, left);
    }
    return wait;
}

void SdlPlatform::SetTimer(uint32_t id, uint32_t intervalMs) {
    const uint32_t interval = std::clamp(intervalMs, kMinTimerInterval, kMaxTimerInterval);
    const uint32_t due = TimeMs() + interval;
    for (WindowTimer& t : m_timers) {
        if (t.id == id) {
            t = WindowTimer{id, interval, due};
            return;
        }
    }
    m_timers.push_back(WindowTimer{id, interval, due});
}

bool SdlPlatform::KillTimer(uint32_t id) {
    const auto it =
        std::find_if(m_timers.begin(), m_timers.end(), [id](const WindowTimer& t) { return t.id == id; });
    if (it == m_timers.end()) return false;
    m_timers.erase(it);
    return true;
}

void SdlPlatform::PumpSdlEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event) == 1)
        HandleSdlEvent(event);
}

void SdlPlatform::WaitForSdlEvent(uint32_t timeoutMs) {
    if (timeoutMs == 0) return;
    SDL_Event event;
    const int got =
        timeoutMs == kNoTimer
            ? SDL_WaitEvent(&event)
            : SDL_WaitEventTimeout(&event, static_cast<int>(std::min<uint32_t>(timeoutMs, INT_MAX)));
    if (got == 1) {
        HandleSdlEvent(event);
    } else if (timeoutMs == kNoTimer) {
        // An endless wait only fails when SDL itself is broken; do not spin on it.
        SDL_Delay(10);
    }
}

// --- Event translation ----------------------------------------------------------------------------------

bool SdlPlatform::IsOurWindow(uint32_t windowId) const {
    return m_window && (windowId == 0 || windowId == SDL_GetWindowID(m_window));
}

uint32_t SdlPlatform::WindowId() const {
    return m_window ? SDL_GetWindowID(m_window) : 0;
}

uintptr_t SdlPlatform::MouseKeyFlags() const {
    const SDL_Keymod mod = SDL_GetModState();
    uintptr_t keys = m_mouseButtons;
    if (mod & KMOD_SHIFT) keys |= MouseKeyShift;
    if (mod & KMOD_CTRL) keys |= MouseKeyControl;
    return keys;
}

void SdlPlatform::HandleSdlEvent(const SDL_Event& event) {
    if (event.type == m_wakeEventType) {
        m_wakePending.store(false);
        return;
    }
    switch (event.type) {
        case SDL_QUIT:
            // The engine asks the player before it ends, as for the window's close button.
            Enqueue(msg::SysCommand, SysCommandClose, 0);
            break;
        case SDL_WINDOWEVENT:
            if (IsOurWindow(event.window.windowID)) HandleWindowEvent(event.window);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (IsOurWindow(event.key.windowID)) HandleKeyEvent(event.key);
            break;
        case SDL_TEXTINPUT:
            if (IsOurWindow(event.text.windowID)) HandleTextInput(event.text.text);
            break;
        case SDL_TEXTEDITING:
            if (IsOurWindow(event.edit.windowID)) {
                m_composition.textUtf8.assign(event.edit.text,
                                              strnlen(event.edit.text, sizeof event.edit.text));
                m_composition.cursor = event.edit.start;
                Enqueue(msg::ImeComposition, 0, m_composition.textUtf8.empty() ? 0 : kCompositionChanged);
            }
            break;
        case SDL_MOUSEMOTION:
            if (IsOurWindow(event.motion.windowID)) {
                m_warpPending = false;
                m_mouseButtons = ButtonMaskToKeys(event.motion.state);
                const ViewportPoint p = WindowPointToGame(event.motion.x, event.motion.y);
                Enqueue(msg::MouseMove, MouseKeyFlags(), MakePointParam(p.x, p.y));
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (IsOurWindow(event.button.windowID)) HandleMouseButton(event.button);
            break;
        case SDL_MOUSEWHEEL:
            // SDL gathers fine-grained scrolling into whole notches in `y`; the engine acts once per notch
            // message, so fractions must not reach it one by one.
            if (IsOurWindow(event.wheel.windowID) && event.wheel.y != 0) {
                int notches = event.wheel.y;
                if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
                const int distance = std::clamp(notches, -273, 273) * WheelDelta;  // fits the 16-bit field
                const ViewportPoint p = WindowPointToGame(event.wheel.mouseX, event.wheel.mouseY);
                Enqueue(msg::MouseWheel, MakeWheelParam(distance, MouseKeyFlags()), MakePointParam(p.x, p.y));
            }
            break;
        case SDL_RENDER_DEVICE_RESET:
            // Every texture died with the device: build the renderer again and have the engine redraw.
            if (m_window) {
                DestroyRenderer();
                CreateRenderer();
                Enqueue(msg::Paint, 0, 0);
            }
            break;
        default:
            break;
    }
}

void SdlPlatform::HandleWindowEvent(const SDL_WindowEvent& event) {
    int w = 0, h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    const intptr_t size = MakePointParam(w, h);
    switch (event.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: {
            // A focus that came with a button held over the game area is an activating click.
            uintptr_t kind = ActivateActive;
            if (SDL_GetGlobalMouseState(nullptr, nullptr) &
                (SDL_BUTTON_LMASK | SDL_BUTTON_RMASK | SDL_BUTTON_MMASK)) {
                int mx = 0, my = 0;
                SDL_GetMouseState(&mx, &my);
                const ViewportPoint p = WindowPointToGame(mx, my);
                const FrameLayout layout = PointerLayout();
                if (p.x >= 0 && p.y >= 0 && p.x < layout.areaWidth && p.y < layout.areaHeight)
                    kind = ActivateClickActive;
            }
            Enqueue(msg::Activate, kind, 0);
            break;
        }
        case SDL_WINDOWEVENT_FOCUS_LOST:
            m_mouseButtons = 0;
            Enqueue(msg::Activate, ActivateInactive, 0);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            Enqueue(msg::SysCommand, SysCommandClose, 0);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            RedrawLastFrame();
            Enqueue(msg::Paint, 0, 0);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            RedrawLastFrame();
            break;
        case SDL_WINDOWEVENT_MOVED: {
            if (!m_fullScreen) {
                m_windowX = event.data1;
                m_windowY = event.data2;
            }
            // SDL reports a finished move only, so each one is a whole drag: its start, its end position
            // and its end, which lets the engine resume what it paused for the drag.
            const intptr_t pos = MakePointParam(event.data1, event.data2);
            Enqueue(msg::Moving, 0, pos);
            Enqueue(msg::Move, 0, pos);
            Enqueue(msg::ExitSizeMove, 0, 0);
            break;
        }
        case SDL_WINDOWEVENT_MINIMIZED:
            Enqueue(msg::Size, SizeMinimized, size);
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
            // The engine answers a maximise with full screen; the desktop full screen itself is no request.
            if (!m_fullScreen) Enqueue(msg::Size, SizeMaximized, size);
            break;
        case SDL_WINDOWEVENT_RESTORED:
            Enqueue(msg::Size, SizeRestored, size);
            break;
        default:
            break;
    }
}

void SdlPlatform::HandleKeyEvent(const SDL_KeyboardEvent& event) {
    const int key = VirtualKeyFromSdl(event.keysym.sym, event.keysym.scancode, event.keysym.mod);
    if (key == 0) return;
    const bool down = event.type == SDL_KEYDOWN;
    const bool alt = (event.keysym.mod & KMOD_ALT) != 0;
    intptr_t lParam = 1;  // repeat count: SDL reports every repeat as its own event
    if (alt) lParam |= KeyFlagAltDown;
    // A release always follows a held key; a press is "was down" when it is an auto-repeat.
    if (!down || event.repeat) lParam |= KeyFlagWasDown;
    const uint32_t message =
        alt ? (down ? msg::SysKeyDown : msg::SysKeyUp) : (down ? msg::KeyDown : msg::KeyUp);
    Enqueue(message, static_cast<uintptr_t>(key), lParam);
    // The editing keys type their control characters, as the text field expects of every back-end.
    if (down && !alt && SDL_IsTextInputActive() &&
        (key == vk::Back || key == vk::Tab || key == vk::Return || key == vk::Escape))
        Enqueue(msg::Char, static_cast<uintptr_t>(key), 1);
}

void SdlPlatform::HandleMouseButton(const SDL_MouseButtonEvent& event) {
    uintptr_t bit = 0;
    uint32_t base = 0;  // the button's down message; up and double click follow it
    switch (event.button) {
        case SDL_BUTTON_LEFT:
            bit = MouseKeyLeft;
            base = msg::LButtonDown;
            break;
        case SDL_BUTTON_RIGHT:
            bit = MouseKeyRight;
            base = msg::RButtonDown;
            break;
        case SDL_BUTTON_MIDDLE:
            bit = MouseKeyMiddle;
            base = msg::MButtonDown;
            break;
        default:
            return;  // side buttons mean nothing to the engine
    }
    uint32_t message = base + 1;
    if (event.state == SDL_PRESSED) {
        m_mouseButtons |= bit;
        // SDL counts 1, 2, 3, ... for quick presses; the classic sequence is down, double, down, double.
        message = (event.clicks >= 2 && event.clicks % 2 == 0) ? base + 2 : base;
    } else {
        m_mouseButtons &= ~bit;
    }
    const ViewportPoint p = WindowPointToGame(event.x, event.y);
    Enqueue(message, MouseKeyFlags(), MakePointParam(p.x, p.y));
}

void SdlPlatform::HandleTextInput(const char* utf8) {
    // A commit ends the composition before its characters arrive, whatever order the input method
    // reports the two in.
    if (!m_composition.textUtf8.empty()) {
        m_composition = TextComposition{};
        Enqueue(msg::ImeComposition, 0, 0);
    }
    const std::string sjis = Utf8ToSjis(std::string_view(utf8, strnlen(utf8, SDL_TEXTINPUTEVENT_TEXT_SIZE)));
    for (const char c : sjis)
        Enqueue(msg::Char, static_cast<uint8_t>(c), 1);
}

// --- Window ---------------------------------------------------------------------------------------------

bool SdlPlatform::CreateMainWindow(const WindowDesc& desc) {
    if (desc.width < 1 || desc.width > kMaxTextureExtent || desc.height < 1 ||
        desc.height > kMaxTextureExtent || desc.menuBarHeight < 0 || desc.menuBarHeight > kMaxTextureExtent) {
        std::fprintf(stderr, "tsumugi: invalid window size %dx%d (menu %d)\n", desc.width, desc.height,
                     desc.menuBarHeight);
        return false;
    }
    if (m_window) DestroyMainWindow();
    m_gameWidth = desc.width;
    m_gameHeight = desc.height;
    m_menuHeight = desc.menuBarHeight;
    m_windowX = desc.x;
    m_windowY = desc.y;
    m_title = desc.titleUtf8;

    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (m_fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    m_window = SDL_CreateWindow(m_title.c_str(), desc.x, desc.y, desc.width, desc.height + desc.menuBarHeight,
                                flags);
    if (!m_window) {
        std::fprintf(stderr, "tsumugi: cannot create the window: %s\n", SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(m_window, std::max(1, desc.width / 4),
                             std::max(1, (desc.height + desc.menuBarHeight) / 4));
    if (!CreateRenderer()) {
        SDL_DestroyWindow(m_window);
        m_window = nullptr;
        return false;
    }
    return true;
}

void SdlPlatform::DestroyMainWindow() {
    DestroyRenderer();
    if (m_window) SDL_DestroyWindow(m_window);
    m_window = nullptr;
    m_mouseButtons = 0;
    m_warpPending = false;
}

void SdlPlatform::ShowMainWindow() {
    if (!m_window) return;
    SDL_ShowWindow(m_window);
    SDL_RaiseWindow(m_window);
}

void SdlPlatform::SetWindowTitle(const std::string& utf8) {
    m_title = utf8;
    if (m_window) SDL_SetWindowTitle(m_window, m_title.c_str());
}

void SdlPlatform::SetWindowGeometry(int x, int y, int width, int height, int menuBarHeight) {
    if (width < 1 || width > kMaxTextureExtent || height < 1 || height > kMaxTextureExtent ||
        menuBarHeight < 0 || menuBarHeight > kMaxTextureExtent) {
        return;
    }
    m_windowX = x;
    m_windowY = y;
    m_gameWidth = width;
    m_gameHeight = height;
    m_menuHeight = menuBarHeight;
    // In full screen the geometry waits for the return to the window.
    if (m_window && !m_fullScreen) ApplyWindowedGeometry();
}

void SdlPlatform::ApplyWindowedGeometry() {
    if (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MAXIMIZED) SDL_RestoreWindow(m_window);
    SDL_SetWindowMinimumSize(m_window, std::max(1, m_gameWidth / 4),
                             std::max(1, (m_gameHeight + m_menuHeight) / 4));
    SDL_SetWindowSize(m_window, m_gameWidth, m_gameHeight + m_menuHeight);
    SDL_SetWindowPosition(m_window, m_windowX, m_windowY);
}

void SdlPlatform::SetFullScreen(bool on) {
    if (on == m_fullScreen) return;
    m_fullScreen = on;
    if (!m_window) return;
    if (on) {
        if (SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            std::fprintf(stderr, "tsumugi: cannot switch to full screen: %s\n", SDL_GetError());
            m_fullScreen = false;
            return;
        }
    } else {
        SDL_SetWindowFullscreen(m_window, 0);
        ApplyWindowedGeometry();
    }
    // The kept frame has the other shape (with or without the menu strip); show black until the engine
    // presents again, as the classic switch paints the client area black.
    m_haveFrame = false;
    RedrawLastFrame();
}

SystemMetrics SdlPlatform::Metrics() {
    SystemMetrics m;
    m.cyMenu = m_fullScreen ? 0 : m_menuHeight;
    const int display = m_window ? std::max(0, SDL_GetWindowDisplayIndex(m_window)) : 0;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(display, &mode) == 0) {
        m.screenWidth = mode.w;
        m.screenHeight = mode.h;
    }
    return m;
}

int SdlPlatform::DesktopBitsPerPixel() {
    const int display = m_window ? std::max(0, SDL_GetWindowDisplayIndex(m_window)) : 0;
    SDL_DisplayMode mode;
    return SDL_GetDesktopDisplayMode(display, &mode) == 0 ? BitsPerPixel(mode.format) : 32;
}

int SdlPlatform::DesktopRefreshRate() {
    const int display = m_window ? std::max(0, SDL_GetWindowDisplayIndex(m_window)) : 0;
    SDL_DisplayMode mode;
    return SDL_GetDesktopDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
}

std::vector<DisplayMode> SdlPlatform::DisplayModes() {
    const int display = m_window ? std::max(0, SDL_GetWindowDisplayIndex(m_window)) : 0;
    std::vector<DisplayMode> modes;
    const int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(display, i, &mode) != 0 || mode.w <= 0 || mode.h <= 0) continue;
        modes.push_back(DisplayMode{mode.w, mode.h, BitsPerPixel(mode.format), mode.refresh_rate});
    }
    // Some drivers list nothing usable (the offscreen one lists an empty mode); the desktop's own mode is
    // always there.
    SDL_DisplayMode desktop;
    if (modes.empty() && SDL_GetDesktopDisplayMode(display, &desktop) == 0 && desktop.w > 0 &&
        desktop.h > 0) {
        modes.push_back(
            DisplayMode{desktop.w, desktop.h, BitsPerPixel(desktop.format), desktop.refresh_rate});
    }
    return modes;
}

bool SdlPlatform::ScreenSaverEnabled() {
    return SDL_IsScreenSaverEnabled() == SDL_TRUE;
}

void SdlPlatform::SetScreenSaverEnabled(bool on) {
    if (on) {
        SDL_EnableScreenSaver();
    } else {
        SDL_DisableScreenSaver();
    }
}

// --- Presentation ---------------------------------------------------------------------------------------

bool SdlPlatform::CreateRenderer() {
    m_rendererAccelerated = false;
    m_rendererName.clear();
    if (m_options.acceleratedPresentation) {
        const Uint32 flags = SDL_RENDERER_ACCELERATED | (m_options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
        m_renderer = SDL_CreateRenderer(m_window, -1, flags);
        if (!m_renderer) {
            std::fprintf(stderr, "tsumugi: no accelerated renderer (%s); presenting in software\n",
                         SDL_GetError());
        }
    }
    if (!m_renderer) {
        // Software presentation must not lean on the GPU behind SDL's back: the window surface it draws
        // into would otherwise be shown through a GPU texture where the window system allows that.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!m_renderer) {
        std::fprintf(stderr, "tsumugi: cannot create a renderer: %s\n", SDL_GetError());
        return false;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(m_renderer, &info) == 0) {
        m_rendererAccelerated = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
        m_rendererName = info.name ? info.name : "";
    }
    return true;
}

void SdlPlatform::DestroyRenderer() {
    if (m_texture) SDL_DestroyTexture(m_texture);
    m_texture = nullptr;
    m_textureWidth = m_textureHeight = 0;
    m_haveFrame = false;
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    m_renderer = nullptr;
    m_rendererAccelerated = false;
    m_rendererName.clear();
}

void SdlPlatform::SetAcceleratedPresentation(bool on) {
    m_options.acceleratedPresentation = on;
    if (!m_window) return;
    DestroyRenderer();
    if (CreateRenderer()) {
        RedrawLastFrame();
        Enqueue(msg::Paint, 0, 0);
    }
}

Presentation SdlPlatform::SetPresentation(bool accelerated) {
    if (accelerated != m_options.acceleratedPresentation || !m_renderer)
        SetAcceleratedPresentation(accelerated);
    if (!m_renderer) return Presentation::None;
    return m_rendererAccelerated ? Presentation::Accelerated : Presentation::Software;
}

void SdlPlatform::SetIntegerScaling(bool on) {
    m_options.integerScaling = on;
    ApplyTextureScaleMode();
    RedrawLastFrame();
}

void SdlPlatform::ApplyTextureScaleMode() {
    if (m_texture)
        SDL_SetTextureScaleMode(m_texture,
                                m_options.integerScaling ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
}

void SdlPlatform::OutputSize(int& width, int& height) {
    width = height = 0;
    if (m_renderer && SDL_GetRendererOutputSize(m_renderer, &width, &height) == 0) return;
    if (m_window) SDL_GetWindowSizeInPixels(m_window, &width, &height);
}

void SdlPlatform::SetFrameLayout(const FrameLayout& layout) {
    if (!ValidFrameLayout(layout)) return;
    m_frameLayout = layout;
}

FrameLayout SdlPlatform::PointerLayout() const {
    if (m_frameLayout) return *m_frameLayout;
    return PlainFrameLayout(m_gameWidth, m_gameHeight, m_fullScreen ? 0 : m_menuHeight);
}

Viewport SdlPlatform::CurrentViewport() {
    int w = 0, h = 0;
    OutputSize(w, h);
    return ComputeViewport(PointerLayout(), w, h,
                           m_options.integerScaling ? ViewportScaling::IntegerOnly : ViewportScaling::Smooth);
}

ViewportPoint SdlPlatform::WindowPointToGame(int x, int y) {
    constexpr ViewportPoint kNowhere{-32768, -32768};
    if (!m_window) return kNowhere;
    int winW = 0, winH = 0, outW = 0, outH = 0;
    SDL_GetWindowSize(m_window, &winW, &winH);
    OutputSize(outW, outH);
    if (winW <= 0 || winH <= 0) return kNowhere;
    // Mouse events come in window points; the picture is laid out in drawable pixels (HiDPI).
    const int64_t px = FloorDiv(int64_t{x} * outW, winW);
    const int64_t py = FloorDiv(int64_t{y} * outH, winH);
    const auto game =
        OutputToGame(CurrentViewport(), static_cast<int>(std::clamp<int64_t>(px, INT_MIN, INT_MAX)),
                     static_cast<int>(std::clamp<int64_t>(py, INT_MIN, INT_MAX)));
    if (!game) return kNowhere;
    return ViewportPoint{ClampToInt16(game->x), ClampToInt16(game->y)};
}

void SdlPlatform::Present(const FrameView& frame) {
    if (!m_renderer) return;
    if (!frame.pixels || frame.width <= 0 || frame.height <= 0 || frame.width > kMaxTextureExtent ||
        frame.height > kMaxTextureExtent || frame.pitch < frame.width ||
        frame.pitch > 4 * kMaxTextureExtent) {
        return;
    }
    if (!m_texture || m_textureWidth != frame.width || m_textureHeight != frame.height) {
        if (m_texture) SDL_DestroyTexture(m_texture);
        m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                      frame.width, frame.height);
        m_haveFrame = false;
        if (!m_texture) {
            m_textureWidth = m_textureHeight = 0;
            std::fprintf(stderr, "tsumugi: cannot create a %dx%d texture: %s\n", frame.width, frame.height,
                         SDL_GetError());
            return;
        }
        m_textureWidth = frame.width;
        m_textureHeight = frame.height;
        // The frame's alpha byte means nothing on screen.
        SDL_SetTextureBlendMode(m_texture, SDL_BLENDMODE_NONE);
        ApplyTextureScaleMode();
    }
    if (SDL_UpdateTexture(m_texture, nullptr, frame.pixels, frame.pitch * 4) != 0) return;
    m_haveFrame = true;
    DrawTexture();
}

void SdlPlatform::RedrawLastFrame() {
    if (m_renderer) DrawTexture();
}

void SdlPlatform::DrawTexture() {
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    if (m_haveFrame && m_texture) {
        int w = 0, h = 0;
        OutputSize(w, h);
        const ViewportScaling scaling =
            m_options.integerScaling ? ViewportScaling::IntegerOnly : ViewportScaling::Smooth;
        const FrameLayout layout = PointerLayout();
        ViewportRect r;
        if (m_textureWidth == layout.frameWidth && m_textureHeight == layout.frameHeight) {
            r = ComputeViewport(layout, w, h, scaling).frame;
        } else if (!m_fullScreen && m_menuHeight > 0 && m_textureWidth == m_gameWidth &&
                   m_textureHeight == m_gameHeight) {
            // A frame without the menu rows fills the game area only; the strip above it stays black.
            r = GameAreaRect(
                ComputeViewport(PlainFrameLayout(m_gameWidth, m_gameHeight, m_menuHeight), w, h, scaling));
        } else {
            // A frame of another shape (one presented while the presentation changes) is shown whole.
            r = ComputeViewport(PlainFrameLayout(m_textureWidth, m_textureHeight, 0), w, h, scaling).frame;
        }
        if (r.width > 0 && r.height > 0) {
            const SDL_Rect dst{r.x, r.y, r.width, r.height};
            SDL_RenderCopy(m_renderer, m_texture, nullptr, &dst);
        }
    }
    SDL_RenderPresent(m_renderer);
}

// --- Pointer and keyboard -------------------------------------------------------------------------------

void SdlPlatform::ShowCursor(bool visible) {
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SdlPlatform::GetCursorPos(int& x, int& y) {
    int wx = 0, wy = 0;
    SDL_GetMouseState(&wx, &wy);
    if (m_warpPending) {
        wx = m_warpX;
        wy = m_warpY;
    }
    const ViewportPoint p = WindowPointToGame(wx, wy);
    x = p.x;
    y = p.y;
}

void SdlPlatform::SetCursorPos(int x, int y) {
    if (!m_window) return;
    const auto out = GameToOutput(CurrentViewport(), x, y);
    int winW = 0, winH = 0, outW = 0, outH = 0;
    SDL_GetWindowSize(m_window, &winW, &winH);
    OutputSize(outW, outH);
    if (!out || outW <= 0 || outH <= 0) return;
    const int64_t wx = FloorDiv(int64_t{out->x} * winW, outW);
    const int64_t wy = FloorDiv(int64_t{out->y} * winH, outH);
    // Some window systems report the new position only with a later motion event; until it comes the
    // position asked for is the answer, as a moved pointer is at once where it was put.
    m_warpX = static_cast<int>(std::clamp<int64_t>(wx, INT_MIN, INT_MAX));
    m_warpY = static_cast<int>(std::clamp<int64_t>(wy, INT_MIN, INT_MAX));
    m_warpPending = true;
    SDL_WarpMouseInWindow(m_window, m_warpX, m_warpY);
}

void SdlPlatform::SetCapture(bool on) {
    // Not every video driver can capture; the pointer then simply stops at the window's edge.
    SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
}

bool SdlPlatform::IsKeyDown(int virtualKey) {
    switch (virtualKey) {
        case 0x01:
            return (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) != 0;
        case 0x02:
            return (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_RMASK) != 0;
        case 0x04:
            return (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_MMASK) != 0;
        default:
            break;
    }
    if (virtualKey <= 0) return false;
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    const Uint16 mod = static_cast<Uint16>(SDL_GetModState());
    for (int i = 0; i < count; ++i) {
        if (!state[i]) continue;
        const auto scancode = static_cast<SDL_Scancode>(i);
        if (VirtualKeyFromSdl(SDL_GetKeyFromScancode(scancode), scancode, mod) == virtualKey ||
            SidedVirtualKeyFromScancode(scancode) == virtualKey) {
            return true;
        }
    }
    return false;
}

// --- Dialogs, text input, desktop -----------------------------------------------------------------------

int SdlPlatform::MessageBox(const std::string& textUtf8, const std::string& captionUtf8,
                            MessageBoxButtons buttons) {
    const bool ja = JapaneseLocale();
    const SDL_MessageBoxButtonData ok{0, MessageBoxOk, "OK"};
    const SDL_MessageBoxButtonData cancel{0, MessageBoxCancel, ja ? "キャンセル" : "Cancel"};
    const SDL_MessageBoxButtonData yes{0, MessageBoxYes, ja ? "はい" : "Yes"};
    const SDL_MessageBoxButtonData no{0, MessageBoxNo, ja ? "いいえ" : "No"};
    std::vector<SDL_MessageBoxButtonData> set;
    switch (buttons) {
        case MessageBoxButtons::OkCancel:
            set = {ok, cancel};
            break;
        case MessageBoxButtons::YesNoCancel:
            set = {yes, no, cancel};
            break;
        case MessageBoxButtons::YesNo:
            set = {yes, no};
            break;
        case MessageBoxButtons::Ok:
        default:
            set = {ok};
            break;
    }
    // Enter picks the first button; Esc (or closing the box) picks Cancel, else the last button.
    set.front().flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    set.back().flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;

    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    data.window = m_window;
    data.title = captionUtf8.c_str();
    data.message = textUtf8.c_str();
    data.numbuttons = static_cast<int>(set.size());
    data.buttons = set.data();
    int chosen = -1;
    if (SDL_ShowMessageBox(&data, &chosen) != 0) {
        // No way to ask: the text must still reach the player, and the first answer lets start-up go on.
        std::fprintf(stderr, "%s: %s\n", captionUtf8.c_str(), textUtf8.c_str());
        return set.front().buttonid;
    }
    return chosen >= 0 ? chosen : set.back().buttonid;
}

void SdlPlatform::StartTextInput() {
    SDL_StartTextInput();
}

void SdlPlatform::StopTextInput() {
    SDL_StopTextInput();
    m_composition = TextComposition{};
}

void SdlPlatform::SetTextInputRect(int x, int y, int width, int height) {
    if (!m_window) return;
    const auto topLeft = GameToOutput(CurrentViewport(), x, y);
    const auto bottomRight = GameToOutput(CurrentViewport(), x + std::max(1, width), y + std::max(1, height));
    int winW = 0, winH = 0, outW = 0, outH = 0;
    SDL_GetWindowSize(m_window, &winW, &winH);
    OutputSize(outW, outH);
    if (!topLeft || !bottomRight || outW <= 0 || outH <= 0) return;
    // SDL wants window points; the viewport speaks drawable pixels (HiDPI).
    auto toWindow = [](int v, int window, int output) {
        return static_cast<int>(std::clamp<int64_t>(FloorDiv(int64_t{v} * window, output), INT_MIN, INT_MAX));
    };
    SDL_Rect rect;
    rect.x = toWindow(topLeft->x, winW, outW);
    rect.y = toWindow(topLeft->y, winH, outH);
    rect.w = std::max(1, toWindow(bottomRight->x, winW, outW) - rect.x);
    rect.h = std::max(1, toWindow(bottomRight->y, winH, outH) - rect.y);
    SDL_SetTextInputRect(&rect);
}

bool SdlPlatform::OpenWithDesktop(const std::string& pathOrUrl) {
    if (pathOrUrl.empty() || pathOrUrl.find('\0') != std::string::npos) return false;
    // The argument comes from game data: it goes to the opener as one argument, never through a shell,
    // and a leading '-' is made a relative path so that it cannot pass for an option.
    std::string target = pathOrUrl;
    if (target.front() == '-') target.insert(0, "./");
    std::string program = "xdg-open";
    char* argv[] = {program.data(), target.data(), nullptr};
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // The opener may start a long-lived program (a browser); it must not keep the game's files open.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    // The opener usually hands over to another program and exits; reap it so it leaves no zombie.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace tsumugi::platform
