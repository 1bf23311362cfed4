// The backlog view's arithmetic: which ring slot holds the k-th oldest page before and after the ring
// wraps, how far the view scrolls, where the slider stands, and the wheel's step.
#include <gtest/gtest.h>

#include "screens/BacklogScroll.h"

namespace tsumugi::test {
namespace {

struct SlotCase {
    const char* name;
    int writeIndex;
    bool wrapped;
    int k;
    int slot;
};

class BacklogRingOrder : public ::testing::TestWithParam<SlotCase> {};

TEST_P(BacklogRingOrder, TheKthOldestPageLiesInItsSlot) {
    const SlotCase& c = GetParam();
    EXPECT_EQ(BacklogRingSlot(c.k, c.writeIndex, c.wrapped), c.slot);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BacklogRingOrder,
    ::testing::Values(SlotCase{"FirstOfThree", 3, false, 0, 0}, SlotCase{"NewestOfThree", 3, false, 2, 2},
                      SlotCase{"PastTheNewest", 3, false, 3, -1}, SlotCase{"Negative", 3, false, -1, -1},
                      SlotCase{"EmptyRing", 0, false, 0, -1},
                      // Wrapped: the oldest listed is the write index's slot, the newest the one before it.
                      SlotCase{"WrappedOldest", 5, true, 0, 5},
                      SlotCase{"WrappedAcrossTheEnd", 5, true, 195, 0},
                      SlotCase{"WrappedNewest", 5, true, 199, 4},
                      SlotCase{"WrappedAtZero", 0, true, 199, 199},
                      SlotCase{"WrappedPastTheList", 5, true, 200, -1},
                      // A write index from a damaged save never leads outside the ring.
                      SlotCase{"WrappedIndexOutsideTheRing", 900, true, 3, 3},
                      SlotCase{"UnwrappedIndexOutsideTheRing", 900, false, 3, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BacklogScroll, TheWrappedRingOffers193PositionsOfTwoSliderUnits) {
    BacklogScroll s = BacklogScroll::AtNewest(BacklogPageCount(17, true));
    EXPECT_EQ(s.pages, 200);
    EXPECT_EQ(s.Positions(), 193);
    EXPECT_EQ(s.top, 192);
    EXPECT_EQ(s.SliderStep(), 2);
    EXPECT_EQ(s.SliderValue(), 500);
    EXPECT_TRUE(s.AtNewestPage());
    EXPECT_EQ(s.ScrollBy(-1000), -192);
    EXPECT_EQ(s.top, 0);
    EXPECT_EQ(s.SliderValue(), 500 - 192 * 2);
}

struct ScrollCase {
    const char* name;
    int pages;
    int64_t rows;  // scrolled from the newest page
    int top;
    int slider;
};

class BacklogScrolling : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(BacklogScrolling, HeldToTheOldestAndNewestPages) {
    const ScrollCase& c = GetParam();
    BacklogScroll s = BacklogScroll::AtNewest(c.pages);
    s.ScrollBy(c.rows);
    EXPECT_EQ(s.top, c.top);
    EXPECT_EQ(s.SliderValue(), c.slider);
}

INSTANTIATE_TEST_SUITE_P(Table, BacklogScrolling,
                         ::testing::Values(
                             // Everything fits: no scrolling, the slider at its end.
                             ScrollCase{"ThreePages", 3, -2, 0, 500}, ScrollCase{"EightPages", 8, -1, 0, 500},
                             // Nine pages: two positions, 500 / 2 units a row.
                             ScrollCase{"NinePagesOneUp", 9, -1, 0, 250},
                             ScrollCase{"NinePagesPastTheNewest", 9, 5, 1, 500},
                             // 50 pages: 500 / 43 = 11 units a row.
                             ScrollCase{"FiftyPagesAPageUp", 50, -8, 34, 500 - 8 * 11},
                             ScrollCase{"FiftyPagesPastTheOldest", 50, -100, 0, 500 - 42 * 11},
                             ScrollCase{"HugeRequest", 200, INT64_MIN / 2, 0, 116}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BacklogScroll, TheWheelStepFollowsTheStepDivisor) {
    BacklogScroll s;
    EXPECT_EQ(s.WheelRows(), 4) << "8 rows / 2 at first";
    s.HalveStepDivisor();
    EXPECT_EQ(s.WheelRows(), 8);
    s.HalveStepDivisor();
    EXPECT_EQ(s.WheelRows(), 8) << "the divisor stays at 1 at least";
    for (int i = 0; i < 5; ++i)
        s.DoubleStepDivisor();
    EXPECT_EQ(s.WheelRows(), 1) << "and at 8 at most";
}

TEST(BacklogScroll, TheTrackMapsBothEndsToTheOldestAndNewestPages) {
    BacklogScroll s = BacklogScroll::AtNewest(200);
    EXPECT_EQ(s.TopForTrack(50, 50, 476), 0);
    EXPECT_EQ(s.TopForTrack(50 + 475, 50, 476), 192);
    EXPECT_EQ(s.TopForTrack(-9999, 50, 476), 0);
    EXPECT_EQ(s.TopForTrack(9999, 50, 476), 192);
    EXPECT_EQ(s.TopForTrack(50 + 238, 50, 476), 96);
    EXPECT_EQ(s.KnobY(50, 500, 24), 50 + 476) << "the newest page puts the knob at the bottom";
    s.ScrollBy(-192);
    EXPECT_EQ(s.KnobY(50, 500, 24), 50);
    // Nothing to scroll: the knob rests at the bottom and any point means the first row.
    const BacklogScroll few = BacklogScroll::AtNewest(3);
    EXPECT_EQ(few.TopForTrack(300, 50, 476), 0);
    EXPECT_EQ(few.KnobY(50, 500, 24), 50 + 476);
}

}  // namespace
}  // namespace tsumugi::test
