// Slots and sprites: where a slot's picture lands (position, offsets, shift, display offsets), colour 0
// hiding it, scaled draws and the horizontal squeeze of entrances and exits, and that drawing a
// texture gives exactly the per-pixel composition.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "gfx/Blend.h"
#include "gfx/BmpImage.h"
#include "gfx/DdsImage.h"
#include "gfx/DisplayGeometry.h"
#include "gfx/OrderedLayerSlot.h"
#include "gfx/SpriteDraw.h"
#include "gfx/TextureFactory.h"

namespace tsumugi::test {
namespace {

using Bytes = std::vector<uint32_t>;

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kRed = 0xFFFF0000u;

// An opaque frame to draw onto.
struct TestFrame {
    TestFrame(int w, int h, uint32_t fill = kBlack)
        : pixels(static_cast<size_t>(w) * h, fill), width(w), height(h) {}
    FrameSurface Surface() { return FrameSurface{pixels.data(), width, height, static_cast<size_t>(width)}; }
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // The first and last column of row y holding `colour`; {-1, -1} when none does.
    std::pair<int, int> Span(int y, uint32_t colour) const {
        int first = -1, last = -1;
        for (int x = 0; x < width; ++x) {
            if (At(x, y) != colour) continue;
            if (first < 0) first = x;
            last = x;
        }
        return {first, last};
    }
    std::vector<uint32_t> pixels;
    int width;
    int height;
};

std::vector<uint8_t> Picture(int width, int height, uint32_t argb, bool withMask = false) {
    ArgbImage image{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, argb)};
    std::vector<uint8_t> bytes(BmpFileSize(width, height, 24) + BmpFileSize(width, height, 8));
    bytes.resize(WritePicture(image, withMask, bytes).value());
    return bytes;
}

class DisplayOffsets {
  public:
    DisplayOffsets(int x, int y) { g_DisplayOffsetX = x, g_DisplayOffsetY = y; }
    ~DisplayOffsets() { g_DisplayOffsetX = g_DisplayOffsetY = 0; }
};

struct PositionCase {
    int x, y, offsetX, offsetY, shiftX, shiftY, displayX, displayY;
    int left, top;  // where the picture's top-left pixel lands
};
class SlotPosition : public ::testing::TestWithParam<PositionCase> {};
TEST_P(SlotPosition, AddsPositionOffsetsShiftAndDisplayOffsets) {
    const PositionCase c = GetParam();
    DisplayOffsets display(c.displayX, c.displayY);
    LayerSlot slot;
    ASSERT_TRUE(slot.LoadPlain(Picture(3, 2, kRed)));
    slot.SetPosition(c.x, c.y);
    slot.SetOffsets(c.offsetX, c.offsetY);
    slot.SetShift(c.shiftX, c.shiftY);
    EXPECT_EQ(slot.DrawPosition(), (std::array<float, 3>{float(c.left), float(c.top), 0.0f}));
    TestFrame frame(64, 48);
    slot.Draw(frame.Surface(), 0xFFFFFFFF);
    EXPECT_EQ(frame.At(c.left, c.top), kRed);
    EXPECT_EQ(frame.At(c.left + 2, c.top + 1), kRed);
    EXPECT_EQ(frame.At(c.left + 3, c.top + 1), kBlack);  // the transparent rest of the texture
    EXPECT_EQ(frame.At(c.left - 1, c.top), kBlack);
    EXPECT_EQ(frame.At(c.left, c.top - 1), kBlack);
}
INSTANTIATE_TEST_SUITE_P(Slot, SlotPosition,
                         ::testing::Values(PositionCase{5, 6, 0, 0, 0, 0, 0, 0, 5, 6},
                                           PositionCase{5, 6, 10, 3, 0, 0, 0, 0, 15, 9},
                                           PositionCase{5, 6, 10, 3, -2, 4, 0, 0, 13, 13},
                                           PositionCase{-20, 6, 30, 0, 0, 0, 7, 11, 17, 17},
                                           PositionCase{1, 1, 0, 0, 0, 0, 0, 0, 1, 1}));

TEST(Slot, ColourZeroHidesAndTheColourTints) {
    LayerSlot slot;
    slot.LoadPlain(Picture(2, 2, 0xFFFFFFFF));
    TestFrame frame(8, 8);
    slot.DrawIfVisible(frame.Surface());
    EXPECT_EQ(frame.At(0, 0), kBlack);
    slot.Draw(frame.Surface(), 0);
    EXPECT_EQ(frame.At(0, 0), kBlack);
    slot.Draw(frame.Surface(), 0xFF7F7F7F);
    EXPECT_EQ(frame.At(1, 1), 0xFF7F7F7F);
    EXPECT_EQ(slot.Colour(), 0xFF7F7F7Fu);
}

TEST(Slot, ClearForgetsEverythingAndReleaseKeepsTheName) {
    OrderedLayerSlot slot;
    slot.SetName("CG\\ST01");
    slot.Load(Picture(300, 10, kRed, true));
    slot.SetPosition(4, 5);
    slot.SetPriority(2);
    slot.ReleaseTextures();
    EXPECT_FALSE(slot.HasTexture());
    EXPECT_EQ(slot.Name(), "CG\\ST01");
    EXPECT_EQ(slot.TextureWidth(), 512);
    EXPECT_EQ(slot.X(), 4);
    slot.Clear();
    EXPECT_EQ(slot.Name(), "");
    EXPECT_EQ(slot.TextureWidth(), 0);
    EXPECT_EQ(slot.X(), 0);
    EXPECT_EQ(slot.Priority(), 2);  // the order belongs to the layer code
}

TEST(Slot, NamesAreKeptToTheirLimitAndBadPicturesLeaveNoTexture) {
    LayerSlot slot;
    slot.SetNameAndLoad(std::string(400, 'A'), std::vector<uint8_t>(20, 0));
    EXPECT_EQ(slot.Name().size(), LayerSlot::kMaxNameBytes);
    EXPECT_FALSE(slot.HasTexture());
    EXPECT_EQ(slot.PictureWidth(), 0);
    TestFrame frame(4, 4);
    slot.Draw(frame.Surface(), 0xFFFFFFFF);  // nothing to draw, nothing breaks
    EXPECT_EQ(frame.At(0, 0), kBlack);
}

TEST(Slot, ScaleAppliesToPositionAndSize) {
    OrderedLayerSlot slot;
    slot.LoadAny(Picture(4, 4, kRed), PictureKind::Plain);
    slot.SetPosition(5, 3);
    slot.SetScale(2.0f, 3.0f);
    TestFrame frame(40, 40);
    slot.Draw(frame.Surface(), 0xFFFFFFFF);
    // The texture is 8 × 8 (picture 4 × 4 in its corner), drawn from (10, 9) scaled 2 × 3.
    EXPECT_EQ(frame.Span(9, kRed), (std::pair{10, 17}));
    EXPECT_EQ(frame.Span(20, kRed), (std::pair{10, 17}));
    EXPECT_EQ(frame.Span(21, kRed), (std::pair{-1, -1}));
    EXPECT_EQ(frame.Span(8, kRed), (std::pair{-1, -1}));
}

struct SqueezeCase {
    int a, b, offsetX, x, displayX;
    int first, last;  // opaque columns after the squeeze
};
class SqueezeX : public ::testing::TestWithParam<SqueezeCase> {};
TEST_P(SqueezeX, ScalesAboutColumn400) {
    const SqueezeCase c = GetParam();
    DisplayOffsets display(c.displayX, 0);
    OrderedLayerSlot slot;
    slot.Load(Picture(400, 4, kRed, true));  // texture 512 wide, picture in columns 0..399
    slot.SetPosition(c.x, 0);
    slot.SetOffsets(c.offsetX, 0);
    slot.SetColour(0xFFFFFFFF);
    TestFrame frame(1200, 4);
    slot.DrawScaledX(frame.Surface(), c.a, c.b);
    EXPECT_EQ(frame.Span(1, kRed), (std::pair{c.first, c.last}));
    EXPECT_EQ(slot.ScaleX(), 1.0f);
}
// Full width is the ordinary position; half width about 400 of a picture spanning 200..599 gives
// 300..499; a character standing 100 further right squeezes about its own middle.
INSTANTIATE_TEST_SUITE_P(
    Slot, SqueezeX,
    ::testing::Values(SqueezeCase{4, 4, 200, 0, 0, 200, 599}, SqueezeCase{1, 2, 200, 0, 0, 300, 499},
                      SqueezeCase{1, 2, 200, 100, 0, 400, 599}, SqueezeCase{1, 4, 200, 0, 0, 350, 449},
                      SqueezeCase{1, 2, 200, 0, 112, 412, 611}, SqueezeCase{0, 4, 200, 0, 0, -1, -1}));

TEST(Sprite, DrawingEqualsThePerPixelComposition) {
    std::mt19937 rng(99);
    std::uniform_int_distribution<uint32_t> any;
    std::uniform_int_distribution<int> kind(0, 3);
    auto texture = Texture::Create(37, 23);
    for (int y = 0; y < 23; ++y) {
        for (int x = 0; x < 37; ++x) {
            const uint32_t rgb = any(rng) & 0xFFFFFF;
            const int k = (x > 10 && x < 20) ? 1 : kind(rng);  // an opaque band for the copy path
            texture->MutableRow(y)[x] = k == 0 ? rgb : k == 1 ? (rgb | 0xFF000000u) : any(rng);
        }
    }
    texture->Touched({0, 0, 37, 23});
    for (uint32_t colour : {0xFFFFFFFFu, 0x90FFC080u}) {
        for (auto [px, py] : {std::pair{3, 4}, std::pair{-9, -5}, std::pair{50, 30}}) {
            TestFrame frame(64, 48);
            for (auto& p : frame.pixels)
                p = any(rng) | 0xFF000000u;
            TestFrame expected = frame;
            for (int y = 0; y < 64 - 16; ++y) {
                for (int x = 0; x < 64; ++x) {
                    const int tx = x - px, ty = y - py;
                    if (tx < 0 || ty < 0 || tx >= texture->Width() || ty >= texture->Height()) continue;
                    uint32_t& p = expected.pixels[static_cast<size_t>(y) * 64 + x];
                    p = blend::Over(blend::Modulate(texture->At(tx, ty), colour), p);
                }
            }
            DrawSprite(frame.Surface(), *texture, float(px), float(py), colour);
            EXPECT_EQ(frame.pixels, expected.pixels)
                << std::hex << colour << std::dec << " at " << px << "," << py;
        }
    }
}

// A texture whose texel (x, y) is texel(x, y).
template <class Texel>
Texture Filled(int width, int height, Texel texel) {
    auto texture = Texture::Create(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            texture->MutableRow(y)[x] = texel(x, y);
    }
    texture->Touched({0, 0, width, height});
    return std::move(*texture);
}

// Drawing a scene at once leaves out what later opaque sprites cover; the frame must come out as
// drawing the sprites one by one makes it, whatever covers what (tinted, scaled, half-pixel or hidden
// sprites cover nothing; rows with holes; sprites reaching past the frame).
TEST(Sprite, DrawingAllAtOnceEqualsDrawingThemOneByOne) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<uint32_t> any;
    const Texture background = Filled(64, 48, [&](int, int) { return any(rng) | 0xFF000000u; });
    // Opaque rows whose top and bottom rows are half transparent.
    const Texture band = Filled(64, 12, [&](int, int y) {
        return (any(rng) & 0xFFFFFF) | ((y == 0 || y == 11) ? 0x80000000u : 0xFF000000u);
    });
    // Two opaque stretches per row, a transparent gap and a soft one between them.
    const Texture holes = Filled(40, 20, [&](int x, int) {
        const uint32_t rgb = any(rng) & 0xFFFFFF;
        if (x >= 10 && x < 15) return rgb;
        if (x >= 25 && x < 28) return rgb | 0x40000000u;
        return rgb | 0xFF000000u;
    });
    const Texture soft = Filled(30, 30, [&](int, int) { return any(rng); });
    const Texture wide = Filled(100, 10, [&](int, int) { return any(rng) | 0xFF000000u; });

