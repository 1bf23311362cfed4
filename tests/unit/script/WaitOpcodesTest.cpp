// The scenario's plain waits in virtual time: how long they last, whether a click cuts them short and
// what the waiting instruction stores.
#include <gtest/gtest.h>

#include <string>

#include "ScriptFixture.h"
#include "core/Settings.h"
#include "app/Shell.h"
#include "platform/Platform.h"
#include "script/ScriptMachine.h"

namespace tsumugi::test {
namespace {

struct WaitCase {
    const char* name;
    const char* source;    // the wait, followed by an undefined opcode that stops the machine
    const char* input;     // the input script
    int32_t overlap;       // OVERLAP
    uint32_t expectedMs;   // virtual time the run took
    uint16_t expectedVar;  // v20 afterwards
};

class WaitOpcode : public ScriptFixture, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitOpcode, LastsItsTimeAndReportsAClickThatCutItShort) {
    const WaitCase& c = GetParam();
    UseScript(c.input);
    SetOptionValue(OptionKey::OVERLAP, c.overlap);
    SetOptionValue(OptionKey::SIZE, 800, 0);
    SetOptionValue(OptionKey::SIZE, 600, 1);
    g_WindowActive = 1;
    g_Vars[20] = 7;
    Load(std::string(c.source) + "\n.word 2\n");
    const uint32_t start = platform::Sys().TimeMs();
    Run();
    const uint32_t took = platform::Sys().TimeMs() - start;
    // The machine's own turns (10 ms sleeps) and the click's 1 ms add a little to the wait itself.
    EXPECT_GE(took, c.expectedMs);
    EXPECT_LT(took, c.expectedMs + 40);
    EXPECT_EQ(g_Vars[20], c.expectedVar);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, WaitOpcode,
    ::testing::Values(WaitCase{"KindOneRunsOutWithoutAClick", "timedwait 1, 20, v20", "", 100, 2000, 0},
                      WaitCase{"KindOneIsCutShortByAClick", "timedwait 1, 20, v20",
                               "wait 500\nclick 400 300\n", 100, 500, 1},
                      WaitCase{"KindZeroIgnoresTheClick", "timedwait 0, 20, v20", "wait 500\nclick 400 300\n",
                               100, 2000, 0},
                      WaitCase{"PauseWaitsWhenAnimationIsOn", "pause 15", "", 100, 1500, 7},
                      WaitCase{"PauseDoesNothingWithOverlapOff", "pause 15", "", 0, 0, 7},
                      WaitCase{"PauseZeroOnlyParksThePointerInFullScreen", "pause 0", "", 100, 0, 7}),
    [](const ::testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tsumugi::test
