// The battle's state and rules: a duel of exchanges in which the opponent picks one of ten moves at
// random (weights by fighting style and stage), the player answers with one of four actions, a win
// earns points towards the next stage and a loss costs hit points by the damage table.  The scenario
// drives it one step at a time (BattleStep); each stop is reported to it as a step code.  Nothing here
// draws: the gauge and the overlay picture are reached through BattleEffects.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "battle/BattleTables.h"

namespace tsumugi {

inline constexpr int kBattleStatisticCount = kBattleStyles * kBattleWeightRows * kBattleMovePairs * 2;
inline constexpr int32_t kBattleFinalStep = 16;
inline constexpr int32_t kBattleStartHitPoints = 100;

struct BattleState {
    int32_t damage = 0;  // hit points lost in the last lost exchange
    int32_t style = 1;
    int32_t stage = 0;
    int32_t charge = 0;  // points towards the next stage
    // Per style: d0, d1, d2.
    std::array<std::array<int32_t, 3>, kBattleStyles> damageTable{};
    int32_t hitPoints = kBattleStartHitPoints;
    int32_t maxHitPoints = kBattleStartHitPoints;
    int32_t enemyMove = 0;  // 1..10, 0 none yet
    int32_t playerAction = 0;
    int32_t step = kBattleFinalStep;
    int32_t stagesToWin = 0;
    int32_t hintMove1 = kBattleUnknownHint;
    int32_t hintMove2 = kBattleUnknownHint;
    int32_t hintPercent1 = 0;
    int32_t hintPercent2 = 0;
    bool battleActive = false;
    // How often the opponent chose each move: [style][stage][pair][odd 0 / even 1], flattened.
    std::array<uint32_t, kBattleStatisticCount> moveStatistics{};
};

// The process-wide battle (kept from start-up; a new game clears the statistics).
extern BattleState g_Battle;

// Index into moveStatistics; the stage is held to the table's last row.
size_t BattleStatisticIndex(int32_t style, int32_t stage, int32_t pair, int32_t evenMove);

// What the step machine asks of the screen.  The defaults do nothing (the rules alone).
class BattleEffects {
  public:
    virtual ~BattleEffects() = default;
    virtual void ShowGauge(bool /*shown*/) {}
    virtual void UpdateGauge(bool /*animated*/) {}
    virtual void DestroyGauge() {}
    virtual void RemoveOverlayPicture() {}
};

// Draws a value in 0..n-1 (the engine's random pool; tests may give their own).
using BattleRandom = std::function<int32_t(int32_t)>;

// The rules with their weights table and random source.
struct BattleRules {
    const BattleWeightTable* weights = &DefaultBattleWeights();
    BattleRandom random;
};
// The engine's rules: the built-in weights and the random pool.
BattleRules EngineBattleRules();

// What one BattleStep reports to the scenario.
struct BattleStepReport {
    int32_t playerAction = 0;
    int32_t enemyMove = 0;
    int32_t result = 0;  // 0 fighting, 1 won, 2 lost
    int32_t stepCode = 0;
    std::string error;  // not empty: the battle could not go on (the machine stays where it was)
};

// Starts a battle; an error message (and nothing changed) for a style outside 1..3.
std::string BattleBegin(BattleState& state, int32_t style, int32_t stagesToWin, BattleEffects& effects);
// Runs the step machine to its next stop.
BattleStepReport BattleStep(BattleState& state, const BattleRules& rules, BattleEffects& effects);
// The step code reported for a state reached (0 for states that are not reported).
int32_t BattleStepCode(int32_t step);
// One draw of the opponent's move: 1..10, or 0 when the draw fell past the row's weights.  Sets the
// hints from the statistics of the chosen move's pair (read before the move is counted).
int32_t ChooseEnemyMove(BattleState& state, const BattleWeightRow& row, const BattleRandom& random);
// Whether the action beats the move (false for an action or move outside the table).
bool PlayerWins(int32_t style, int32_t action, int32_t move);
// The hit points a lost exchange against the move costs (0 outside the table).
int32_t BattleDamage(const BattleState& state, int32_t move);
// Stores a style's damage values; false for a style outside 1..3.
bool SetDamageValues(BattleState& state, int32_t style, int32_t d0, int32_t d1, int32_t d2);
// A new game: the machine at its final state, the statistics cleared.
void ResetBattleForNewGame(BattleState& state);

}  // namespace tsumugi
