// The headless back-end: no window, a virtual clock and scripted input, for tests and automation.
//
// Time moves only when the engine sleeps or waits.  When the engine blocks for a message and nothing is
// due, the clock jumps to the next timer tick or scripted event.  Once the input script is used up the
// run ends as soon as the engine waits for the player (the idle probe) or nothing at all is scheduled;
// a run that never comes to rest ends at the time limit.  A run ends by throwing RunEnded from the
// blocking call, after which every call returns at once.  Frames are kept in memory; the same data and
// input script give the same trace, frames and dumps, bit for bit.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/LargeBlock.h"
#include "platform/Platform.h"
#include "platform/TextInputPort.h"
#include "platform/headless/AudioDump.h"
#include "platform/headless/InputScript.h"

namespace tsumugi::platform::headless {

struct HeadlessConfig {
    std::vector<ScriptCommand> script;
    std::string dumpDir = ".";     // where `frame` and `state` files go (relative names)
    uint64_t maxTimeMs = 3600000;  // one hour of virtual time
    int desktopWidth = 1920;
    int desktopHeight = 1080;
    int desktopBitsPerPixel = 32;
    int desktopRefreshRate = 60;
    std::vector<DisplayMode> displayModes = DefaultDisplayModes();
    // Whether a request for accelerated presentation is granted (false: it falls back to software).
    bool acceleratedPresentation = true;
    // Whether an audio output exists (false: OpenAudio fails, as a machine without a sound device).
    bool audioOutput = true;
    // Where the whole run's mix is written as WAV (empty: nowhere).
    std::string audioDumpPath;

    static std::vector<DisplayMode> DefaultDisplayModes();
};

class HeadlessPlatform : public Platform, public TextInputPort {
  public:
    explicit HeadlessPlatform(HeadlessConfig config);

    const char* Name() const override { return "headless"; }

    uint32_t TimeMs() override { return static_cast<uint32_t>(m_now); }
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
    bool HasWindow() const override { return m_hasWindow; }
    void DestroyMainWindow() override { m_hasWindow = false; }
    void ShowMainWindow() override { m_windowShown = m_hasWindow; }
    void SetWindowTitle(const std::string& utf8) override { m_title = utf8; }
    void SetWindowGeometry(int x, int y, int width, int height, int menuBarHeight) override;
    void SetFullScreen(bool on) override { m_fullScreen = on; }
    SystemMetrics Metrics() override;
    int DesktopBitsPerPixel() override { return m_config.desktopBitsPerPixel; }
    int DesktopRefreshRate() override { return m_config.desktopRefreshRate; }
    std::vector<DisplayMode> DisplayModes() override { return m_config.displayModes; }
    void Present(const FrameView& frame) override;
    void SetFrameLayout(const FrameLayout& layout) override { m_frameLayout = layout; }
    Presentation SetPresentation(bool accelerated) override;
    bool ScreenSaverEnabled() override { return m_screenSaver; }
    void SetScreenSaverEnabled(bool on) override { m_screenSaver = on; }

    void ShowCursor(bool visible) override { m_cursorVisible = visible; }
    void GetCursorPos(int& x, int& y) override;
    void SetCursorPos(int x, int y) override;
    void SetCapture(bool on) override { m_capture = on; }
    bool IsKeyDown(int virtualKey) override { return m_keysDown.count(virtualKey) != 0; }

    int MessageBox(const std::string& textUtf8, const std::string& captionUtf8,
                   MessageBoxButtons buttons) override;
    // A scripted `answer` waiting for the drawn dialog (consumed); 0 when none is queued.
    int ScriptedDialogAnswer(MessageBoxButtons buttons) override;

    void StartTextInput() override { m_textInput = true; }
    void StopTextInput() override {
        m_textInput = false;
        m_composition = TextComposition{};
    }
    TextComposition Composition() override { return m_composition; }
    void SetTextInputRect(int x, int y, int width, int height) override {
        m_textInputRect = {x, y, width, height};
    }
    bool TextInputActive() const { return m_textInput; }
    // The caret rectangle the engine last gave for the input method's window (x, y, width, height).
    const std::array<int, 4>& TextInputRect() const { return m_textInputRect; }
    bool OpenWithDesktop(const std::string& pathOrUrl) override;

    bool OpenAudio(AudioSource* source, std::string& error) override;
    void CloseAudio() override { m_audioSource = nullptr; }
    // The reason the audio dump asked for cannot be written (empty when it can or none was asked for).
    const std::string& AudioDumpError() const { return m_audioDumpError; }
    // Stereo frames mixed so far (the mix follows the clock: frame n is virtual time n / 44.1 ms).
    uint64_t AudioFrames() const { return m_audioFrames; }

