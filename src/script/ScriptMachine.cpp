#include "script/ScriptMachine.h"

#include <cstdio>

#include "core/AppState.h"
#include "core/GameDefinition.h"
#include "core/MessageMode.h"
#include "core/OpcodeTable.h"
#include "core/RewindHistory.h"
#include "core/ScenarioState.h"
#include "core/Settings.h"
#include "core/ShellHooks.h"
#include "core/ShellServices.h"
#include "core/ShellState.h"
#include "platform/FileSystem.h"
#include "platform/ShiftJis.h"
#include "platform/StateDump.h"
#include "platform/Trace.h"
#include "script/CommandAvailability.h"
#include "script/OpcodeDispatch.h"

namespace tsumugi {

namespace {

// A scenario file larger than this cannot be addressed by the machine's 32-bit offsets in practice
// and is refused rather than read.
constexpr uint64_t kMaxScenarioSize = 256ull << 20;

// A call target of −1 pushes the return position without jumping.

// The instruction being run, for stop messages and for putting g_Pc back on a fault.
uint32_t g_InstructionStart = 0;
int32_t g_CurrentOpcode = 0;
uint32_t g_FaultCount = 0;
// The last fault shown in a dialog: the stopped machine meets the same fault again on every RunScript,
// and the player is told once.
std::string g_ShownFault;

const char kScenarioOpenFailedUtf8[] = "シナリオファイルのオープンに失敗しました！";
const char kFaultHeadlineUtf8[] = "シナリオの実行を停止しました。\n";

bool IsUndefinedOpcode(int32_t opcode) {
    return opcode < 0 || !IsDefinedOpcode(static_cast<uint32_t>(opcode));
}

void RegisterMachineState() {
    platform::state::Register("script", [](nlohmann::ordered_json& j) {
        j["pc"] = g_Pc;
        j["callDepth"] = g_CallDepth;
        j["pendingOpcode"] = g_PendingOpcode;
        j["scriptStopped"] = g_ScriptStopped != 0;
        j["stopReason"] = g_StopReason;
        j["vars"] = g_Vars;
        j["currentMessage"] = g_CurrentMessage;
        j["rewindPos"] = g_RewindPos;
        j["rewindRecords"] = RewindRecordCount();
        j["stopPosition"] = g_StopPosition;
        j["screenResult"] = g_ScreenResult;
    });
}

// The rewind colours stand in for the CCOLOR pair while a rewind runs.
void PutRewindColoursBack() {
    SetOptionValue(OptionKey::CCOLOR, g_RewindColours[0], 0);
    SetOptionValue(OptionKey::CCOLOR, g_RewindColours[1], 1);
}

}  // namespace

std::string InstructionLabel(uint32_t offset, int32_t opcode) {
    char text[96];
    if (opcode == 0) {
        // No opcode could be read there.
        std::snprintf(text, sizeof text, "offset 0x%06x: ", offset);
        return text;
    }
    const OpcodeInfo& info = GetOpcodeInfo(opcode < 0 ? 0u : static_cast<uint32_t>(opcode));
    std::snprintf(text, sizeof text, "offset 0x%06x: opcode %d (%.*s): ", offset, opcode,
                  static_cast<int>(info.mnemonic.size()), info.mnemonic.data());
    return text;
}

void NoteInstruction(uint32_t offset, int32_t opcode) {
    g_InstructionStart = offset;
    g_CurrentOpcode = opcode;
}

uint32_t CurrentInstructionOffset() {
    return g_InstructionStart;
}
int32_t CurrentOpcode() {
    return g_CurrentOpcode;
}
uint32_t ScriptFaultCount() {
    return g_FaultCount;
}

void StopScript(const std::string& reason, uint32_t offset, int32_t opcode) {
    g_ScriptStopped = 1;
    g_StopReason = reason;
    platform::trace::Emit("stop", {{"reason", reason}, {"offset", offset}, {"opcode", opcode}});
}

namespace {

// Tells the player why the scenario stopped, in the game's dialog and on stderr; a frozen screen alone
// would say nothing.  Each message is told once.
void ShowStopMessage(const std::string& message) {
    if (message == g_ShownFault) return;
    g_ShownFault = message;
    std::fprintf(stderr, "tsumugi: the scenario stopped: %s\n", platform::SjisToUtf8(message).c_str());
    ShowMessageDialog(platform::Utf8ToSjis(kFaultHeadlineUtf8) + message, g_GameDef.m_title, MB_SET_OK);
}

}  // namespace

void FaultScript(const std::string& message) {
    ++g_FaultCount;
    g_Pc = g_InstructionStart;
    StopScript(message, g_InstructionStart, g_CurrentOpcode);
    ShowStopMessage(message);
}

bool IsImageOffset(uint32_t target) {
    return target < g_ScenarioImage.size();
}

bool JumpScript(uint32_t target) {
    if (!IsImageOffset(target)) {
        char text[96];
        std::snprintf(text, sizeof text, "jump target 0x%08x is outside the image (0x%06zx bytes)", target,
                      g_ScenarioImage.size());
        FaultScript(InstructionLabel(g_InstructionStart, g_CurrentOpcode) + text);
        return false;
    }
    g_Pc = target;
    return true;
}

bool CallScript(uint32_t target) {
    if (g_CallDepth >= kCallStackSize) {
        FaultScript(InstructionLabel(g_InstructionStart, g_CurrentOpcode) +
                    "the call would nest deeper than 129 levels");
        return false;
    }
    if (target != kCallWithoutJump && !IsImageOffset(target)) {
        char text[96];
        std::snprintf(text, sizeof text, "call target 0x%08x is outside the image (0x%06zx bytes)", target,
                      g_ScenarioImage.size());
        FaultScript(InstructionLabel(g_InstructionStart, g_CurrentOpcode) + text);
        return false;
    }
    g_CallStack[g_CallDepth++] = g_Pc;
    if (target != kCallWithoutJump) g_Pc = target;
    return true;
}

void ReturnScript() {
    if (g_CallDepth == 0) return;
    // Only a damaged save can leave a depth beyond the stack; nothing is popped from outside it.
    if (g_CallDepth > kCallStackSize) {
        FaultScript(InstructionLabel(g_InstructionStart, g_CurrentOpcode) + "the call depth " +
                    std::to_string(g_CallDepth) + " is beyond the 129-entry call stack");
        return;
    }
    g_Pc = g_CallStack[--g_CallDepth];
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
    ClearRewindHistory();
    RegisterMachineState();

    if (!LoadScenario()) {
        ShowMessageDialog(platform::Utf8ToSjis(kScenarioOpenFailedUtf8), g_GameDef.m_title, MB_SET_OK);
        g_StartFailure =
            "the scenario file " + platform::SjisToUtf8(g_GameDef.m_scenarioFile) + " could not be opened";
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
    // The pointer is hidden while instructions run.
    sys.ShowCursor(false);
    g_ScriptHidPointer = 1;
    g_ScriptBusy = 2;
    sys.SetCapture(true);
    if (g_RewindPos != -2) {
        g_RewindColours = {Option(OptionKey::CCOLOR, 0), Option(OptionKey::CCOLOR, 1)};
    }
    platform::trace::Emit("resume", {{"pendingOpcode", g_PendingOpcode}, {"appState", g_AppState}});
    int32_t opcode = 0;
    while (true) {
        sys.Sleep(10);
        g_KeepWindow = 0;
        if (!PumpMessages()) {
            // This pump took the quit message the main loop ends on: hand it back and run nothing more.
            sys.PostQuit(0);
            break;
        }
        // The program is ending (a quit answered from inside the loop): run nothing more.
        if (!g_RunMessageLoop) break;
        const bool completing = g_PendingOpcode != 0;
        if (completing) {
            opcode = g_PendingOpcode;
        } else if (g_ScenarioImage.size() < 2 || g_Pc > g_ScenarioImage.size() - 2) {
            NoteInstruction(g_Pc, 0);
            FaultScript(InstructionLabel(g_Pc, 0) + "the image ends where an opcode should be");
            break;
        } else {
            opcode = g_ScenarioImage[g_Pc] | (g_ScenarioImage[g_Pc + 1] << 8);
        }
        NoteInstruction(g_Pc, opcode);
        if (platform::trace::FamilyEnabled("ops")) {
            platform::trace::Emit("op", {{"offset", g_Pc}, {"opcode", opcode}});
        }
        if (IsUndefinedOpcode(opcode)) {
            // The opcode word is consumed, so that the stopped machine goes on after it.
            if (!completing) g_Pc += 2;
            const bool wasStopped = g_ScriptStopped != 0;
            const std::string reason = "undefined opcode " + std::to_string(opcode);
            StopScript(reason, g_InstructionStart, opcode);
            // Told when the machine stops; the stopped machine stepping on through damaged bytes would
            // otherwise raise a dialog for every word it meets.
            if (!wasStopped) {
                char label[32];
                std::snprintf(label, sizeof label, "offset 0x%06x: ", g_InstructionStart);
                ShowStopMessage(label + reason);
            }
            break;
        }
        const OpcodeResult result = RunInstruction(static_cast<uint16_t>(opcode), completing);
        if (result != OpcodeResult::Continue) break;
        if (g_ScriptStopped) break;
        if (g_RewindPos != -2) PutRewindColoursBack();
    }
    if (g_RewindPos != -2) PutRewindColoursBack();
    g_LastStopTime = sys.TimeMs();
    g_ScriptBusy = 0;
    sys.SetCapture(false);
    // The pointer comes back when they stop, also one that CURSORCLEAR had hidden above the window
    // (the next move above it hides it again).
    g_ScriptHidPointer = 0;
    g_CursorHidden = 0;
    sys.ShowCursor(true);
    if (g_AppState == APPSTATE_IDLE) {
        // The machine waits for the player: auto mode does not outlast it (a fault can leave it here
        // in auto mode), and both text speeds come from the settings again.
        if (g_MessageMode < 0) {
            ParseOptionLine(OptionKey::ASPEED);
            SetMessageMode(0, "the script waits for the player");
        }
        ParseOptionLine(OptionKey::SPEED);
        if (g_RunMessageLoop) SetStepTimer(0, STEP_REDRAW, 100);
    }
    UpdateMenus();
    platform::trace::Emit("suspend",
                          {{"opcode", opcode}, {"appState", g_AppState}, {"stopped", g_ScriptStopped != 0}});
    return opcode;
}

void ResetScript() {
    // The image is read again from the file; when the file cannot be read any more the image the game
    // started with is kept (it is the same scenario) rather than leaving the machine without one.
    const bool reloaded = LoadScenario();
    platform::trace::Emit("scenario", {{"bytes", g_ScenarioImage.size()}, {"reloaded", reloaded}});
    g_Pc = 0;
    g_Vars.fill(0);
    g_VisitCounts.fill(0);
    g_PendingOpcode = 0;
    g_ScriptStopped = 0;
    g_StopReason.clear();
    g_ShownFault.clear();
    g_CallDepth = 0;
    g_CallStack.fill(0);
    g_RewindPos = -2;
    ClearRewindHistory();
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
    g_RewindColours = {0, 0};
    g_StopReason.clear();
    g_InstructionStart = 0;
    g_CurrentOpcode = 0;
    g_FaultCount = 0;
    g_ShownFault.clear();
    ClearRewindHistory();
}

}  // namespace tsumugi
