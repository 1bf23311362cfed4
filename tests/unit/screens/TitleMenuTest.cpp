// The title menu's item column from its layout, including layouts a damaged scenario or save could
// give, and the title menu's greyed items without a renderer.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "core/LayoutTables.h"
#include "screens/ChoicePanel.h"
#include "screens/TitleMenu.h"

namespace tsumugi {
namespace {

// Builds a TitleLayout with only the item count, width and height set; the empty braces zero every
// other field, so a case differs from another only in these three numbers.
TitleLayout Layout(int32_t count, int32_t width, int32_t height) {
    TitleLayout layout{};
    layout.itemCount = count;
    layout.itemWidth = width;
    layout.itemHeight = height;
    return layout;
}

// One table row: the layout fed in, the number of rectangles expected back, and the expected first
// and last rectangle; the ones between are not checked.
struct RectsCase {
    const char* name;
    TitleLayout layout;
    size_t count;
    WidgetRect first;
    WidgetRect last;
};

class TitleRects : public ::testing::TestWithParam<RectsCase> {};

TEST_P(TitleRects, StandInACentredColumnInsideTheGameArea) {
    const RectsCase& c = GetParam();
    // The game area is 800 × 600. In the Default row the column is centred, (800 − 320) / 2 = 240,
    // and starts at half the height, 300; each item steps down by its height, so the fourth is at
    // 300 + 3 × 60 = 480.
    const auto rects = TitleItemRects(c.layout, 800, 600);
    ASSERT_EQ(rects.size(), c.count);
    // Pairs each end of the result with its expectation so one loop checks both; a one-item result
    // compares the same rectangle twice.
    for (const auto& [got, want] : {std::pair{rects.front(), c.first}, std::pair{rects.back(), c.last}}) {
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.width, want.width);
        EXPECT_EQ(got.height, want.height);
    }
}

// Five: (800 − 200) / 2 = 300 and 300 + 4 × 40 = 460. Nine items are cut to five and zero becomes
// one. Huge sizes shrink to 800 × 600, so x is 0 and the second item sits 600 lower, at 900.
// Negative sizes become 0, which centres x at 400.
INSTANTIATE_TEST_SUITE_P(
    Table, TitleRects,
    ::testing::Values(
        RectsCase{"Default", Layout(4, 320, 60), 4, {240, 300, 320, 60}, {240, 480, 320, 60}},
        RectsCase{"Five", Layout(5, 200, 40), 5, {300, 300, 200, 40}, {300, 460, 200, 40}},
        RectsCase{"MoreThanFiveHeld", Layout(9, 200, 40), 5, {300, 300, 200, 40}, {300, 460, 200, 40}},
        RectsCase{"NoneMeansOne", Layout(0, 200, 40), 1, {300, 300, 200, 40}, {300, 300, 200, 40}},
        RectsCase{"HugeSizesHeldToTheArea",
                  Layout(2, INT32_MAX, INT32_MAX),
                  2,
                  {0, 300, 800, 600},
                  {0, 900, 800, 600}},
        RectsCase{"NegativeSizesAreEmpty", Layout(2, -5, -5), 2, {400, 300, 0, 0}, {400, 300, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChoiceRects, AHugeItemStepStaysInsideTheNumbers) {
    // The first y comes back from the second entry, INT32_MAX − 10, and later items saturate at
    // INT32_MAX instead of wrapping to negative numbers.
    const std::array<int32_t, 8> layout = {8, INT32_MAX - 10, 784, 32, INT32_MAX, 3, 24, 900};
    const auto rects = ChoiceItemRects(3, layout);
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0].y, INT32_MAX - 10);
    EXPECT_EQ(rects[1].y, INT32_MAX);
    EXPECT_EQ(rects[2].y, INT32_MAX);
    // Hit tests at the edge of the numbers compare without overflowing.
    EXPECT_TRUE(rects[2].Contains(10, INT32_MAX));
    EXPECT_FALSE(rects[2].Contains(10, INT32_MIN));
    EXPECT_FALSE(rects[0].Contains(10, INT32_MAX - 11));
}

TEST(TitleMenu, ExtrasAreAlwaysGreyedAndContinueOnlyWithoutASave) {
    // The menu reads the global g_TitleLayout when it is built, so it must be set before the
    // constructor runs.
    g_TitleLayout = Layout(4, 320, 60);
    for (const bool saveExists : {false, true}) {
        TitleMenu menu(saveExists, 800, 600);
        ASSERT_EQ(menu.ItemCount(), 4);
        EXPECT_EQ(menu.StateOf(0), WidgetState::Normal);
        EXPECT_EQ(menu.StateOf(1), saveExists ? WidgetState::Normal : WidgetState::Disabled);
        EXPECT_EQ(menu.StateOf(2), WidgetState::Disabled);
        EXPECT_EQ(menu.StateOf(3), WidgetState::Normal);
        // Items sit at y 300, 360, 420 and 480 with height 60, so y 450 falls on item 2 and y 390
        // on item 1; a disabled item reports -1 instead of its index.
        EXPECT_EQ(menu.HitTest(400, 450), -1) << "the extras item cannot be clicked";
        EXPECT_EQ(menu.HitTest(400, 390), saveExists ? 1 : -1);
    }
}

}  // namespace
}  // namespace tsumugi
