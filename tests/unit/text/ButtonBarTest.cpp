// The message window's bar buttons without a renderer: which button a point hits (the skip, save and
// load buttons only while the scenario allows them) and the look each button is drawn in for the
// pointer and the left button.
#include "text/ButtonBar.h"

#include <gtest/gtest.h>

#include "core/LayoutTables.h"
#include "core/ScenarioState.h"

namespace tsumugi {
namespace {

class BarButtons : public ::testing::Test {
  protected:
    // The layout tables and scenario flags are global, so they are reset before and after each
    // test to keep one case from leaking into the next.
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    static void Clean() {
        ResetLayoutTables();
        ResetScenarioState();
    }
    // Ten 40 × 20 buttons side by side from (400, 580), as the demo lays them out.
    static void RowOfTen() {
        // Button n is stored at index n − 1, so the row runs from x = 400 to x = 799.
        for (int i = 0; i < kBarButtonCount; ++i)
            g_BarButtons[static_cast<size_t>(i)] = {400 + 40 * i, 580, 40, 20, 0, 0};
    }
    static void Allow(bool skip, bool save, bool load) {
        // In the cases below the flags gate buttons by number: skip gates button 1, save gates 7
        // and 8, and load gates 6 and 9, while buttons 2 and 10 ignore all three.
        g_SkipAllowed = skip ? 1 : 0;
        g_SaveAllowed = save ? 1 : 0;
        g_LoadAllowed = load ? 1 : 0;
    }
};

struct HitCase {
    const char* name;
    int x, y;
    bool skip, save, load;
    int expected;
};

class BarHit : public BarButtons, public ::testing::WithParamInterface<HitCase> {};

TEST_P(BarHit, APointFindsTheUsableButtonUnderIt) {
    const HitCase& c = GetParam();
    RowOfTen();
    Allow(c.skip, c.save, c.load);
    // Worked example: x = 650 lies 250 past the row's start, which is 6 whole widths of 40 plus
    // 10, so it falls in button 7.
    EXPECT_EQ(BarButtonAt(c.x, c.y), c.expected);
}

// Button n covers x = 400 + 40 (n − 1) .. 439 + 40 (n − 1), y = 580 .. 599.
INSTANTIATE_TEST_SUITE_P(Table, BarHit,
                         ::testing::Values(HitCase{"FirstPixelOfSkip", 400, 580, true, true, true, 1},
                                           HitCase{"SkipNotAllowed", 400, 580, false, true, true, 0},
                                           HitCase{"LastPixelOfHide", 479, 599, false, false, false, 2},
                                           HitCase{"LeftOfTheRow", 399, 590, true, true, true, 0},
                                           HitCase{"BelowTheRow", 420, 600, true, true, true, 0},
                                           HitCase{"SaveAllowed", 650, 590, true, true, false, 7},
                                           HitCase{"SaveNotAllowed", 650, 590, true, false, true, 0},
                                           HitCase{"QuickSaveNotAllowed", 690, 590, true, false, true, 0},
                                           HitCase{"LoadNotAllowed", 610, 590, true, true, false, 0},
                                           HitCase{"QuickLoadAllowed", 730, 590, false, false, true, 9},
                                           HitCase{"LockAlwaysUsable", 799, 599, false, false, false, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BarButtons, AButtonWithoutARectangleIsAbsentAndNeverHit) {
    // The initial table: only buttons 2 to 6 have rectangles.
    Allow(true, true, true);
    // These points lie in the reset table's rectangles for buttons 2 and 6, not in the row of ten,
    // which this test never lays out.
    EXPECT_EQ(BarButtonAt(653, 460), 2);
    EXPECT_EQ(BarButtonAt(700, 560), 6);
    ButtonBarStrip bar;
    EXPECT_EQ(bar.LookOf(1), BarButtonLook::Absent);
    EXPECT_EQ(bar.LookOf(2), BarButtonLook::Normal);
    EXPECT_EQ(bar.LookOf(7), BarButtonLook::Absent);
    // Numbers 0 and 11 lie outside 1 to 10 and read as Absent.
    EXPECT_EQ(bar.LookOf(0), BarButtonLook::Absent);
    EXPECT_EQ(bar.LookOf(11), BarButtonLook::Absent);
    // A rectangle from a scenario that would reach past the integer range hits nothing beyond it.
    g_BarButtons[0] = {INT32_MAX - 5, 0, INT32_MAX, 10, 0, 0};
    EXPECT_EQ(BarButtonAt(INT32_MAX - 1, 5), 1);
    EXPECT_EQ(BarButtonAt(0, 5), 0);
}

struct LookCase {
    const char* name;
    bool skip, save, load;
    int hover, pressed;
    int button;
    BarButtonLook expected;
};

class BarLook : public BarButtons, public ::testing::WithParamInterface<LookCase> {};

TEST_P(BarLook, EachButtonShowsThePointerAndTheButtonAsItsState) {
    const LookCase& c = GetParam();
    RowOfTen();
    Allow(c.skip, c.save, c.load);
    ButtonBarStrip bar;
    EXPECT_FALSE(bar.SetHover(c.hover)) << "a bar that does not exist asks for no redraw";
    // The press is set after the hover; the cases rank the looks Disabled over Pressed over Hover
    // over Normal, so a pressed button stays Pressed after the pointer leaves it.
    bar.SetPressed(c.pressed);
    EXPECT_EQ(bar.LookOf(c.button), c.expected) << BarButtonLookName(c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BarLook,
    ::testing::Values(LookCase{"Untouched", true, true, true, 0, 0, 5, BarButtonLook::Normal},
                      LookCase{"UnderThePointer", true, true, true, 5, 0, 5, BarButtonLook::Hover},
                      LookCase{"AnotherUnderThePointer", true, true, true, 4, 0, 5, BarButtonLook::Normal},
                      LookCase{"PressedOutranksHover", true, true, true, 5, 5, 5, BarButtonLook::Pressed},
                      LookCase{"PressedWhileThePointerLeft", true, true, true, 6, 5, 5,
                               BarButtonLook::Pressed},
                      LookCase{"SkipNotAllowed", false, true, true, 1, 1, 1, BarButtonLook::Disabled},
                      LookCase{"SaveNotAllowed", true, false, true, 7, 0, 7, BarButtonLook::Disabled},
                      LookCase{"QuickLoadNotAllowed", true, true, false, 0, 0, 9, BarButtonLook::Disabled},
                      LookCase{"HideAlwaysUsable", false, false, false, 2, 0, 2, BarButtonLook::Hover}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BarButtons, NumbersOutsideOneToTenClearTheHoverAndThePress) {
    RowOfTen();
    ButtonBarStrip bar;
    bar.SetHover(3);
    bar.SetPressed(3);
    // 11 and -1 fall outside 1 to 10, so the hover and the press both drop back to 0 and button 3
    // looks Normal again.
    bar.SetHover(11);
    bar.SetPressed(-1);
    EXPECT_EQ(bar.Hover(), 0);
    EXPECT_EQ(bar.Pressed(), 0);
    EXPECT_EQ(bar.LookOf(3), BarButtonLook::Normal);
}

}  // namespace
}  // namespace tsumugi
