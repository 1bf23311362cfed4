// Switching between the window and full screen: the command and Alt+Enter, the refusals, the steps that
// run on, what the window and the menu look like afterwards, and what FULLSCREEN holds.
#include <gtest/gtest.h>

#include <algorithm>

#include "script/CommandAvailability.h"
#include "app/DisplayMode.h"
#include "app/Input.h"
#include "app/Accelerators.h"
#include "core/Menu.h"
#include "core/Settings.h"
#include "app/Shell.h"
#include "gfx/Renderer.h"
#include "platform/Keys.h"
#include "platform/Trace.h"
#include "support/GameFolder.h"
#include "support/HeadlessRun.h"
#include "unit/app/WindowedEngine.h"

namespace tsumugi::test {
namespace {

namespace msg = platform::msg;

// Each test starts from the windowed engine fixture, which is expected to leave the game in a
// window after the start-up toggle.
class DisplayModeTest : public WindowedEngine {};

// The frame is the 800 × 600 game area plus the menu strip above it, which is why the game's y
// offset equals the strip height.
TEST_F(DisplayModeTest, StartUpToggleLeavesAWindowAtPositionWithTheMenuStrip) {
    EXPECT_FALSE(m_platform->FullScreen());
    EXPECT_EQ(m_platform->WindowX(), 40);
    EXPECT_EQ(m_platform->WindowY(), 30);
    EXPECT_EQ(m_platform->MenuBarHeight(), kMenuBarHeight);
    EXPECT_EQ(m_platform->FrameWidth(), 800);
    EXPECT_EQ(m_platform->FrameHeight(), 600 + kMenuBarHeight);
    ASSERT_TRUE(m_platform->FrameLayoutInEffect());
    EXPECT_EQ(m_platform->FrameLayoutInEffect()->gameY, kMenuBarHeight);
    EXPECT_EQ(Option(OptionKey::FULLSCREEN, 0), 0);
}

TEST_F(DisplayModeTest, CommandTogglesBothWaysAndStoresFullscreenEachTime) {
    SetOptionValue(OptionKey::FULLSCREEN, 1, 1);  // the settings screen's variant, written back unchanged
    MainWndProc(msg::Command, CMD_FULLSCREEN, 0);
    EXPECT_TRUE(m_platform->FullScreen());
    EXPECT_EQ(g_FullScreen, 1);
    MainWndProc(msg::Command, CMD_FULLSCREEN, 0);
    EXPECT_FALSE(m_platform->FullScreen());

    const auto toggles = Events("fullscreen");
    ASSERT_EQ(toggles.size(), 2u);
    EXPECT_EQ(toggles[0]["on"], true);
    EXPECT_EQ(toggles[1]["on"], false);
    // The second value, set to 1 beforehand, is expected to survive both toggles, while the first
    // follows the mode back to 0.
    std::vector<std::pair<int, int>> stored;
    for (const auto& e : Events("option")) {
        if (e["key"] == "FULLSCREEN") stored.emplace_back(e["value"].get<int>(), e["value2"].get<int>());
    }
    EXPECT_EQ(stored, (std::vector<std::pair<int, int>>{{1, 1}, {0, 1}}));
    // The in-memory line ends in \n, while the file written in the whole-engine test is expected
    // to contain \r\n.
    EXPECT_EQ(g_OptionLines[static_cast<int>(OptionKey::FULLSCREEN)], "FULLSCREEN=0,1\n");
}

TEST_F(DisplayModeTest, AltEnterGoesThroughTheAccelerator) {
    // A system key-down of Return with the Alt-down flag, which the accelerator is expected to
    // turn into the full-screen command.
    const platform::Message altEnter{msg::SysKeyDown, platform::vk::Return, 1 | platform::KeyFlagAltDown, 0};
    EXPECT_TRUE(TranslateAccelerator(altEnter));
    EXPECT_TRUE(m_platform->FullScreen());
    // In full screen the menu is gone, and the accelerator still reaches the command.
    EXPECT_TRUE(g_MainMenu.empty());
    EXPECT_TRUE(TranslateAccelerator(altEnter));
    EXPECT_FALSE(m_platform->FullScreen());
}

TEST_F(DisplayModeTest, BackInTheWindowTheMenuLacksTheStartUpDeletionsAndFullScreenIsUnchecked) {
    ASSERT_TRUE(ToggleFullScreen());
    ASSERT_TRUE(ToggleFullScreen());
    ASSERT_FALSE(g_MainMenu.empty());
    // These commands are expected to stay out of the rebuilt menu, and the full-screen item to be
    // enabled and unchecked in the window.
    for (uint16_t gone : {CMD_SCREENSHOT, CMD_PARAMETERS, CMD_BACK_TO_MENU_UNUSED, CMD_DIRECT3D})
        EXPECT_EQ(FindMenuItem(gone), nullptr) << gone;
    const MenuItem* full = FindMenuItem(CMD_FULLSCREEN);
    ASSERT_NE(full, nullptr);
    EXPECT_FALSE(full->checked);
    EXPECT_FALSE(full->grey);
    EXPECT_EQ(m_platform->FrameHeight(), 600 + kMenuBarHeight);
}

// A 1024 × 768 frame with the game centred and no menu strip: x = (1024 − 800) / 2 = 112, y = (768
// − 600) / 2 = 84.
TEST_F(DisplayModeTest, FullScreenTellsThePlatformWhereTheCentredGameAreaLies) {
    ASSERT_TRUE(ToggleFullScreen());
    EXPECT_EQ(m_platform->FrameWidth(), 1024);
    EXPECT_EQ(m_platform->FrameHeight(), 768);
    const auto& layout = m_platform->FrameLayoutInEffect();
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->frameWidth, 1024);
    EXPECT_EQ(layout->frameHeight, 768);
    EXPECT_EQ(layout->menuStrip, 0);
    EXPECT_EQ(layout->gameX, 112);
    EXPECT_EQ(layout->gameY, 84);
    EXPECT_EQ(layout->gameWidth, 800);
    EXPECT_EQ(layout->areaWidth, 800);
}

// A toggle during a redraw step stops that step and starts it again with the same 100 interval,
// leaving the script-busy and toggling flags cleared.
TEST_F(DisplayModeTest, RedrawStepIsStoppedAndStartedAgain) {
    SetAppState(APPSTATE_IDLE);
    SetStepTimer(0, STEP_REDRAW, 100);
    // Clearing the trace first leaves only the toggle's own step events to count.
    ClearTrace();
    ASSERT_TRUE(ToggleFullScreen());
    EXPECT_EQ(g_TimerStep, STEP_REDRAW);
    EXPECT_EQ(g_TimerInterval, 100u);
    const auto steps = Events("timerstep");
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0]["stopped"], STEP_REDRAW);
    EXPECT_EQ(steps[1]["step"], STEP_REDRAW);
    EXPECT_EQ(g_ScriptBusy, 0);
    EXPECT_EQ(g_DisplayToggling, 0);
}

