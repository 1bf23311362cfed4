/*
 * Runs the battle rules over a BattleState: starting a fight, the step machine that the scenario
 * advances one stop at a time, the opponent's weighted move draw with its hint update, and the win
 * and damage tests built on the BattleTables lookups. BattleStep passes through internal states
 * until it reaches one that must be shown or answered. BattleStepCode then turns that resting
 * state into the code the scenario sees. Screen work goes only through the BattleEffects passed
 * in, and chance only through the BattleRules random source, so the same state can be driven
 * without an engine.
 */
#include "battle/BattleState.h"

#include <algorithm>
#include <limits>

#include "core/ShellServices.h"

namespace tsumugi {

BattleState g_Battle;

namespace {

// A row whose weights leave most draws unchosen is tried again; this many misses in a row mean the
// row cannot choose (its chance per draw would be below one in a hundred thousand).
constexpr int kMaxDraws = 100000;
// Charge needed to finish a stage. The surplus carries over to the next stage.
constexpr int32_t kChargePerStage = 10;

// Rounds count/total to the nearest whole percent through tenths of a percent. For 1 of 3 it gives
// (333 + 5) / 10 = 33, and for 2 of 3 it gives (666 + 5) / 10 = 67. The caller ensures total > 0,
// and uint64_t keeps count * 1000 from overflowing.
int32_t HintPercent(uint64_t count, uint64_t total) {
    return static_cast<int32_t>((count * 1000 / total + 5) / 10);
}

}  // namespace

// Clamps every argument, so any input gives an index inside moveStatistics. Stages past the last
// weight row share that row's counters. For example, style 1, stage 0, pair 0 gives 0 for the odd
// move and 1 for the even move.
size_t BattleStatisticIndex(int32_t style, int32_t stage, int32_t pair, int32_t evenMove) {
    const int32_t s = std::clamp(style, 1, kBattleStyles) - 1;
    const int32_t row = std::clamp(stage, 0, kBattleWeightRows - 1);
    const int32_t p = std::clamp(pair, 0, kBattleMovePairs - 1);
    const int32_t e = evenMove != 0 ? 1 : 0;
    return static_cast<size_t>(((s * kBattleWeightRows + row) * kBattleMovePairs + p) * 2 + e);
}

BattleRules EngineBattleRules() {
    BattleRules rules;
    // Random is called at each draw, so the rules follow the engine's pool as it stands at that
    // moment.
    rules.random = [](int32_t n) { return Random(n); };
    return rules;
}

// Leaves the damage table, the statistics and the hints as they were. stagesToWin is stored as
// given.
std::string BattleBegin(BattleState& state, int32_t style, int32_t stagesToWin, BattleEffects& effects) {
    if (!ValidBattleStyle(style))
        return "battle: fighting style " + std::to_string(style) + " is outside 1..3";
    state.battleActive = true;
    state.style = style;
    state.stagesToWin = stagesToWin;
    state.step = 0;
    state.hitPoints = state.maxHitPoints = kBattleStartHitPoints;
    state.damage = state.enemyMove = state.playerAction = state.charge = state.stage = 0;
    // Requested after the hit points are set, so a gauge the engine creates here starts full.
    effects.ShowGauge(true);
    return {};
}

// Only states at which BattleStep stops get a code. States 1, 3, 4, 5, 7, 9, 11, 12, 14, 15 and 16
// map to 1..11 in order. The pass-through states 0, 2, 6, 8, 10 and 13 give 0.
int32_t BattleStepCode(int32_t step) {
    switch (step) {
        case 1:
            return 1;
        case 3:
            return 2;
        case 4:
            return 3;
        case 5:
            return 4;
        case 7:
            return 5;
        case 9:
            return 6;
        case 11:
            return 7;
        case 12:
            return 8;
        case 14:
            return 9;
        case 15:
            return 10;
        case 16:
            return 11;
        default:
            return 0;
    }
}

int32_t ChooseEnemyMove(BattleState& state, const BattleWeightRow& row, const BattleRandom& random) {
    // Draws r in 0..99 and walks the row, subtracting each weight until r falls below one. With
    // weights 20, 10, ... a draw of 25 passes move 1 (25 - 20 = 5) and lands on move 2. A move
    // with weight 0 is never chosen.
    int32_t r = random(100);
    int32_t move = 0;
    for (int32_t m = 1; m <= kBattleMoves; ++m) {
        const int32_t weight = row[static_cast<size_t>(m - 1)];
        if (r < weight) {
            move = m;
            break;
        }
        r -= weight;
    }
    // A draw past the row's total changes nothing, the hints included.
    if (move == 0) return 0;
    const int32_t pair = (move - 1) / 2;
    // a counts the pair's odd move and b its even move, as they stood before BattleStep counts
    // this draw.
    const uint32_t a = state.moveStatistics[BattleStatisticIndex(state.style, state.stage, pair, 0)];
    const uint32_t b = state.moveStatistics[BattleStatisticIndex(state.style, state.stage, pair, 1)];
    // A move not seen so far shows the unknown hint instead of its type.
    state.hintMove1 =
        a != 0 ? BattleMoveType(state.style, 2 * pair + 1).value_or(kBattleUnknownHint) : kBattleUnknownHint;
    state.hintMove2 =
        b != 0 ? BattleMoveType(state.style, 2 * pair + 2).value_or(kBattleUnknownHint) : kBattleUnknownHint;
    const uint64_t n = static_cast<uint64_t>(a) + b;
    // With no history for the pair, the percents keep their previous values.
    if (n > 0) {
        state.hintPercent1 = HintPercent(a, n);
        state.hintPercent2 = HintPercent(b, n);
    }
    return move;
}

// Both the move and the action must be inside the tables. After that, the player beats the free
// move with any valid action, and action 4's -1 beats every type.
bool PlayerWins(int32_t style, int32_t action, int32_t move) {
    const auto type = BattleMoveType(style, move);
    const auto beats = BattleActionBeats(action);
    if (!type || !beats) return false;
    if (move == kBattleFreeMove) return true;
    return *beats == -1 || *beats == *type;
}

// Type 0 costs d0, except the last move, which costs d2. Type 1 costs d1, and any other type costs
// nothing. The stage is added in 64 bits and clamped to 0..INT32_MAX, so d0 = 10 at stage 2 costs
// 12.
int32_t BattleDamage(const BattleState& state, int32_t move) {
    const auto type = BattleMoveType(state.style, move);
    if (!type) return 0;
    const auto& d = state.damageTable[static_cast<size_t>(state.style - 1)];
    int64_t base = 0;
    if (*type == 0)
        base = move == kBattleMoves ? d[2] : d[0];
    else if (*type == 1)
        base = d[1];
    else
        return 0;
    // A negative value (only a damaged save can hold one) would heal past the maximum: it costs nothing.
    const int64_t damage = base + state.stage;
    return static_cast<int32_t>(std::clamp<int64_t>(damage, 0, std::numeric_limits<int32_t>::max()));
}

// Values are stored without a check. A negative result after the stage is added is clamped to 0
// when BattleDamage uses it.
bool SetDamageValues(BattleState& state, int32_t style, int32_t d0, int32_t d1, int32_t d2) {
    if (!ValidBattleStyle(style)) return false;
    state.damageTable[static_cast<size_t>(style - 1)] = {d0, d1, d2};
    return true;
}

// Hit points, style and the damage table are left as they are.
void ResetBattleForNewGame(BattleState& state) {
    state.step = kBattleFinalStep;
    state.battleActive = false;
    state.moveStatistics.fill(0);
}

// Runs the states that need no answer in one loop and returns at the next stop; a case that does
// not set stop moves on to the next iteration. For example, from 6 the machine goes to 7 or 12 and
// stops. The next call from 7 adds the action's points at 8 and, if the charge is still short,
// continues to 2 and stops at 3 with a new move.
BattleStepReport BattleStep(BattleState& state, const BattleRules& rules, BattleEffects& effects) {
    BattleStepReport report;
    // Each error path fills the report's action and move from the state as it stands, and leaves
    // the result and step code at 0.
    auto fail = [&](std::string message) {
        report.error = std::move(message);
        report.playerAction = state.playerAction;
        report.enemyMove = state.enemyMove;
        return report;
    };
    // Checked before the loop runs. The final state accepts any style, since nothing there reads
    // it.
    if (state.step < 0 || state.step > kBattleFinalStep)
        return fail("battle: step " + std::to_string(state.step) + " is outside 0..16");
    if (state.step != kBattleFinalStep && !ValidBattleStyle(state.style))
        return fail("battle: fighting style " + std::to_string(state.style) + " is outside 1..3");
    bool stop = false;
    while (!stop) {
        switch (state.step) {
            case 0:
                state.step = 1;
                stop = true;
                break;
            case 1:
                state.step = 2;
                break;
            case 2: {
                // A negative stage has no row and fails. Stages past the last row use that last
                // row.
                const auto row =
                    rules.weights ? BattleWeightsFor(*rules.weights, state.style, state.stage) : std::nullopt;
                if (!row) return fail("battle: no move weights for stage " + std::to_string(state.stage));
                // A row with no positive weight could never choose, so it is refused before any
                // draw.
                if (std::none_of(row->begin(), row->end(), [](int32_t w) { return w > 0; }))
                    return fail("battle: the move weights of style " + std::to_string(state.style) +
                                " at stage " + std::to_string(state.stage) + " give no move a chance");
                effects.ShowGauge(true);
                int32_t move = 0;
                // Each draw that falls past the row's total is retried, up to kMaxDraws times.
                for (int draw = 0; draw < kMaxDraws && move == 0; ++draw)
                    move = ChooseEnemyMove(state, *row, rules.random);
                if (move == 0)
                    return fail("battle: the move weights of style " + std::to_string(state.style) +
                                " at stage " + std::to_string(state.stage) + " chose no move");
                state.enemyMove = move;
                uint32_t& count = state.moveStatistics[BattleStatisticIndex(state.style, state.stage,
                                                                            (move - 1) / 2, (move - 1) % 2)];
                // Saturates at the largest uint32_t instead of wrapping to 0.
                if (count != std::numeric_limits<uint32_t>::max()) ++count;
                state.step = 3;
                stop = true;
                break;
            }
            case 3:
            case 4:
                ++state.step;
                stop = true;
                break;
            case 5:
                state.step = 6;
                break;
            case 6:
                state.step = PlayerWins(state.style, state.playerAction, state.enemyMove) ? 7 : 12;
                stop = true;
                break;
            case 7:
                state.step = 8;
                break;
            case 8:
                // An invalid action earns 0. With charge 8 and action 1 (5 points) the charge
                // reaches 13, so 3 is carried over and the machine stops at 9 for the stage
                // change.
                state.charge += BattleActionPoints(state.playerAction).value_or(0);
                if (state.charge < kChargePerStage) {
                    state.step = 2;
                } else {
                    state.charge -= kChargePerStage;
                    state.step = 9;
                    stop = true;
                }
                break;
            case 9:
                state.step = 10;
                break;
            case 10:
                // The stage rises before state 11 compares it, so a battle that reaches its goal
                // ends with stage equal to stagesToWin, or 1 when that is 0.
                ++state.stage;
                state.step = 11;
                stop = true;
                break;
            case 11:
                state.step = state.stage < state.stagesToWin ? 2 : kBattleFinalStep;
                break;
            case 12:
                // The gauge is hidden at 12 and shown again at 13, after the overlay picture is
                // removed.
                effects.ShowGauge(false);
                state.step = 13;
                break;
            case 13:
                effects.RemoveOverlayPicture();
                effects.ShowGauge(true);
                // Damage is fixed here and shown at the 14 stop. Hit points fall only at the next
                // call.
                state.damage = BattleDamage(state, state.enemyMove);
                state.step = 14;
                stop = true;
                break;
            case 14:
                // Hit points saturate at 0 instead of going negative.
                state.hitPoints = state.damage >= state.hitPoints ? 0 : state.hitPoints - state.damage;
                effects.UpdateGauge(true);
                state.step = 15;
                stop = true;
                break;
            case 15:
                if (state.hitPoints > 0) {
                    // Damage is cleared only when the player survives. After a defeat it keeps the
                    // last blow.
                    state.damage = 0;
                    state.step = 2;
                } else {
                    state.step = kBattleFinalStep;
                }
                break;
            default:  // the final state
                // Every path into the final state ends here, so the gauge is destroyed whether the
                // battle was won or lost, and again on any later call.
                effects.DestroyGauge();
                stop = true;
                break;
        }
    }
    report.playerAction = state.playerAction;
    report.enemyMove = state.enemyMove;
    report.stepCode = BattleStepCode(state.step);
    if (state.step == kBattleFinalStep) {
        // The result is 1 when the stages to win were reached and 2 otherwise. battleActive goes
        // false at the same time.
        report.result = state.stage < state.stagesToWin ? 2 : 1;
        state.battleActive = false;
    }
    return report;
}

}  // namespace tsumugi
