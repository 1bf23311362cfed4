// The battle's fixed tables: the opponent's move weights by fighting style and stage, the type of each
// move by style, what each player action beats and the points it earns, the action panel's hint texts
// and the technique names.  Every lookup checks its indices: a style outside 1..3 or a move outside
// 1..10 gets no entry, and a stage past the last row uses the last row.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tsumugi {

inline constexpr int kBattleStyles = 3;       // fighting styles 1..3
inline constexpr int kBattleWeightRows = 3;   // stages with their own weights: 0..2
inline constexpr int kBattleMoves = 10;       // opponent moves 1..10
inline constexpr int kBattleActions = 4;      // player actions 1..4
inline constexpr int kBattleMovePairs = 5;    // moves 1-2, 3-4, ..., 9-10
inline constexpr int kBattleUnknownHint = 5;  // the hint row shown for a move never seen
inline constexpr int kBattleFreeMove = 9;     // beaten by every action

using BattleWeightRow = std::array<int32_t, kBattleMoves>;
// Weights in percent, [style - 1][stage][move - 1].
using BattleWeightTable = std::array<std::array<BattleWeightRow, kBattleWeightRows>, kBattleStyles>;

const BattleWeightTable& DefaultBattleWeights();

bool ValidBattleStyle(int32_t style);
// The row of weights for a style and stage: stages past the table keep the last stage's weights;
// nullopt for a style outside the table or a negative stage.
std::optional<BattleWeightRow> BattleWeightsFor(const BattleWeightTable& table, int32_t style, int32_t stage);
// The type (0..4) of a move for a style; nullopt outside the table.
std::optional<int32_t> BattleMoveType(int32_t style, int32_t move);
// The move type an action beats (-1 for action 4, which beats every type) and the points it earns;
// nullopt for an action outside 1..4.
std::optional<int32_t> BattleActionBeats(int32_t action);
std::optional<int32_t> BattleActionPoints(int32_t action);
// The three hint lines of an action for a style (UTF-8; text drawing takes Shift-JIS); empty lines
// outside the table.
std::array<std::string_view, 3> BattleActionTexts(int32_t style, int32_t action);
// The technique name of a style (UTF-8); empty outside the table.
std::string_view BattleTechniqueName(int32_t style);

}  // namespace tsumugi
