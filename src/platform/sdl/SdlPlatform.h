// The back-end players run: the platform interface on SDL2.
//
// It owns SDL's video and event subsystems, the main window with its renderer and the streaming texture
// every frame is uploaded to, the message queue with its window timers, and the translation of SDL's
// input and window events into the engine's window messages (game-area coordinates, virtual keys).
// Create it with CreateSdlPlatform; one may exist at a time, and it must outlive every engine call.  The
// program reaches it through the window back-end module (platform/SdlModule.h); tests link it directly.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/SdlModule.h"
#include "platform/TextInputPort.h"
#include "platform/Viewport.h"
#include "platform/sdl/SdlAudioOutput.h"

// SDL's types stay out of this header so that the program's entry point needs no SDL headers.
struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;
struct SDL_WindowEvent;
struct SDL_KeyboardEvent;
struct SDL_MouseButtonEvent;

namespace tsumugi::platform {

class SdlPlatform final : public Platform, public TextInputPort {
  public:
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    const char* Name() const override { return "sdl"; }

    bool OpenAudio(AudioSource* source, std::string& error) override { return m_audio.Open(source, error); }
    void CloseAudio() override { m_audio.Close(); }

    uint32_t TimeMs() override;
    void Sleep(uint32_t ms) override;

    void Post(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    bool Peek(Message& out, bool remove) override;
    bool TakeInRange(Message& out, uint32_t first, uint32_t last) override;
    bool Get(Message& out) override;
    void PostQuit(int exitCode) override;
    bool WaitForMessage(uint32_t timeoutMs) override;

    void SetTimer(uint32_t id, uint32_t intervalMs) override;
    bool KillTimer(uint32_t id) override;

    bool CreateMainWindow(const WindowDesc& desc) override;
    bool HasWindow() const override { return m_window != nullptr; }
    void DestroyMainWindow() override;
    void ShowMainWindow() override;
    void SetWindowTitle(const std::string& utf8) override;
    void SetWindowGeometry(int x, int y, int width, int height, int menuBarHeight) override;
    void SetFullScreen(bool on) override;
    SystemMetrics Metrics() override;
    int DesktopBitsPerPixel() override;
    int DesktopRefreshRate() override;
    std::vector<DisplayMode> DisplayModes() override;
    void Present(const FrameView& frame) override;
    void SetFrameLayout(const FrameLayout& layout) override;
    bool ScreenSaverEnabled() override;
    void SetScreenSaverEnabled(bool on) override;

    void ShowCursor(bool visible) override;
    void GetCursorPos(int& x, int& y) override;
    void SetCursorPos(int x, int y) override;
    void SetCapture(bool on) override;
    bool IsKeyDown(int virtualKey) override;

    int MessageBox(const std::string& textUtf8, const std::string& captionUtf8,
                   MessageBoxButtons buttons) override;

    void StartTextInput() override;
    void StopTextInput() override;
    // The input method's composition as SDL last reported it.
    TextComposition Composition() override { return m_composition; }
    void SetTextInputRect(int x, int y, int width, int height) override;

    bool OpenWithDesktop(const std::string& pathOrUrl) override;

    // --- Beyond the interface: presentation choices and what a caller may want to know.
    void SetIntegerScaling(bool on);
    // Rebuilds the renderer when the window exists; the next Present shows the picture again.
    void SetAcceleratedPresentation(bool on);
    Presentation SetPresentation(bool accelerated) override;
    // True when the renderer in use is a GPU one (false before a window exists).
    bool AcceleratedPresentation() const { return m_rendererAccelerated; }
    // SDL's name of the renderer in use ("opengl", "software", ...); empty without a window.
    const std::string& RendererName() const { return m_rendererName; }
    bool IsFullScreen() const { return m_fullScreen; }
    // SDL's identifier of the main window (0 without one); events for other windows are ignored.
    uint32_t WindowId() const;

  private:
    friend std::unique_ptr<SdlPlatform> CreateSdlPlatform(const SdlPlatformOptions& options,
                                                          std::string* error);

    struct WindowTimer {
        uint32_t id = 0;
        uint32_t intervalMs = 0;
        uint32_t due = 0;
    };

    SdlPlatform(const SdlPlatformOptions& options, uint32_t wakeEventType);

    void Enqueue(uint32_t message, uintptr_t wParam, intptr_t lParam);
    void PumpSdlEvents();
    void WaitForSdlEvent(uint32_t timeoutMs);
    void HandleSdlEvent(const SDL_Event& event);
    void HandleWindowEvent(const SDL_WindowEvent& event);
    void HandleKeyEvent(const SDL_KeyboardEvent& event);
    void HandleMouseButton(const SDL_MouseButtonEvent& event);
    void HandleTextInput(const char* utf8);
    bool IsOurWindow(uint32_t windowId) const;

    // Takes (remove) or copies the first queued message in [first, last], else a due timer tick in range.
    bool NextMessage(Message& out, uint32_t first, uint32_t last, bool remove);
    bool HasQueuedMessage();
    WindowTimer* DueTimer();
    // Milliseconds until the earliest timer is due; kNoTimer when none runs.
    uint32_t MsUntilNextTimer();

    bool CreateRenderer();
    void DestroyRenderer();
    void ApplyTextureScaleMode();
    void RedrawLastFrame();
    void DrawTexture();
    // The layout pointer positions are mapped through: the engine's, else the plain one of the geometry.
    FrameLayout PointerLayout() const;
    Viewport CurrentViewport();
    void OutputSize(int& width, int& height);
    // Window points (as mouse events give them) to game-area coordinates, clamped to 16-bit range.
    ViewportPoint WindowPointToGame(int x, int y);
    uintptr_t MouseKeyFlags() const;
    void ApplyWindowedGeometry();

    SdlPlatformOptions m_options;
    uint64_t m_startTicks = 0;

    // Posted messages and translated events, in arrival order.  Post may come from any thread.
    std::mutex m_queueMutex;
    std::deque<Message> m_queue;
    // The user event that wakes a Get blocked in SDL's event wait; one is in flight at a time.
    uint32_t m_wakeEventType = 0;
    std::atomic<bool> m_wakePending{false};
    std::vector<WindowTimer> m_timers;
    SdlAudioOutput m_audio;

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    int m_textureWidth = 0;
    int m_textureHeight = 0;
    bool m_haveFrame = false;  // the texture holds a presented frame worth showing again
    bool m_rendererAccelerated = false;
    std::string m_rendererName;

    std::string m_title;
    bool m_fullScreen = false;
    int m_windowX = 0;
    int m_windowY = 0;
    int m_gameWidth = 800;
    int m_gameHeight = 600;
    int m_menuHeight = 0;
    std::optional<FrameLayout> m_frameLayout;  // as the engine last gave it
    uintptr_t m_mouseButtons = 0;  // MouseKey* flags of the buttons held, as the events reported them
    bool m_warpPending = false;    // the pointer was moved and no motion event has confirmed it yet
    int m_warpX = 0;               // where it was moved to, in window points
    int m_warpY = 0;
    TextComposition m_composition;
};

// The back-end with default options, or null with the reason (no display, SDL failed, one already runs).
std::unique_ptr<Platform> CreateSdlPlatform(std::string* error);
std::unique_ptr<SdlPlatform> CreateSdlPlatform(const SdlPlatformOptions& options, std::string* error);

}  // namespace tsumugi::platform
