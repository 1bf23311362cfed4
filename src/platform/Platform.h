// The platform interface: everything the engine needs from the machine it runs on, in one place.
//
// A back-end (sdl/ for players, headless/ for tests and automation) implements every function below.
// The engine reaches the running back-end through Sys(); nothing above the platform layer reads the
// wall clock, the keyboard or the screen any other way, which is what makes a headless run repeatable.
//
// Ownership: the back-end is created by main() (or a test), installed with SetPlatform() and outlives
// every engine call; it hands out no pointers the engine must free.  Coordinates are game-area pixels
// (0,0 is the top-left corner of the W x H game area) in both directions, whatever scaling a back-end
// applies; in windowed mode the engine draws its menu bar in a strip above the game area, and points
// in that strip arrive with negative y.  Texts crossing this interface are UTF-8; the engine converts
// its Shift-JIS at its edge.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/AudioOutput.h"
#include "platform/Message.h"
#include "platform/Viewport.h"

namespace tsumugi::platform {

enum class MessageBoxButtons : int { Ok = 0, OkCancel = 1, YesNoCancel = 3, YesNo = 4 };
constexpr int MessageBoxOk = 1;
constexpr int MessageBoxCancel = 2;
constexpr int MessageBoxYes = 6;
constexpr int MessageBoxNo = 7;

struct DisplayMode {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 32;
    int refreshRate = 60;
};

// Window metrics the engine's geometry is written in.  The window frame and caption belong to the
// desktop here, so they measure 0; the menu bar is drawn by the engine above the game area.
struct SystemMetrics {
    int cxFrame = 0;
    int cyFrame = 0;
    int cyMenu = 0;
    int cyCaption = 0;
    int screenWidth = 0;
    int screenHeight = 0;
};

// A frame to show: 32-bit pixels 0xAARRGGBB, `pitch` pixels per row.  Borrowed for the call only.
// It covers the whole client area: the menu strip (when shown) on top of the game area.
struct FrameView {
    const uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
};

// How presented frames reach the screen.
enum class Presentation : int {
    None,         // frames cannot be shown at all
    Software,     // the processor copies and scales the frame
    Accelerated,  // the graphics card scales and shows it
};

struct WindowDesc {
    std::string titleUtf8;
    int x = 0;  // window position on the desktop (the POSITION option)
    int y = 0;
    int width = 800;  // game area
    int height = 600;
    int menuBarHeight = 0;  // strip above the game area in windowed mode
};

class Platform {
  public:
    virtual ~Platform() = default;
    virtual const char* Name() const = 0;

    // --- Clock.  Milliseconds since the back-end started; wraps like a 32-bit tick counter.
    virtual uint32_t TimeMs() = 0;
    virtual void Sleep(uint32_t ms) = 0;

