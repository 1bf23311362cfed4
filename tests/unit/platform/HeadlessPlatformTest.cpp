// The headless back-end's virtual clock, scripted input, timers and the end of a run.
#include <gtest/gtest.h>

#include "platform/Keys.h"
#include "platform/headless/HeadlessPlatform.h"

namespace tsumugi::platform::headless {
namespace {

// EXPECT is used rather than ASSERT because the helper returns a value. The default limit, 3600000
// ms, is one hour of virtual time.
std::unique_ptr<HeadlessPlatform> Make(const std::string& script, uint64_t maxTime = 3600000) {
    HeadlessConfig config;
    auto parsed = ParseInputScript(script);
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    config.script = parsed.commands;
    config.maxTimeMs = maxTime;
    return std::make_unique<HeadlessPlatform>(std::move(config));
}

TEST(HeadlessPlatform, SleepMovesTheClockAndNothingElseDoes) {
    auto p = Make("");
    EXPECT_EQ(p->TimeMs(), 0u);
    p->Sleep(10);
    EXPECT_EQ(p->TimeMs(), 10u);
    Message m;
    // A Peek that finds nothing leaves the virtual clock where it was.
    EXPECT_FALSE(p->Peek(m, false));
    EXPECT_EQ(p->TimeMs(), 10u);
}

TEST(HeadlessPlatform, GetJumpsToTheNextTimerTick) {
    auto p = Make("");
    p->SetTimer(10, 100);
    Message m;
    // With nothing queued, Get moves the clock to the first tick, at 100.
    ASSERT_TRUE(p->Get(m));
    EXPECT_EQ(m.message, msg::Timer);
    EXPECT_EQ(m.time, 100u);
    p->Sleep(350);  // ticks do not pile up: one is pending, the next follows an interval later
    ASSERT_TRUE(p->Get(m));
    // The pending tick carries the clock time at which it is taken (450), not the time it fell
    // due.
    EXPECT_EQ(m.time, 450u);
    ASSERT_TRUE(p->Get(m));
    EXPECT_EQ(m.time, 550u);
    EXPECT_TRUE(p->KillTimer(10));
    // KillTimer reports false for an id that is no longer set.
    EXPECT_FALSE(p->KillTimer(10));
}

TEST(HeadlessPlatform, PostedMessagesComeBeforeTimerTicks) {
    auto p = Make("");
    p->SetTimer(10, 5);
    p->Sleep(20);
    p->Post(msg::Command, 7, 0);
    Message m;
    // At 20 a tick is already due, yet the posted command is delivered first.
    ASSERT_TRUE(p->Get(m));
    EXPECT_EQ(m.message, msg::Command);
    ASSERT_TRUE(p->Get(m));
    EXPECT_EQ(m.message, msg::Timer);
}

TEST(HeadlessPlatform, ScriptedInputArrivesAtItsTimes) {
    auto p = Make("wait 300\nclick 100 200\nwait 50\nkey Alt+Return\n");
    p->SetTimer(10, 1000);
    std::vector<Message> got;
    Message m;
    while (got.size() < 8 && p->Get(m))
        got.push_back(m);
    ASSERT_EQ(got.size(), 8u);
    EXPECT_EQ(got[0].message, msg::LButtonDown);
    EXPECT_EQ(got[0].time, 300u);
    EXPECT_EQ(PointX(got[0].lParam), 100);
    EXPECT_EQ(PointY(got[0].lParam), 200);
    EXPECT_EQ(got[1].message, msg::LButtonUp);
    EXPECT_EQ(got[1].time, 301u) << "a click's release comes 1 ms after its press";
    EXPECT_EQ(got[2].message, msg::SysKeyDown);
    EXPECT_EQ(got[2].wParam, static_cast<uintptr_t>(vk::Menu));
    // Each wait counts from the end of the previous input: 300 plus 1 for the click release plus
    // 50 gives 351.
    EXPECT_EQ(got[2].time, 351u);
    EXPECT_EQ(got[3].message, msg::SysKeyDown);
    EXPECT_EQ(got[3].wParam, static_cast<uintptr_t>(vk::Return));
    // Alt+Return expands to Menu down, Return down with the Alt flag, Return up, then Menu up, all
    // as system-key messages.
    EXPECT_NE(got[3].lParam & KeyFlagAltDown, 0);
    EXPECT_EQ(got[4].message, msg::SysKeyUp);
    EXPECT_EQ(got[4].wParam, static_cast<uintptr_t>(vk::Return));
    EXPECT_EQ(got[5].message, msg::SysKeyUp);
    EXPECT_EQ(got[5].wParam, static_cast<uintptr_t>(vk::Menu));
    EXPECT_EQ(got[6].message, msg::Timer);
    EXPECT_EQ(got[6].time, 1000u);
}

// Text reaches only a field that takes it: Shift-JIS bytes as characters, the composition through
// Composition(), a commit ending the composition first, and the editing keys typing their characters.
TEST(HeadlessPlatform, TypedAndComposedTextReachTheTextField) {
    auto p = Make("text \"x\"\nwait 10\ncompose \"かな\"\ntext \"仮\"\nkey Backspace\n");
    p->SetTimer(10, 5);
    Message m;
    ASSERT_TRUE(p->Get(m));
    // The text "x" comes before StartTextInput and is dropped, so the first delivery is the tick
    // at 5.
    EXPECT_EQ(m.message, msg::Timer) << "before text input starts, the text goes nowhere";
    p->StartTextInput();
    std::vector<Message> got;
    while (got.size() < 7 && p->Get(m))
        if (m.message != msg::Timer) got.push_back(m);
    ASSERT_EQ(got.size(), 7u);
    EXPECT_EQ(got[0].message, msg::ImeComposition);
    EXPECT_EQ(p->Composition().textUtf8, "") << "the platform answers with the state after the whole batch";
    EXPECT_EQ(got[1].message, msg::ImeComposition) << "the commit ends the composition";
    EXPECT_EQ(got[2].message, msg::Char);
    EXPECT_EQ(got[2].wParam, 0x89u);  // 仮 is 0x89 0xBC in Shift-JIS
    EXPECT_EQ(got[3].message, msg::Char);
    EXPECT_EQ(got[3].wParam, 0xBCu);
    EXPECT_EQ(got[4].message, msg::KeyDown);
    EXPECT_EQ(got[5].message, msg::Char);
    // Backspace sends KeyDown, then a Char carrying vk::Back, then KeyUp.
    EXPECT_EQ(got[5].wParam, static_cast<uintptr_t>(vk::Back));
    EXPECT_EQ(got[6].message, msg::KeyUp);
    p->StopTextInput();
    EXPECT_TRUE(p->Composition().textUtf8.empty());
}

TEST(HeadlessPlatform, TheCompositionCarriesItsTextAndCursor) {
    auto p = Make("wait 10\ncompose \"かなA\"\n");
    p->StartTextInput();
    Message m;
    do {
        ASSERT_TRUE(p->Get(m));
    } while (m.message != msg::ImeComposition);
    EXPECT_EQ(p->Composition().textUtf8, "かなA");
    // "かなA" is three characters but seven UTF-8 bytes (2×3+1), so the cursor is 3.
    EXPECT_EQ(p->Composition().cursor, 3) << "the cursor after the last character, counted in characters";
}

TEST(HeadlessPlatform, InputDuringASleepKeepsItsOwnTime) {
    auto p = Make("wait 25\nmenu 5\n");
    p->Sleep(100);
    EXPECT_EQ(p->TimeMs(), 100u);
    Message m;
    ASSERT_TRUE(p->Peek(m, true));
    EXPECT_EQ(m.message, msg::Command);
    // The menu command fell due during the Sleep to 100, but it keeps its scripted time of 25.
    EXPECT_EQ(m.time, 25u);
}

TEST(HeadlessPlatform, WaitIdleWaitsForTheProbe) {
    auto p = Make("wait idle\nmenu 1\n");
    bool idle = false;
    p->SetIdleProbe([&] { return idle; });
    p->SetTimer(10, 100);
    Message m;
    ASSERT_TRUE(p->Get(m));
    // While the probe says busy, Get advances to the next timer tick instead of releasing the
    // command.
    EXPECT_EQ(m.message, msg::Timer) << "not idle: the script waits and time runs on";
    idle = true;
    ASSERT_TRUE(p->Get(m));
    EXPECT_EQ(m.message, msg::Command);
    // The command goes out as soon as the probe turns true, without moving the clock past 100.
    EXPECT_EQ(m.time, 100u);
}

TEST(HeadlessPlatform, WaitIdleAfterInputWaitsUntilTheEngineHasHandledIt) {
    // The second `wait idle` comes right after `menu 1` in the same turn; it must not count the engine's
    // rest from before the command arrived.
    auto p = Make("wait idle\nmenu 1\nwait idle\nmenu 2\n");
    bool idle = true;
    p->SetIdleProbe([&] { return idle; });
    p->SetTimer(10, 100);
    Message m;
    ASSERT_TRUE(p->Get(m));
    EXPECT_EQ(m.message, msg::Command);
    EXPECT_EQ(m.wParam, 1u);
    idle = false;  // handling the command set the engine going
    ASSERT_TRUE(p->Get(m));
    // The second wait idle holds menu 2 back until the probe is seen true after menu 1 has gone
    // out.
    EXPECT_EQ(m.message, msg::Timer) << "menu 2 went out before the engine came to rest again";
    EXPECT_EQ(m.time, 100u);
    idle = true;
    ASSERT_TRUE(p->Get(m));
    EXPECT_EQ(m.message, msg::Command);
    EXPECT_EQ(m.wParam, 2u);
    EXPECT_EQ(m.time, 100u);
}

TEST(HeadlessPlatform, TheRunEndsWhenTheScriptIsDoneAndTheEngineRests) {
    auto p = Make("wait 40\n");
    p->SetIdleProbe([] { return true; });
    p->SetTimer(10, 100);
    Message m;
    try {
        while (p->Get(m)) {
        }
        FAIL() << "the run should have ended";
    } catch (const RunEnded& e) {
        EXPECT_EQ(e.exitCode, 0);
        EXPECT_EQ(e.reason, "the engine waits for the player");
    }
    // The clock stops at 40, where the script's last wait ends, not at the next tick at 100.
    EXPECT_EQ(p->TimeMs(), 40u);
    EXPECT_TRUE(p->Ended());
    // After the end every call returns at once.
    EXPECT_FALSE(p->Get(m));
    p->Sleep(1000);
    // After the end, Sleep no longer moves the clock.
    EXPECT_EQ(p->TimeMs(), 40u);
}

TEST(HeadlessPlatform, TheRunEndsWhenNothingIsScheduled) {
    auto p = Make("");
    Message m;
    try {
        // With no script and no timer, the first Get ends the run.
        p->Get(m);
        FAIL() << "the run should have ended";
    } catch (const RunEnded& e) {
        EXPECT_EQ(e.exitCode, 0);
        EXPECT_EQ(e.reason, "nothing is scheduled");
    }
}

TEST(HeadlessPlatform, ARunThatNeverRestsEndsAtTheTimeLimit) {
    auto p = Make("", 5000);
    p->SetTimer(10, 100);  // busy forever: never idle
    Message m;
    try {
        while (p->Get(m)) {
        }
        FAIL() << "the run should have ended";
    } catch (const RunEnded& e) {
        // A run stopped at the time limit ends with exit code 3, while a run that comes to rest
        // ends with 0.
        EXPECT_EQ(e.exitCode, 3);
        EXPECT_EQ(e.reason, "time limit reached");
    }
    EXPECT_EQ(p->Now(), 5000u);
}

TEST(HeadlessPlatform, MessageBoxesTakeScriptedAnswersOrTheFirstButton) {
    auto p = Make("answer no\nanswer ok\nanswer cancel\n");
    EXPECT_EQ(p->MessageBox("q", "c", MessageBoxButtons::YesNo), MessageBoxNo);
    EXPECT_EQ(p->MessageBox("q", "c", MessageBoxButtons::OkCancel), MessageBoxOk);
    EXPECT_EQ(p->MessageBox("q", "c", MessageBoxButtons::YesNoCancel), MessageBoxCancel);
    // Scripted answers are used in order; once they run out, the first button, Yes, is taken.
    EXPECT_EQ(p->MessageBox("q", "c", MessageBoxButtons::YesNo), MessageBoxYes);
}

TEST(HeadlessPlatform, TakeInRangeLeavesOtherMessages) {
    auto p = Make("");
    p->Post(msg::Timer, 1, 0);
    p->Post(msg::RButtonDown, 0, 0);
    p->Post(msg::Command, 2, 0);
    Message m;
    // Only RButtonDown lies in the mouse range; the tick and the command stay queued in their
    // order for Get.
    ASSERT_TRUE(p->TakeInRange(m, msg::MouseMove, msg::XButtonDblClk));
    EXPECT_EQ(m.message, msg::RButtonDown);
    EXPECT_FALSE(p->TakeInRange(m, msg::MouseMove, msg::XButtonDblClk));
    ASSERT_TRUE(p->Get(m));
    EXPECT_EQ(m.message, msg::Timer);
    ASSERT_TRUE(p->Get(m));
    EXPECT_EQ(m.message, msg::Command);
}

TEST(HeadlessPlatform, WaitForMessageStopsAtItsTimeout) {
    auto p = Make("wait 7\nmenu 3\n");
    // The menu falls due at 7, so a 5 ms wait from 0 times out at 5.
    EXPECT_FALSE(p->WaitForMessage(5));
    EXPECT_EQ(p->TimeMs(), 5u);
    EXPECT_TRUE(p->WaitForMessage(5));
    // The second wait returns at 7, when the command arrives, before its 5 ms run out at 10.
    EXPECT_EQ(p->TimeMs(), 7u);
}

}  // namespace
}  // namespace tsumugi::platform::headless