TEST_F(DisplayModeTest, TitleTimeoutIsArmedAgainAfterAToggleInTheTitleMenu) {
    SetAppState(APPSTATE_TITLE_MENU);
    ArmTitleTimeout();
    const uint32_t firstDeadline = g_TitleDeadline;
    // Sixty seconds pass before the toggle, and the deadline is expected to move by the same
    // 60000, so the timeout counts again from the toggle.
    m_platform->Sleep(60000);
    ASSERT_TRUE(ToggleFullScreen());
    EXPECT_EQ(g_TimerStep, STEP_TITLE_TIMEOUT);
    EXPECT_EQ(g_AppState, APPSTATE_TITLE_MENU);
    EXPECT_EQ(g_TitleDeadline, firstDeadline + 60000);
}

TEST_F(DisplayModeTest, MaximisingTheWindowMeansFullScreenExceptAroundAMovie) {
    // A maximise from the size message is taken as a request for full screen.
    MainWndProc(msg::Size, platform::SizeMaximized, 0);
    EXPECT_TRUE(m_platform->FullScreen());

    // Around a movie the display leaves full screen without a size change to wait for and ignores
    // maximise; RestoreDesktopMode then returns to full screen.
    SetMovieDisplayMode();
    EXPECT_FALSE(m_platform->FullScreen());
    EXPECT_EQ(g_DisplaySwitch, 0) << "the display never changes size: nothing to wait for";
    MainWndProc(msg::Size, platform::SizeMaximized, 0);
    EXPECT_FALSE(m_platform->FullScreen()) << "the movie's window is no request";
    RestoreDesktopMode();
    EXPECT_TRUE(m_platform->FullScreen());
    EXPECT_EQ(g_DisplaySwitch, 0);
    EXPECT_EQ(g_MovieDisplayMode, 0);
}

// One refusal: the state and flags that should block a toggle, and the reason the trace is
// expected to give.
struct RefusalCase {
    const char* name;
    uint8_t appState;
    uint8_t scriptBusy;
    int32_t timerStep;
    int32_t toggling;
    int32_t desktopWidth;
    const char* why;
};

