#include "script/Instruction.h"

#include "core/AppState.h"
#include "script/ScriptMachine.h"

namespace tsumugi {

uint16_t& OperandList::Var(size_t i) const {
    // The dispatcher has checked every variable operand before the handler runs; this guard only keeps
    // a handler that asks for a non-variable operand from reaching outside the table.
    static uint16_t s_sink = 0;
    const uint32_t index = m_operands[i].value;
    if (index >= static_cast<uint32_t>(kVarCount)) {
        FaultScript(InstructionLabel(CurrentInstructionOffset(), CurrentOpcode()) + "variable index " +
                    std::to_string(index) + " is outside 0..1023");
        s_sink = 0;
        return s_sink;
    }
    return g_Vars[index];
}

uint16_t OperandList::Value(size_t i) const {
    const uint32_t x = m_operands[i].value;
    if ((x & 0x8000) == 0) return static_cast<uint16_t>(x);
    const uint32_t index = x & 0x7FFF;
    if (index >= static_cast<uint32_t>(kVarCount)) {
        FaultScript(InstructionLabel(CurrentInstructionOffset(), CurrentOpcode()) +
                    "value operand names variable " + std::to_string(index) + ", outside 0..1023");
        return 0;
    }
    return g_Vars[index];
}

OpcodeResult SuspendScript(const Instruction& ins, uint8_t appState) {
    g_PendingOpcode = ins.opcode;
    g_Pc = ins.completionOffset;
    SetAppState(appState);
    return OpcodeResult::Suspend;
}

void CompleteSuspension() {
    g_PendingOpcode = 0;
    SetAppState(APPSTATE_IDLE);
}

OpcodeResult Fault(const Instruction& ins, const std::string& detail) {
    FaultScript(InstructionLabel(ins.offset, ins.opcode) + detail);
    return OpcodeResult::Continue;
}

}  // namespace tsumugi
