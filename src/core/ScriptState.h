// The script machine's state that the floors below the machine read and write: the scenario image, the
// program counter and call stack, the variables and visit counters, the current message, the rewind
// position and the keep-window flag.  The machine itself (script/ScriptMachine.h) runs on it;
// ResetScriptMachine clears it.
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
extern uint32_t g_Pc;                         // offset of the next byte to read
extern uint8_t g_CallDepth;
extern std::array<uint32_t, kCallStackSize> g_CallStack;  // return offsets; entry d raised the depth to d + 1
extern int32_t g_PendingOpcode;
extern uint8_t g_ScriptStopped;
extern uint8_t g_ScriptBlocked;
extern std::array<uint16_t, kVarCount> g_Vars;
extern std::array<uint32_t, kVisitCountCount> g_VisitCounts;
extern int32_t g_CurrentMessage;
extern int32_t g_RewindPos;  // −2 in normal execution, else the rewind record being replayed
extern uint32_t g_LastStopTime;
extern uint8_t g_KeepWindow;
// The text and shadow colour that the CCOLOR pair is held at while a rewind runs (opcode 14 sets them).
extern std::array<int32_t, 2> g_RewindColours;
// Why the machine stopped (an undefined opcode or a rejected operand); empty while it runs.
extern std::string g_StopReason;

}  // namespace tsumugi
