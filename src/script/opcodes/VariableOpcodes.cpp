// Variables, flags and random numbers.  Arithmetic is 16-bit and wraps; the arithmetic that changes a
// variable relative to its value (151 to 156) does nothing while a rewind replays the story, since the
// replay restores the variables it needs; plain assignment (157) still runs.
#include <string>

#include "core/ScenarioState.h"
#include "core/ShellHooks.h"
#include "core/ShellServices.h"
#include "core/ShellState.h"
#include "platform/Trace.h"
#include "save/FlagStore.h"
#include "save/GlobalFlags.h"
#include "script/BranchRecord.h"
#include "script/OpcodeDispatch.h"
#include "script/ScriptMachine.h"
#include "script/opcodes/OpcodeFamilies.h"

namespace tsumugi {
namespace {

bool Rewinding() {
    return g_RewindPos != -2;
}

OpcodeResult SetVariable(const Instruction& ins) {
    ins.ops.Var(0) = ins.ops.Value(1);
    return OpcodeResult::Continue;
}

OpcodeResult Add(const Instruction& ins) {
    if (!Rewinding()) ins.ops.Var(0) = static_cast<uint16_t>(ins.ops.Var(0) + ins.ops.Value(1));
    return OpcodeResult::Continue;
}

// Subtraction floors at 0 (unsigned).
OpcodeResult Subtract(const Instruction& ins) {
    if (Rewinding()) return OpcodeResult::Continue;
    uint16_t& v = ins.ops.Var(0);
    const uint16_t x = ins.ops.Value(1);
    v = v >= x ? static_cast<uint16_t>(v - x) : 0;
    return OpcodeResult::Continue;
}

OpcodeResult Multiply(const Instruction& ins) {
    if (!Rewinding()) ins.ops.Var(0) = static_cast<uint16_t>(ins.ops.Var(0) * ins.ops.Value(1));
    return OpcodeResult::Continue;
}

// Division and remainder (unsigned).  A zero divisor is outside what the bytecode may ask: the variable
// keeps its value and the event is traced, rather than the program faulting.
OpcodeResult DivideOrRemainder(const Instruction& ins, bool remainder) {
    if (Rewinding()) return OpcodeResult::Continue;
    uint16_t& v = ins.ops.Var(0);
    const uint16_t x = ins.ops.Value(1);
    if (x == 0) {
        platform::trace::Emit("divzero",
                              {{"opcode", ins.opcode}, {"offset", ins.offset}, {"var", ins.ops.VarIndex(0)}});
        return OpcodeResult::Continue;
    }
    v = remainder ? static_cast<uint16_t>(v % x) : static_cast<uint16_t>(v / x);
    return OpcodeResult::Continue;
}
OpcodeResult Divide(const Instruction& ins) {
    return DivideOrRemainder(ins, false);
}
OpcodeResult Remainder(const Instruction& ins) {
    return DivideOrRemainder(ins, true);
}

// var[out] = 1 with a chance of var[chance] percent.
OpcodeResult Chance(const Instruction& ins) {
    const uint16_t chance = ins.ops.Var(0);
    ins.ops.Var(1) = static_cast<uint32_t>(Random(100)) < chance ? 1 : 0;
    return OpcodeResult::Continue;
}

// var[v] = Random(n) + 1, kept as the rewind record's kind; a replay takes it back from there.
OpcodeResult RandomNumber(const Instruction& ins) {
    uint16_t& v = ins.ops.Var(1);
    if (const RewindRecord* record = ReplayRecord()) {
        v = static_cast<uint16_t>(static_cast<int16_t>(record->kind));
        ConsumeReplayRecord();
        return OpcodeResult::Continue;
    }
    const int32_t value = Random(ins.ops.Word(0)) + 1;
    v = static_cast<uint16_t>(value);
    AppendBranchRecord(g_Pc, static_cast<int8_t>(value));
    return OpcodeResult::Continue;
}

// The n variables from `first` must lie inside the table.
bool CheckRange(const Instruction& ins, uint32_t first, uint32_t n) {
    if (first + n <= static_cast<uint32_t>(kVarCount)) return true;
    Fault(ins, "the " + std::to_string(n) + " variables from " + std::to_string(first) +
                   " run past variable 1023");
    return false;
}

// v first, w n, v index, v max: the largest of var[first .. first + n − 1], the first of equal values
// winning; its 1-based position and its value.  With n = 0 there is no largest: both are 0.
OpcodeResult MaxOf(const Instruction& ins) {
    const uint32_t first = ins.ops.VarIndex(0);
    const uint32_t n = ins.ops.Word(1);
    if (!CheckRange(ins, first, n)) return OpcodeResult::Continue;
    uint32_t best = 0;
    uint16_t max = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const uint16_t value = g_Vars[first + i];
        if (i == 0 || value > max) {
            best = i + 1;
            max = value;
        }
    }
    ins.ops.Var(2) = static_cast<uint16_t>(best);
    ins.ops.Var(3) = max;
    return OpcodeResult::Continue;
}

// v first, w n, v best, v second: the 1-based positions of the largest and the second largest value;
// ties keep the earlier variable.  The first two are compared first, later ones can push the best down
// to second.  A position that does not exist (n below 2) is 0.
OpcodeResult TopTwo(const Instruction& ins) {
    const uint32_t first = ins.ops.VarIndex(0);
    const uint32_t n = ins.ops.Word(1);
    if (!CheckRange(ins, first, n)) return OpcodeResult::Continue;
    uint32_t best = 0;  // 1-based; 0 none
    uint32_t second = 0;
    auto at = [&](uint32_t position) { return g_Vars[first + position - 1]; };
    if (n >= 1) best = 1;
    if (n >= 2) {
        if (at(2) > at(1)) {
            best = 2;
            second = 1;
        } else {
            second = 2;
        }
    }
    for (uint32_t p = 3; p <= n; ++p) {
        if (at(p) > at(best)) {
            second = best;
            best = p;
        } else if (at(p) > at(second)) {
            second = p;
        }
    }
    ins.ops.Var(2) = static_cast<uint16_t>(best);
    ins.ops.Var(3) = static_cast<uint16_t>(second);
    return OpcodeResult::Continue;
}

// w message, v: the visit count of a message (0 clears them all); the rewind record's kind holds the
// count's low byte + 100.
OpcodeResult VisitCount(const Instruction& ins) {
    const uint32_t message = ins.ops.Word(0);
    if (message >= static_cast<uint32_t>(kVisitCountCount)) {
        return Fault(ins, "message number " + std::to_string(message) + " is outside 0..2047");
    }
    uint16_t& v = ins.ops.Var(1);
    if (const RewindRecord* record = ReplayRecord()) {
        v = static_cast<uint16_t>(static_cast<int16_t>(record->kind) - REWIND_VISIT_BASE);
        ConsumeReplayRecord();
        return OpcodeResult::Continue;
    }
    uint32_t count = 0;
    if (message == 0) {
        g_VisitCounts.fill(0);
    } else {
        count = g_VisitCounts[message];
    }
    v = static_cast<uint16_t>(count);
    AppendBranchRecord(g_Pc, static_cast<int8_t>(static_cast<uint8_t>((count & 0xFF) + REWIND_VISIT_BASE)));
    return OpcodeResult::Continue;
}

bool CheckGlobalFlag(const Instruction& ins, uint32_t flag) {
    if (IsGlobalFlagNumber(flag)) return true;
    Fault(ins, "global flag " + std::to_string(flag) + " is outside 1..86");
    return false;
}

OpcodeResult GetFlag(const Instruction& ins) {
    const uint32_t flag = ins.ops.Word(0);
    if (!CheckGlobalFlag(ins, flag)) return OpcodeResult::Continue;
    ins.ops.Var(1) = IsGlobalFlagSet(flag) ? 1 : 0;
    return OpcodeResult::Continue;
}

// Sets a global flag; a newly set one is written to its flag file at once.
OpcodeResult SetFlag(const Instruction& ins) {
    const uint32_t flag = ins.ops.Word(0);
    if (!CheckGlobalFlag(ins, flag)) return OpcodeResult::Continue;
    if (SetGlobalFlag(flag)) SaveDataFlags();
    return OpcodeResult::Continue;
}

OpcodeResult GetEscape(const Instruction& ins) {
    ins.ops.Var(0) = static_cast<uint16_t>(g_EscapePressed);
    g_StartMode = static_cast<uint8_t>(g_EscapePressed);
    return OpcodeResult::Continue;
}

// w clear, v: how the scenario was (re)started; a return from the extras also restores the gallery page
// into variable 9.
OpcodeResult StartMode(const Instruction& ins) {
    const int16_t mode = static_cast<int8_t>(g_StartMode);
    ins.ops.Var(1) = static_cast<uint16_t>(mode);
    if (mode == 2 || mode == 3) g_Vars[9] = static_cast<uint16_t>(g_ReturnSelection);
    if (ins.ops.Word(0) != 0) {
        g_StartMode = 0;
        g_EscapePressed = 0;
    }
    return OpcodeResult::Continue;
}

OpcodeResult GetSelection(const Instruction& ins) {
    ins.ops.Var(0) = static_cast<uint16_t>(g_ReturnSelection);
    return OpcodeResult::Continue;
}

// A number 1..4 that differs from the previous one.  The first result after start is 1 without a draw;
// once global flag 85 is set the previous result counts as 5, so any of the four may come.
OpcodeResult RandomOfFour(const Instruction& ins) {
    int32_t previous = g_PrevRandom;
    if (IsGlobalFlagSet(kGlobalFlagAnyRandom)) previous = 5;
    int32_t value = 1;
    if (previous != 0) {
        do {
            value = Random(4) + 1;
        } while (value == previous);
    }
    ins.ops.Var(0) = static_cast<uint16_t>(value);
    g_PrevRandom = value;
    return OpcodeResult::Continue;
}

OpcodeResult PollClick(const Instruction& ins) {
    ins.ops.Var(0) = static_cast<uint16_t>(PollMouseClick());
    return OpcodeResult::Continue;
}

}  // namespace

void RegisterVariableOpcodes(OpcodeHandlerTable& table) {
    table.Add(157, SetVariable);
    table.Add(151, Add);
    table.Add(152, Subtract);
    table.Add(155, Multiply);
    table.Add(154, Divide);
    table.Add(156, Remainder);
    table.Add(158, Chance);
    table.Add(99, RandomNumber);
    table.Add(159, MaxOf);
    table.Add(160, TopTwo);
    table.Add(69, VisitCount);
    table.Add(64, GetFlag);
    table.Add(65, SetFlag);
    table.Add(19, GetEscape);
    table.Add(74, StartMode);
    table.Add(107, GetSelection);
    table.Add(167, RandomOfFour);
    table.Add(90, PollClick);
}

}  // namespace tsumugi
