// The battle instructions: 231 starts a battle with the style and stages to win held in two
// variables; 232 runs the step machine to its next stop and stores the action, the opponent's move,
// the result (0 fighting, 1 won, 2 lost) and the step code; 233 raises the action panel and suspends
// until the player picks an action; 234 shows or hides the hit-point gauge; 235 stores the stage; 236
// fills one style's damage values.  A style outside the table, or a battle that cannot go on, stops the
// machine with a message.
#include <algorithm>

#include "battle/ActionPanel.h"
#include "battle/BattleRun.h"
#include "core/AppState.h"
#include "core/ScenarioState.h"
#include "core/ShellServices.h"
#include "core/ShellState.h"
#include "gfx/Renderer.h"
#include "script/OpcodeDispatch.h"
#include "script/ScriptMachine.h"
#include "script/opcodes/OpcodeFamilies.h"
#include "sound/FastForwardSound.h"
#include "text/MessageWindow.h"
#include "text/PageText.h"

namespace tsumugi {
namespace {

uint16_t AsVariable(int32_t value) {
    return static_cast<uint16_t>(std::clamp<int32_t>(value, 0, 0xFFFF));
}

OpcodeResult Begin(const Instruction& ins) {
    const std::string error = StartBattle(ins.ops.Var(0), ins.ops.Var(1));
    if (!error.empty()) return Fault(ins, error);
    return OpcodeResult::Continue;
}

OpcodeResult Step(const Instruction& ins) {
    const BattleStepReport report = AdvanceBattle();
    if (!report.error.empty()) return Fault(ins, report.error);
    ins.ops.Var(0) = AsVariable(report.playerAction);
    ins.ops.Var(1) = AsVariable(report.enemyMove);
    ins.ops.Var(2) = AsVariable(report.result);
    ins.ops.Var(3) = AsVariable(report.stepCode);
    return OpcodeResult::Continue;
}

OpcodeResult Panel(const Instruction& ins) {
    if (ins.completing) {
        QuietFastForward();
        SetPlayerAction(g_ScreenResult);
        CompleteSuspension();
        TakeDownActionPanel();
        PopCursor();
        return OpcodeResult::Continue;
    }
    ClearPageText();
    CloseMessageWindow();
    g_ScreenResult = 0;
    RaiseActionPanel(g_Battle);
    PushCursor(4, 4, true);
    const OpcodeResult result = SuspendScript(ins, APPSTATE_BATTLE_PANEL);
    if (g_Renderer) g_Renderer->Redraw();
    return result;
}

OpcodeResult Gauge(const Instruction& ins) {
    ShowBattleGauge(ins.ops.Word(0) != 0);
    return OpcodeResult::Continue;
}

OpcodeResult Stage(const Instruction& ins) {
    ins.ops.Var(0) = AsVariable(g_Battle.stage);
    return OpcodeResult::Continue;
}

OpcodeResult Damage(const Instruction& ins) {
    const int32_t style = ins.ops.Word(0);
    if (!SetDamageValues(g_Battle, style, ins.ops.Word(1), ins.ops.Word(2), ins.ops.Word(3)))
        return Fault(ins, "battle: fighting style " + std::to_string(style) + " is outside 1..3");
    return OpcodeResult::Continue;
}

}  // namespace

void RegisterBattleOpcodes(OpcodeHandlerTable& table) {
    table.Add(231, Begin);
    table.Add(232, Step);
    table.Add(233, Panel);
    table.Add(234, Gauge);
    table.Add(235, Stage);
    table.Add(236, Damage);
}

}  // namespace tsumugi