    const std::vector<std::vector<Sprite>> scenes = {
        {{&background, 0, 0}, {&soft, 5, 5}, {&band, 0, 20}},
        {{&background, 0, 0}, {&holes, 3, 4}, {&soft, 10, 2}, {&holes, 20, 6}},
        {{&background, 0, 0}, {&soft, 5, 5}, {&band, 0, 20, 0xFF80FF80u}},
        {{&background, 0, 0}, {&band, 0, 20, 0xFFFFFFFFu, 1.5f, 1.5f}, {&soft, 1, 1}},
        {{&background, 0, 0}, {&soft, -7, 30}, {&wide, -20, 30}, {&band, 0, -6}},
        {{&background, 0, 0}, {&holes, 3, 4}, {&band, 0, 0, 0x00FFFFFFu}},
        {{&background, 0.5f, 0}, {&soft, 0, 0}, {&band, 0, 8}},
        {{&band, 0, 8}, {&background, 0, 0, 0x80FFFFFFu}, {&soft, 40, 40}},
    };
    for (size_t n = 0; n < scenes.size(); ++n) {
        TestFrame oneByOne(64, 48);
        for (auto& p : oneByOne.pixels)
            p = any(rng) | 0xFF000000u;
        TestFrame atOnce = oneByOne;
        for (const Sprite& s : scenes[n])
            DrawSprite(oneByOne.Surface(), *s.texture, s.x, s.y, s.colour, s.scaleX, s.scaleY);
        DrawSprites(atOnce.Surface(), scenes[n]);
        EXPECT_EQ(atOnce.pixels, oneByOne.pixels) << "scene " << n;
    }
}

}  // namespace
}  // namespace tsumugi::test
