#include "script/OpcodeDispatch.h"

#include <string>

#include "script/ScriptMachine.h"

namespace tsumugi {

OpcodeResult RunOpcode(int32_t opcode) {
    // Instruction handlers join the dispatcher with the script-machine work; until an opcode has one,
    // the machine stops on it with a clear reason rather than misreading the operands that follow.
    StopScript("opcode " + std::to_string(opcode) + " has no handler in this build", g_Pc - 2, opcode);
    return OpcodeResult::Continue;
}

}  // namespace tsumugi
