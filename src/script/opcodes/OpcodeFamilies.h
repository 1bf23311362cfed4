// The registration functions of the opcode handler families, one per file of this folder.  Each adds
// its handlers to the dispatcher's table (OpcodeDispatch.h) with one line per opcode.
#pragma once

namespace tsumugi {

class OpcodeHandlerTable;

// Jumps, calls, conditions, computed jumps, stop points, quitting, restarting, and the opcodes that
// have no effect.
void RegisterControlOpcodes(OpcodeHandlerTable& table);
// Variable arithmetic, random numbers, visit counters, global flags and the start mode.
void RegisterVariableOpcodes(OpcodeHandlerTable& table);
// The scenario's switches for the player's commands, the menu and the replay caption.
void RegisterStateFlagOpcodes(OpcodeHandlerTable& table);
// Clearing the rewind history and the colours of rewound text.
void RegisterRewindOpcodes(OpcodeHandlerTable& table);

}  // namespace tsumugi
