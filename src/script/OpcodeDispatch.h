// The opcode dispatcher: runs one instruction whose opcode has been fetched.
#pragma once

#include <cstdint>

namespace tsumugi {

enum class OpcodeResult {
    Continue,  // the instruction finished; the loop goes on
    Suspend,  // the instruction waits (g_PendingOpcode set or AppState changed); the loop is left
};

OpcodeResult RunOpcode(int32_t opcode);

}  // namespace tsumugi