    // --- For tests and the trace.
    uint64_t Now() const { return m_now; }
    bool Ended() const { return m_ended; }
    const std::string& WindowTitle() const { return m_title; }
    bool WindowShown() const { return m_windowShown; }
    bool FullScreen() const { return m_fullScreen; }
    bool CursorVisible() const { return m_cursorVisible; }
    const PixelVector& LastFrame() const { return m_frame; }
    // Frames presented so far, and the last presentation asked for (nullopt before any request).
    uint64_t PresentCount() const { return m_presentCount; }
    std::optional<bool> AcceleratedRequested() const { return m_acceleratedRequested; }
    // The layout the engine last gave for its frames (nullopt before it gave one).
    const std::optional<FrameLayout>& FrameLayoutInEffect() const { return m_frameLayout; }
    // The windowed geometry last asked for: position on the desktop and menu strip height.
    int WindowX() const { return m_windowX; }
    int WindowY() const { return m_windowY; }
    int MenuBarHeight() const { return m_menuBarHeight; }
    int FrameWidth() const { return m_frameWidth; }
    int FrameHeight() const { return m_frameHeight; }
    const std::vector<std::string>& OpenedWithDesktop() const { return m_opened; }
    // Writes the last frame as PNG (a black game area when nothing was presented yet).
    bool WriteFrame(const std::string& path) const;
    // Scripted `frame` and `state` dumps that could not be written (each reported on stderr).
    int FailedDumps() const { return m_failedDumps; }

  private:
    struct TimerState {
        uint32_t id;
        uint32_t interval;
        uint64_t due;
    };

    // Runs the script commands that are due at the current time.  `blocked` is true when the engine is
    // blocked with an empty queue, the only moment a `wait idle` can be satisfied; input that earlier
    // commands queued in the same call holds the wait until the engine has taken and handled it.
    void RunDueCommands(bool blocked);
    void RunCommand(const ScriptCommand& cmd);
    // Takes the first queued answer; one that is no button of `buttons` is reported and gives 0.
    int TakeAnswer(MessageBoxButtons buttons);
    void Enqueue(uint32_t message, uintptr_t wParam, intptr_t lParam, uint64_t time);
    const TimerState* EarliestDueTimer() const;
    bool TakeDueTimer(Message& out);
    // The earliest time at which something happens by itself (a timer or a scripted command).
    std::optional<uint64_t> NextEventTime() const;
    // Used up: every command has run and the last wait has passed.
    bool ScriptDone() const { return m_next >= m_config.script.size() && m_scriptTime <= m_now; }
    // When the script next does something by itself (nullopt while it waits for idle or is used up).
    std::optional<uint64_t> ScriptWakeTime() const;
    bool AtWaitIdle() const;
    // Moves the clock towards `time` a millisecond at a time while sound plays; it stops early when the
    // mix posted a message (a sound ended), so the engine sees the notice at the time it happened.
    void AdvanceTo(uint64_t time);
    // Mixes the audio up to the frame of virtual time `time`.
    void MixAudioTo(uint64_t time);
    // Ends the run from a blocking call: the engine waits and no input will ever come.
    [[noreturn]] void EndRun(int exitCode, const std::string& reason);
    void NoteActivity() { m_spin = 0; }
    std::string DumpPath(const std::string& file) const;
    uintptr_t MouseKeys() const;

    HeadlessConfig m_config;
    uint64_t m_now = 0;
    std::deque<Message> m_queue;
    std::vector<TimerState> m_timers;
    size_t m_next = 0;          // next script command
    uint64_t m_scriptTime = 0;  // when the next script command is due
    bool m_ended = false;
    bool m_quitPosted = false;
    uint64_t m_spin = 0;  // consecutive non-blocking polls without the clock moving

    std::deque<int> m_answers;
    bool m_hasWindow = false;
    bool m_windowShown = false;
    bool m_fullScreen = false;
    bool m_screenSaver = true;
    bool m_cursorVisible = true;
    bool m_capture = false;
    bool m_textInput = false;
    TextComposition m_composition;
    std::array<int, 4> m_textInputRect{};
    int m_cursorX = 0;
    int m_cursorY = 0;
    bool m_buttons[3] = {false, false, false};
    std::set<int> m_keysDown;
    std::string m_title;
    int m_gameWidth = 800;
    int m_gameHeight = 600;
    int m_menuBarHeight = 0;
    int m_windowX = 0;
    int m_windowY = 0;
    std::optional<FrameLayout> m_frameLayout;
    PixelVector m_frame;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    uint64_t m_presentCount = 0;
    std::optional<bool> m_acceleratedRequested;
    std::vector<std::string> m_opened;
    int m_failedDumps = 0;

    AudioSource* m_audioSource = nullptr;
    uint64_t m_audioFrames = 0;
    AudioDump m_audioDump;
    std::string m_audioDumpError;
    std::vector<int16_t> m_mixBuffer;
};

}  // namespace tsumugi::platform::headless
