// The machine's loop on a clean engine: the stopped state, the suspension protocol, calls at the edge
// of the call stack, and the rewind: a run recorded through its branches and replayed from the history.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptFixture.h"
#include "core/AppState.h"
#include "core/ShellServices.h"
#include "core/RewindHistory.h"
#include "core/ScenarioState.h"

namespace tsumugi::test {
namespace {

class ScriptMachine : public ScriptFixture {};

// The undefined opcode 2 at offset 0 stops the machine, Run returns 2, and g_Pc moves past it to
// 2. After that, each Run executes exactly one instruction and returns 151: first offset 2, then
// offset 8. v1 ends at 2, and the instruction at 14 never runs.
TEST_F(ScriptMachine, AnUndefinedOpcodeStopsTheMachineWhichThenRunsOneInstructionPerEntry) {
    Load(R"(
        .word 2             ; 0: undefined
        add v1, 1           ; 2
        add v1, 1           ; 8
        add v1, 1           ; 14
    )");
    EXPECT_EQ(Run(), 2);
    EXPECT_EQ(g_ScriptStopped, 1);
    ASSERT_EQ(Events("stop").size(), 1u);
    EXPECT_EQ(Events("stop")[0]["offset"], 0);
    // The player is told where and why the scenario stopped, once.
    ASSERT_EQ(Events("msgbox").size(), 1u);
    EXPECT_NE(Events("msgbox")[0].value("text", "").find("offset 0x000000: undefined opcode 2"),
              std::string::npos);
    EXPECT_EQ(g_Pc, 2u);

    for (uint32_t expected : {2u, 8u}) {
        ClearTrace();
        EXPECT_EQ(Run(), 151);
        EXPECT_EQ(OpOffsets(), std::vector<uint32_t>{expected});
        EXPECT_TRUE(Events("msgbox").empty()) << "the stopped machine's steps raise no further message";
    }
    EXPECT_EQ(g_Vars[1], 2);
    EXPECT_EQ(g_AppState, APPSTATE_IDLE);
}

TEST_F(ScriptMachine, AStopPointSuspendsAndTheNextEntryCompletesIt) {
    Load(R"(
        set v1, 1           ; 0
        saveallow 1         ; 6
        loadallow 1         ; 10
        stoppoint           ; 14
        set v1, 2           ; 16
        .word 2             ; 22
    )");
    // Run returns the suspending opcode, 93. g_Pc is already past the stop point at 16, and
    // g_StopPosition holds the stop point's own offset, 14.
    EXPECT_EQ(Run(), 93);
    EXPECT_EQ(g_AppState, APPSTATE_SCRIPT_STOP);
    EXPECT_EQ(g_PendingOpcode, 93);
    EXPECT_EQ(g_StopPosition, 14u);
    // Saving and loading stay off while the machine is suspended and come back on once the
    // suspension is completed.
    EXPECT_EQ(g_SaveAllowed, 0);
    EXPECT_EQ(g_LoadAllowed, 0);
    EXPECT_EQ(g_Pc, 16u);
    EXPECT_EQ(g_Vars[1], 1);
    EXPECT_EQ(g_ScriptBusy, 0);
    const auto suspend = Events("suspend");
    ASSERT_EQ(suspend.size(), 1u);
    EXPECT_EQ(suspend[0]["opcode"], 93);
    EXPECT_EQ(suspend[0]["appState"], APPSTATE_SCRIPT_STOP);

    ClearTrace();
    // The second entry completes the pending 93, then runs the set at 16 (opcode 157), then stops
    // at the undefined word at 22, which makes three ops.
    Run();
    const auto ops = Events("op");
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[0]["opcode"], 93) << "the pending instruction runs first, nothing is fetched";
    EXPECT_EQ(ops[1]["opcode"], 157);
    EXPECT_EQ(ops[1]["offset"], 16);
    EXPECT_EQ(g_PendingOpcode, 0);
    EXPECT_EQ(g_StopPosition, 0u);
    EXPECT_EQ(g_SaveAllowed, 1);
    EXPECT_EQ(g_LoadAllowed, 1);
    EXPECT_EQ(g_Vars[1], 2);
}

// g_InExtras set to 1 keeps both flags as they were, through the suspension and through its
// completion.
TEST_F(ScriptMachine, AStopPointInTheExtrasLeavesSavingAndLoadingAlone) {
    Load("stoppoint\n.word 2\n");
    g_InExtras = 1;
    g_SaveAllowed = 1;
    g_LoadAllowed = 0;
    Run();
    EXPECT_EQ(g_SaveAllowed, 1);
    EXPECT_EQ(g_LoadAllowed, 0);
    Run();
    EXPECT_EQ(g_SaveAllowed, 1);
    EXPECT_EQ(g_LoadAllowed, 0);
}

TEST_F(ScriptMachine, APendingInstructionWithoutHandlerIsDroppedAndTheScriptGoesOn) {
    // As a save file may leave it: an instruction without a handler (the help file, 228, which has no
    // completion operands) named as pending, g_Pc on the instruction after it.
    Load(R"(
        set v1, 3           ; 0
        .word 2
    )");
    // A pending opcode with no handler is logged as "unhandled" and cleared. The loop then goes on
    // at g_Pc, here 0, so the set runs.
    g_PendingOpcode = 228;
    Run();
    const auto unhandled = Events("unhandled");
    ASSERT_EQ(unhandled.size(), 1u);
    EXPECT_EQ(unhandled[0]["opcode"], 228);
    EXPECT_EQ(g_PendingOpcode, 0);
    EXPECT_EQ(g_Vars[1], 3);
}

TEST_F(ScriptMachine, AQuitMessageTakenByTheLoopsPumpIsHandedBackToTheMainLoop) {
    Load("add v1, 1\n.word 2\n");
    // The quit is posted before entering. The loop's pump takes it, runs no instruction, and
    // leaves a Quit that Peek still finds afterwards.
    m_platform->PostQuit(0);
    Run();
    EXPECT_TRUE(OpOffsets().empty()) << "nothing runs once the program is ending";
    EXPECT_EQ(g_Vars[1], 0);
    platform::Message m;
    ASSERT_TRUE(m_platform->Peek(m, true));
    EXPECT_EQ(m.message, platform::msg::Quit);
}

TEST_F(ScriptMachine, CallsUpTo129DeepAndRefusesTheNext) {
    Load("add v1, 1\n");
    for (int depth = 0; depth < kCallStackSize; ++depth)
        ASSERT_TRUE(CallScript(0xFFFFFFFF));
    EXPECT_EQ(g_CallDepth, kCallStackSize);
    EXPECT_FALSE(CallScript(0));
    EXPECT_EQ(g_CallDepth, kCallStackSize);
    EXPECT_EQ(g_ScriptStopped, 1);
    ReturnScript();
    EXPECT_EQ(g_CallDepth, kCallStackSize - 1);
}

TEST_F(ScriptMachine, ReturnWithAnEmptyStackDoesNothing) {
    Load("add v1, 1\nadd v1, 1\n");
    g_Pc = 6;
    // With depth 0 there is nothing to pop, so g_Pc keeps its value of 6.
    ReturnScript();
    EXPECT_EQ(g_Pc, 6u);
    EXPECT_EQ(g_CallDepth, 0);
}

TEST_F(ScriptMachine, ACallDepthBeyondTheStackIsRefusedByReturn) {
    // As only a damaged save could leave it.
    Load("return\n.word 2\n");
    // A depth of 200 is past the stack, so the return is refused. g_Pc stays on the return at 0,
    // the machine stops with a reason, and no rewind record is appended.
    g_CallDepth = 200;
    Run();
    EXPECT_EQ(g_CallDepth, 200);
    EXPECT_EQ(g_Pc, 0u);
    ASSERT_EQ(Events("stop").size(), 1u);
    EXPECT_NE(Events("stop")[0].value("reason", "").find("beyond the 129-entry call stack"),
              std::string::npos);
    EXPECT_EQ(RewindRecordCount(), 0);
}

TEST_F(ScriptMachine, ReplayedOffsetsAreCheckedLikeJumpTargets) {
    Load(R"(
        call -1                     ; 0: its record says: a call without a jump
        call sub                    ; 6: its record sends the script outside the image
        .word 2                     ; 12
    sub:
        return                      ; 14
    )");
    // The records go to positions 38 and 39, and g_RewindPos 37 makes the call at 0 read 38 first.
    // That record is a call without a jump, so execution goes on at 6. The call at 6 then reads
    // 0x10000, which lies past the image, so the machine stops with g_RewindPos still at 38, g_Pc
    // at 6 and no depth added.
    AppendRewindRecord(0xFFFFFFFF, REWIND_CALL);
    AppendRewindRecord(0x10000, REWIND_CALL);
    g_RewindPos = 37;
    Run();
    EXPECT_EQ(OpOffsets(), (std::vector<uint32_t>{0, 6}));
    ASSERT_EQ(Events("stop").size(), 1u);
    EXPECT_NE(Events("stop")[0].value("reason", "").find("sends the script to 0x010000, outside the image"),
              std::string::npos);
    EXPECT_EQ(g_RewindPos, 38) << "the refused record is not consumed";
    EXPECT_EQ(g_Pc, 6u);
    EXPECT_EQ(g_CallDepth, 0);
}

// The scenario of the rewind tests, with its offsets: a call and its return, a condition, a computed
// jump, a random number and a visit counter, each of which leaves one rewind record.
const char kRecordedScenario[] = R"(
        call sub                    ; 0
        if v1 == 1                  ; 6 (words at 8, 10, 12)
        jump not_one                ; 14
        set v10, 11                 ; 20
        jump join                   ; 26
    not_one:
        set v10, 22                 ; 32
    join:
        switch v2, case1, case2     ; 38
        set v11, 0                  ; 52
        jump end                    ; 58
    case1:
        set v11, 1                  ; 64
        jump end                    ; 70
    case2:
        set v11, 2                  ; 76
    end:
        random 50, v12              ; 82
        visits 3, v13               ; 88
        .word 2                     ; 94
    sub:
        set v14, 5                  ; 96
        return                      ; 102
)";

