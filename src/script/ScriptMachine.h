// The script machine: the scenario bytecode loaded whole into the ScenarioImage, the interpreter state
// and its loop.  RunScript runs instructions until one suspends the machine (it waits for the player or
// a screen) or the machine stops; the input handlers and screens call it again to go on.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tsumugi {

constexpr int kVarCount = 1024;
constexpr int kVisitCountCount = 2048;
constexpr int kCallStackSize = 129;

// ---- Per-game machine state (reset by ResetScriptMachine and by a return to the start) ----
extern std::vector<uint8_t> g_ScenarioImage;  // the ScenarioImage: the scenario file's bytes
extern uint32_t g_Pc;  // offset of the next byte to read
extern uint8_t g_CallDepth;
extern std::array<uint32_t, kCallStackSize> g_CallStack;
extern int32_t g_PendingOpcode;
extern uint8_t g_ScriptStopped;
extern uint8_t g_ScriptBlocked;
extern std::array<uint16_t, kVarCount> g_Vars;
extern std::array<uint32_t, kVisitCountCount> g_VisitCounts;
extern int32_t g_CurrentMessage;
extern int32_t g_RewindPos;
extern uint32_t g_LastStopTime;
extern uint8_t g_KeepWindow;
// Why the machine stopped (an undefined opcode or a rejected operand); empty while it runs.
extern std::string g_StopReason;

// The engine defaults run once by start-up: clock and desktop records, machine state, the scenario
// image, the options this step parses, the random pool.  False when the scenario file could not be
// opened (its message has been shown and the program is ending).
bool SetEngineDefaults();
// Reads the scenario file named by the game definition into g_ScenarioImage.
bool LoadScenario();
void FreeScenario();

// Runs the loop until the machine suspends or stops; returns the last opcode run.
int32_t RunScript();
// Stops the machine with a reason (a bad operand or an undefined opcode): it then leaves the loop after
// every instruction.  The reason and the offset go to the trace.
void StopScript(const std::string& reason, uint32_t offset, int32_t opcode);

// Operand reads at g_Pc.  A read past the end of the image stops the machine and yields 0 / "".
uint16_t ReadWord();
uint32_t ReadDword();
std::string ReadString();

// The machine part of the return-to-start command.
void ResetScript();

void ResetScriptMachine();

}  // namespace tsumugi
