// The widget kernel without a renderer: hit testing, the state each pointer and button sequence leaves
// per widget kind, radio groups, slider arithmetic and values, and bad descriptor tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/WidgetScreen.h"

namespace tsumugi {
namespace {

// Three items side by side, 40 × 20 each, at x 0, 50 and 100; kinds as given.
struct Row {
    // Raw kind numbers, as a descriptor table holds them; BuildItems turns them into widget kinds
    // and empties any it does not accept.
    std::vector<int32_t> kinds;
    // Radio groups as {size, first index}: the bad-groups test shows {5, 2} shortened to size 2 in
    // a four-item list.
    std::vector<WidgetGroup> groups{};
};

// Item i is placed at x = 50 × i, so x 40 to 49 is a gap between two items that no item owns.
void Build(WidgetScreen& screen, const Row& row) {
    std::vector<WidgetRect> rects;
    for (size_t i = 0; i < row.kinds.size(); ++i)
        rects.push_back({static_cast<int32_t>(50 * i), 0, 40, 20});
    // The second list stays empty in every table row.
    screen.BuildItems("SHEET", rects, {}, row.kinds, row.groups);
}

// A pointer or button event at a point, and what the screen must show after it.
struct Step {
    // Any other letter calls nothing, and the step then expects result 0.
    char event;  // 'm' move, 'p' press, 'c' release (click)
    int x;
    int y;
    int result;  // the call's return value
    // Expected state of widgets 0, 1, … after the step; a shorter list leaves the remaining
    // widgets unchecked.
    std::vector<WidgetState> states;
};

struct SequenceCase {
    const char* name;
    Row row;
    std::vector<Step> steps;
};

class WidgetSequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(WidgetSequence, EachStepLeavesTheExpectedStatesAndResult) {
    const SequenceCase& c = GetParam();
    WidgetScreen screen("test");
    Build(screen, c.row);
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const Step& s = c.steps[i];
        int result = 0;
        if (s.event == 'm') result = screen.Hover(s.x, s.y);
        if (s.event == 'p') result = screen.Press(s.x, s.y);
        if (s.event == 'c') result = screen.Click(s.x, s.y);
        EXPECT_EQ(result, s.result) << "step " << i;
        // States are compared by name so a failing step prints readable states instead of enum
        // numbers.
        for (size_t w = 0; w < s.states.size(); ++w)
            EXPECT_STREQ(WidgetStateName(screen.StateOf(static_cast<int>(w))), WidgetStateName(s.states[w]))
                << "step " << i << ", widget " << w;
    }
}

using S = WidgetState;
// One-letter aliases keep each expected row of states on a single table line.
constexpr S N = S::Normal, H = S::Hover, P = S::Pressed, C = S::Checked;

// Kind 1 is a button, 7 a text button, 2 a radio, 6, 9 and 8 inert kinds, 11 a text block, 0
// empty; kind 12 is returned on click but never shown hovered. In the last row x 39 hits and x 40
// misses, so a rectangle's right edge is excluded.
INSTANTIATE_TEST_SUITE_P(
    Table, WidgetSequence,
    ::testing::Values(
        SequenceCase{"ButtonHoverPressClick",
                     {{1, 1, 1}},
                     {{'m', 60, 10, 1, {N, H, N}},
                      {'m', 61, 11, -1, {N, H, N}},  // the same item again: nothing changed
                      {'p', 60, 10, 1, {N, P, N}},
                      {'c', 60, 10, 1, {N, H, N}},
                      {'m', 45, 10, -1, {N, N, N}}}},  // the gap between two items
        SequenceCase{"ReleaseBesideTheButtonPicksNothing",
                     {{1, 1}},
                     {{'p', 5, 5, 0, {P, N}}, {'c', 45, 5, -1, {N, N}}}},
        SequenceCase{
            "TextButtonsPickLikeButtons", {{7, 7}}, {{'m', 5, 5, 0, {H, N}}, {'c', 55, 5, 1, {N, H}}}},
        SequenceCase{"RadioSelectsItselfAndClearsItsGroup",
                     {{2, 2, 2}, {{3, 0}}},
                     {{'c', 5, 5, 0, {C, N, N}},
                      {'c', 5, 5, -1, {C, N, N}},  // a selected radio ignores clicks
                      {'m', 55, 5, 1, {C, H, N}},
                      {'c', 55, 5, 1, {N, C, N}},
                      {'m', 56, 5, -1, {N, C, N}}}},  // a selected radio is not hovered
        SequenceCase{"RadioGroupsAreSeparate",
                     {{2, 2, 2}, {{1, 0}, {2, 1}}},
                     {{'c', 5, 5, 0, {C, N, N}}, {'c', 105, 5, 2, {C, N, C}}, {'c', 55, 5, 1, {C, C, N}}}},
        SequenceCase{"InertListAndInputReturnNothing",
                     {{6, 9, 8}},
                     {{'c', 5, 5, -1, {N, N, N}}, {'c', 55, 5, -1, {N, N, N}}, {'c', 105, 5, -1, {N, N, N}}}},
        SequenceCase{"EmptyItemsAreNeverHit", {{0, 12}}, {{'c', 5, 5, -1, {N, N}}, {'c', 55, 5, 1, {N, N}}}},
        SequenceCase{"TextBlocksReturnTheirIndex", {{11}}, {{'c', 39, 19, 0, {N}}, {'c', 40, 19, -1, {N}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Both rectangles cover the same area and the first one listed wins; a disabled item is passed
// over by the hit test, so the one beneath it answers, and it stays Disabled through the click.
TEST(WidgetScreen, ADisabledButtonLetsTheItemBelowItBeHit) {
    WidgetScreen screen("overlap");
    const std::vector<WidgetRect> rects = {{0, 0, 100, 20}, {0, 0, 100, 20}};
    const std::vector<int32_t> kinds = {1, 1};
    screen.BuildItems("SHEET", rects, {}, kinds, {});
    EXPECT_EQ(screen.HitTest(10, 10), 0);
    screen.EnableItem(0, false);
    EXPECT_EQ(screen.HitTest(10, 10), 1);
    EXPECT_EQ(screen.Click(10, 10), 1);
    EXPECT_EQ(screen.StateOf(0), WidgetState::Disabled);
    screen.EnableItem(0, true);
    EXPECT_EQ(screen.Click(10, 10), 0);
}

// One slider row: the kind number, the track width, the value range, the pointer x and the value
// expected there.
struct SliderCase {
    int kind;
    int width;
    int range;
    int x;
    int value;
};

class SliderArithmetic : public ::testing::TestWithParam<SliderCase> {};

TEST_P(SliderArithmetic, TheKnobCentreFollowsThePointerAlongTheTrack) {
    const SliderCase& c = GetParam();
    WidgetItem item;
    item.kind = static_cast<WidgetKind>(c.kind);
    // The track starts at x 100.
    item.rect = {100, 0, c.width, 16};
    item.range = c.range;
    EXPECT_EQ(WidgetScreen::SliderValueAt(item, c.x), c.value);
}

// For kind 4, a 216-wide track leaves 200 pixels of travel and the knob centre starts at 108, so x
// 208 gives (208 − 108) × 200 / 200 = 100. For kind 5, 124 − 24 = 100 pixels of travel from 112: x
// 162 gives 50 × 60 / 100 = 30 and x 163 gives 30.6, rounded to 31. Zero or negative travel always
// gives 0.
INSTANTIATE_TEST_SUITE_P(Table, SliderArithmetic,
                         ::testing::Values(SliderCase{4, 216, 200, 108, 0},     // knob centre at the start
                                           SliderCase{4, 216, 200, 50, 0},      // left of the track
                                           SliderCase{4, 216, 200, 208, 100},   // the middle
                                           SliderCase{4, 216, 200, 308, 200},   // the far end
                                           SliderCase{4, 216, 200, 5000, 200},  // beyond it
                                           SliderCase{5, 124, 60, 112, 0},      // a 24-pixel knob
                                           SliderCase{5, 124, 60, 162, 30},
                                           SliderCase{5, 124, 60, 163, 31},   // rounded to the nearest
                                           SliderCase{4, 16, 100, 110, 0},    // no room to move
                                           SliderCase{4, 10, 100, 110, 0}));  // narrower than the knob

// While the press holds the capture, only the pointer's x along the track counts: 258 gives 150, x
// 0 clamps to 0, and the release at 118 sets 10 before the capture is let go (-1).
TEST(WidgetScreen, ADraggedSliderFollowsThePointerOutsideItsTrackUntilReleased) {
    WidgetScreen screen("slider");
    const std::vector<WidgetRect> rects = {{100, 100, 216, 16}};
    const std::vector<int32_t> kinds = {4};
    screen.BuildItems("SHEET", rects, {}, kinds, {});
    screen.SetSliderRange(0, 200);
    EXPECT_EQ(screen.Press(208, 108), 0);
    EXPECT_EQ(screen.GetItemValue(0), 100);
    EXPECT_EQ(screen.Captured(), 0);
    // Far below and right of the track: still dragged.
    EXPECT_EQ(screen.Hover(258, 500), 0);
    EXPECT_EQ(screen.GetItemValue(0), 150);
    EXPECT_EQ(screen.Hover(0, 500), 0);
    EXPECT_EQ(screen.GetItemValue(0), 0);
    EXPECT_EQ(screen.Click(118, 500), 0);
    EXPECT_EQ(screen.GetItemValue(0), 10);
    EXPECT_EQ(screen.Captured(), -1);
    // Released: a move no longer changes it.
    screen.Hover(300, 108);
    EXPECT_EQ(screen.GetItemValue(0), 10);
}

TEST(WidgetScreen, ValuesFollowTheKindAndIndexesOutsideTheListAreIgnored) {
    WidgetScreen screen("values");
    const std::vector<WidgetRect> rects = {
        {0, 0, 10, 10}, {20, 0, 10, 10}, {40, 0, 10, 10}, {60, 0, 116, 16}};
    // A button, two radios in one group ({2, 1}) and a slider 116 wide.
    const std::vector<int32_t> kinds = {1, 2, 2, 4};
    const std::vector<WidgetGroup> groups = {{1, 0}, {2, 1}, {1, 3}};
    screen.BuildItems("SHEET", rects, {}, kinds, groups);
    // A button's value is held to 0 or 1: 5 reads as 1 and -1 as 0.
    screen.SetItemValue(0, 5);
    EXPECT_EQ(screen.GetItemValue(0), 1);
    screen.SetItemValue(0, -1);
    EXPECT_EQ(screen.GetItemValue(0), 0);
    // Selecting the second radio clears the first in its group.
    screen.SetItemValue(2, 1);
    EXPECT_EQ(screen.GetItemValue(1), 0);
    EXPECT_EQ(screen.GetItemValue(2), 1);
    // A radio value of -1 disables every radio in the group, not only the one named, and 0 enables
    // the group again.
    screen.SetItemValue(1, -1);  // disables the whole group
    EXPECT_EQ(screen.HitTest(25, 5), -1);
    EXPECT_EQ(screen.HitTest(45, 5), -1);
    screen.SetItemValue(1, 0);
    EXPECT_EQ(screen.HitTest(25, 5), 1);
    // A slider's value is clamped to 0 through its range: 80 reads as 50 and -4 as 0.
    screen.SetSliderRange(3, 50);
    screen.SetItemValue(3, 80);
    EXPECT_EQ(screen.GetItemValue(3), 50);
    screen.SetItemValue(3, -4);
    EXPECT_EQ(screen.GetItemValue(3), 0);
    // Out-of-range indexes change nothing, and reading one gives -1.
    for (int bad : {-1, 4, 1000}) {
        screen.SetItemValue(bad, 1);
        screen.EnableItem(bad, false);
        EXPECT_EQ(screen.GetItemValue(bad), -1);
    }
}

TEST(WidgetScreen, BadDescriptorRowsAreEmptiedAndBadGroupsPassedOver) {
    WidgetScreen screen("bad");
    const std::vector<WidgetRect> rects = {{0, 0, 10, 10}, {20, 0, 10, 10}, {40, 0, 10, 10}};
    // Kind 3 and 99 are not accepted, and -5 has no rectangle; all three become Empty, yet the
    // item count still follows the kinds list.
    const std::vector<int32_t> kinds = {3, 99, 2, -5};  // the fourth row has no rectangle
    // {5, 2} runs past the end and is shortened; {1, 7} starts past the end and {0, 0} has no
    // members, so both are passed over.
    const std::vector<WidgetGroup> groups = {{5, 2}, {1, 7}, {0, 0}};
    screen.BuildItems("SHEET", rects, {}, kinds, groups);
    ASSERT_EQ(screen.Count(), 4);
    EXPECT_EQ(screen.Item(0).kind, WidgetKind::Empty);
    EXPECT_EQ(screen.Item(1).kind, WidgetKind::Empty);
    EXPECT_EQ(screen.Item(3).kind, WidgetKind::Empty);
    EXPECT_EQ(screen.HitTest(5, 5), -1);
    EXPECT_EQ(screen.Item(2).groupSize, 2);  // held to the list's end
    // The shortened group still works: the radio at item 2 is picked.
    EXPECT_EQ(screen.Click(45, 5), 2);
}

TEST(WidgetScreen, DescribeListsEveryWidgetWithPlaceStateAndValue) {
    WidgetScreen screen("dump");
    Build(screen, {{1, 2}});
    screen.Hover(5, 5);
    // The description carries the screen's name and one entry per widget with its place, kind name
    // and state; after the hover, widget 0 reports "hover".
    const auto j = screen.Describe();
    EXPECT_EQ(j["name"], "dump");
    ASSERT_EQ(j["widgets"].size(), 2u);
    EXPECT_EQ(j["widgets"][0]["state"], "hover");
    EXPECT_EQ(j["widgets"][1]["x"], 50);
    EXPECT_EQ(j["widgets"][1]["kind"], "radio");
}

}  // namespace
}  // namespace tsumugi
