// Control flow and machine control: calls, jumps, returns, conditions, computed jumps, the stop point,
// the scenario's quit request, the return to the start, and the opcodes that have no effect.  The
// branching instructions leave a rewind record of their outcome in normal execution and follow the
// history while a rewind replays them.
#include <cstdio>
#include <string>

#include "core/AppState.h"
#include "core/Menu.h"
#include "core/MessageMode.h"
#include "core/ScenarioState.h"
#include "core/ShellHooks.h"
#include "core/ShellState.h"
#include "platform/Platform.h"
#include "script/BranchRecord.h"
#include "script/Condition.h"
#include "script/OpcodeDispatch.h"
#include "script/ReturnToStart.h"
#include "script/ScriptMachine.h"
#include "script/opcodes/OpcodeFamilies.h"
#include "text/PageText.h"

namespace tsumugi {
namespace {

// A true condition skips the jump instruction that follows it: an opcode word and a target.
constexpr uint32_t kSkippedJumpBytes = 6;

std::string ControlHex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06x", value);
    return text;
}

// A replayed record sends g_Pc to an offset it stored; the history may come from a save file, so the
// offset is checked like any jump target.
bool CheckReplayOffset(const Instruction& ins, uint32_t offset) {
    if (IsImageOffset(offset)) return true;
    Fault(ins, "the rewind record sends the script to " + ControlHex(offset) + ", outside the image");
    return false;
}

OpcodeResult Call(const Instruction& ins) {
    const uint32_t target = ins.ops.Dword(0);
    if (const RewindRecord* record = ReplayRecord()) {
        // Replaying: the record decides where the call went; the call stack is not touched.
        if (record->kind == REWIND_CALL && record->offset != kCallWithoutJump) {
            if (!CheckReplayOffset(ins, record->offset)) return OpcodeResult::Continue;
            g_Pc = record->offset;
        }
        ConsumeReplayRecord();
        return OpcodeResult::Continue;
    }
    if (!CallScript(target)) return OpcodeResult::Continue;
    AppendBranchRecord(target, REWIND_CALL);
    return OpcodeResult::Continue;
}

OpcodeResult Jump(const Instruction& ins) {
    JumpScript(ins.ops.Dword(0));
    return OpcodeResult::Continue;
}

OpcodeResult Return(const Instruction& ins) {
    if (const RewindRecord* record = ReplayRecord()) {
        if (record->kind == REWIND_RETURN) {
            if (!CheckReplayOffset(ins, record->offset)) return OpcodeResult::Continue;
            g_Pc = record->offset;
        }
        ConsumeReplayRecord();
        return OpcodeResult::Continue;
    }
    // With an empty call stack a return does nothing and leaves no record.
    if (g_CallDepth == 0) return OpcodeResult::Continue;
    const uint32_t faultsBefore = ScriptFaultCount();
    const uint8_t depth = g_CallDepth;
    ReturnScript();
    if (ScriptFaultCount() == faultsBefore) AppendBranchRecord(g_CallStack[depth - 1], REWIND_RETURN);
    return OpcodeResult::Continue;
}

// The skip of a true condition must land on an instruction boundary: the instruction after the condition
// has to be a six-byte jump (or call) for the skip to be meaningful.
bool FollowedBySkippableJump(uint32_t at) {
    if (g_ScenarioImage.size() < kSkippedJumpBytes || at > g_ScenarioImage.size() - kSkippedJumpBytes)
        return false;
    const uint16_t next = static_cast<uint16_t>(g_ScenarioImage[at] | (g_ScenarioImage[at + 1] << 8));
    return IsDefinedOpcode(next) && GetOpcodeInfo(next).layout == "t";
}

OpcodeResult If(const Instruction& ins) {
    const RewindRecord* record = ReplayRecord();
    uint16_t result = 0;
    if (record) {
        // Replaying: the condition's words are skipped and the stored result decides; a record of
        // another kind leaves g_Pc where it is.
        result = record->kind == REWIND_CONDITION && record->value != 0;
    } else {
        const ConditionResult c = EvalCondition(ins.ops.Bytes(0));
        if (!c.ok) {
            return Fault(
                ins, "the condition names variable " + std::to_string(c.badVariable) + ", outside 0..1023");
        }
        result = c.value;
    }
    if (result != 0) {
        if (!FollowedBySkippableJump(g_Pc)) {
            return Fault(ins,
                         "a true condition skips the 6-byte jump that must follow it, but the bytes at " +
                             ControlHex(g_Pc) + " are no jump");
        }
        g_Pc += kSkippedJumpBytes;
    }
    if (record) {
        ConsumeReplayRecord();
    } else {
        AppendBranchRecord(g_Pc, REWIND_CONDITION, result);
    }
    return OpcodeResult::Continue;
}

// v, then the table: its count n (operand 1) and n targets (operands 2 ..).
OpcodeResult ComputedJump(const Instruction& ins) {
    const uint32_t n = ins.ops.Word(1);
    const RewindRecord* record = ReplayRecord();
    int64_t k = 0;
    if (record) {
        k = record->kind == REWIND_COMPUTED_JUMP ? record->value : 0;
    } else {
        k = ins.ops.Var(0);
    }
    // k = 0 and k above n continue after the table.
    if (k >= 1 && k <= n) {
        const uint32_t target = ins.ops.Dword(static_cast<size_t>(1 + k));
        if (!JumpScript(target)) return OpcodeResult::Continue;
    }
    if (record) {
        ConsumeReplayRecord();
    } else {
        AppendBranchRecord(g_Pc, REWIND_COMPUTED_JUMP, static_cast<int32_t>(k));
    }
    return OpcodeResult::Continue;
}

OpcodeResult ClearPendingCall(const Instruction&) {
    g_PendingOpcode = 0;
    return OpcodeResult::Continue;
}

// The stop point: the machine waits here with saving and loading forbidden (outside the extras), and a
// game saved meanwhile resumes at this instruction.
OpcodeResult StopPoint(const Instruction& ins) {
    if (!ins.completing) {
        // While fast-forwarding the stop point is passed.
        if (FastForwardHolds()) return OpcodeResult::Continue;
        ClearPageText();
        g_StopPosition = ins.offset;
        if (!g_InExtras) {
            g_SaveAllowed = 0;
            g_LoadAllowed = 0;
        }
        return SuspendScript(ins, APPSTATE_SCRIPT_STOP);
    }
    CompleteSuspension();
    g_StopPosition = 0;
    if (!g_InExtras) {
        g_SaveAllowed = 1;
        g_LoadAllowed = 1;
    }
    return OpcodeResult::Continue;
}

// The scenario asks to end the game: the exit command asks the player.  A refusal clears
// g_QuitByScript and makes a click, which completes this instruction; until then it stays suspended.
OpcodeResult Quit(const Instruction& ins) {
    if (!ins.completing) {
        g_QuitByScript = 1;
        platform::Sys().Post(platform::msg::Command, CMD_EXIT, 0);
        return SuspendScript(ins, APPSTATE_SCRIPT_STOP);
    }
    if (g_QuitByScript) return SuspendScript(ins, g_AppState);
    CompleteSuspension();
    g_StopPosition = 0;
    return OpcodeResult::Continue;
}

OpcodeResult Restart(const Instruction& ins) {
    g_StartMode = static_cast<uint8_t>(ins.ops.Word(0));
    ReturnToStart();
    return OpcodeResult::Leave;
}

OpcodeResult NoEffect(const Instruction&) {
    return OpcodeResult::Continue;
}

}  // namespace

void RegisterControlOpcodes(OpcodeHandlerTable& table) {
    table.Add(42, Call);
    table.Add(43, Jump);
    table.Add(67, Jump);
    table.Add(150, Return);
    table.Add(66, If);
    table.Add(161, ComputedJump);
    table.Add(162, ComputedJump);
    table.Add(72, ClearPendingCall);
    table.Add(93, StopPoint);
    table.Add(32, Quit);
    table.Add(41, Restart);
    // Instructions that do nothing; their operands, if any, are consumed with them.
    for (uint16_t opcode :
         {92, 96, 100, 108, 111, 114, 116, 117, 118, 149, 153, 8, 10, 21, 142, 36, 73, 11}) {
        table.Add(opcode, NoEffect);
    }
}

}  // namespace tsumugi
