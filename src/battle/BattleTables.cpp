/*
 * Holds the battle's fixed tables and the checked lookups over them. Every accessor tests the
 * style, move or action against the table bounds first and answers nullopt or an empty value
 * outside them. Callers such as PlayerWins and BattleDamage therefore treat bad input as a loss or
 * no damage instead of indexing past an array.
 */
#include "battle/BattleTables.h"

namespace tsumugi {
namespace {

// clang-format off
constexpr BattleWeightTable kWeights = {{
    {{{20, 10, 15, 15, 20, 10,  0, 10,  0,  0},
      {10, 15, 15,  5, 10, 20,  5, 10, 10,  0},
      {10, 10, 15,  5,  0,  5, 20,  5, 15, 15}}},
    {{{15, 20, 15, 10, 15, 10,  0, 15,  0,  0},
      {10, 15, 10,  5, 10, 20, 10, 10, 10,  0},
      {15,  5, 15,  5,  5,  5, 15,  5, 15, 15}}},
    {{{20, 15, 20,  5, 20, 10,  0, 10,  0,  0},
      {15, 10, 10,  5, 15, 10, 10, 15, 10,  0},
      {10,  5, 10,  5, 10, 10, 10, 10, 15, 15}}},
}};

// The type of each move per style; PlayerWins compares these with what an action beats. Move 9 has
// type 4 in every style: only action 4 or the free-move rule beats it, and BattleDamage charges
// nothing for it.
constexpr std::array<std::array<int32_t, kBattleMoves>, kBattleStyles> kMoveTypes = {{
    {0, 1, 0, 2, 3, 1, 3, 2, 4, 0},
    {0, 2, 0, 1, 3, 1, 3, 2, 4, 0},
    {3, 2, 0, 1, 1, 3, 0, 2, 4, 0},
}};
// clang-format on

// Action a beats type kBeats[a - 1] (-1: every type) and earns kPoints[a - 1].
constexpr std::array<int32_t, kBattleActions> kBeats = {3, 1, 2, -1};
// Points go into BattleState::charge after a won exchange. Action 4 wins every exchange but earns
// 0, so on its own it never completes a stage.
constexpr std::array<int32_t, kBattleActions> kPoints = {5, 4, 2, 0};

using Lines = std::array<std::string_view, 3>;
// Three display lines per action, indexed by action - 1. Action 4's third line is empty.
constexpr std::array<Lines, kBattleActions> kActionTexts = {{
    {"回避に強い", "その他の行動に弱い", "怯ませやすい"},
    {"タックルに強い", "その他の行動に弱い", "怯ませにくい"},
    {"受け流しに強い", "その他の行動に弱い", "怯ませにくい"},
    {"全ての行動に強い", "怯ませられない", ""},
}};
// Style 3 describes its second action differently.
constexpr Lines kStyle3Action2 = {"乱れ撃ちに強い", "その他の行動に弱い", "怯ませにくい"};

// Indexed by style - 1. ConnectBattleText converts these to Shift-JIS for "@e".
constexpr std::array<std::string_view, kBattleStyles> kTechniques = {"ヴェルモアプライム", "ヴェルモアクロス",
                                                                     "ヴェルモアリープ"};

}  // namespace

// Every row of kWeights sums to 100, so with the random(100) draw in 0..99 ChooseEnemyMove always
// lands on a move.
const BattleWeightTable& DefaultBattleWeights() {
    return kWeights;
}

bool ValidBattleStyle(int32_t style) {
    return style >= 1 && style <= kBattleStyles;
}

std::optional<BattleWeightRow> BattleWeightsFor(const BattleWeightTable& table, int32_t style,
                                                int32_t stage) {
    if (!ValidBattleStyle(style) || stage < 0) return std::nullopt;
    // Stages past the last row keep using it.
    const int32_t row = stage < kBattleWeightRows ? stage : kBattleWeightRows - 1;
    return table[static_cast<size_t>(style - 1)][static_cast<size_t>(row)];
}

std::optional<int32_t> BattleMoveType(int32_t style, int32_t move) {
    if (!ValidBattleStyle(style) || move < 1 || move > kBattleMoves) return std::nullopt;
    return kMoveTypes[static_cast<size_t>(style - 1)][static_cast<size_t>(move - 1)];
}

std::optional<int32_t> BattleActionBeats(int32_t action) {
    if (action < 1 || action > kBattleActions) return std::nullopt;
    return kBeats[static_cast<size_t>(action - 1)];
}

std::optional<int32_t> BattleActionPoints(int32_t action) {
    if (action < 1 || action > kBattleActions) return std::nullopt;
    return kPoints[static_cast<size_t>(action - 1)];
}

std::array<std::string_view, 3> BattleActionTexts(int32_t style, int32_t action) {
    if (!ValidBattleStyle(style) || action < 1 || action > kBattleActions) return {};
    // The one style-specific override of the shared texts.
    if (style == 3 && action == 2) return kStyle3Action2;
    return kActionTexts[static_cast<size_t>(action - 1)];
}

std::string_view BattleTechniqueName(int32_t style) {
    // An empty view outside 1..kBattleStyles.
    if (!ValidBattleStyle(style)) return {};
    return kTechniques[static_cast<size_t>(style - 1)];
}

}  // namespace tsumugi
