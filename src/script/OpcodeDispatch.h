// The opcode dispatcher: runs one instruction whose opcode has been fetched.
//
// Every instruction is decoded through the opcode table before anything runs: on a first run
// DecodeInstruction reads all its operands (both sides of the table's '|'), on the run that completes a
// suspension DecodeCompletionOperands reads those after the '|'.  An operand running off the image stops
// the machine with the decoder's message; every variable index among the operands is checked against
// the variable table.  g_Pc is then moved past what was decoded and the handler gets the operands as an
// Instruction; a handler that suspends puts g_Pc back on its completion operands (SuspendScript).
//
// An opcode without a handler (its picture, text, sound, screen, save, battle or movie subsystem is not
// part of this build) consumes exactly its operands and the script goes on, with an "unhandled" trace
// event so that nothing is mistaken for done.
//
// Adding a handler is one line in its family's registration function (src/script/opcodes/), e.g.
//     table.Add(44, ShowBackground);
// and a new family adds its registration function to OpcodeFamilies.h and to OpcodeHandlers().
#pragma once

#include <array>
#include <cstdint>

#include "script/Instruction.h"
#include "core/OpcodeTable.h"

namespace tsumugi {

using OpcodeHandler = OpcodeResult (*)(const Instruction&);

// The handlers of this build, indexed by opcode number.
class OpcodeHandlerTable {
  public:
    // Registers the handler of a defined opcode.  Registering an undefined number, or one number twice,
    // is a programming error: the program ends at once with a message naming it.
    void Add(uint16_t opcode, OpcodeHandler handler);
    OpcodeHandler Find(uint32_t opcode) const {
        return opcode < m_handlers.size() ? m_handlers[opcode] : nullptr;
    }

  private:
    std::array<OpcodeHandler, kLastOpcode + 1> m_handlers{};
};

// The table, built by the families' registration functions on first use.
const OpcodeHandlerTable& OpcodeHandlers();
inline bool HasOpcodeHandler(uint32_t opcode) {
    return OpcodeHandlers().Find(opcode) != nullptr;
}

// Runs the instruction at g_Pc: a first run when `completing` is false (g_Pc on the opcode word), the
// completion of the pending `opcode` otherwise (g_Pc on its completion operands).  The opcode must be a
// defined one (the machine stops on the others before dispatching).
OpcodeResult RunInstruction(uint16_t opcode, bool completing);

}  // namespace tsumugi
