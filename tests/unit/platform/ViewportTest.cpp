// Placement of the client frame in windows and screens, and the mapping of output pixels to the game area.
#include <gtest/gtest.h>

#include "platform/Viewport.h"

namespace tsumugi::platform {
namespace {

struct PlacementCase {
    const char* name;
    int gameW, gameH, menuH, outW, outH;
    ViewportScaling scaling;
    ViewportRect expected;
};

class ViewportPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(ViewportPlacement, FramePlacedCentredWithAspectKept) {
    const PlacementCase& c = GetParam();
    const Viewport v = ComputeViewport(c.gameW, c.gameH, c.menuH, c.outW, c.outH, c.scaling);
    EXPECT_EQ(v.frame.x, c.expected.x);
    EXPECT_EQ(v.frame.y, c.expected.y);
    EXPECT_EQ(v.frame.width, c.expected.width);
    EXPECT_EQ(v.frame.height, c.expected.height);
    EXPECT_EQ(v.Empty(), c.expected.width == 0);
}

constexpr auto kSmooth = ViewportScaling::Smooth;
constexpr auto kInteger = ViewportScaling::IntegerOnly;

INSTANTIATE_TEST_SUITE_P(
    Cases, ViewportPlacement,
    ::testing::Values(
        // Windowed: the window is exactly menu strip + game area, then the player doubles it.
        PlacementCase{"WindowedOneToOne", 800, 600, 20, 800, 620, kSmooth, {0, 0, 800, 620}},
        PlacementCase{"WindowedDoubled", 800, 600, 20, 1600, 1240, kSmooth, {0, 0, 1600, 1240}},
        // A window wider than the picture gets bars left and right, a taller one above and below.
        PlacementCase{"WiderWindow", 800, 600, 0, 1920, 1080, kSmooth, {240, 0, 1440, 1080}},
        PlacementCase{"TallerWindow", 800, 600, 0, 800, 1000, kSmooth, {0, 200, 800, 600}},
        PlacementCase{"WiderWindowWithMenu", 640, 480, 20, 1000, 500, kSmooth, {180, 0, 640, 500}},
        // Full screen on a 5:4 desktop: width-limited, bars above and below.
        PlacementCase{"FullScreenFiveFour", 800, 600, 0, 1280, 1024, kSmooth, {0, 32, 1280, 960}},
        PlacementCase{"ShrunkWindow", 800, 600, 0, 400, 300, kSmooth, {0, 0, 400, 300}},
        // Integer-only: the largest whole factor, or a smooth fit when not even 1 fits.
        PlacementCase{"IntegerOneFits", 800, 600, 0, 1920, 1080, kInteger, {560, 240, 800, 600}},
        PlacementCase{"IntegerTwoFits", 640, 480, 0, 1920, 1080, kInteger, {320, 60, 1280, 960}},
        PlacementCase{"IntegerWithMenu", 640, 480, 20, 1300, 1100, kInteger, {10, 50, 1280, 1000}},
        PlacementCase{"IntegerTooSmall", 800, 600, 0, 400, 300, kInteger, {0, 0, 400, 300}},
        // Nonsense sizes give an empty viewport instead of a division by zero.
        PlacementCase{"NoGameWidth", 0, 600, 0, 800, 600, kSmooth, {0, 0, 0, 0}},
        PlacementCase{"NegativeMenu", 800, 600, -1, 800, 600, kSmooth, {0, 0, 0, 0}},
        PlacementCase{"NoOutput", 800, 600, 20, 0, 620, kSmooth, {0, 0, 0, 0}},
        PlacementCase{"OutputTooSmallForAPixel", 800, 100, 0, 1, 1000, kSmooth, {0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

TEST(Viewport, GameAreaLiesBelowTheScaledMenuStrip) {
    const ViewportRect doubled = GameAreaRect(ComputeViewport(800, 600, 20, 1600, 1240, kSmooth));
    EXPECT_EQ(doubled.x, 0);
    EXPECT_EQ(doubled.y, 40);
    EXPECT_EQ(doubled.width, 1600);
    EXPECT_EQ(doubled.height, 1200);

    const ViewportRect full = GameAreaRect(ComputeViewport(800, 600, 0, 1920, 1080, kSmooth));
    EXPECT_EQ(full.x, 240);
    EXPECT_EQ(full.y, 0);
    EXPECT_EQ(full.width, 1440);
    EXPECT_EQ(full.height, 1080);
}

struct PointCase {
    const char* name;
    int outX, outY;
    int gameX, gameY;
};

class ViewportPoints : public ::testing::TestWithParam<PointCase> {};

// A window of 1600 x 1240 showing an 800 x 600 game area under a 20-row menu strip at twice the size.
TEST_P(ViewportPoints, WindowPixelMapsToGameArea) {
    const PointCase& c = GetParam();
    const auto p = OutputToGame(ComputeViewport(800, 600, 20, 1600, 1240, kSmooth), c.outX, c.outY);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->x, c.gameX);
    EXPECT_EQ(p->y, c.gameY);
}

INSTANTIATE_TEST_SUITE_P(Cases, ViewportPoints,
                         ::testing::Values(PointCase{"TopLeftOfMenuStrip", 0, 0, 0, -20},
                                           PointCase{"LastMenuRow", 5, 39, 2, -1},
                                           PointCase{"GameAreaOrigin", 0, 40, 0, 0},
                                           PointCase{"GameAreaMiddle", 801, 641, 400, 300},
                                           PointCase{"LastGamePixel", 1599, 1239, 799, 599},
                                           PointCase{"LeftOfAndAboveWindow", -10, -10, -5, -25},
                                           PointCase{"RightOfAndBelowWindow", 1600, 1240, 800, 600}),
                         [](const ::testing::TestParamInfo<PointCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(Viewport, PointsInTheBarsFallOutsideTheGameArea) {
    const Viewport v = ComputeViewport(800, 600, 0, 1920, 1080, kSmooth);  // bars 240 wide left and right
    const auto left = OutputToGame(v, 100, 500);
    const auto right = OutputToGame(v, 1800, 500);
    const auto firstInside = OutputToGame(v, 240, 0);
    const auto lastInside = OutputToGame(v, 1679, 1079);
    ASSERT_TRUE(left && right && firstInside && lastInside);
    EXPECT_LT(left->x, 0);
    EXPECT_GE(right->x, 800);
    EXPECT_EQ(firstInside->x, 0);
    EXPECT_EQ(firstInside->y, 0);
    EXPECT_EQ(lastInside->x, 799);
    EXPECT_EQ(lastInside->y, 599);
}

TEST(Viewport, EmptyViewportMapsNothing) {
    const Viewport v = ComputeViewport(800, 600, 20, 0, 0, kSmooth);
    EXPECT_FALSE(OutputToGame(v, 10, 10).has_value());
    EXPECT_FALSE(GameToOutput(v, 10, 10).has_value());
    EXPECT_EQ(GameAreaRect(v).width, 0);
}

// Every output pixel maps into the game area exactly when it lies in the game-area rectangle, whatever
// the factor, including odd ones where rows of the menu strip and the game area share rounding.
TEST(Viewport, GameAreaRectAndPointMappingAgreeOnEveryPixel) {
    struct Shape {
        int gameW, gameH, menuH, outW, outH;
        ViewportScaling scaling;
    };
    const Shape shapes[] = {
        {80, 60, 4, 250, 170, kSmooth}, {80, 60, 3, 97, 131, kSmooth}, {64, 48, 8, 200, 200, kInteger},
        {80, 60, 0, 203, 99, kSmooth},  {80, 60, 5, 41, 33, kSmooth},
    };
    for (const Shape& s : shapes) {
        const Viewport v = ComputeViewport(s.gameW, s.gameH, s.menuH, s.outW, s.outH, s.scaling);
        ASSERT_FALSE(v.Empty());
        const ViewportRect g = GameAreaRect(v);
        for (int y = -2; y < s.outH + 2; ++y) {
            for (int x = -2; x < s.outW + 2; ++x) {
                const auto p = OutputToGame(v, x, y);
                ASSERT_TRUE(p.has_value());
                const bool inRect = x >= g.x && x < g.x + g.width && y >= g.y && y < g.y + g.height;
                const bool inGame = p->x >= 0 && p->x < s.gameW && p->y >= 0 && p->y < s.gameH;
                ASSERT_EQ(inRect, inGame) << "output " << x << "," << y << " in " << s.outW << "x" << s.outH;
            }
        }
    }
}

// game -> window -> game gives every pixel back whenever the picture is not shrunk.
TEST(Viewport, RoundTripGivesEveryGamePixelBack) {
    const Viewport viewports[] = {
        ComputeViewport(800, 600, 20, 800, 620, kSmooth),    // windowed, 1:1
        ComputeViewport(800, 600, 20, 1600, 1240, kSmooth),  // windowed, doubled
        ComputeViewport(800, 600, 0, 1920, 1080, kSmooth),   // full screen, factor 1.8
        ComputeViewport(800, 600, 20, 1013, 911, kSmooth),   // a player-sized window, odd factor
        ComputeViewport(640, 480, 0, 1920, 1080, kInteger),  // integer-only, factor 2
    };
    for (const Viewport& v : viewports) {
        const ViewportRect g = GameAreaRect(v);
        for (int y = -v.menuHeight; y < v.gameHeight; ++y) {
            for (int x = 0; x < v.gameWidth; ++x) {
                const auto out = GameToOutput(v, x, y);
                ASSERT_TRUE(out.has_value());
                if (y >= 0) {
                    ASSERT_TRUE(out->x >= g.x && out->x < g.x + g.width && out->y >= g.y &&
                                out->y < g.y + g.height);
                }
                const auto back = OutputToGame(v, out->x, out->y);
                ASSERT_TRUE(back.has_value());
                ASSERT_EQ(back->x, x) << "frame " << v.frame.width << "x" << v.frame.height;
                ASSERT_EQ(back->y, y) << "frame " << v.frame.width << "x" << v.frame.height;
            }
        }
    }
}

}  // namespace
}  // namespace tsumugi::platform
