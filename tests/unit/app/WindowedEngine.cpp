/*
 * Builds a headless engine that reaches windowed mode the way start-up does, and gives tests
 * helpers over the trace log and the message queue. SetUp fixes the options and desktop globals
 * and builds the menu. It creates the renderer and menu bar while g_FullScreen is 1, then clears
 * the flag and leaves the start-up full-screen state. Its last steps redraw, drain queued commands
 * and clear the trace, so each test starts with an empty log and queue.
 */
#include "unit/app/WindowedEngine.h"

#include "app/DisplayMode.h"
#include "core/Menu.h"
#include "app/MenuBar.h"
#include "core/Settings.h"
#include "app/Shell.h"
#include "gfx/Renderer.h"
#include "platform/Trace.h"

namespace tsumugi::test {

void WindowedEngine::SetUp() {
    EngineFixture::SetUp();
    SetOptionValue(OptionKey::SIZE, 800, 0);
    SetOptionValue(OptionKey::SIZE, 600, 1);
    SetOptionValue(OptionKey::POSITION, 40, 0);
    SetOptionValue(OptionKey::POSITION, 30, 1);
    SetOptionValue(OptionKey::EFFECT, 1);
    g_DesktopWidth = 1920;
    g_DesktopHeight = 1080;
    g_FullScreenMode = platform::DisplayMode{1024, 768, 32, 60};
    BuildMainMenu();
    // Start-up: the renderer in the full-screen state, then the toggle into the window.
    g_FullScreen = 1;
    SetOptionValue(OptionKey::FULLSCREEN, 0, 0);
    ASSERT_TRUE(CreateRenderer(800, 600));
    g_Renderer->InitScene();
    InstallMenuBar();
    // Cleared before the toggle runs; the assertion below checks that the toggle leaves it at 0.
    g_FullScreen = 0;
    LeaveStartupFullScreen();
    g_ScriptBusy = 0;
    ASSERT_FALSE(g_FullScreen);
    g_Renderer->Redraw();
    DrainCommands();
    ClearTrace();
}

std::vector<nlohmann::json> WindowedEngine::Events(const std::string& ev) const {
    std::vector<nlohmann::json> out;
    for (const auto& line : platform::trace::Lines()) {
        auto e = nlohmann::json::parse(line);
        if (e["ev"] == ev) out.push_back(std::move(e));
    }
    return out;
}

void WindowedEngine::ClearTrace() {
    platform::trace::ClearLines();
}

std::vector<int> WindowedEngine::DrainCommands() {
    std::vector<int> commands;
    platform::Message m;
    while (m_platform->Peek(m, true)) {
        // Only the low 16 bits of wParam carry the command number, so a wParam of 0x00010123 gives
        // 0x123.
        if (m.message == platform::msg::Command) commands.push_back(static_cast<int>(m.wParam & 0xFFFF));
    }
    return commands;
}

}  // namespace tsumugi::test