    // --- The main window's message queue.
    // Post may be called from any thread (sound workers do); everything else runs on the main thread.
    virtual void Post(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
    // Looks at the next message; with remove it is taken off the queue.  False when none is waiting.
    virtual bool Peek(Message& out, bool remove) = 0;
    // Takes the next message off the queue whose number lies in [first, last]; false when none does.
    virtual bool TakeInRange(Message& out, uint32_t first, uint32_t last) = 0;
    // Waits for and takes the next message.  Returns false when that message is the quit message.
    virtual bool Get(Message& out) = 0;
    virtual void PostQuit(int exitCode) = 0;
    // Waits until a message is queued or timeoutMs has passed; true when one is queued.
    virtual bool WaitForMessage(uint32_t timeoutMs) = 0;

    // --- The window timer.  A running timer with the same id is replaced; ticks arrive as msg::Timer
    // with the id in wParam, at most one pending at a time, after all posted messages.
    virtual void SetTimer(uint32_t id, uint32_t intervalMs) = 0;
    virtual bool KillTimer(uint32_t id) = 0;

    // --- Window and display.
    virtual bool CreateMainWindow(const WindowDesc& desc) = 0;
    virtual bool HasWindow() const = 0;
    virtual void DestroyMainWindow() = 0;
    virtual void ShowMainWindow() = 0;
    virtual void SetWindowTitle(const std::string& utf8) = 0;
    // Window geometry in windowed mode: position on the desktop, game-area size and menu strip height.
    virtual void SetWindowGeometry(int x, int y, int width, int height, int menuBarHeight) = 0;
    // Full screen is the desktop's own mode with the game area scaled into it; no mode change.
    virtual void SetFullScreen(bool on) = 0;
    virtual SystemMetrics Metrics() = 0;
    virtual int DesktopBitsPerPixel() = 0;
    virtual int DesktopRefreshRate() = 0;
    // Full-screen modes the display offers, in the order the display reports them.
    virtual std::vector<DisplayMode> DisplayModes() = 0;
    virtual void Present(const FrameView& frame) = 0;
    // Where the game area lies in the frames presented from now on (the renderer says so whenever its
    // output changes shape).  Pointer positions are mapped back to game-area coordinates through it, so
    // that a full-screen frame larger than the game area, centred or stretched, still gives the right
    // points.  Until it is called the plain layout of the window geometry holds.
    virtual void SetFrameLayout(const FrameLayout& layout) = 0;
    // Asks for accelerated (or software) presentation of the frames that follow and returns what is in
    // effect: a back-end that cannot accelerate answers Software, one that cannot show frames at all
    // answers None.  The default serves back-ends with a single way of presenting.
    virtual Presentation SetPresentation(bool accelerated) {
        (void)accelerated;
        return HasWindow() ? Presentation::Software : Presentation::None;
    }
    virtual bool ScreenSaverEnabled() = 0;
    virtual void SetScreenSaverEnabled(bool on) = 0;

    // --- Pointer and keyboard state.
    virtual void ShowCursor(bool visible) = 0;
    virtual void GetCursorPos(int& x, int& y) = 0;
    virtual void SetCursorPos(int x, int y) = 0;
    virtual void SetCapture(bool on) = 0;
    virtual bool IsKeyDown(int virtualKey) = 0;

    // --- The system message box, used while the engine cannot draw its own dialog.
    // Returns MessageBoxOk / Cancel / Yes / No.
    virtual int MessageBox(const std::string& textUtf8, const std::string& captionUtf8,
                           MessageBoxButtons buttons) = 0;
    // The answer an automated run has scripted for the engine's own (drawn) dialog, asked once per turn
    // of the dialog's loop; 0 when there is none and the player must click a button.  Back-ends with a
    // real player have none.
    virtual int ScriptedDialogAnswer(MessageBoxButtons buttons) {
        (void)buttons;
        return 0;
    }

    // --- Text input for the input field (composition arrives as messages).
    virtual void StartTextInput() = 0;
    virtual void StopTextInput() = 0;

    // --- Audio: one output fed by `source` (not owned; it must outlive CloseAudio) from now on.  False
    // with the reason when there is no device; the engine then plays on without sound.  A second open
    // replaces the source.  The default serves back-ends without sound.
    virtual bool OpenAudio(AudioSource* source, std::string& error) {
        (void)source;
        error = "this back-end has no audio output";
        return false;
    }
    // Stops asking the source; when it returns the source is no longer called.
    virtual void CloseAudio() {}

    // --- Opens a file or address with the desktop's default program; false when that failed.
    virtual bool OpenWithDesktop(const std::string& pathOrUrl) = 0;

    // Asked by automation back-ends whether the engine is waiting for the player (the script machine is
    // suspended and nothing but the player can move it on).  The engine installs it at start-up.
    void SetIdleProbe(std::function<bool()> probe) { m_idleProbe = std::move(probe); }

    // Asked by automation back-ends where the n-th item (1-based) of the open choice panel, title menu
    // or four-button panel stands: true with its centre in game-area pixels, false when there is none.
    using ItemProbe = std::function<bool(int n, int& x, int& y)>;
    void SetItemProbe(ItemProbe probe) { m_itemProbe = std::move(probe); }

  protected:
    bool EngineIsIdle() const { return m_idleProbe && m_idleProbe(); }
    bool ItemCentre(int n, int& x, int& y) const { return m_itemProbe && m_itemProbe(n, x, y); }

  private:
    std::function<bool()> m_idleProbe;
    ItemProbe m_itemProbe;
};

// The running back-end.  SetPlatform(nullptr) uninstalls it.
Platform& Sys();
bool HasPlatform();
void SetPlatform(Platform* platform);

// Thrown by a back-end's blocking calls when an automated run has come to its end (the input script is
// used up and the engine rests, or the time limit passed).  The engine's entry point catches it and
// tears down as after a normal end.
struct RunEnded {
    int exitCode = 0;
    std::string reason;
};

}  // namespace tsumugi::platform
