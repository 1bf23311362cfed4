// What the battle's screens show, without drawing: the part of the gauge's bar hidden for the hit
// points left, the hint cells of the action panel (the move types of the pair, the pair itself and
// the two percentages in digits, or dashes for a move never seen) at their places, and which of them
// come back when a screen that hid the battle closes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/ActionPanel.h"
#include "battle/BattleRun.h"
#include "battle/HitPointGauge.h"

namespace tsumugi {
namespace {

// One row of the gauge table: the hit points left, the maximum, and the bar pixels expected to be
// hidden.
struct GaugeCase {
    int32_t hitPoints;
    int32_t maxHitPoints;
    int32_t hidden;
};

class GaugeHidden : public ::testing::TestWithParam<GaugeCase> {};

TEST_P(GaugeHidden, IsTheLostShareOfTheBar) {
    const GaugeCase& c = GetParam();
    // The full bar is 380 pixels and the hidden part is the lost share. 60 of 100 left hides 380 ×
    // 40 / 100 = 152. 99 of 100 hides 380 × 1 / 100 = 3.8, shown as 3, so losing one point already
    // shows.
    EXPECT_EQ(GaugeHiddenPixels(c.hitPoints, c.maxHitPoints), c.hidden);
}

// The last row puts 0 over the largest int32 maximum, where 380 times the maximum does not fit in
// 32 bits, and still expects the whole bar hidden. A maximum of zero or below hides nothing.
INSTANTIATE_TEST_SUITE_P(Table, GaugeHidden,
                         ::testing::Values(GaugeCase{100, 100, 0}, GaugeCase{99, 100, 3},
                                           GaugeCase{60, 100, 152}, GaugeCase{1, 100, 376},
                                           GaugeCase{0, 100, 380},
                                           // Values no battle produces stay on the bar.
                                           GaugeCase{-20, 100, 380}, GaugeCase{150, 100, 0},
                                           GaugeCase{5, 0, 0}, GaugeCase{5, -3, 0},
                                           GaugeCase{0, 2147483647, 380}));

// A digit cell from the QDB_NUM sheet: digit d is the 12 × 24 cell at x = 12·d, drawn at screen x
// on row 48. Digit 10 is the dash cell shown for a move never seen.
PanelCell Digit(int d, int x) {
    return {"QDB_NUM", {12 * d, 0, 12, 24}, x, 48};
}

// The battle fields the panel reads, and the cells expected in order. The whole vector is
// compared, so both the order and the count of cells matter.
struct CellsCase {
    const char* name;
    int32_t style, move, hint1, hint2, percent1, percent2;
    std::vector<PanelCell> cells;
};

class PanelCells : public ::testing::TestWithParam<CellsCase> {};

TEST_P(PanelCells, StandAtTheirPlaces) {
    const CellsCase& c = GetParam();
    BattleState state;
    state.style = c.style;
    state.enemyMove = c.move;
    state.hintMove1 = c.hint1;
    state.hintMove2 = c.hint2;
    state.hintPercent1 = c.percent1;
    state.hintPercent2 = c.percent2;
    // The hint cells come first, at x 344 and 512, then the style's pair cell at 184, 32, then the
    // digits. Each percentage has three places, at 444/456/468 and at 612/624/636. Leading zeros
    // are left out, so 75 fills only 456 and 468, and 0 keeps a single digit at 636.
    EXPECT_EQ(ActionPanelCells(state), c.cells);
}

// Each hint picks a 24-high row, y = 24 × hint, and row 5 (y 120) is the unknown move whose
// percentage shows as three dashes. Style rows are 20 high, and the rows here fit (move − 1) / 2:
// move 5 gives 2, so y 40, and move 10 gives y 80. In the last row hint 17 turns the percentage of
// 1000 into dashes, while −4 under the hint held to row 0 shows a single 0.
INSTANTIATE_TEST_SUITE_P(
    Table, PanelCells,
    ::testing::Values(CellsCase{"NeverSeen",
                                1,
                                2,
                                5,
                                5,
                                0,
                                0,
                                {{"QDBSEL_ACT1", {0, 120, 92, 24}, 344, 48},
                                 {"QDBSEL_ACT1", {0, 120, 92, 24}, 512, 48},
                                 {"QDSTYLE1", {0, 0, 128, 20}, 184, 32},
                                 Digit(10, 444),
                                 Digit(10, 456),
                                 Digit(10, 468),
                                 Digit(10, 612),
                                 Digit(10, 624),
                                 Digit(10, 636)}},
                      CellsCase{"SeventyFiveAndTwentyFive",
                                2,
                                4,
                                0,
                                1,
                                75,
                                25,
                                {{"QDBSEL_ACT2", {0, 0, 92, 24}, 344, 48},
                                 {"QDBSEL_ACT2", {0, 24, 92, 24}, 512, 48},
                                 {"QDSTYLE2", {0, 20, 128, 20}, 184, 32},
                                 Digit(7, 456),
                                 Digit(5, 468),
                                 Digit(2, 624),
                                 Digit(5, 636)}},
                      CellsCase{"AHundredAndOneUnknown",
                                3,
                                10,
                                4,
                                5,
                                100,
                                0,
                                {{"QDBSEL_ACT3", {0, 96, 92, 24}, 344, 48},
                                 {"QDBSEL_ACT3", {0, 120, 92, 24}, 512, 48},
                                 {"QDSTYLE3", {0, 80, 128, 20}, 184, 32},
                                 Digit(1, 444),
                                 Digit(0, 456),
                                 Digit(0, 468),
                                 Digit(10, 612),
                                 Digit(10, 624),
                                 Digit(10, 636)}},
                      CellsCase{"ASingleDigitAndZero",
                                1,
                                5,
                                3,
                                1,
                                9,
                                0,
                                {{"QDBSEL_ACT1", {0, 72, 92, 24}, 344, 48},
                                 {"QDBSEL_ACT1", {0, 24, 92, 24}, 512, 48},
                                 {"QDSTYLE1", {0, 40, 128, 20}, 184, 32},
                                 Digit(9, 468),
                                 Digit(0, 636)}},
                      // Values outside the tables are held to their rows: no move yet is the first pair, a
                      // hint past the rows is the unknown row, a style past the table the last style.
                      CellsCase{"OutsideTheTables",
                                9,
                                0,
                                17,
                                -2,
                                1000,
                                -4,
                                {{"QDBSEL_ACT3", {0, 120, 92, 24}, 344, 48},
                                 {"QDBSEL_ACT3", {0, 0, 92, 24}, 512, 48},
                                 {"QDSTYLE3", {0, 0, 128, 20}, 184, 32},
                                 Digit(10, 444),
                                 Digit(10, 456),
                                 Digit(10, 468),
                                 Digit(0, 636)}}),
    [](const auto& info) { return std::string(info.param.name); });

// One restore case: the battle step to set, whether the action panel was open when the covering
// screen opened, and which screens must exist afterwards.
struct RestoreCase {
    const char* name;
    int32_t step;
    bool panelWasOpen;
    bool gauge;
    bool panel;
};

class RestoreScreens : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(RestoreScreens, BringsBackWhatARunningBattleShows) {
    const RestoreCase& c = GetParam();
    // g_Battle and the active screens are shared state, so resetting first keeps each case from
    // seeing the screens left by the one before.
    ResetBattle();
    g_Battle.step = c.step;
    // With 40 of 100 hit points left, as the message below says, the expected hidden width is 380
    // × 60 / 100 = 228.
    g_Battle.hitPoints = 40;
    RestoreBattleScreens(c.panelWasOpen);
    // ASSERT rather than EXPECT, because the next lines dereference the gauge.
    ASSERT_EQ(ActiveGauge() != nullptr, c.gauge);
    if (c.gauge) {
        EXPECT_EQ(ActiveGauge()->Hidden(), 228) << "60 of 100 hit points lost";
    }
    EXPECT_EQ(ActiveActionPanel() != nullptr, c.panel);
    // Resetting must drop both screens, which the two checks below confirm, and it leaves clean
    // shared state for later tests.
    ResetBattle();
    EXPECT_EQ(ActiveGauge(), nullptr);
    EXPECT_EQ(ActiveActionPanel(), nullptr);
}

// Step 5 with the panel open brings back the gauge and the panel. Step 14 brings back only the
// gauge, since the panel was closed. Step 16 brings back neither, even with the flag set.
INSTANTIATE_TEST_SUITE_P(Table, RestoreScreens,
                         ::testing::Values(RestoreCase{"AtThePanel", 5, true, true, true},
                                           RestoreCase{"BetweenSteps", 14, false, true, false},
                                           RestoreCase{"AfterTheBattle", 16, true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tsumugi
