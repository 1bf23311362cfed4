// The shell's timer steps, close request and activation, called directly on a clean engine.
#include <gtest/gtest.h>

#include "app/Input.h"
#include "app/Accelerators.h"
#include "core/Menu.h"
#include "core/MessageMode.h"
#include "core/Settings.h"
#include "core/ShellState.h"
#include "app/Shell.h"
#include "platform/Trace.h"
#include "support/EngineFixture.h"
#include "unit/app/WindowedEngine.h"

namespace tsumugi::test {
namespace {

class ShellTest : public EngineFixture {};

// SetStepTimer(0, step, interval) starts a step and returns it. A work step such as
// STEP_RUN_SCRIPT stores the current app state in g_SavedAppState and switches to
// APPSTATE_TIMER_WORK. Stopping with SetStepTimer(1, …) puts the saved state back and clears
// g_SavedAppState to 0.
TEST_F(ShellTest, WorkStepsSaveAppStateAndPutItBackWhenStopped) {
    SetAppState(APPSTATE_SCRIPT_STOP);
    EXPECT_EQ(SetStepTimer(0, STEP_RUN_SCRIPT, 100), STEP_RUN_SCRIPT);
    EXPECT_EQ(g_AppState, APPSTATE_TIMER_WORK);
    EXPECT_EQ(g_SavedAppState, APPSTATE_SCRIPT_STOP);
    EXPECT_EQ(g_TimerStep, STEP_RUN_SCRIPT);
    SetStepTimer(1, 0, 0);
    EXPECT_EQ(g_AppState, APPSTATE_SCRIPT_STOP);
    EXPECT_EQ(g_TimerStep, STEP_NONE);
    EXPECT_EQ(g_SavedAppState, 0);
}

TEST_F(ShellTest, QuietStepsLeaveAppStateAlone) {
    for (int32_t step : {STEP_REDRAW, STEP_IDLE, STEP_TITLE_TIMEOUT}) {
        SCOPED_TRACE(step);
        SetAppState(APPSTATE_IDLE);
        // Starting any of these steps leaves APPSTATE_IDLE in place, which is the state a
        // title-timeout stop later restores.
        SetStepTimer(0, step, 100);
        EXPECT_EQ(g_AppState, APPSTATE_IDLE);
        SetAppState(APPSTATE_CHOICE);
        SetStepTimer(1, 0, 0);
        // Stopping a redraw or idle step never restores; stopping step 97 does.
        EXPECT_EQ(g_AppState, step == STEP_TITLE_TIMEOUT ? APPSTATE_IDLE : APPSTATE_CHOICE);
    }
}

TEST_F(ShellTest, StoppingWhenNoStepRunsReturnsMinusOne) {
    // With no step running, a stop has nothing to end and reports -1.
    EXPECT_EQ(SetStepTimer(1, 0, 0), -1);
}

TEST_F(ShellTest, SetStepTimerWithoutAWindowDoesNothing) {
    m_platform->DestroyMainWindow();
    // Without a main window, no timer is set, the call returns 0 and g_TimerStep stays STEP_NONE.
    EXPECT_EQ(SetStepTimer(0, STEP_REDRAW, 100), 0);
    EXPECT_EQ(g_TimerStep, STEP_NONE);
}

TEST_F(ShellTest, TimerTicksArriveAtTheStepInterval) {
    SetStepTimer(0, STEP_IDLE, 100);
    platform::Message m;
    // Each Get waits in virtual time for the next tick, so the stamps fall at 100 and 200 ms, one
    // interval apart.
    ASSERT_TRUE(m_platform->Get(m));
    EXPECT_EQ(m.message, platform::msg::Timer);
    EXPECT_EQ(m.wParam, MAIN_TIMER_ID);
    EXPECT_EQ(m.time, 100u);
    ASSERT_TRUE(m_platform->Get(m));
    EXPECT_EQ(m.time, 200u);
}

// scriptBusy goes into g_ScriptBusy. asked says whether a message box must appear in the trace.
struct CloseCase {
    const char* name;
    uint8_t scriptBusy;
    uint8_t appState;
    bool menuEnabled;
    bool asked;
};

class CloseRequest : public EngineFixture, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseRequest, IsRefusedOrAskedByState) {
    const auto& c = GetParam();
    g_RunMessageLoop = 1;
    g_ScriptBusy = c.scriptBusy;
    SetAppState(c.appState);
    BuildMainMenu();
    EnableMainMenu(c.menuEnabled);
    UseScript("answer no\n");
    // Every case returns -1 and keeps the loop running: either the close is refused without a box,
    // or the scripted "no" declines it.
    const intptr_t result = OnCloseRequest();
    EXPECT_EQ(result, -1);
    bool asked = false;
    for (const auto& line : platform::trace::Lines()) {
        if (line.find("\"ev\":\"msgbox\"") != std::string::npos) asked = true;
    }
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(g_RunMessageLoop, 1);
}

// A busy script, at 1 or 2, refuses without asking even with the menu on. An idle engine asks only
// when the menu is enabled. The load, save and both settings screens ask even with the menu
// disabled. The backlog does not ask.
INSTANTIATE_TEST_SUITE_P(
    States, CloseRequest,
    ::testing::Values(CloseCase{"ScriptRunning", 2, APPSTATE_IDLE, true, false},
                      CloseCase{"ScriptStartingUp", 1, APPSTATE_TIMER_WORK, true, false},
                      CloseCase{"IdleMenuEnabled", 0, APPSTATE_IDLE, true, true},
                      CloseCase{"IdleMenuDisabled", 0, APPSTATE_IDLE, false, false},
                      CloseCase{"LoadScreenMenuDisabled", 0, APPSTATE_LOAD_SCREEN, false, true},
                      CloseCase{"SaveScreenMenuDisabled", 0, APPSTATE_SAVE_SCREEN, false, true},
                      CloseCase{"SettingsMenuDisabled", 0, APPSTATE_SETTINGS1, false, true},
                      CloseCase{"Settings2MenuDisabled", 0, APPSTATE_SETTINGS2, false, true},
                      CloseCase{"BacklogMenuDisabled", 0, APPSTATE_BACKLOG, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellTest, CloseAnsweredYesEndsTheMessageLoop) {
    UseScript("answer yes\n");
    g_RunMessageLoop = 1;
    BuildMainMenu();
    EnableMainMenu(true);
    SetStepTimer(0, STEP_REDRAW, 100);
    // A yes answer returns 0 and clears g_RunMessageLoop, which ends the loop.
    EXPECT_EQ(OnCloseRequest(), 0);
    EXPECT_EQ(g_RunMessageLoop, 0);
}

TEST_F(ShellTest, CloseAnsweredNoRestartsTheRedrawStep) {
    UseScript("answer no\n");
    g_RunMessageLoop = 1;
    BuildMainMenu();
    EnableMainMenu(true);
    SetStepTimer(0, STEP_REDRAW, 100);
    // After the no, the redraw step is running again and g_ModalPrompt is back at 0.
    EXPECT_EQ(OnCloseRequest(), -1);
    EXPECT_EQ(g_RunMessageLoop, 1);
    EXPECT_EQ(g_TimerStep, STEP_REDRAW);
    EXPECT_EQ(g_ModalPrompt, 0);
}

TEST_F(ShellTest, DeactivationParksTheRedrawStepAndActivationRestartsIt) {
    SetAppState(APPSTATE_IDLE);
    SetStepTimer(0, STEP_REDRAW, 100);
    // Deactivation stops the step and keeps it in g_ParkedStep. Activation starts the parked step
    // again.
    MainWndProc(platform::msg::Activate, platform::ActivateInactive, 0);
    EXPECT_EQ(g_WindowActive, 0);
    EXPECT_EQ(g_TimerStep, STEP_NONE);
    EXPECT_EQ(g_ParkedStep, STEP_REDRAW);
    MainWndProc(platform::msg::Activate, platform::ActivateActive, 0);
    EXPECT_EQ(g_WindowActive, 1);
    EXPECT_EQ(g_TimerStep, STEP_REDRAW);
}

// In a window with its game area, so that the pointer lies inside it.
class ClickActivation : public WindowedEngine {};

TEST_F(ClickActivation, TheClickThatActivatesTheWindowIsSwallowedAndTheNextOneCounts) {
    SetAppState(APPSTATE_IDLE);
    m_platform->SetCursorPos(400, 300);
    const intptr_t at = platform::MakePointParam(400, 300);
    // A click activation sets g_ClickActivated. The button press that follows does not count as a
    // click, and the release clears the flag.
    MainWndProc(platform::msg::Activate, platform::ActivateClickActive, 0);
    EXPECT_EQ(g_ClickActivated, 1);
    MainWndProc(platform::msg::LButtonDown, platform::MouseKeyLeft, at);
    EXPECT_EQ(g_ClickPending, 0) << "the activating press does not count";
    MainWndProc(platform::msg::LButtonUp, 0, at);
    EXPECT_EQ(g_ClickActivated, 0);
    MainWndProc(platform::msg::LButtonDown, platform::MouseKeyLeft, at);
    EXPECT_EQ(g_ClickPending, 1) << "the next press is a click again";
}

TEST_F(ClickActivation, ActivationWithoutAClickSwallowsNothing) {
    SetAppState(APPSTATE_IDLE);
    MainWndProc(platform::msg::Activate, platform::ActivateActive, 0);
    // An activation without a click leaves g_ClickActivated unset, so the first press counts.
    MainWndProc(platform::msg::LButtonDown, platform::MouseKeyLeft, platform::MakePointParam(400, 300));
    EXPECT_EQ(g_ClickPending, 1);
}

// A repeated press of the held skip key arms held skip like the first press, so that a key held from
// an unread page on starts skipping at the next read one; on an unread message neither press does.
struct SkipRepeatCase {
    const char* name;
    uint8_t read;
    uint8_t heldSkip;
};
class SkipKeyRepeat : public EngineFixture, public ::testing::WithParamInterface<SkipRepeatCase> {};

TEST_P(SkipKeyRepeat, ArmsHeldSkipOnlyWhereTheMessageMayBeSkipped) {
    SetAppState(APPSTATE_IDLE);
    g_RunMessageLoop = 1;
    g_ScriptBusy = 0;
    g_MessageRead = GetParam().read;
    // KeyFlagWasDown in the key data marks this press as a repeat of a held key.
    MainWndProc(platform::msg::KeyDown, static_cast<uintptr_t>(Option(OptionKey::SKIPKEY)),
                1 | platform::KeyFlagWasDown);
    EXPECT_EQ(g_HeldSkip, GetParam().heldSkip);
    // Both globals are put back to zero after the check.
    g_HeldSkip = 0;
    g_MessageRead = 0;
}

INSTANTIATE_TEST_SUITE_P(Table, SkipKeyRepeat,
                         ::testing::Values(SkipRepeatCase{"ReadMessage", 1, 2},
                                           SkipRepeatCase{"UnreadMessage", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellTest, DraggingTheWindowParksTheStepUntilTheDragEnds) {
    SetAppState(APPSTATE_IDLE);
    SetStepTimer(0, STEP_REDRAW, 250);
    // A window move parks the running step like a deactivation does.
    MainWndProc(platform::msg::Moving, 0, platform::MakePointParam(40, 30));
    EXPECT_EQ(g_TimerStep, STEP_NONE);
    EXPECT_EQ(g_ParkedStep, STEP_REDRAW);
    // When the drag ends, the parked step restarts at a 100 ms interval, not at the 250 ms it had,
    // and g_ParkedStep is cleared.
    MainWndProc(platform::msg::ExitSizeMove, 0, 0);
    EXPECT_EQ(g_TimerStep, STEP_REDRAW);
    EXPECT_EQ(g_TimerInterval, 100u);
    EXPECT_EQ(g_ParkedStep, STEP_NONE);
}

TEST_F(ShellTest, EscapeReleasePostsTheExitCommand) {
    // 0x1B is the Escape key code. Its release posts CMD_EXIT, and Peek(m, true) takes that
    // message off the queue.
    MainWndProc(platform::msg::KeyUp, 0x1B, 1);
    platform::Message m;
    ASSERT_TRUE(m_platform->Peek(m, true));
    EXPECT_EQ(m.message, platform::msg::Command);
    EXPECT_EQ(m.wParam, CMD_EXIT);
}

TEST_F(ShellTest, AcceleratorsTurnKeysIntoCommands) {
    // The menu is built and enabled and the loop flag is set, so the command Escape maps to can
    // run. The scripted "no" declines any box it opens.
    BuildMainMenu();
    EnableMainMenu(true);
    g_RunMessageLoop = 1;
    UseScript("answer no\n");
    platform::Message esc{platform::msg::KeyDown, 0x1B, 1, 0};
    EXPECT_TRUE(TranslateAccelerator(esc));
    bool asked = false;
    // The dispatched command shows up in the trace by its number.
    for (const auto& line : platform::trace::Lines()) {
        if (line.find("\"command\":32823") != std::string::npos) asked = true;
    }
    EXPECT_TRUE(asked);
    platform::Message letter{platform::msg::KeyDown, 'Z', 1, 0};
    // A key with no accelerator is not translated, and the call returns false.
    EXPECT_FALSE(TranslateAccelerator(letter));
}

}  // namespace
}  // namespace tsumugi::test
