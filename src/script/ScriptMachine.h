// The script machine: the scenario bytecode loaded whole into the ScenarioImage, the interpreter state
// and its loop.  RunScript runs instructions until one suspends the machine (it waits for the player or
// a screen) or the machine stops; the input handlers and screens call it again to go on.  Calls,
// returns and the stopped state live here; conditions are in Condition.h, the rewind history in
// RewindHistory.h and the instructions themselves behind OpcodeDispatch.h.
#pragma once

#include <cstdint>
#include <string>

#include "core/ScriptState.h"

namespace tsumugi {

// The target of a call record that returns without jumping.
inline constexpr uint32_t kCallWithoutJump = 0xFFFFFFFF;

// The engine defaults run once by start-up: clock and desktop records, machine state, the scenario
// image, the options this step parses, the random pool.  False when the scenario file could not be
// opened (its message has been shown and the program is ending).
bool SetEngineDefaults();
// Reads the scenario file named by the game definition into g_ScenarioImage.
bool LoadScenario();
void FreeScenario();

// Runs the loop until the machine suspends or stops; returns the last opcode run.
int32_t RunScript();

// Stops the machine (an undefined opcode): it then leaves the loop after every instruction.  The reason
// and the offset go to the trace; the machine loop tells the player when the machine first stops.
void StopScript(const std::string& reason, uint32_t offset, int32_t opcode);
// Stops the machine on a bytecode fault (an operand outside the image or outside a table).  `message` is
// the whole text, InstructionLabel() and what is wrong; it is traced like StopScript and shown once in a
// message dialog captioned with the game title, and on stderr.  The program counter is put back on the
// faulting instruction, which has changed nothing, so the machine never runs past it.
void FaultScript(const std::string& message);
// Faults reported since the engine was reset (a handler can tell whether the call it made faulted).
uint32_t ScriptFaultCount();
// Offset and opcode of the instruction being run (for fault messages); a fault puts g_Pc back on it.
void NoteInstruction(uint32_t offset, int32_t opcode);
uint32_t CurrentInstructionOffset();
int32_t CurrentOpcode();
// "offset 0x0000a2: opcode 151 (add): " — the head of every fault message ("offset 0x0000a2: " where no
// opcode could be read).
std::string InstructionLabel(uint32_t offset, int32_t opcode);

// True when `target` is an offset inside the image (a jump may land there).
bool IsImageOffset(uint32_t target);
// Jumps to `target`; a target outside the image is a fault and leaves g_Pc alone.  False on a fault.
bool JumpScript(uint32_t target);
// Pushes g_Pc and, unless target is −1, jumps.  A full call stack or a target outside the image is a
// fault that changes nothing.  False on a fault.
bool CallScript(uint32_t target);
// Pops the return position into g_Pc; with an empty call stack nothing happens.  A depth beyond the
// stack (only a damaged save can leave one) is a fault.
void ReturnScript();

// The machine part of the return-to-start command: the image is read again, the variables, counters,
// call stack, pending opcode, stopped state and rewind history are cleared; AppState 0, g_ScriptBusy 1.
void ResetScript();

void ResetScriptMachine();

}  // namespace tsumugi
