// Scenarios run by the whole engine on the headless back-end: calls and returns, conditions, computed
// jumps, the stop point, the scenario's quit request, the return to the start, and every kind of bad
// operand, which must end in a clean stop with a message.  Each scenario's source is quoted in the test.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/AppState.h"
#include "support/GameFolder.h"
#include "support/HeadlessRun.h"
#include "support/ScenarioSource.h"

namespace tsumugi::test {
namespace {

// The outcome of one scenario run: the run record with its traced events, and the parsed state
// dump, which stays null when end.json was never written, as when the program ended before it came
// to rest.
struct ScenarioRun {
    RunResult run;
    nlohmann::json state;  // the state dump taken once the engine came to rest

    // Offsets of the executed instructions in trace order, read from the "op" events that traceOps
    // turns on; tests compare this list with the path through the quoted source.
    std::vector<uint32_t> OpOffsets() const {
        std::vector<uint32_t> offsets;
        for (const auto& e : run.Events("op"))
            offsets.push_back(e["offset"].get<uint32_t>());
        return offsets;
    }
    // Reads a variable from the dump as unsigned 16 bits; callers check that state is not null
    // first.
    uint16_t Var(int index) const { return state["vars"][index].get<uint16_t>(); }
};

// Runs `source` as the game's scenario; the input script (if any) runs first, then the state is dumped
// once the engine waits for the player.
ScenarioRun RunScenario(const std::string& source, const std::string& input = "") {
    GameFolder game;
    game.Scenario(AssembleScenario(source));
    game.Write();
    ScenarioRun result;
    RunOptions options;
    // The caller's input always comes first, then the wait and the dump, so the state reflects the
    // input already played; a run that ends before resting never writes end.json.
    options.inputScript = input + "wait idle\nstate end.json\n";
    options.traceOps = true;
    result.run = RunHeadless(game.Path(), options);
    std::ifstream in(game.PathOf("end.json"));
    // If the file could not be opened, state stays a default, null json.
    if (in) result.state = nlohmann::json::parse(in);
    return result;
}

// Nested calls unwind in order: 0 calls 30, 36 calls 50, 56 returns to 42 and 48 returns to 6. A
// return on an empty stack falls through to the next instruction. Because of the pushed 20, the
// add at 20 runs twice, giving v2 = 2, and v5 becomes 1 + 10 = 11.
TEST(ScriptRun, CallsAndReturnsNestAndAnEmptyStackReturnsNowhere) {
    ScenarioRun r = RunScenario(R"(
        call sub_a              ; 0
        add v1, 1               ; 6
        return                  ; 12  the stack is empty: nothing happens
        call -1                 ; 14  pushes 20 and does not jump
        add v2, 1               ; 20  runs twice: now and after the return below
        return                  ; 26  first back to 20, then the stack is empty
        stoppoint               ; 28
    sub_a:
        set v5, 1               ; 30
        call sub_b              ; 36
        add v5, 10              ; 42
        return                  ; 48
    sub_b:
        set v6, 2               ; 50
        return                  ; 56
    )");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    // The trace goes 0 into sub_a (30, 36), into sub_b (50, 56), back out (42, 48), then 6 and 12.
    // After that come 14, the pair 20, 26 twice, and 28.
    EXPECT_EQ(r.OpOffsets(),
              (std::vector<uint32_t>{0, 30, 36, 50, 56, 42, 48, 6, 12, 14, 20, 26, 20, 26, 28}));
    ASSERT_FALSE(r.state.is_null());
    EXPECT_EQ(r.Var(1), 1);
    EXPECT_EQ(r.Var(2), 2);
    EXPECT_EQ(r.Var(5), 11);
    EXPECT_EQ(r.Var(6), 2);
    // Every call has been returned from, so the depth is back to 0.
    EXPECT_EQ(r.state["callDepth"], 0);
}

// One branch row: the value set in v1, the expected offsets and the final v2.
struct BranchCase {
    const char* name;
    int input;  // the value of v1
    std::vector<uint32_t> path;
    uint16_t v2;
};

class ConditionRun : public ::testing::TestWithParam<BranchCase> {};

// The set line is prefixed to the body, so the condition starts at 6 whatever the value. With v1 =
// 3 the condition is true and the jump at 14 is skipped (path 0, 6, 20, 26, v2 = 1). With 4 the
// jump runs (0, 6, 14, 28, 34, v2 = 2).
TEST_P(ConditionRun, ATrueConditionSkipsExactlyTheJumpAfterIt) {
    const auto& c = GetParam();
    ScenarioRun r = RunScenario("set v1, " + std::to_string(c.input) + R"(    ; 0
        if v1 == 3              ; 6: three condition words, the jump's opcode word is left unread
        jump false_branch       ; 14
        set v2, 1               ; 20
        stoppoint               ; 26
    false_branch:
        set v2, 2               ; 28
        stoppoint               ; 34
    )");
    EXPECT_EQ(r.OpOffsets(), c.path);
    ASSERT_FALSE(r.state.is_null());
    EXPECT_EQ(r.Var(2), c.v2);
}

INSTANTIATE_TEST_SUITE_P(Table, ConditionRun,
                         ::testing::Values(BranchCase{"True", 3, {0, 6, 20, 26}, 1},
                                           BranchCase{"False", 4, {0, 6, 14, 28, 34}, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// One switch row: the value k placed in v1 and the v2 it should end with.
struct SwitchCase {
    const char* name;
    int k;
    uint16_t v2;
};

class ComputedJumpRun : public ::testing::TestWithParam<SwitchCase> {};

// With two targets, k = 1 goes to one and k = 2 goes to two. A k of 0, 3 or 32767 falls through to
// the set of 9.
TEST_P(ComputedJumpRun, TakesTheKthTargetOrContinuesAfterTheTable) {
    const auto& c = GetParam();
    ScenarioRun r = RunScenario("set v1, " + std::to_string(c.k) + R"(
        switch v1, one, two     ; two targets
        set v2, 9               ; k = 0 or k above 2
        stoppoint
    one:
        set v2, 1
        stoppoint
    two:
        set v2, 2
        stoppoint
    )");
    ASSERT_FALSE(r.state.is_null());
    EXPECT_EQ(r.Var(2), c.v2);
    // An index outside the table is not a fault: the machine never stops, even at 32767.
    EXPECT_EQ(r.state["scriptStopped"], false);
}

INSTANTIATE_TEST_SUITE_P(Table, ComputedJumpRun,
                         ::testing::Values(SwitchCase{"Zero", 0, 9}, SwitchCase{"First", 1, 1},
                                           SwitchCase{"Last", 2, 2}, SwitchCase{"AboveN", 3, 9},
                                           SwitchCase{"Largest", 32767, 9}),
                         [](const auto& info) { return std::string(info.param.name); });

// The stop point at 6 suspends the run with opcode 93 pending and APPSTATE_SCRIPT_STOP. The set at
// 8 never runs, so v1 stays 1.
TEST(ScriptRun, AStopPointBringsTheRunToRestWaitingInAppState2) {
    ScenarioRun r = RunScenario(R"(
        set v1, 1               ; 0
        stoppoint               ; 6
        set v1, 2               ; 8
    )");
    EXPECT_EQ(r.run.exitCode, 0);
    EXPECT_EQ(r.run.ExitReason(), "the engine waits for the player");
    const auto suspends = r.run.Events("suspend");
    ASSERT_EQ(suspends.size(), 1u);
    EXPECT_EQ(suspends[0]["opcode"], 93);
    EXPECT_EQ(suspends[0]["appState"], APPSTATE_SCRIPT_STOP);
    ASSERT_FALSE(r.state.is_null());
    EXPECT_EQ(r.state["pendingOpcode"], 93);
    // pc has already moved past the two-byte stop point to 8, while stopPosition keeps the 6 where
    // it stands.
    EXPECT_EQ(r.state["pc"], 8);
    EXPECT_EQ(r.state["stopPosition"], 6);
    EXPECT_EQ(r.state["appState"], APPSTATE_SCRIPT_STOP);
    EXPECT_EQ(r.Var(1), 1);
}

// Shared by the two quit tests; only the queued answer differs between them.
const char kQuitScenario[] = R"(
        set v1, 1
        quit                    ; asks the player whether to end the game
        set v1, 2               ; reached only when the player says no
        stoppoint
)";

// The queued "no" answers the box the quit raises, so the run goes on: v1 becomes 2 and the
// machine rests at the stop point.
TEST(ScriptRun, AQuitRequestRefusedByThePlayerLetsTheScenarioGoOn) {
    ScenarioRun r = RunScenario(kQuitScenario, "answer no\n");
    EXPECT_EQ(r.run.exitCode, 0);
    const auto boxes = r.run.Events("msgbox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].value("text", "").find("を終了します。"), std::string::npos);
    EXPECT_EQ(boxes[0]["answer"], "no");
    ASSERT_FALSE(r.state.is_null());
    EXPECT_EQ(r.Var(1), 2);
    EXPECT_EQ(r.state["pendingOpcode"], 93) << "the script went on to the stop point";
}

// With "yes" the program exits before the wait can come to rest. No opcode 93 is traced, no dump
// is written, and the exit code is still 0.
TEST(ScriptRun, AQuitRequestAcceptedEndsTheProgram) {
    ScenarioRun r = RunScenario(kQuitScenario, "answer yes\n");
    EXPECT_EQ(r.run.exitCode, 0);
    const auto boxes = r.run.Events("msgbox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]["answer"], "yes");
    for (const auto& op : r.run.Events("op"))
        EXPECT_NE(op["opcode"], 93) << "nothing runs after the quit";
    EXPECT_TRUE(r.state.is_null()) << "the program ended before the engine came to rest";
}

// On the first pass the cleared mode makes the condition false, so the jump runs and sets v1 = 7
// before restart 3. On the second pass startmode yields 3, the jump at 14 is skipped, and the run
// rests at 20. v1 reads 0 because the restart cleared the variables.
TEST(ScriptRun, RestartRunsTheScenarioAgainFromAClearedMachine) {
    ScenarioRun r = RunScenario(R"(
        startmode 1, v2         ; 0: how the scenario started; the mode is cleared
        if v2 == 3              ; 6
        jump first_time         ; 14
        stoppoint               ; 20: after the restart
    first_time:
        set v1, 7               ; 22
        restart 3               ; 28
    )");
    EXPECT_EQ(r.OpOffsets(), (std::vector<uint32_t>{0, 6, 14, 22, 28, 0, 6, 20}));
    EXPECT_EQ(r.run.Events("restart").size(), 1u);
    EXPECT_EQ(r.run.Events("resume").size(), 2u) << "the machine is entered again by STEP_RUN_SCRIPT";
    ASSERT_FALSE(r.state.is_null());
    EXPECT_EQ(r.Var(1), 0) << "the variables were cleared";
    EXPECT_EQ(r.Var(2), 3);
    EXPECT_EQ(r.state["pendingOpcode"], 93);
}

// One fault row: the scenario, a piece of the expected stop reason, and the offset of the faulting
// instruction.
struct FaultCase {
    const char* name;
    const char* source;
    const char* reason;  // a part of the stop message
    uint32_t offset;     // of the faulting instruction
};

class BadOperand : public ::testing::TestWithParam<FaultCase> {};

// Captures stderr around the run. The run must come to rest normally with exactly one stop event,
// whose reason holds the case text and starts with the offset prefix. One message box with the
// game's caption must carry that reason, stderr must print it, and pc must stay on the faulting
// instruction.
TEST_P(BadOperand, StopsTheMachineCleanlyWithAMessage) {
    const auto& c = GetParam();
    ::testing::internal::CaptureStderr();
    ScenarioRun r = RunScenario(c.source);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.run.exitCode, 0) << r.run.failure;
    EXPECT_EQ(r.run.ExitReason(), "the engine waits for the player");
    const auto stops = r.run.Events("stop");
    ASSERT_EQ(stops.size(), 1u);
    const std::string reason = stops[0].value("reason", "");
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    EXPECT_EQ(stops[0]["offset"], c.offset);
    char head[32];
    // For offset 6 this gives "offset 0x000006: ", 17 characters, well within the 32-byte buffer.
    std::snprintf(head, sizeof head, "offset 0x%06x: ", c.offset);
    // rfind with position 0 returns 0 only when the reason begins with the prefix.
    EXPECT_EQ(reason.rfind(head, 0), 0u) << reason;

    const auto boxes = r.run.Events("msgbox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].value("text", "").find(reason), std::string::npos);
    EXPECT_EQ(boxes[0]["caption"], "テストゲーム");
    EXPECT_NE(err.find("tsumugi: the scenario stopped: " + reason + "\n"), std::string::npos) << err;
    ASSERT_FALSE(r.state.is_null());
    EXPECT_EQ(r.state["scriptStopped"], true);
    EXPECT_EQ(r.state["pc"], c.offset) << "the machine stays on the faulting instruction";
}

// Rows that start with "set v1, 1" fault at 6, because that instruction takes six bytes; the
// others fault at 0. "jump 6" alone makes a six-byte image, so its target equals the image size
// and counts as outside. The self-calling label stops once the nesting would pass 129 levels.
INSTANTIATE_TEST_SUITE_P(
    Table, BadOperand,
    ::testing::Values(
        FaultCase{"JumpOutsideTheImage", "set v1, 1\njump 0x1000\n",
                  "jump target 0x00001000 is outside the image", 6},
        FaultCase{"JumpToTheImageEnd", "jump 6\n", "jump target 0x00000006 is outside the image", 0},
        FaultCase{"CallOutsideTheImage", "call 0xFFFFFFFE\n", "call target 0xfffffffe is outside the image",
                  0},
        FaultCase{"ComputedJumpOutsideTheImage", "set v1, 2\nswitch v1, 0, 0x7FFFFFFF\n",
                  "jump target 0x7fffffff is outside the image", 6},
        FaultCase{"VariableIndexAbove1023", "set v1024, 1\n",
                  "variable index 1024 at 0x000002 is outside 0..1023", 0},
        FaultCase{"ValueVariableAbove1023", "add v1, v2000\n",
                  "variable index 2000 at 0x000004 is outside 0..1023", 0},
        FaultCase{"ConditionValueVariable", "if v1 == v2000\njump 0\n", "the condition names variable 2000",
                  0},
        FaultCase{"ConditionOperand", "if [0x85DC]\njump 0\n", "the condition names variable 1500", 0},
        FaultCase{"MessageNumberAbove2047", "visits 2048, v1\n", "message number 2048 is outside 0..2047", 0},
        FaultCase{"CallDepthBeyond129", "again:\ncall again\n", "the call would nest deeper than 129 levels",
                  0},
        FaultCase{"StringOffTheEnd", ".word 102\n.byte 0x41\n", "has no NUL before the end of the image", 0},
        FaultCase{"WordOperandOffTheEnd", "set v1, 1\n.word 157, 1\n", "runs off the end of the image", 6},
        FaultCase{"OpcodeCutByTheEnd", "set v1, 1\n.byte 0x9D\n", "the image ends where an opcode should be",
                  6},
        FaultCase{"ScenarioWithoutAnEnd", "set v1, 1\n", "the image ends where an opcode should be", 6},
        FaultCase{"GlobalFlagZero", "getflag 0, v1\n", "global flag 0 is outside 1..86", 0},
        FaultCase{"GlobalFlag87", "setflag 87\n", "global flag 87 is outside 1..86", 0},
        FaultCase{"RangePastTheLastVariable", "maxof v1020, 5, v1, v2\n", "run past variable 1023", 0},
        FaultCase{"TrueConditionWithoutAJump", "if v1 == 0\nset v2, 1\n", "are no jump", 0},
        FaultCase{"TrueConditionAtTheEnd", "if v1 == 0\n", "are no jump", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Words 2, 3 and 4 follow the six-byte set, so the first stop is at 6 on "undefined opcode 2". The
// click and the second wait enter the stopped machine again, which can record more stops, hence
// ASSERT_GE. Still, only one box and one stderr line may appear.
TEST(ScriptRun, AnUndefinedOpcodeStopsTheMachineAndTellsThePlayerOnceInTheDialogAndOnStderr) {
    // Damaged bytes after the first instruction: the machine stops on the first undefined word and,
    // stopped, steps on one word per entry; the player hears of the stop once.
    ::testing::internal::CaptureStderr();
    ScenarioRun r =
        RunScenario("set v1, 1\n.word 2\n.word 3\n.word 4\n", "wait idle\nclick 400 300\nwait idle\n");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.run.exitCode, 0) << r.run.failure;
    const auto stops = r.run.Events("stop");
    ASSERT_GE(stops.size(), 1u);
    EXPECT_EQ(stops[0]["reason"], "undefined opcode 2");
    EXPECT_EQ(stops[0]["offset"], 6);
    const auto boxes = r.run.Events("msgbox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]["text"], "シナリオの実行を停止しました。\noffset 0x000006: undefined opcode 2");
    EXPECT_EQ(boxes[0]["caption"], "テストゲーム");
    const std::string line = "tsumugi: the scenario stopped: offset 0x000006: undefined opcode 2\n";
    EXPECT_NE(err.find(line), std::string::npos) << err;
    // The search starts just past the first line; npos means no second report reached stderr.
    EXPECT_EQ(err.find("scenario stopped", err.find(line) + line.size()), std::string::npos)
        << "told once: " << err;
    ASSERT_FALSE(r.state.is_null());
    EXPECT_EQ(r.state["scriptStopped"], true);
    // Only the prefix is checked, since later entries step on one word each and the last reason
    // may name a later word.
    EXPECT_EQ(r.state["stopReason"].get<std::string>().rfind("undefined opcode ", 0), 0u);
}

}  // namespace
}  // namespace tsumugi::test