TEST_F(ScriptMachine, ARecordedRunReplaysFromTheHistoryToTheSamePositionsAndResults) {
    Load(kRecordedScenario);
    g_Vars[1] = 1;
    g_Vars[2] = 2;
    g_VisitCounts[3] = 4;
    // With v1 = 1 and v2 = 2, the live trace is: call to 96, return to 6, the true condition
    // skipping the jump at 14 to reach 20, the jump to 38, the switch to case2 at 76, then random,
    // visits and the stop at 94.
    Run();
    const std::vector<uint32_t> recorded = OpOffsets();
    EXPECT_EQ(recorded, (std::vector<uint32_t>{0, 96, 102, 6, 20, 26, 38, 76, 82, 88, 94}));
    const std::array<uint16_t, 4> results = {g_Vars[10], g_Vars[11], g_Vars[12], g_Vars[13]};
    EXPECT_EQ(results[0], 11);
    EXPECT_EQ(results[1], 2);
    EXPECT_EQ(results[3], 4);
    // One record per recorded instruction fills positions 34 to 39. The random record keeps the
    // drawn number in its kind. The visit count v13 reads 4, the count set for entry 3 before the
    // run.
    ASSERT_EQ(RewindRecordCount(), 6);
    EXPECT_EQ(RewindRecordAt(34).kind, REWIND_CALL);
    EXPECT_EQ(RewindRecordAt(34).offset, 96u);
    EXPECT_EQ(RewindRecordAt(35).kind, REWIND_RETURN);
    EXPECT_EQ(RewindRecordAt(35).offset, 6u);
    EXPECT_EQ(RewindRecordAt(36).kind, REWIND_CONDITION);
    EXPECT_EQ(RewindRecordAt(36).value, 1);
    EXPECT_EQ(RewindRecordAt(37).kind, REWIND_COMPUTED_JUMP);
    EXPECT_EQ(RewindRecordAt(37).value, 2);
    EXPECT_EQ(RewindRecordAt(38).kind, static_cast<int8_t>(results[2]));
    EXPECT_EQ(RewindRecordAt(39).kind, 104);

    // Replay from the record before the first one, with every input changed: the live values would take
    // the other branch, another case, another random number and another count.
    g_Vars.fill(0);
    g_Vars[2] = 1;
    g_VisitCounts[3] = 9;
    g_RandomPool.fill(1);
    g_Pc = 0;
    g_ScriptStopped = 0;
    g_CallDepth = 0;
    // 33 makes the first replay read position 34, the oldest record of the run.
    g_RewindPos = 33;
    ClearTrace();
    Run();
    EXPECT_EQ(OpOffsets(), recorded);
    EXPECT_EQ(g_Vars[10], results[0]);
    EXPECT_EQ(g_Vars[11], results[1]);
    EXPECT_EQ(g_Vars[12], results[2]);
    EXPECT_EQ(g_Vars[13], results[3]);
    EXPECT_EQ(g_Vars[14], 5);
    EXPECT_EQ(g_CallDepth, 0);
    // The last instruction that reads a record consumes position 39 and reaches no further, so the
    // rewind is still in progress rather than reset to -2.
    EXPECT_EQ(g_RewindPos, 39);
    EXPECT_EQ(RewindRecordCount(), 6) << "a replay appends nothing";
}

