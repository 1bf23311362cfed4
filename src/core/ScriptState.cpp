/*
 * Defines the script machine's shared globals and their starting values: an empty image, counter
 * 0, zeroed stack, variables and counters, no current message (-1) and rewind position -2 for
 * normal execution.
 */
#include "core/ScriptState.h"

namespace tsumugi {

// ---- Per-game machine state (reset by ResetScriptMachine) ----
std::vector<uint8_t> g_ScenarioImage;
uint32_t g_Pc = 0;
uint8_t g_CallDepth = 0;
std::array<uint32_t, kCallStackSize> g_CallStack{};
int32_t g_PendingOpcode = 0;
uint8_t g_ScriptStopped = 0;
uint8_t g_ScriptBlocked = 0;
std::array<uint16_t, kVarCount> g_Vars{};
std::array<uint32_t, kVisitCountCount> g_VisitCounts{};
int32_t g_CurrentMessage = -1;
int32_t g_RewindPos = -2;
uint32_t g_LastStopTime = 0x7FFFFFFF;
uint8_t g_KeepWindow = 0;
std::array<int32_t, 2> g_RewindColours{};
std::string g_StopReason;

}  // namespace tsumugi
