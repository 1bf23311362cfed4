#include "script/ScriptMachine.h"

#include "app/AppState.h"
#include "app/Input.h"
#include "app/Settings.h"
#include "app/Shell.h"
#include "app/ShellServices.h"
#include "platform/FileSystem.h"
#include "platform/ShiftJis.h"
#include "platform/StateDump.h"
#include "platform/Trace.h"
#include "script/GameDefinition.h"
#include "script/OpcodeDispatch.h"

namespace tsumugi {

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
std::string g_StopReason;

namespace {

// A scenario file larger than this cannot be addressed by the machine's 32-bit offsets in practice
// and is refused rather than read.
constexpr uint64_t kMaxScenarioSize = 256ull << 20;

// Offset of the instruction being run, for stop messages.
uint32_t g_InstructionStart = 0;
int32_t g_CurrentOpcode = 0;

const char kScenarioOpenFailedUtf8[] = "シナリオファイルのオープンに失敗しました！";

bool IsUndefinedOpcode(int32_t opcode) {
    switch (opcode) {
        case 2: case 3: case 4: case 30: case 31: case 40: case 80: case 84: case 85: case 86: case 88:
        case 94: case 115: case 133: case 140: case 168: case 186: case 189: case 190: case 191: case 237:
        case 238: return true;
        default: return opcode < 1 || opcode > 238;
    }
}

void RegisterMachineState() {
    platform::state::Register("script", [](nlohmann::ordered_json& j) {
        j["pc"] = g_Pc;
        j["callDepth"] = g_CallDepth;
        j["pendingOpcode"] = g_PendingOpcode;
        j["scriptStopped"] = g_ScriptStopped != 0;
        j["vars"] = g_Vars;
        j["currentMessage"] = g_CurrentMessage;
        j["rewindPos"] = g_RewindPos;
    });
}

}  // namespace

void StopScript(const std::string& reason, uint32_t offset, int32_t opcode) {
    if (g_ScriptStopped && !g_StopReason.empty()) return;  // the first reason is the one that matters
    g_ScriptStopped = 1;
    g_StopReason = reason;
    platform::trace::Emit("stop", {{"reason", reason}, {"offset", offset}, {"opcode", opcode}});
}

uint16_t ReadWord() {
    if (g_ScenarioImage.size() < 2 || g_Pc > g_ScenarioImage.size() - 2) {
        StopScript("a word operand runs past the end of the scenario", g_InstructionStart, g_CurrentOpcode);
        g_Pc = static_cast<uint32_t>(g_ScenarioImage.size());
        return 0;
    }
    const uint16_t v = static_cast<uint16_t>(g_ScenarioImage[g_Pc] | (g_ScenarioImage[g_Pc + 1] << 8));
    g_Pc += 2;
    return v;
}

uint32_t ReadDword() {
    if (g_ScenarioImage.size() < 4 || g_Pc > g_ScenarioImage.size() - 4) {
        StopScript("a dword operand runs past the end of the scenario", g_InstructionStart, g_CurrentOpcode);
        g_Pc = static_cast<uint32_t>(g_ScenarioImage.size());
        return 0;
    }
    const uint32_t v = static_cast<uint32_t>(g_ScenarioImage[g_Pc]) | (static_cast<uint32_t>(g_ScenarioImage[g_Pc + 1]) << 8) |
                       (static_cast<uint32_t>(g_ScenarioImage[g_Pc + 2]) << 16) |
                       (static_cast<uint32_t>(g_ScenarioImage[g_Pc + 3]) << 24);
    g_Pc += 4;
    return v;
}

std::string ReadString() {
    std::string s;
    while (true) {
        if (g_Pc >= g_ScenarioImage.size()) {
            StopScript("a string operand runs past the end of the scenario", g_InstructionStart, g_CurrentOpcode);
            return s;
        }
        const uint8_t b = g_ScenarioImage[g_Pc++];
        if (b == 0) return s;
        s += static_cast<char>(b);
    }
}

bool LoadScenario() {
    std::vector<uint8_t> bytes;
    if (!platform::fs::ReadFile(g_GameDef.m_scenarioFile, bytes, kMaxScenarioSize)) return false;
    g_ScenarioImage = std::move(bytes);
    g_Pc = 0;
    return true;
}

void FreeScenario() {
    g_ScenarioImage.clear();
    g_ScenarioImage.shrink_to_fit();
    g_Pc = 0;
}

bool SetEngineDefaults() {
    auto& sys = platform::Sys();
    const platform::SystemMetrics metrics = sys.Metrics();
    g_DesktopWidth = metrics.screenWidth;
    g_DesktopHeight = metrics.screenHeight;
    g_ScreenSaverWasActive = sys.ScreenSaverEnabled() ? 1 : 0;

    g_Vars.fill(0);
    g_VisitCounts.fill(0);
    g_ScriptBusy = 1;
    SetAppState(APPSTATE_IDLE);
    g_TimerStep = STEP_NONE;
    g_PendingOpcode = 0;
    g_CurrentMessage = -1;
    g_LastStopTime = 0x7FFFFFFF;
    g_ScriptStopped = 0;
    g_StopReason.clear();
    g_CallDepth = 0;
    g_RewindPos = -2;
    RegisterMachineState();

    if (!LoadScenario()) {
        ShowMessageDialog(platform::Utf8ToSjis(kScenarioOpenFailedUtf8), g_GameDef.m_title, MB_SET_OK);
        g_StartFailure = "the scenario file " + platform::SjisToUtf8(g_GameDef.m_scenarioFile) + " could not be opened";
        ShutdownApp();
        return false;
    }
    platform::trace::Emit("scenario", {{"bytes", g_ScenarioImage.size()}});

    ParseEngineDefaultOptions();
    Random(0);
    return true;
}

int32_t RunScript() {
    if (g_ScriptBlocked) return 0;
    auto& sys = platform::Sys();
    g_ScriptBusy = 2;
    sys.SetCapture(true);
    platform::trace::Emit("resume", {{"pendingOpcode", g_PendingOpcode}, {"appState", g_AppState}});
    int32_t opcode = 0;
    while (true) {
        sys.Sleep(10);
        g_KeepWindow = 0;
        PumpMessages();
        // The program is ending (a quit answered from inside the loop): run nothing more.
        if (!g_RunMessageLoop) break;
        g_InstructionStart = g_Pc;
        if (g_PendingOpcode == 0) {
            if (g_Pc >= g_ScenarioImage.size()) {
                StopScript("the scenario ends without a final instruction", g_Pc, 0);
                break;
            }
            opcode = ReadWord();
        } else {
            opcode = g_PendingOpcode;
        }
        g_CurrentOpcode = opcode;
        if (platform::trace::FamilyEnabled("ops")) {
            platform::trace::Emit("op", {{"offset", g_InstructionStart}, {"opcode", opcode}});
        }
        if (IsUndefinedOpcode(opcode)) {
            StopScript("undefined opcode " + std::to_string(opcode), g_InstructionStart, opcode);
            break;
        }
        const OpcodeResult result = RunOpcode(opcode);
        if (result == OpcodeResult::Suspend) break;
        if (g_ScriptStopped) break;
    }
    g_LastStopTime = sys.TimeMs();
    g_ScriptBusy = 0;
    sys.SetCapture(false);
    if (g_AppState == APPSTATE_IDLE && g_RunMessageLoop) SetStepTimer(0, STEP_REDRAW, 100);
    UpdateMenus();
    platform::trace::Emit("suspend", {{"opcode", opcode}, {"appState", g_AppState}, {"stopped", g_ScriptStopped != 0}});
    return opcode;
}

void ResetScript() {
    LoadScenario();
    g_Pc = 0;
    g_Vars.fill(0);
    g_VisitCounts.fill(0);
    g_PendingOpcode = 0;
    g_ScriptStopped = 0;
    g_StopReason.clear();
    g_CallDepth = 0;
    g_RewindPos = -2;
    g_CurrentMessage = -1;
    g_LastStopTime = 0x7FFFFFFF;
    SetAppState(APPSTATE_IDLE);
    g_ScriptBusy = 1;
}

void ResetScriptMachine() {
    FreeScenario();
    g_CallDepth = 0;
    g_CallStack.fill(0);
    g_PendingOpcode = 0;
    g_ScriptStopped = 0;
    g_ScriptBlocked = 0;
    g_Vars.fill(0);
    g_VisitCounts.fill(0);
    g_CurrentMessage = -1;
    g_RewindPos = -2;
    g_LastStopTime = 0x7FFFFFFF;
    g_KeepWindow = 0;
    g_StopReason.clear();
    g_InstructionStart = 0;
    g_CurrentOpcode = 0;
}

}  // namespace tsumugi
