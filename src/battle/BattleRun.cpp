/*
 * Connects the engine-independent battle rules to the process-wide g_Battle and to the screen.
 * Each entry point builds an EngineEffects on the stack and passes it to the rule functions
 * together with g_Battle, so the step machine's gauge and cut-in requests reach the hit-point
 * gauge and the renderer. Successful starts, steps and actions are then written as `battle` trace
 * events. ResetBattle also registers the dump callback, which reads g_Battle each time a state
 * dump is taken.
 */
#include "battle/BattleRun.h"

#include "battle/ActionPanel.h"
#include "battle/HitPointGauge.h"
#include "gfx/LayerOperations.h"
#include "gfx/LayerRecord.h"
#include "gfx/Renderer.h"
#include "platform/ShiftJis.h"
#include "platform/StateDump.h"
#include "platform/Trace.h"
#include "text/TextCodes.h"

namespace tsumugi {
namespace {

// Routes the step machine's requests to the engine. ShowGauge goes through ShowBattleGauge, so a
// request to show the gauge recreates it if it is missing while a battle runs.
class EngineEffects final : public BattleEffects {
  public:
    void ShowGauge(bool shown) override { ShowBattleGauge(shown); }
    void UpdateGauge(bool animated) override {
        tsumugi::UpdateGauge(g_Battle.hitPoints, g_Battle.maxHitPoints, animated);
    }
    void DestroyGauge() override { tsumugi::DestroyGauge(); }
    void RemoveOverlayPicture() override {
        // Without a cut-in name there is nothing to clear and no redraw is spent. The redraw is
        // skipped when no renderer exists.
        if (g_CutInName[0] == '\0') return;
        ClearCutIn();
        if (g_Renderer) g_Renderer->Redraw();
    }
};

// Names the exchange just decided: the step machine stops at 7 after a won exchange and at 12
// after a lost one. Every other stop reports no outcome.
const char* Outcome(int32_t step) {
    if (step == 7) return "won";
    if (step == 12) return "lost";
    return nullptr;
}

// The two hint moves and the two percents as parallel JSON arrays, shared by the step trace and
// the dump.
nlohmann::ordered_json Hint() {
    return {{"moves", {g_Battle.hintMove1, g_Battle.hintMove2}},
            {"percents", {g_Battle.hintPercent1, g_Battle.hintPercent2}}};
}

}  // namespace

std::string StartBattle(int32_t style, int32_t stagesToWin) {
    EngineEffects effects;
    std::string error = BattleBegin(g_Battle, style, stagesToWin, effects);
    // Traced only when BattleBegin accepted the style, so a refused start leaves no begin event.
    if (error.empty())
        platform::trace::Emit("battle", {{"what", "begin"},
                                         {"style", style},
                                         {"stagesToWin", stagesToWin},
                                         {"hitPoints", g_Battle.hitPoints}});
    return error;
}

BattleStepReport AdvanceBattle() {
    EngineEffects effects;
    const BattleStepReport report = BattleStep(g_Battle, EngineBattleRules(), effects);
    // An error returns the report without any trace event.
    if (!report.error.empty()) return report;
    const char* outcome = Outcome(g_Battle.step);
    platform::trace::Emit("battle", {{"what", "step"},
                                     {"step", report.stepCode},
                                     {"state", g_Battle.step},
                                     {"move", report.enemyMove},
                                     {"hint", Hint()},
                                     {"action", report.playerAction},
                                     {"outcome", outcome ? nlohmann::json(outcome) : nlohmann::json(nullptr)},
                                     {"damage", g_Battle.damage},
                                     {"hitPoints", g_Battle.hitPoints},
                                     {"stage", g_Battle.stage},
                                     {"result", report.result}});
    return report;
}

void SetPlayerAction(int32_t action) {
    // Stored without a check. An action outside the table loses every exchange and earns no
    // charge, because PlayerWins and BattleActionPoints reject it.
    g_Battle.playerAction = action;
    platform::trace::Emit("battle", {{"what", "action"}, {"action", action}});
}

void ShowBattleGauge(bool shown) {
    // Showing with no gauge creates one from the current hit points only while a battle runs. In
    // either case the request ends here.
    if (shown && !ActiveGauge()) {
        if (g_Battle.battleActive) CreateGauge(g_Battle.hitPoints, g_Battle.maxHitPoints);
        return;
    }
    ShowGauge(shown);
}

void RestoreBattleScreens(bool panelWasOpen) {
    // At the final step no battle is on screen, so nothing is brought back.
    if (g_Battle.step == kBattleFinalStep) return;
    CreateGauge(g_Battle.hitPoints, g_Battle.maxHitPoints);
    if (panelWasOpen) RaiseActionPanel(g_Battle);
}

void EndBattleForNewGame() {
    TakeDownActionPanel();
    DestroyGauge();
    // Gauge and panel come down first. ResetBattleForNewGame keeps the damage table and hit points
    // and clears the statistics.
    ResetBattleForNewGame(g_Battle);
}

void ConnectBattleText() {
    // Style s fills slot s - 1 with the Shift-JIS form of its technique name.
    for (int32_t style = 1; style <= kBattleStyles; ++style)
        g_TechniqueNames[static_cast<size_t>(style - 1)] = platform::Utf8ToSjis(BattleTechniqueName(style));
    // The lambda reads g_Battle when text is formatted, so "@d" and "@e" show the damage and style
    // current at that moment.
    SetBattleTextSource([] { return BattleTextValues{g_Battle.damage, g_Battle.style}; });
}

void ResetBattle() {
    TakeDownActionPanel();
    DestroyGauge();
    // A value-initialised state replaces everything, including the statistics and damage table
    // that a new game keeps.
    g_Battle = BattleState{};
    platform::state::Register("battle", [](nlohmann::ordered_json& j) {
        const BattleState& b = g_Battle;
        // The dump's gauge entry is null when no gauge exists.
        const HitPointGauge* gauge = ActiveGauge();
        j["battle"] = {{"active", b.battleActive},
                       {"step", b.step},
                       {"style", b.style},
                       {"stage", b.stage},
                       {"stagesToWin", b.stagesToWin},
                       {"charge", b.charge},
                       {"hitPoints", b.hitPoints},
                       {"maxHitPoints", b.maxHitPoints},
                       {"damage", b.damage},
                       {"move", b.enemyMove},
                       {"action", b.playerAction},
                       {"hint", Hint()},
                       {"damageTable", b.damageTable},
                       {"gauge", gauge ? nlohmann::ordered_json{{"shown", gauge->Shown()},
                                                                {"hiddenPixels", gauge->Hidden()}}
                                       : nlohmann::ordered_json(nullptr)},
                       {"panel", ActiveActionPanel() != nullptr}};
    });
}

}  // namespace tsumugi
