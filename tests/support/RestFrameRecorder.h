// A layer over any back-end that hands every call through and keeps the frame presented last when the
// engine first comes to rest (its first click-wait): the SDL back-end's tests compare that frame with
// the headless run's.
#pragma once

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/TextInputPort.h"

namespace tsumugi::test {

// Hands every call to the SDL back-end and keeps the frame presented last when the engine first comes
// to rest (the first click-wait).
class RestFrameRecorder final : public platform::Platform, public platform::TextInputPort {
  public:
    // Only a reference is kept, so the inner back-end must outlive the recorder.
    explicit RestFrameRecorder(platform::Platform& inner) : m_inner(inner) {}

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
        // Get and WaitForMessage are where the engine waits for input, so a rest is checked before
        // each wait; the other message calls pass through unobserved.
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
            // The lock lets a test thread read the frames while the engine presents.
            std::lock_guard lock(m_mutex);
            m_width = frame.width;
            m_height = frame.height;
            // The size is computed in size_t, and the copy is tightly packed, width × height.
            m_last.resize(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height));
            // Rows are copied one by one because the source pitch can exceed the width.
            for (int y = 0; y < frame.height; ++y)
                std::copy_n(frame.pixels + static_cast<size_t>(y) * frame.pitch, frame.width,
                            m_last.begin() + static_cast<ptrdiff_t>(y) * frame.width);
        }
        // The inner back-end presents after the lock is released, so its own work never runs under
        // the mutex.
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
    platform::TextComposition Composition() override {
        // Text composition is forwarded only when the inner back-end offers a text input port;
        // otherwise it is empty.
        platform::TextInputPort* inner = platform::TextInputOf(m_inner);
        return inner ? inner->Composition() : platform::TextComposition{};
    }
    void SetTextInputRect(int x, int y, int width, int height) override {
        // Without a text input port on the inner back-end, the rectangle is dropped.
        if (platform::TextInputPort* inner = platform::TextInputOf(m_inner))
            inner->SetTextInputRect(x, y, width, height);
    }
    bool OpenWithDesktop(const std::string& pathOrUrl) override { return m_inner.OpenWithDesktop(pathOrUrl); }

    // The frame at the first rest, once there was one.
    bool RestFrame(std::vector<uint32_t>& pixels, int& width, int& height) {
        std::lock_guard lock(m_mutex);
        // Before the first rest, the outputs are left untouched.
        if (!m_rested) return false;
        // Copies are taken under the lock, so the caller gets one consistent frame and its size.
        pixels = m_rest;
        width = m_restWidth;
        height = m_restHeight;
        return true;
    }

    // The frame presented last.
    bool LastFrame(std::vector<uint32_t>& pixels, int& width, int& height) {
        std::lock_guard lock(m_mutex);
        // False until something has been presented.
        if (m_last.empty()) return false;
        pixels = m_last;
        width = m_width;
        height = m_height;
        return true;
    }

  private:
    void NoteRest() {
        std::lock_guard lock(m_mutex);
        // Only the first idle wait after at least one present counts; once set, later waits change
        // nothing.
        if (m_rested || m_last.empty() || !EngineIsIdle()) return;
        m_rested = true;
        // The rest frame is the one presented last before that wait.
        m_rest = m_last;
        m_restWidth = m_width;
        m_restHeight = m_height;
    }

    platform::Platform& m_inner;
    std::mutex m_mutex;
    // The last presented frame, tightly packed; it stays empty until the first Present.
    std::vector<uint32_t> m_last;
    int m_width = 0;
    int m_height = 0;
    // Set once and never cleared.
    bool m_rested = false;
    std::vector<uint32_t> m_rest;
    int m_restWidth = 0;
    int m_restHeight = 0;
};

}  // namespace tsumugi::test
