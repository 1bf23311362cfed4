// The choice panel's layout for 1, 2 and 10 items (and a count past ten), and which item each digit
// key picks among the enabled ones.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/LayoutTables.h"
#include "platform/Keys.h"
#include "screens/ChoicePanel.h"

namespace tsumugi {
namespace {

// As the expected rects show, the first five values are the left edge, the top of the first item,
// the width, the height and the step between item tops (192, then 192 + 64 = 256). The last three
// are the same in every table here.
constexpr std::array<int32_t, 8> kDefaultLayout = {8, 192, 784, 32, 64, 3, 24, 900};

// The item count passed to ChoiceItemRects, the eight-value table it reads, and the rects expected
// in item order.
struct LayoutCase {
    int count;
    std::array<int32_t, 8> layout;
    std::vector<WidgetRect> expected;
};

class ChoiceLayout : public ::testing::TestWithParam<LayoutCase> {};

// Each rect is checked field by field, and every failure carries the item index.
TEST_P(ChoiceLayout, StacksTheItemsFromTheLayoutTable) {
    const LayoutCase& c = GetParam();
    const auto rects = ChoiceItemRects(c.count, c.layout);
    ASSERT_EQ(rects.size(), c.expected.size());
    for (size_t i = 0; i < rects.size(); ++i) {
        EXPECT_EQ(rects[i].x, c.expected[i].x) << i;
        EXPECT_EQ(rects[i].y, c.expected[i].y) << i;
        EXPECT_EQ(rects[i].width, c.expected[i].width) << i;
        EXPECT_EQ(rects[i].height, c.expected[i].height) << i;
    }
}

// Builds the expected column: item i stands at top + i * step, so item 9 of the ten-item table
// lies at 40 + 9 * 50 = 490.
std::vector<WidgetRect> Column(int count, int left, int top, int width, int height, int step) {
    std::vector<WidgetRect> rects;
    for (int i = 0; i < count; ++i)
        rects.push_back({left, top + i * step, width, height});
    return rects;
}

// A count of 12 expects the same ten rects as a count of 10, so the layout stops at ten items. A
// count of 0 expects no rects.
INSTANTIATE_TEST_SUITE_P(
    Table, ChoiceLayout,
    ::testing::Values(LayoutCase{1, kDefaultLayout, {{8, 192, 784, 32}}},
                      LayoutCase{2, kDefaultLayout, {{8, 192, 784, 32}, {8, 256, 784, 32}}},
                      LayoutCase{10, {20, 40, 500, 30, 50, 3, 24, 900}, Column(10, 20, 40, 500, 30, 50)},
                      LayoutCase{12, {20, 40, 500, 30, 50, 3, 24, 900}, Column(10, 20, 40, 500, 30, 50)},
                      LayoutCase{0, kDefaultLayout, {}}));

TEST(ChoiceLayout, AClickBetweenTwoItemsHitsNeither) {
    // The global table is set before the panel is built, so the hit ranges below follow the
    // default layout.
    g_ChoiceLayout = kDefaultLayout;
    ChoicePanel panel(3, true, 800, 600);
    // Item 0 covers y 192 to 223 and item 1 starts at 256, so y = 240 falls in the gap between
    // them. Item 2 covers 320 to 351, so 351 is its last row.
    EXPECT_EQ(panel.HitTest(400, 240), -1);
    EXPECT_EQ(panel.HitTest(400, 200), 0);
    EXPECT_EQ(panel.HitTest(400, 270), 1);
    EXPECT_EQ(panel.HitTest(400, 351), 2);
    EXPECT_EQ(panel.HitTest(400, 400), -1) << "rows past the count are never hit";
}

// key is the key code. enabled flags each of up to ten items (nonzero means enabled). item is the
// expected index, or -1 when the key picks nothing.
struct KeyCase {
    const char* name;
    int key;
    std::array<uint8_t, 10> enabled;
    int item;
};

class ChoiceKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ChoiceKeys, PickTheNthEnabledItem) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(ChoiceItemForKey(c.key, c.enabled), c.item);
}

constexpr std::array<uint8_t, 10> kThree = {1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
constexpr std::array<uint8_t, 10> kGap = {1, 0, 1, 0, 0, 0, 0, 0, 0, 0};
constexpr std::array<uint8_t, 10> kAll = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

// A digit counts only enabled items: in kGap the key 2 passes over disabled item 1 and gives item
// 2. Zero on either row, and the codes 106 and 58, mean the tenth enabled item. kThree has no
// tenth item, so they give -1 there.
INSTANTIATE_TEST_SUITE_P(Table, ChoiceKeys,
                         ::testing::Values(KeyCase{"One", platform::vk::Digit0 + 1, kThree, 0},
                                           KeyCase{"Three", platform::vk::Digit0 + 3, kThree, 2},
                                           KeyCase{"FourOfThree", platform::vk::Digit0 + 4, kThree, -1},
                                           KeyCase{"TwoSkipsTheDisabled", platform::vk::Digit0 + 2, kGap, 2},
                                           KeyCase{"NumpadTwo", platform::vk::Numpad0 + 2, kGap, 2},
                                           KeyCase{"ZeroIsTheTenth", platform::vk::Digit0, kAll, 9},
                                           KeyCase{"NumpadZeroIsTheTenth", platform::vk::Numpad0, kAll, 9},
                                           KeyCase{"NumpadMultiplyIsTheTenth", 106, kAll, 9},
                                           KeyCase{"TheCodeAfterNineIsTheTenth", 58, kAll, 9},
                                           KeyCase{"TenthOfThree", platform::vk::Digit0, kThree, -1},
                                           KeyCase{"ALetter", 'A', kAll, -1},
                                           KeyCase{"Return", platform::vk::Return, kAll, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tsumugi
