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

namespace tsumugi::platform {
namespace {

// Frames larger than the game area, as full screen presents them, on a 1920 x 1080 screen.
FrameLayout Centred1024() {  // a 1024 x 768 mode with the game area in the middle and black borders
    return FrameLayout{1024, 768, 0, 112, 84, 800, 600, 800, 600};
}
FrameLayout Stretched1920() {  // a 1920 x 1200 mode with the game area stretched twice into the middle
    return FrameLayout{1920, 1200, 0, 160, 0, 1600, 1200, 800, 600};
}

TEST(ViewportLayout, LetterboxedFrameLargerThanTheGameAreaMapsThroughItsBorders) {
    const Viewport v = ComputeViewport(Centred1024(), 1920, 1080, ViewportScaling::Smooth);
    // 1024 x 768 scaled by 1080 / 768 = 1.40625 into the middle of the screen.
    EXPECT_EQ(v.frame.x, 240);
    EXPECT_EQ(v.frame.width, 1440);
    EXPECT_EQ(v.frame.height, 1080);
    const ViewportRect g = GameAreaRect(v);
    EXPECT_EQ(g.x, 240 + 157);  // 112 × 1.40625 = 157.5: pixel 157's centre lies on the edge, inside
    EXPECT_EQ(g.y, 118);        // 84 × 1.40625 = 118.125
    EXPECT_EQ(g.width, 1125);   // 800 × 1.40625
    EXPECT_EQ(g.height, 844);   // 600 × 1.40625 = 843.75
    const auto corner = OutputToGame(v, g.x, g.y);
    const auto last = OutputToGame(v, g.x + g.width - 1, g.y + g.height - 1);
    const auto border = OutputToGame(v, 300, 50);  // the frame's black border above and left of the game
    const auto bar = OutputToGame(v, 100, 500);    // the screen's bar left of the frame
    ASSERT_TRUE(corner && last && border && bar);
    EXPECT_EQ(corner->x, 0);
    EXPECT_EQ(corner->y, 0);
    EXPECT_EQ(last->x, 799);
    EXPECT_EQ(last->y, 599);
    EXPECT_LT(border->x, 0);
    EXPECT_LT(border->y, 0);
    EXPECT_LT(bar->x, -100);
}

struct LayoutPointCase {
    const char* name;
    FrameLayout layout;
    int outW, outH;
    ViewportScaling scaling;
    int outX, outY;
    int gameX, gameY;
};

class LayoutPoints : public ::testing::TestWithParam<LayoutPointCase> {};

TEST_P(LayoutPoints, ScreenPixelMapsToTheGameArea) {
    const LayoutPointCase& c = GetParam();
    const auto p = OutputToGame(ComputeViewport(c.layout, c.outW, c.outH, c.scaling), c.outX, c.outY);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->x, c.gameX);
    EXPECT_EQ(p->y, c.gameY);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutPoints,
    ::testing::Values(
        // The centred frame on a screen of its own size: one pixel is one pixel, shifted by the borders.
        LayoutPointCase{"CentredOneToOne", Centred1024(), 1024, 768, kSmooth, 112 + 400, 84 + 300, 400, 300},
        // Stretched twice and then shown at 0.9 (1920 x 1200 into 1920 x 1080: 1728 wide from x = 96):
        // each game pixel covers 1.8 screen pixels.
        LayoutPointCase{"StretchedTopLeft", Stretched1920(), 1920, 1080, kSmooth, 96 + 144, 0, 0, 0},
        LayoutPointCase{"StretchedMiddle", Stretched1920(), 1920, 1080, kSmooth, 960, 540, 400, 300},
        LayoutPointCase{"StretchedLastPixel", Stretched1920(), 1920, 1080, kSmooth, 96 + 144 + 1439, 1079,
                        799, 599},
        LayoutPointCase{"StretchedBorderLeft", Stretched1920(), 1920, 1080, kSmooth, 96 + 100, 500, -25, 278},
        // Integer-only: the 1024 x 768 frame at twice its size on a 2560 x 1600 screen.
        LayoutPointCase{"IntegerTwice", Centred1024(), 2560, 1600, kInteger, 256 + 224, 32 + 168, 0, 0},
        LayoutPointCase{"IntegerTwiceMiddle", Centred1024(), 2560, 1600, kInteger, 256 + 224 + 801,
                        32 + 168 + 601, 400, 300},
        // Integer-only on a screen too small for a whole factor falls back to a smooth fit.
        LayoutPointCase{"IntegerTooSmall", Stretched1920(), 1920, 1080, kInteger, 960, 540, 400, 300}),
    [](const ::testing::TestParamInfo<LayoutPointCase>& info) { return std::string(info.param.name); });

// game -> screen -> game gives every pixel back for the full-screen layouts, and the game-area rectangle
// holds exactly the screen pixels that map into the game area.
TEST(ViewportLayout, RoundTripsAndTheGameRectangleAgreeForFullScreenLayouts) {
    const Viewport viewports[] = {
        ComputeViewport(Centred1024(), 1920, 1080, kSmooth),
        ComputeViewport(Stretched1920(), 1920, 1080, kSmooth),
        ComputeViewport(Stretched1920(), 2560, 1440, kSmooth),
        ComputeViewport(Centred1024(), 2560, 1600, kInteger),
    };
    for (const Viewport& v : viewports) {
        ASSERT_FALSE(v.Empty());
        const ViewportRect g = GameAreaRect(v);
        for (int y = 0; y < 600; y += 7) {
            for (int x = 0; x < 800; ++x) {
                const auto out = GameToOutput(v, x, y);
                ASSERT_TRUE(out.has_value());
                ASSERT_TRUE(out->x >= g.x && out->x < g.x + g.width && out->y >= g.y &&
                            out->y < g.y + g.height);
                const auto back = OutputToGame(v, out->x, out->y);
                ASSERT_EQ(back->x, x) << "frame " << v.frame.width << "x" << v.frame.height;
                ASSERT_EQ(back->y, y) << "frame " << v.frame.width << "x" << v.frame.height;
            }
        }
        for (int y = v.frame.y - 2; y < v.frame.y + v.frame.height + 2; y += 3) {
            for (int x = v.frame.x - 2; x < v.frame.x + v.frame.width + 2; ++x) {
                const auto p = OutputToGame(v, x, y);
                const bool inRect = x >= g.x && x < g.x + g.width && y >= g.y && y < g.y + g.height;
                const bool inGame = p->x >= 0 && p->x < 800 && p->y >= 0 && p->y < 600;
                ASSERT_EQ(inRect, inGame) << "screen " << x << "," << y;
            }
        }
    }
}

TEST(ViewportLayout, LayoutsThatCannotBeRightShowNothing) {
    const FrameLayout bad[] = {
        FrameLayout{1024, 768, 0, 300, 84, 800, 600, 800, 600},    // game area beyond the frame's right edge
        FrameLayout{1024, 768, 100, 112, 84, 800, 600, 800, 600},  // menu strip taller than the rows above
        FrameLayout{1024, 768, 0, -1, 84, 800, 600, 800, 600},
        FrameLayout{1024, 768, 0, 112, 84, 800, 600, 0, 600},
        FrameLayout{1 << 20, 768, 0, 112, 84, 800, 600, 800, 600},
    };
    for (const FrameLayout& l : bad) {
        EXPECT_FALSE(ValidFrameLayout(l));
        EXPECT_TRUE(ComputeViewport(l, 1920, 1080, kSmooth).Empty());
    }
    EXPECT_TRUE(ValidFrameLayout(PlainFrameLayout(800, 600, 20)));
    EXPECT_TRUE(ValidFrameLayout(Centred1024()));
    EXPECT_TRUE(ValidFrameLayout(Stretched1920()));
}

// Pointer positions far outside any window stay ordered and never overflow.
TEST(ViewportLayout, FarAwayPointsStayFarAway) {
    const Viewport v = ComputeViewport(Stretched1920(), 1920, 1080, kSmooth);
    const auto farLeft = OutputToGame(v, -2000000000, -2000000000);
    const auto farRight = OutputToGame(v, 2000000000, 2000000000);
    ASSERT_TRUE(farLeft && farRight);
    EXPECT_LT(farLeft->x, -1000);
    EXPECT_LT(farLeft->y, -1000);
    EXPECT_GT(farRight->x, 1800);
    EXPECT_GT(farRight->y, 1600);
}

}  // namespace
}  // namespace tsumugi::platform
