// The pixel arithmetic of glyph drawing on hand-drawn scratch pictures: coverage levels to alpha, the
// double-size box filter and the edge filter with their corner and stroke rules.
#include "text/GlyphFilters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tsumugi {
namespace {

// A scratch bitmap whose bottom rows are `rows` ('#' ink), column 0 at the left.
GlyphScratch ScratchFromRows(const std::vector<std::string>& rows) {
    GlyphScratch scratch;
    const int top = kGlyphScratchSide - static_cast<int>(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            if (rows[r][c] == '#') scratch.Set(static_cast<int>(c), top + static_cast<int>(r), 0xFF);
        }
    }
    return scratch;
}

TEST(LevelToAlphaTest, MapsTheSixtyFiveLevelsOntoZeroTo255) {
    const std::pair<int, int> cases[] = {{64, 255}, {32, 127}, {1, 3}, {0, 0}, {63, 251}, {16, 63}};
    for (const auto& [level, alpha] : cases)
        EXPECT_EQ(LevelToAlpha(level), alpha) << "level " << level;
}

struct FilterCase {
    const char* name;
    int height;
    std::vector<std::string> drawing;  // the cell's rows in the scratch, 2 x height for the box filter
    std::vector<int> alpha;            // height x height, row-major
};

void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.name;
}

class BoxFilterTest : public testing::TestWithParam<FilterCase> {};

TEST_P(BoxFilterTest, GivesTheExpectedCell) {
    const FilterCase& c = GetParam();
    std::vector<uint8_t> alpha;
    BoxFilter(ScratchFromRows(c.drawing), c.height, alpha);
    EXPECT_EQ(std::vector<int>(alpha.begin(), alpha.end()), c.alpha);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, BoxFilterTest,
    testing::Values(
        // Each full block of a 2 x 2 square is an outer corner of it: cut to three quarters.
        FilterCase{
            "OuterCornersOfASquare",
            4,
            {"........", "........", "..####..", "..####..", "..####..", "..####..", "........", "........"},
            {0, 0, 0, 0, 0, 191, 191, 0, 0, 191, 191, 0, 0, 0, 0, 0}},
        // A stroke one block high or wide keeps its ends whole.
        FilterCase{
            "StrokeOneBlockHigh",
            4,
            {"........", "........", "########", "########", "........", "........", "........", "........"},
            {0, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0}},
        FilterCase{
            "StrokeOneBlockWide",
            4,
            {"..##....", "..##....", "..##....", "..##....", "..##....", "..##....", "..##....", "..##...."},
            {0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0}},
        // The empty block inside the corner of an L is raised by a quarter; the values above and to
        // the left of it are the ones already cut in the same pass.
        FilterCase{
            "InnerCornerRaised",
            4,
            {"####....", "####....", "##......", "##......", "........", "........", "........", "........"},
            {255, 191, 0, 0, 191, 63, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        FilterCase{"PartlyCoveredBlocks", 2, {"##..", "....", "..#.", "...."}, {127, 0, 0, 63}}));

class EdgeFilterTest : public testing::TestWithParam<FilterCase> {};

TEST_P(EdgeFilterTest, GivesTheExpectedCell) {
    const FilterCase& c = GetParam();
    std::vector<uint8_t> alpha;
    EdgeFilter(ScratchFromRows(c.drawing), c.height, alpha);
    EXPECT_EQ(std::vector<int>(alpha.begin(), alpha.end()), c.alpha);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, EdgeFilterTest,
    testing::Values(FilterCase{"OuterCornersOfASquare",
                               4,
                               {"....", ".##.", ".##.", "...."},
                               {0, 0, 0, 0, 0, 170, 170, 0, 0, 170, 170, 0, 0, 0, 0, 0}},
                    // The corner of an L: the background in it becomes 85; the one-pixel-high arm
                    // keeps 255; in column 0 the tests to the left are not made.
                    FilterCase{"InnerCornerAndThinArm",
                               4,
                               {"###.", "#...", "#...", "...."},
                               {255, 255, 255, 0, 255, 85, 0, 0, 170, 0, 0, 0, 0, 0, 0, 0}},
                    // A line one pixel high keeps 255 above the bottom row ...
                    FilterCase{"ThinLineAboveTheBottom",
                               4,
                               {"....", "....", ".##.", "...."},
                               {0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0, 0}},
                    // ... but on the bottom row the test below is not made and its ends are corners.
                    FilterCase{"ThinLineOnTheBottomRow",
                               4,
                               {"....", "....", "....", ".##."},
                               {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 170, 170, 0}}));

TEST(GlyphScratchTest, DrawsOnlyInsideTheBitmap) {
    GlyphRaster glyph;
    glyph.left = -1;
    glyph.top = 0;
    glyph.width = 3;
    glyph.rows = 2;
    glyph.levels = {1, 1, 1, 0, 1, 0};
    GlyphScratch scratch;
    scratch.Draw(glyph, kGlyphScratchSide - 1);  // the second row falls below the bitmap
    EXPECT_TRUE(scratch.Ink(0, 79));
    EXPECT_TRUE(scratch.Ink(1, 79));
    EXPECT_FALSE(scratch.Ink(2, 79));
    EXPECT_FALSE(scratch.Ink(-1, 79));
    EXPECT_FALSE(scratch.Ink(0, 80));
}

}  // namespace
}  // namespace tsumugi
