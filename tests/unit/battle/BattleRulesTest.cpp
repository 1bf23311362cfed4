// The battle's rules: the opponent's move drawn from the weights (fixed draws at the row's edges, and
// the frequencies of many draws from a seeded random pool), each action against each move, the damage
// by the damage table, the hints from the statistics, and whole fights through the step machine with
// their step codes, hit points and results, including bad styles, steps and weights rows.
#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <string>
#include <vector>

#include "battle/BattleState.h"
#include "core/ShellServices.h"

namespace tsumugi {
namespace {

// A random source that hands out the given values in turn (then 0).
BattleRandom Fixed(std::vector<int32_t> values) {
    // Held through a shared_ptr, so any copy of the returned function consumes the same queue and
    // a value once drawn is never handed out again.
    auto queue = std::make_shared<std::deque<int32_t>>(values.begin(), values.end());
    return [queue](int32_t n) {
        // Once the values run out every draw is 0, so Fixed({}) always draws 0 and a short list
        // still lets a long fight run.
        if (queue->empty()) return 0;
        const int32_t v = queue->front();
        queue->pop_front();
        // A value below n comes through unchanged, so the listed draws are the values the rules
        // see.
        return v % n;
    };
}

// One fixed draw for a style and stage, and the move that the walk over that row must pick for it.
struct DrawCase {
    int32_t style;
    int32_t stage;
    int32_t draw;
    int32_t move;
};

class MoveDraw : public ::testing::TestWithParam<DrawCase> {};

// The row's weights are walked in move order and the draw picks the first move whose running total
// passes it. On style 1, stage 0, draws 0..19 give move 1 and 20..29 give move 2, so move 1 weighs
// 20 and move 2 weighs 10; 89 giving 6 and 90 giving 8 shows that move 7 weighs nothing there.
TEST_P(MoveDraw, WalksTheWeightsOfTheRow) {
    const DrawCase& c = GetParam();
    BattleState state;
    state.style = c.style;
    state.stage = c.stage;
    // An empty optional means the style or stage has no row, which the lookup test covers.
    const auto row = BattleWeightsFor(DefaultBattleWeights(), c.style, c.stage);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(ChooseEnemyMove(state, *row, Fixed({c.draw})), c.move);
}

// The cases sit on both sides of each boundary, such as 19 and 20, to pin where one move's share
// ends and the next begins.
INSTANTIATE_TEST_SUITE_P(Rows, MoveDraw,
                         ::testing::Values(DrawCase{1, 0, 0, 1}, DrawCase{1, 0, 19, 1}, DrawCase{1, 0, 20, 2},
                                           DrawCase{1, 0, 29, 2}, DrawCase{1, 0, 30, 3},
                                           DrawCase{1, 0, 89, 6}, DrawCase{1, 0, 90, 8},
                                           DrawCase{1, 0, 99, 8}, DrawCase{2, 2, 84, 9},
                                           DrawCase{2, 2, 85, 10}, DrawCase{3, 1, 99, 9},
                                           // Stages past the table keep the last stage's weights.
                                           DrawCase{1, 7, 99, 10}, DrawCase{1, 7, 37, 4}));

// With only move 4 weighted 40, the running total first reaches 40 at move 4: draw 39 lands inside
// it, while draw 40 passes every move and the result is 0, meaning no move.
TEST(MoveDraw, ADrawPastAShortRowChoosesNothing) {
    BattleState state;
    BattleWeightRow row{};
    row[3] = 40;
    EXPECT_EQ(ChooseEnemyMove(state, row, Fixed({39})), 4);
    EXPECT_EQ(ChooseEnemyMove(state, row, Fixed({40})), 0);
}

// Style 0 or 4, stage -1, move 0 or 11 and a negative style all give an empty optional, while a
// stage past the table still gets the last row.
TEST(MoveDraw, LookupsOutsideTheTableGiveNothing) {
    EXPECT_FALSE(BattleWeightsFor(DefaultBattleWeights(), 0, 0).has_value());
    EXPECT_FALSE(BattleWeightsFor(DefaultBattleWeights(), 4, 0).has_value());
    EXPECT_FALSE(BattleWeightsFor(DefaultBattleWeights(), 1, -1).has_value());
    EXPECT_FALSE(BattleMoveType(1, 0).has_value());
    EXPECT_FALSE(BattleMoveType(1, 11).has_value());
    EXPECT_FALSE(BattleMoveType(-3, 1).has_value());
}

// Over many draws from a seeded pool each move comes up as often as its weight says, within 1.5
// percentage points (more than five standard deviations at 20000 draws), and a weight of 0 never.
class WeightFrequencies : public ::testing::TestWithParam<std::pair<int32_t, int32_t>> {};

TEST_P(WeightFrequencies, MatchTheWeights) {
    const auto [style, stage] = GetParam();
    // Each row gets its own seed, so the nine cases do not share one sequence; style 2, stage 1
    // seeds 0x5eed + 7.
    SeedCRand(0x5eed + static_cast<uint32_t>(style * 3 + stage));
    // The pool is refilled from the seeded generator before the draws, so the counts do not depend
    // on what earlier tests left in it.
    for (auto& entry : g_RandomPool)
        entry = CRand();
    BattleState state;
    state.style = style;
    state.stage = stage;
    const auto row = BattleWeightsFor(DefaultBattleWeights(), style, stage);
    ASSERT_TRUE(row.has_value());
    // The engine's own random source is used here instead of Fixed, so the real draws are measured
    // against the table.
    const BattleRules rules = EngineBattleRules();
    constexpr int kDraws = 20000;
    // Index 0 counts draws that chose no move, and indices 1..kBattleMoves count each move.
    std::array<int, kBattleMoves + 1> counts{};
    for (int i = 0; i < kDraws; ++i)
        ++counts[static_cast<size_t>(ChooseEnemyMove(state, *row, rules.random))];
    EXPECT_EQ(counts[0], 0) << "the rows sum to 100: every draw chooses";
    for (int m = 1; m <= kBattleMoves; ++m) {
        // Move m's weight sits at index m - 1, the same offset the short-row test uses when it
        // puts move 4's weight in row[3].
        const double weight = (*row)[static_cast<size_t>(m - 1)];
        const double percent = 100.0 * counts[static_cast<size_t>(m)] / kDraws;
        // A zero weight must give an exact count of 0, because the tolerance would hide a few
        // stray hits.
        if (weight == 0) {
            EXPECT_EQ(counts[static_cast<size_t>(m)], 0) << "move " << m;
        } else {
            EXPECT_NEAR(percent, weight, 1.5) << "move " << m;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryRow, WeightFrequencies,
                         ::testing::Values(std::pair{1, 0}, std::pair{1, 1}, std::pair{1, 2}, std::pair{2, 0},
                                           std::pair{2, 1}, std::pair{2, 2}, std::pair{3, 0}, std::pair{3, 1},
                                           std::pair{3, 2}));

// One action of one style and the exact set of opponent moves it beats; every other move,
// including 0 and 11, must count as not beaten.
struct ActionCase {
    int32_t style;
    int32_t action;
    std::set<int32_t> beaten;  // the moves the action wins against
};

class ActionAgainstMove : public ::testing::TestWithParam<ActionCase> {};

TEST_P(ActionAgainstMove, WinsExactlyAgainstItsMoves) {
    const ActionCase& c = GetParam();
    // Runs from 0 to kBattleMoves + 1, so the moves just outside 1..10 are checked as well.
    for (int32_t move = 0; move <= kBattleMoves + 1; ++move)
        EXPECT_EQ(PlayerWins(c.style, c.action, move), c.beaten.count(move) == 1)
            << "style " << c.style << " action " << c.action << " move " << move;
}

// Action 4 beats all ten moves for every style in the table.
const std::set<int32_t> kAllMoves = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

// Within each style, actions 1 to 3 each beat three moves, and move 9 is among them for all of
// them.
INSTANTIATE_TEST_SUITE_P(EveryStyle, ActionAgainstMove,
                         ::testing::Values(ActionCase{1, 1, {5, 7, 9}}, ActionCase{1, 2, {2, 6, 9}},
                                           ActionCase{1, 3, {4, 8, 9}}, ActionCase{1, 4, kAllMoves},
                                           ActionCase{2, 1, {5, 7, 9}}, ActionCase{2, 2, {4, 6, 9}},
                                           ActionCase{2, 3, {2, 8, 9}}, ActionCase{2, 4, kAllMoves},
                                           ActionCase{3, 1, {1, 6, 9}}, ActionCase{3, 2, {4, 5, 9}},
                                           ActionCase{3, 3, {2, 8, 9}}, ActionCase{3, 4, kAllMoves},
                                           // Actions and styles outside the table win nothing.
                                           ActionCase{1, 0, {}}, ActionCase{1, 5, {}}, ActionCase{0, 4, {}},
                                           ActionCase{4, 4, {}}));

// The three damage values set for a style, and the damage one move costs at the given stage.
struct DamageCase {
    int32_t style;
    int32_t move;
    int32_t stage;
    std::array<int32_t, 3> values;
    int32_t damage;
};

class Damage : public ::testing::TestWithParam<DamageCase> {};

// In the cases below, style 2 has values 7, 11 and 23. Move 10 at stage 2 costs 23 + 2 = 25, move
// 1 at stage 2 costs 7 + 2 = 9, and move 4 at stage 1 costs 11 + 1 = 12. Moves of type 2 or 3 cost
// 0.
TEST_P(Damage, FollowsTheMoveTypeAndStage) {
    const DamageCase& c = GetParam();
    BattleState state;
    state.style = c.style;
    state.stage = c.stage;
    // The values are stored for c.style, the same style the state fights in.
    ASSERT_TRUE(SetDamageValues(state, c.style, c.values[0], c.values[1], c.values[2]));
    EXPECT_EQ(BattleDamage(state, c.move), c.damage);
}

// A d0 of -50 at stage 1 would give -49 and comes out as 0, and moves 0 and 11 cost 0.
INSTANTIATE_TEST_SUITE_P(Table, Damage,
                         ::testing::Values(DamageCase{2, 10, 0, {7, 11, 23}, 23},  // type 0, move 10: d2
                                           DamageCase{2, 10, 2, {7, 11, 23}, 25},
                                           DamageCase{2, 1, 2, {7, 11, 23}, 9},   // d0 + stage
                                           DamageCase{2, 4, 1, {7, 11, 23}, 12},  // type 1: d1 + stage
                                           DamageCase{2, 8, 2, {7, 11, 23}, 0},   // type 2 costs nothing
                                           DamageCase{1, 5, 2, {7, 11, 23}, 0},   // type 3 costs nothing
                                           DamageCase{3, 1, 0, {7, 11, 23}, 0},  // style 3's move 1 is type 3
                                           DamageCase{3, 3, 0, {0, 0, 0}, 0},    // type 0 with no damage set
                                           DamageCase{
                                               1, 1, 1, {-50, 0, 0}, 0},  // a negative value does not heal
                                           DamageCase{1, 0, 1, {7, 11, 23}, 0},  // no move
                                           DamageCase{1, 11, 1, {7, 11, 23}, 0}));

// A refused style must leave the whole damage table as a default BattleState has it.
TEST(Damage, SetDamageValuesRefusesAStyleOutsideTheTable) {
    BattleState state;
    EXPECT_FALSE(SetDamageValues(state, 0, 1, 2, 3));
    EXPECT_FALSE(SetDamageValues(state, 4, 1, 2, 3));
    EXPECT_EQ(state.damageTable, BattleState{}.damageTable);
}

// ChooseEnemyMove also fills the hints for the pair that the chosen move belongs to. Move m is
// member (m - 1) % 2 of pair (m - 1) / 2 in BattleStatisticIndex(style, stage, pair, member), so
// moves 1 and 2 form pair 0 and moves 3 and 4 form pair 1.
TEST(Hints, ShowTheShareOfEachMoveOfThePair) {
    BattleState state;
    state.style = 1;
    const auto row = BattleWeightsFor(DefaultBattleWeights(), 1, 0);
    ASSERT_TRUE(row.has_value());
    // Never seen: both unknown, the percentages untouched.
    state.hintPercent1 = 42;
    // Draw 0 picks move 1, whose pair has no counts yet, so both hints read kBattleUnknownHint and
    // the percentages keep what they held.
    EXPECT_EQ(ChooseEnemyMove(state, *row, Fixed({0})), 1);
    EXPECT_EQ(state.hintMove1, kBattleUnknownHint);
    EXPECT_EQ(state.hintMove2, kBattleUnknownHint);
    EXPECT_EQ(state.hintPercent1, 42);
    // Move 1 seen three times and move 2 once.
    state.moveStatistics[BattleStatisticIndex(1, 0, 0, 0)] = 3;
    state.moveStatistics[BattleStatisticIndex(1, 0, 0, 1)] = 1;
    // Draw 25 picks move 2, in pair 0 again; with counts 3 and 1 the shares are 3 / 4 = 75 and 1 /
    // 4 = 25 percent.
    EXPECT_EQ(ChooseEnemyMove(state, *row, Fixed({25})), 2);
    EXPECT_EQ(state.hintMove1, 0);
    EXPECT_EQ(state.hintMove2, 1);
    EXPECT_EQ(state.hintPercent1, 75);
    EXPECT_EQ(state.hintPercent2, 25);
    // Only the even move seen; counters past 32-bit sums do not overflow the share.
    state.moveStatistics[BattleStatisticIndex(1, 0, 1, 0)] = 0;
    state.moveStatistics[BattleStatisticIndex(1, 0, 1, 1)] = 0xFFFFFFFFu;
    // Draw 35 picks move 3, in pair 1. The zero count leaves its hint unknown at 0 percent, and
    // the other member takes 100 percent even at the largest 32-bit count.
    EXPECT_EQ(ChooseEnemyMove(state, *row, Fixed({35})), 3);
    EXPECT_EQ(state.hintMove1, kBattleUnknownHint);
    EXPECT_EQ(state.hintMove2, 2);
    EXPECT_EQ(state.hintPercent1, 0);
    EXPECT_EQ(state.hintPercent2, 100);
}

// Records what the step machine asked of the screen.
class RecordingEffects : public BattleEffects {
  public:
    // Each override logs one word, so a test can check the order of the screen calls and that the
    // last one destroys the gauge.
    void ShowGauge(bool shown) override { calls.push_back(shown ? "show" : "hide"); }
    void UpdateGauge(bool) override { calls.push_back("update"); }
    void DestroyGauge() override { calls.push_back("destroy"); }
    void RemoveOverlayPicture() override { calls.push_back("overlay"); }
    std::vector<std::string> calls;
};

// stagesToWin goes to BattleBegin and the draws feed Fixed, so once the draws run out every
// further draw is 0.
struct FightCase {
    std::string name;
    int32_t style;
    int32_t stagesToWin;
    std::array<int32_t, 3> damage;  // the style's d0, d1, d2
    std::vector<int32_t> draws;     // the random values of the exchanges
    std::vector<int32_t> actions;   // the player's action in each exchange
    // The step code, hit points and stage after every step, and the result at the end.
    std::vector<std::array<int32_t, 3>> steps;
    int32_t result;
};

class Fight : public ::testing::TestWithParam<FightCase> {};

// In these fights, code 4 puts the hint up and takes the action, and 5 follows a won exchange.
// Codes 8 to 10 follow a lost one, with the damage taken at 10. Codes 6 and 7 finish a stage, with
// the stage counted at 7, and 11 ends the fight.
TEST_P(Fight, RunsTheStepMachineToItsResult) {
    const FightCase& c = GetParam();
    BattleState state;
    RecordingEffects effects;
    ASSERT_TRUE(SetDamageValues(state, c.style, c.damage[0], c.damage[1], c.damage[2]));
    // An empty string means the battle began; any text is an error message.
    ASSERT_EQ(BattleBegin(state, c.style, c.stagesToWin, effects), "");
    EXPECT_TRUE(state.battleActive);
    BattleRules rules;
    // Only the random source is replaced; draws past the list are 0, which is move 1 on style 1,
    // stage 0.
    rules.random = Fixed(c.draws);
    size_t nextAction = 0;
    BattleStepReport report;
    for (size_t i = 0; i < c.steps.size(); ++i) {
        report = BattleStep(state, rules, effects);
        ASSERT_EQ(report.error, "");
        EXPECT_EQ(report.stepCode, c.steps[i][0]) << "step " << i;
        EXPECT_EQ(state.hitPoints, c.steps[i][1]) << "step " << i;
        EXPECT_EQ(state.stage, c.steps[i][2]) << "step " << i;
        // The scenario shows the action panel once the hint is up.
        if (report.stepCode == 4) {
            ASSERT_LT(nextAction, c.actions.size());
            state.playerAction = c.actions[nextAction++];
        }
        // Every step before the last must report no result yet; in these cases result 1 is a won
        // fight and 2 a lost one.
        if (i + 1 < c.steps.size()) {
            EXPECT_EQ(report.result, 0) << "step " << i;
        }
    }
    EXPECT_EQ(report.result, c.result);
    EXPECT_FALSE(state.battleActive);
    // Every scripted action must have been used, so a missing or extra hint fails here.
    EXPECT_EQ(nextAction, c.actions.size());
    ASSERT_FALSE(effects.calls.empty());
    // A finished fight must end with the gauge destroyed.
    EXPECT_EQ(effects.calls.back(), "destroy");
}

// Style 1, stage 0: draws 60..79 are move 5 (type 3, beaten by action 1 for 5 points), draw 0 is move 1
// (type 0: d0 + stage).
INSTANTIATE_TEST_SUITE_P(Fights, Fight,
                         ::testing::Values(FightCase{"TwoWinsTakeTheOnlyStage",
                                                     1,
                                                     1,
                                                     {30, 0, 0},
                                                     {60, 60},
                                                     {1, 1},
                                                     {{1, 100, 0},
                                                      {2, 100, 0},
                                                      {3, 100, 0},
                                                      {4, 100, 0},
                                                      {5, 100, 0},
                                                      {2, 100, 0},
                                                      {3, 100, 0},
                                                      {4, 100, 0},
                                                      {5, 100, 0},
                                                      {6, 100, 0},
                                                      {7, 100, 1},
                                                      {11, 100, 1}},
                                                     1},
                                           FightCase{"ALossCostsDamageThenTheFightGoesOn",
                                                     1,
                                                     1,
                                                     {30, 0, 0},
                                                     {0, 79, 60},
                                                     {1, 1, 1},
                                                     {{1, 100, 0},
                                                      {2, 100, 0},
                                                      {3, 100, 0},
                                                      {4, 100, 0},
                                                      {8, 100, 0},
                                                      {9, 100, 0},
                                                      {10, 70, 0},
                                                      {2, 70, 0},
                                                      {3, 70, 0},
                                                      {4, 70, 0},
                                                      {5, 70, 0},
                                                      {2, 70, 0},
                                                      {3, 70, 0},
                                                      {4, 70, 0},
                                                      {5, 70, 0},
                                                      {6, 70, 0},
                                                      {7, 70, 1},
                                                      {11, 70, 1}},
                                                     1},
                                           FightCase{"DamagePastTheHitPointsLeavesZeroAndLoses",
                                                     1,
                                                     3,
                                                     {150, 0, 0},
                                                     {0},
                                                     {2},
                                                     {{1, 100, 0},
                                                      {2, 100, 0},
                                                      {3, 100, 0},
                                                      {4, 100, 0},
                                                      {8, 100, 0},
                                                      {9, 100, 0},
                                                      {10, 0, 0},
                                                      {11, 0, 0}},
                                                     2},
                                           FightCase{"ExactlyTheRemainingHitPointsLoses",
                                                     1,
                                                     1,
                                                     {50, 0, 0},
                                                     {0, 0},
                                                     {3, 3},
                                                     {{1, 100, 0},
                                                      {2, 100, 0},
                                                      {3, 100, 0},
                                                      {4, 100, 0},
                                                      {8, 100, 0},
                                                      {9, 100, 0},
                                                      {10, 50, 0},
                                                      {2, 50, 0},
                                                      {3, 50, 0},
                                                      {4, 50, 0},
                                                      {8, 50, 0},
                                                      {9, 50, 0},
                                                      {10, 0, 0},
                                                      {11, 0, 0}},
                                                     2}),
                         [](const ::testing::TestParamInfo<FightCase>& info) { return info.param.name; });

// Action 4 beats every move, so no exchange is lost. Yet over 60 steps, with draws across the
// whole row and then 0s, no stage is reached and the charge stays 0.
TEST(Fight, ActionFourWinsEveryExchangeButNeverAdvances) {
    BattleState state;
    BattleEffects none;
    ASSERT_EQ(BattleBegin(state, 2, 1, none), "");
    BattleRules rules;
    // One draw in each tenth of 0..99, so most of style 2, stage 0's row is visited; later draws
    // are 0.
    rules.random = Fixed({0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 99});
    for (int i = 0; i < 60; ++i) {
        const BattleStepReport report = BattleStep(state, rules, none);
        ASSERT_EQ(report.error, "");
        ASSERT_NE(report.stepCode, 8) << "an exchange was lost at step " << i;
        ASSERT_NE(report.stepCode, 6) << "a stage was reached at step " << i;
        if (report.stepCode == 4) state.playerAction = 4;
    }
    EXPECT_EQ(state.charge, 0);
    EXPECT_EQ(state.stage, 0);
    EXPECT_EQ(state.hitPoints, 100);
    // Sixty steps end nothing: the fight stays active at full hit points.
    EXPECT_TRUE(state.battleActive);
}

TEST(Fight, StagesPastTheWeightsTableKeepItsLastRowAndTheLastStageWins) {
    // Stage 3 of four: draws walk stage 2's row, damage grows with the stage, and the exchange that
    // completes the last stage ends the battle won.
    BattleState state;
    BattleEffects none;
    ASSERT_TRUE(SetDamageValues(state, 1, 10, 20, 30));
    ASSERT_EQ(BattleBegin(state, 1, 4, none), "");
    // Stage 3 is the last of four. With charge 5 already built up, the one won exchange below
    // completes it: code 6, then code 7 raising the stage to 4.
    state.stage = 3;
    state.charge = 5;
    BattleRules rules;
    // Style 1, stage 2: 99 is move 10 (type 0, costs d2 + stage), 60 is move 7 (type 3).
    rules.random = Fixed({99, 60});
    struct Expect {
        int32_t code, hitPoints, stage, result;
    };
    // Move 10 at stage 3 costs d2 + stage = 30 + 3 = 33, taking 100 to 67. Then move 7 is beaten
    // by action 1, stage 4 is reached and the result is 1.
    const std::vector<Expect> expected = {{1, 100, 3, 0}, {2, 100, 3, 0}, {3, 100, 3, 0}, {4, 100, 3, 0},
                                          {8, 100, 3, 0}, {9, 100, 3, 0}, {10, 67, 3, 0}, {2, 67, 3, 0},
                                          {3, 67, 3, 0},  {4, 67, 3, 0},  {5, 67, 3, 0},  {6, 67, 3, 0},
                                          {7, 67, 4, 0},  {11, 67, 4, 1}};
    for (size_t i = 0; i < expected.size(); ++i) {
        const BattleStepReport report = BattleStep(state, rules, none);
        ASSERT_EQ(report.error, "");
        EXPECT_EQ(report.stepCode, expected[i].code) << "step " << i;
        EXPECT_EQ(state.hitPoints, expected[i].hitPoints) << "step " << i;
        EXPECT_EQ(state.stage, expected[i].stage) << "step " << i;
        EXPECT_EQ(report.result, expected[i].result) << "step " << i;
        if (report.stepCode == 4) state.playerAction = 1;
    }
    // Stage 3 has no row, so the moves are counted under stage 2: move 10 as pair 4, member 1, and
    // move 7 as pair 3, member 0.
    EXPECT_EQ(state.moveStatistics[BattleStatisticIndex(1, 2, 4, 1)], 1u)
        << "move 10 counted on the last row";
    EXPECT_EQ(state.moveStatistics[BattleStatisticIndex(1, 2, 3, 0)], 1u) << "move 7 counted on the last row";
}

// Two steps are enough for the move to be drawn: draw 0 gives move 1 on style 3, stage 0.
TEST(Fight, TheChosenMovesAreCountedPerStyleStageAndPair) {
    BattleState state;
    BattleEffects none;
    ASSERT_EQ(BattleBegin(state, 3, 2, none), "");
    BattleRules rules;
    rules.random = Fixed({0});  // style 3, stage 0: move 1
    BattleStep(state, rules, none);
    BattleStep(state, rules, none);
    EXPECT_EQ(state.enemyMove, 1);
    EXPECT_EQ(state.moveStatistics[BattleStatisticIndex(3, 0, 0, 0)], 1u);
    // Summed in 64 bits so large counters cannot wrap the total; any count besides the one chosen
    // move would show.
    uint64_t total = 0;
    for (uint32_t count : state.moveStatistics)
        total += count;
    EXPECT_EQ(total, 1u) << "nothing else was counted";
}

// Styles outside 1..3, down to -1 and up to 65535, must give a message naming the style, leave the
// battle inactive at kBattleFinalStep, and call no screen effect.
TEST(BadInput, AStyleOutsideTheTableStartsNoBattle) {
    for (int32_t style : {0, 4, -1, 65535}) {
        BattleState state;
        RecordingEffects effects;
        const std::string error = BattleBegin(state, style, 2, effects);
        EXPECT_NE(error.find("style " + std::to_string(style)), std::string::npos) << error;
        EXPECT_FALSE(state.battleActive);
        EXPECT_EQ(state.step, kBattleFinalStep);
        EXPECT_TRUE(effects.calls.empty());
    }
}

TEST(BadInput, AWeightsRowWithNoChanceStopsTheMachineWithAMessage) {
    BattleWeightTable table = DefaultBattleWeights();
    // table[1] holds style 2's rows: stage 0 gets all zeros and stage 1 only a negative weight, so
    // no draw can land on a move.
    table[1][0] = {};
    table[1][1] = {0, 0, -5, 0, 0, 0, 0, 0, 0, 0};
    for (int32_t stage : {0, 1}) {
        BattleState state;
        BattleEffects none;
        ASSERT_EQ(BattleBegin(state, 2, 3, none), "");
        state.stage = stage;
        BattleRules rules;
        // Points the machine at the damaged table in place of the default one.
        rules.weights = &table;
        rules.random = Fixed({});
        // The first step succeeds; the error comes on the second, where the move is drawn, and the
        // machine stays at step 2 with no move chosen.
        EXPECT_EQ(BattleStep(state, rules, none).error, "");
        const BattleStepReport report = BattleStep(state, rules, none);
        EXPECT_NE(report.error.find("give no move a chance"), std::string::npos) << report.error;
        EXPECT_EQ(state.step, 2);
        EXPECT_EQ(state.enemyMove, 0);
    }
}

// Steps 17 and -2 lie outside the machine, and styles 0 and 9 outside the table; each is reported
// by its number, and the step is left as it was.
TEST(BadInput, AStepOrStyleOutsideTheMachineIsRefused) {
    struct Case {
        int32_t step;
        int32_t style;
        const char* message;
    };
    for (const Case& c :
         {Case{17, 1, "step 17"}, Case{-2, 1, "step -2"}, Case{2, 0, "style 0"}, Case{6, 9, "style 9"}}) {
        BattleState state;
        state.step = c.step;
        state.style = c.style;
        BattleEffects none;
        const BattleStepReport report = BattleStep(state, EngineBattleRules(), none);
        EXPECT_NE(report.error.find(c.message), std::string::npos) << report.error;
        EXPECT_EQ(state.step, c.step);
    }
}

}  // namespace
}  // namespace tsumugi
