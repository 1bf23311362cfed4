// Ending fast-forward and the read-text check: which mode survives EndFastForward under SKIPSTOP and
// AUTOSTOP, and what a read or unread message does to skip, auto, read-skip and the skip permission
// under KIDOKU and MIDOKU.
#include "text/FastForward.h"

#include <gtest/gtest.h>

#include "core/Settings.h"
#include "save/ReadFlags.h"
#include "core/ScenarioState.h"
#include "script/ScriptMachine.h"
#include "core/MessageMode.h"

namespace tsumugi {
namespace {

// Resetting in both SetUp and TearDown means globals set by one case cannot leak into the next.
// That holds whichever test ran before this suite.
class FastForward : public ::testing::Test {
  protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    // One static reset shared by SetUp and TearDown: settings, message mode and read flags are
    // cleared, and g_SkipAllowed, g_RewindPos and g_CurrentMessage get fixed starting values. The
    // read-check test overwrites the last two itself.
    static void Clean() {
        ResetSettings();
        ResetMessageMode();
        ResetReadFlags();
        g_SkipAllowed = 0;
        g_RewindPos = -2;
        g_CurrentMessage = -1;
    }
};

// Each row gives the starting mode, the read-skip and held-skip flags, the SKIPSTOP and AUTOSTOP
// option values, and the mode EndFastForward is expected to leave.
struct EndCase {
    const char* name;
    int32_t mode;
    uint8_t readSkip;
    uint8_t heldSkip;
    int skipStop;
    int autoStop;
    int32_t after;
};
class EndFastForwardCase : public FastForward, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndFastForwardCase, KeepsTheModeItsOptionsAllow) {
    const EndCase& c = GetParam();
    g_MessageMode = c.mode;
    g_ReadSkip = c.readSkip;
    g_HeldSkip = c.heldSkip;
    SetOptionValue(OptionKey::SKIPSTOP, c.skipStop);
    SetOptionValue(OptionKey::AUTOSTOP, c.autoStop);
    EndFastForward();
    EXPECT_EQ(g_MessageMode, c.after);
    // Only rows that start with the held-skip flag check it. In the one such row, mode 0 with both
    // options on, the flag must be cleared and mode 0 kept.
    if (c.heldSkip == 1) {
        EXPECT_EQ(g_HeldSkip, 0);
    }
}

// Traced rows: mode 1 drops to 0 with SKIPSTOP 1 but stays 1 with SKIPSTOP 0. Mode -1 with
// read-skip 1 stays under SKIPSTOP alone and drops to 0 under AUTOSTOP. Mode -1 without read-skip
// stays -1 even with AUTOSTOP on. The lambda makes each row's name the test suffix.
INSTANTIATE_TEST_SUITE_P(Table, EndFastForwardCase,
                         ::testing::Values(EndCase{"SkipStopsWithSkipStop", 1, 0, 0, 1, 0, 0},
                                           EndCase{"SkipStaysWithoutSkipStop", 1, 0, 0, 0, 0, 1},
                                           EndCase{"AutoReadSkipStays", -1, 1, 0, 1, 0, -1},
                                           EndCase{"AutoReadSkipStopsWithAutoStop", -1, 1, 0, 0, 1, 0},
                                           EndCase{"PlainAutoIsNoFastForward", -1, 0, 0, 0, 1, -1},
                                           EndCase{"HeldKeyInNormalMode", 0, 0, 1, 1, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each row gives whether message 77 is marked read, the previous message's read flag, the starting
// mode, and the KIDOKU and MIDOKU values. Then come the expected mode, read-skip flag,
// message-read flag and skip permission.
struct ReadCase {
    const char* name;
    bool read;
    bool previousRead;
    int32_t mode;
    int kidoku;
    int midoku;
    int32_t modeAfter;
    uint8_t readSkip;
    uint8_t messageRead;
    int32_t skipAllowed;
};
class CheckMessageReadCase : public FastForward, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(CheckMessageReadCase, SetsTheReadStateAndEndsWhatMayNotGoOn) {
    const ReadCase& c = GetParam();
    // SKIPSTOP is on in every row, so only KIDOKU, MIDOKU, the mode and the read state vary.
    SetOptionValue(OptionKey::SKIPSTOP, 1);
    SetOptionValue(OptionKey::KIDOKU, c.kidoku);
    SetOptionValue(OptionKey::MIDOKU, c.midoku);
    g_MessageMode = c.mode;
    g_MessageRead = c.previousRead ? 1 : 0;
    // Message 77 is both the current message and the one marked read, so CheckMessageRead sees
    // that message's own flag.
    g_CurrentMessage = 77;
    g_SkipAllowed = 1;  // as the previous message left it
    if (c.read) MarkMessageRead(77);
    CheckMessageRead();
    EXPECT_EQ(g_MessageMode, c.modeAfter);
    EXPECT_EQ(g_ReadSkip, c.readSkip);
    EXPECT_EQ(g_MessageRead, c.messageRead);
    EXPECT_EQ(g_SkipAllowed, c.skipAllowed);
}

// Traced rows: a read message under KIDOKU 1 in mode -1 sets read-skip 1, and without KIDOKU
// read-skip stays 0. An unread message after a read one ends mode 1 and withdraws skip permission,
// unless MIDOKU is 1, which keeps both at 1. Mode -1 entering unread text stays -1 but loses skip
// permission.
INSTANTIATE_TEST_SUITE_P(
    Table, CheckMessageReadCase,
    ::testing::Values(ReadCase{"ReadWithKidokuReadSkips", true, false, -1, 1, 0, -1, 1, 1, 1},
                      ReadCase{"ReadWithoutKidoku", true, false, -1, 0, 0, -1, 0, 1, 1},
                      ReadCase{"SkipStopsAtUnreadAfterRead", false, true, 1, 0, 0, 0, 0, 0, 0},
                      ReadCase{"SkipGoesOnThroughUnreadWithMidoku", false, true, 1, 0, 1, 1, 0, 0, 1},
                      ReadCase{"UnreadInNormalModeForbidsSkipping", false, false, 0, 0, 0, 0, 0, 0, 0},
                      ReadCase{"AutoGoesOnIntoUnreadText", false, true, -1, 1, 0, -1, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tsumugi