TEST_F(ScriptMachine, ARecordOfAnotherKindLeavesTheProgramCounterWhereItIs) {
    // The condition is true and the call target real, but the records are of other kinds: the condition
    // falls into its jump and the call goes nowhere.
    Load(R"(
        if v1 == 0                  ; 0
        jump other                  ; 8
        .word 2                     ; 14
    other:
        call sub                    ; 16
        set v2, 1                   ; 22
        .word 2                     ; 28
    sub:
        set v3, 1                   ; 30
        return
    )");
    // Position 38 holds a call record and 39 a condition record, the reverse of what the
    // instructions expect. The if at 0 gets a call record, so g_Pc stays at 8 and the jump runs.
    // The call at 16 gets a condition record, so it enters nowhere and the script goes on at 22.
    AppendRewindRecord(0, REWIND_CALL);
    AppendRewindRecord(0, REWIND_CONDITION, 1);
    g_RewindPos = 37;
    Run();
    EXPECT_EQ(OpOffsets(), (std::vector<uint32_t>{0, 8, 16, 22, 28}));
    EXPECT_EQ(g_Vars[3], 0);
    EXPECT_EQ(g_CallDepth, 0);
}

TEST_F(ScriptMachine, ABranchPastTheNewestRecordEndsTheRewindAndRunsNormally) {
    Load(R"(
        if v1 == 0                  ; 0
        jump other                  ; 8
        .word 2                     ; 14
    other:
        .word 2                     ; 16
    )");
    AppendRewindRecord(0, REWIND_CONDITION, 0);
    // Reading position 40 ends the rewind: g_RewindPos returns to -2, a "rewindend" event is
    // traced, and the condition is evaluated live. v1 is 0, so it is true and goes to 14. Being a
    // live run, it appends a new condition record, which brings the count to 2 with the newest
    // record at 39.
    g_RewindPos = 39;
    Run();
    EXPECT_EQ(g_RewindPos, -2);
    EXPECT_EQ(Events("rewindend").size(), 1u);
    EXPECT_EQ(OpOffsets(), (std::vector<uint32_t>{0, 14})) << "evaluated live: true, the jump is skipped";
    EXPECT_EQ(RewindRecordCount(), 2);
    EXPECT_EQ(RewindRecordAt(39).kind, REWIND_CONDITION);
}

}  // namespace
}  // namespace tsumugi::test
