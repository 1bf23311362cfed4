/*
 * Builds the opcode handler table once from the families' registration functions and runs one
 * fetched instruction through it. RunInstruction decodes the instruction (all operands on a first
 * run, only those after '|' when completing), splits them into ops and done, moves g_Pc past them
 * and looks up the handler. Variable indices are checked before the handler runs, so
 * OperandList::Var and Value meet only valid indices. After the handler returns, its result is
 * checked against the opcode table and g_PendingOpcode. Every failure stops the machine through
 * FaultScript and returns Continue, and RunScript's loop then leaves on g_ScriptStopped.
 */
#include "script/OpcodeDispatch.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Trace.h"
#include "script/ScriptMachine.h"
#include "script/opcodes/OpcodeFamilies.h"

namespace tsumugi {
namespace {

[[noreturn]] void RegistrationError(const char* what, uint16_t opcode) {
    std::fprintf(stderr, "tsumugi: opcode handler table: %s %u\n", what, static_cast<unsigned>(opcode));
    std::abort();
}

// Checks the variable indices among the operands: a v operand, and an x operand with bit 15 set, must
// name one of the 1024 variables.  False (the machine stopped) otherwise.
bool CheckVariables(const Instruction& ins, const OperandList& operands) {
    for (size_t i = 0; i < operands.size(); ++i) {
        const DecodedOperand& op = operands[i];
        uint32_t index = 0;
        if (op.kind == OperandKind::Var) {
            index = op.value;
        } else if (op.kind == OperandKind::Value && (op.value & 0x8000) != 0) {
            index = op.value & 0x7FFF;
        } else {
            continue;
        }
        if (index < static_cast<uint32_t>(kVarCount)) continue;
        char where[32];
        // The offset is the operand's own, so the message points inside the instruction rather
        // than at its opcode word.
        std::snprintf(where, sizeof where, " at 0x%06zx", op.offset);
        Fault(ins, "variable index " + std::to_string(index) + where + " is outside 0..1023");
        return false;
    }
    return true;
}

OpcodeResult Unhandled(const Instruction& ins) {
    platform::trace::Emit("unhandled", {{"opcode", ins.opcode}, {"offset", ins.offset}});
    // A pending instruction without a handler (only a save file can name one) has nothing to wait for.
    if (ins.completing) g_PendingOpcode = 0;
    return OpcodeResult::Continue;
}

}  // namespace

void OpcodeHandlerTable::Add(uint16_t opcode, OpcodeHandler handler) {
    if (!IsDefinedOpcode(opcode)) RegistrationError("no such opcode:", opcode);
    // A second Add for one number would otherwise silently replace the first family's handler.
    if (m_handlers[opcode] != nullptr) RegistrationError("registered twice:", opcode);
    m_handlers[opcode] = handler;
}

const OpcodeHandlerTable& OpcodeHandlers() {
    // A function-local static: the table is built on the first call only, and a registration error
    // aborts during that call.
    static const OpcodeHandlerTable table = [] {
        OpcodeHandlerTable t;
        RegisterControlOpcodes(t);
        RegisterVariableOpcodes(t);
        RegisterStateFlagOpcodes(t);
        RegisterRewindOpcodes(t);
        RegisterBackgroundOpcodes(t);
        RegisterSceneOpcodes(t);
        RegisterMotionOpcodes(t);
        RegisterLayoutOpcodes(t);
        RegisterMessageOpcodes(t);
        RegisterTextOpcodes(t);
        RegisterWaitOpcodes(t);
        RegisterSoundOpcodes(t);
        RegisterScreenOpcodes(t);
        RegisterBattleOpcodes(t);
        RegisterMovieOpcodes(t);
        RegisterExtrasOpcodes(t);
        return t;
    }();
    return table;
}

OpcodeResult RunInstruction(uint16_t opcode, bool completing) {
    NoteInstruction(g_Pc, opcode);
    const std::span<const uint8_t> image(g_ScenarioImage);
    const DecodeResult decoded =
        completing ? DecodeCompletionOperands(image, g_Pc, opcode) : DecodeInstruction(image, g_Pc);
    if (!decoded.Ok()) {
        // FaultScript puts g_Pc back on the instruction's start, which NoteInstruction recorded
        // above.
        FaultScript(decoded.failure.Message());
        return OpcodeResult::Continue;
    }
    const DecodedInstruction& d = *decoded.instruction;
    const std::span<const DecodedOperand> all(d.operands);
    // split is the index of the first operand marked completion, or the count when none is; e.g.
    // operands a, b, c|, d| give split 2, ops {a, b} and done {c, d}.
    size_t split = 0;
    while (split < all.size() && !all[split].completion)
        ++split;

    Instruction ins;
    ins.opcode = opcode;
    ins.completing = completing;
    ins.offset = static_cast<uint32_t>(d.offset);
    // A completing run decoded from the completion operands, so its offset already is where they
    // start.
    ins.completionOffset = static_cast<uint32_t>(completing ? d.offset : d.completionOffset);
    ins.end = static_cast<uint32_t>(d.End());
    ins.ops = OperandList(all.first(split));
    ins.done = OperandList(all.subspan(split));
    // Moved before the handler runs, so a call pushes the position after this instruction and a
    // jump simply overwrites it.
    g_Pc = ins.end;

    const OpcodeHandler handler = OpcodeHandlers().Find(opcode);
    if (handler == nullptr) return Unhandled(ins);
    if (!CheckVariables(ins, ins.ops) || !CheckVariables(ins, ins.done)) return OpcodeResult::Continue;

    const uint32_t faultsBefore = ScriptFaultCount();
    const OpcodeResult result = handler(ins);
    // A handler that faulted has already stopped the machine; its result is passed on unchecked.
    if (ScriptFaultCount() != faultsBefore) return result;
    // The handler and the table must agree on suspending: the tools rely on the table to know which
    // operands a suspended instruction still has to read.
    if (result == OpcodeResult::Suspend && GetOpcodeInfo(opcode).suspension == Suspension::None) {
        return Fault(ins, "its handler suspended the machine, which the opcode table says it never does");
    }
    if (result != OpcodeResult::Suspend && g_PendingOpcode != 0) {
        return Fault(ins, "its handler finished but left the pending opcode set");
    }
    return result;
}

}  // namespace tsumugi
