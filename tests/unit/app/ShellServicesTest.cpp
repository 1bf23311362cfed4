// The shell services: the random pool, the ratio reducer, the cursor stack, waits, the click poll and
// the message dialog's system-box path.
#include <gtest/gtest.h>

#include "core/Settings.h"
#include "app/Shell.h"
#include "core/ShellServices.h"
#include "platform/Trace.h"
#include "support/EngineFixture.h"
#include "core/WaitState.h"

namespace tsumugi::test {
namespace {

class ShellServicesTest : public EngineFixture {};

// Random(0) restarts the pool from the current clock time, as the next test shows; here it only
// gives the draws a fixed start.
TEST_F(ShellServicesTest, RandomOfOneIsAlwaysZeroAndRangesHold) {
    Random(0);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(Random(1), 0);
    // The ranges run from two up to 32767, and each of the 200 draws per range must land in [0,
    // n).
    for (int32_t n : {2, 3, 7, 100, 32767}) {
        for (int i = 0; i < 200; ++i) {
            const int32_t v = Random(n);
            EXPECT_GE(v, 0);
            EXPECT_LT(v, n);
        }
    }
}

TEST_F(ShellServicesTest, TheSameSeedTimeGivesTheSameSequence) {
    // Each call reseeds with Random(0) before drawing, so two calls at the same clock time must
    // give equal vectors.
    auto draw = [] {
        Random(0);
        std::vector<int32_t> values;
        for (int i = 0; i < 50; ++i)
            values.push_back(Random(1000));
        return values;
    };
    const auto first = draw();
    const auto second = draw();  // the virtual clock has not moved: same seed
    EXPECT_EQ(first, second);
    // Sleep(1) moves the virtual clock on by one millisecond, so the third reseed takes another
    // time and must give another sequence.
    m_platform->Sleep(1);
    EXPECT_NE(draw(), first) << "a later seed time gives another sequence";
}

TEST_F(ShellServicesTest, CRandFollowsTheLinearCongruentialSequence) {
    SeedCRand(1);
    // The first outputs of the 15-bit generator for seed 1.
    EXPECT_EQ(CRand(), 41);
    EXPECT_EQ(CRand(), 18467);
    EXPECT_EQ(CRand(), 6334);
    // Reseeding with the same value must restart the same sequence, so 41 comes back.
    SeedCRand(1);
    EXPECT_EQ(CRand(), 41);
}

// ReduceRatio divides by the greatest common divisor, and a reduced 8 is doubled together with its
// partner. 1080/600 divides by 120 to 9/5. 1280/800 divides by 160 to 8/5 and widens to 16/10.
// 768/600 divides by 24 to 32/25 and is left alone. 8/1 widens to 16/2. A zero numerator gives
// 0/1, and 0/0 gives 1/1.
TEST(ReduceRatio, ReducesAndWidensEight) {
    struct Case {
        int32_t a, b, n, d;
    };
    for (const Case& c :
         {Case{1080, 600, 9, 5}, Case{1280, 800, 16, 10}, Case{600, 600, 1, 1}, Case{768, 600, 32, 25},
          Case{7, 3, 7, 3}, Case{0, 5, 0, 1}, Case{0, 0, 1, 1}, Case{8, 1, 16, 2}}) {
        SCOPED_TRACE(testing::Message() << c.a << "/" << c.b);
        // Starting both slots at -1 makes any slot the function leaves unwritten fail the check.
        int32_t out[2] = {-1, -1};
        ReduceRatio(c.a, c.b, out);
        EXPECT_EQ(out[0], c.n);
        EXPECT_EQ(out[1], c.d);
    }
}

TEST_F(ShellServicesTest, CursorStackMovesAndRestores) {
    // AUTOMCUR must be on, or PushCursor neither moves the pointer nor remembers it, as the next
    // test shows.
    SetOptionValue(OptionKey::AUTOMCUR, 1);
    m_platform->SetCursorPos(10, 20);
    // The push remembers (10, 20) and moves the pointer to (300, 400).
    PushCursor(300, 400, true);
    int x = 0, y = 0;
    m_platform->GetCursorPos(x, y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 400);
    PushCursor(-1, 50, true);  // a negative coordinate keeps the current one
    m_platform->GetCursorPos(x, y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 50);
    // Each pop moves the pointer back to the position remembered by the matching push, newest
    // first.
    PopCursor();
    m_platform->GetCursorPos(x, y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 400);
    PopCursor();
    m_platform->GetCursorPos(x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    EXPECT_EQ(g_CursorLevel, 0);
    PopCursor();  // nothing remembered: nothing happens
    m_platform->GetCursorPos(x, y);
    EXPECT_EQ(x, 10);
}

// With AUTOMCUR at 0, a push leaves the pointer and the level unchanged. With it on, the level
// stops at 9 however many pushes come.
TEST_F(ShellServicesTest, CursorStackIsBoundedAndOffWithoutAutomcur) {
    SetOptionValue(OptionKey::AUTOMCUR, 0);
    m_platform->SetCursorPos(1, 1);
    PushCursor(100, 100, true);
    int x = 0, y = 0;
    m_platform->GetCursorPos(x, y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(g_CursorLevel, 0);
    SetOptionValue(OptionKey::AUTOMCUR, 1);
    // The first of these pushes remembers (1, 1), and the checks after the pops show that this
    // bottom entry survives the overflow.
    for (int i = 0; i < 15; ++i)
        PushCursor(i, i, true);
    EXPECT_EQ(g_CursorLevel, 9);
    for (int i = 0; i < 15; ++i)
        PopCursor();
    EXPECT_EQ(g_CursorLevel, 0);
    m_platform->GetCursorPos(x, y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
}

// TimedWait(0, ms) arms a deadline ms ahead, and TimedWait(1, …) waits for it. With nothing ending
// it early, the call returns 0 once the virtual clock has moved exactly 500 ms.
TEST_F(ShellServicesTest, TimedWaitRunsToItsDeadlineInVirtualTime) {
    g_RunMessageLoop = 1;
    const uint32_t start = m_platform->TimeMs();
    TimedWait(0, 500);
    EXPECT_EQ(TimedWait(1, 0), 0);
    EXPECT_EQ(m_platform->TimeMs() - start, 500u);
}

// In every case where the wait state is nonzero, the wait ends at once with 1, both for state 2
// with argument 4 and for state 4 with argument 3. With a zero state it runs out and returns 0.
TEST_F(ShellServicesTest, TimedWaitEndsEarlyOnTheWaitState) {
    g_RunMessageLoop = 1;
    g_WaitState = 2;
    const uint32_t start = m_platform->TimeMs();
    TimedWait(0, 500);
    EXPECT_EQ(TimedWait(1, 4), 1);
    EXPECT_LT(m_platform->TimeMs() - start, 10u);
    g_WaitState = 4;
    TimedWait(0, 500);
    EXPECT_EQ(TimedWait(1, 3), 1);
    g_WaitState = 0;
    TimedWait(0, 50);
    EXPECT_EQ(TimedWait(1, 4), 0);
}

TEST_F(ShellServicesTest, PollMouseClickLeavesNoMouseMessageBehind) {
    // Two mouse moves surround a timer message, so the poll has to read past a non-mouse message.
    m_platform->Post(platform::msg::MouseMove, 0, platform::MakePointParam(5, 5));
    m_platform->Post(platform::msg::Timer, 99, 0);
    m_platform->Post(platform::msg::MouseMove, 0, platform::MakePointParam(6, 5));
    EXPECT_EQ(PollMouseClick(), 0);
    platform::Message m;
    // Peek(m, false) finding nothing shows that the poll took all three messages, the timer
    // included.
    EXPECT_FALSE(m_platform->Peek(m, false));
}

TEST_F(ShellServicesTest, MessageDialogBeforeTheRendererUsesTheSystemBox) {
    // The script answers only the first box. Later boxes go unanswered, and unanswered boxes
    // return their first button.
    UseScript("answer no\n");
    const std::string sjisText = "\x8f\x49\x97\xb9";  // 終了 in Shift-JIS
    EXPECT_EQ(ShowMessageDialog(sjisText, "CAP", MB_SET_YESNO), DIALOG_NO);
    EXPECT_EQ(ShowMessageDialog(sjisText, "CAP", MB_SET_YESNO), DIALOG_YES) << "unanswered: the first button";
    EXPECT_EQ(ShowMessageDialog("x", "", MB_SET_OKCANCEL), DIALOG_OK);
    // Each trace line is one JSON object. Only "msgbox" events are counted, and only the first
    // one's fields are checked.
    const auto& lines = platform::trace::Lines();
    int boxes = 0;
    for (const auto& line : lines) {
        auto j = nlohmann::json::parse(line);
        if (j["ev"] != "msgbox") continue;
        if (boxes++ == 0) {
            // The trace holds the text converted from the Shift-JIS bytes to UTF-8.
            EXPECT_EQ(j["text"], "終了");
            EXPECT_EQ(j["caption"], "CAP");
            EXPECT_EQ(j["buttons"], "yesno");
            EXPECT_EQ(j["answer"], "no");
        }
    }
    // There is one traced box per ShowMessageDialog call.
    EXPECT_EQ(boxes, 3);
}

}  // namespace
}  // namespace tsumugi::test