class ToggleRefusal : public WindowedEngine, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ToggleRefusal, ChangesNothing) {
    const RefusalCase& c = GetParam();
    // The case's desktop applies to the way back from full screen.
    const bool fromFullScreen = c.desktopWidth != 1920;
    if (fromFullScreen) {
        ASSERT_TRUE(ToggleFullScreen());
    }
    SetAppState(c.appState);
    // Only a real step is armed; STEP_NONE leaves the timer untouched.
    if (c.timerStep != STEP_NONE) SetStepTimer(0, c.timerStep, 100);
    g_ScriptBusy = c.scriptBusy;
    g_DisplayToggling = c.toggling;
    g_DesktopWidth = c.desktopWidth;
    ClearTrace();
    const uint64_t frames = m_platform->PresentCount();

    EXPECT_FALSE(ToggleFullScreen());
    EXPECT_EQ(m_platform->FullScreen(), fromFullScreen);
    EXPECT_EQ(Option(OptionKey::FULLSCREEN, 0), fromFullScreen ? 1 : 0);
    // A refused toggle presents no frame and stores no option.
    EXPECT_EQ(m_platform->PresentCount(), frames);
    EXPECT_TRUE(Events("option").empty());
    const auto toggles = Events("fullscreen");
    ASSERT_EQ(toggles.size(), 1u);
    EXPECT_EQ(toggles[0]["refused"], true);
    EXPECT_EQ(toggles[0]["why"], c.why);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToggleRefusal,
    ::testing::Values(RefusalCase{"Backlog", APPSTATE_BACKLOG, 0, STEP_NONE, 0, 1920, "app state"},
                      RefusalCase{"DialogUp", APPSTATE_DIALOG, 0, STEP_NONE, 0, 1920, "app state"},
                      RefusalCase{"SettingsScreen", APPSTATE_SETTINGS1, 0, STEP_NONE, 0, 1920, "app state"},
                      RefusalCase{"ScriptRuns", APPSTATE_IDLE, 2, STEP_NONE, 0, 1920, "script busy"},
                      RefusalCase{"StartingUp", APPSTATE_IDLE, 1, STEP_NONE, 0, 1920, "script busy"},
                      RefusalCase{"WorkStep", APPSTATE_IDLE, 0, STEP_RUN_SCRIPT, 0, 1920, "timer step"},
                      RefusalCase{"Nested", APPSTATE_IDLE, 0, STEP_NONE, 1, 1920, "toggling"},
                      RefusalCase{"NarrowDesktop", APPSTATE_IDLE, 0, STEP_NONE, 0, 800,
                                  "desktop too narrow"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// The whole engine: Alt+Enter pressed twice writes FULLSCREEN to the settings file each time.
TEST(DisplayModeRun, AltEnterTogglesAndWritesTheSettingsFile) {
    // Runs the headless engine on a freshly written game folder, driven by a scripted input of two
    // Alt+Return presses, each followed by a wait for idle.
    GameFolder game;
    game.Write();
    RunOptions options;
    options.inputScript =
        "wait idle\nkey Alt+Return\nwait idle\nstate full.json\nkey Alt+Return\nwait idle\n";
    RunResult r = RunHeadless(game.Path(), options);
    ASSERT_EQ(r.exitCode, 0) << r.failure;
    std::vector<bool> toggles;
    for (const auto& e : r.Events("fullscreen")) {
        EXPECT_EQ(e["refused"], false);
        toggles.push_back(e["on"].get<bool>());
    }
    // The start-up toggle into the window, then the player's two.
    EXPECT_EQ(toggles, (std::vector<bool>{false, true, false}));
    const std::string settings = game.ReadFile("DTEST");
    // After the second press the settings file is expected to hold FULLSCREEN=0,0 with a CRLF
    // ending.
    EXPECT_NE(settings.find("FULLSCREEN=0,0\r\n"), std::string::npos) << settings;
    EXPECT_FALSE(r.platform->FullScreen());
    EXPECT_EQ(r.Events("fullscreen").size(), 3u);
}

// The file's full-screen setting of 1 is overridden by the run's fullScreen option; the game must
// come up windowed and the settings file must stay byte-for-byte the same.
TEST(DisplayModeRun, ACommandLineChoiceIsNotStoredAtStartUp) {
    GameFolder game;
    game.Setting(OptionKey::FULLSCREEN, 1, 0);
    game.Write();
    const std::string before = game.ReadFile("DTEST");
    RunOptions options;
    options.inputScript = "wait idle\n";
    options.fullScreen = false;
    RunResult r = RunHeadless(game.Path(), options);
    ASSERT_EQ(r.exitCode, 0) << r.failure;
    EXPECT_FALSE(r.platform->FullScreen());
    EXPECT_EQ(game.ReadFile("DTEST"), before);
}

}  // namespace
}  // namespace tsumugi::test
