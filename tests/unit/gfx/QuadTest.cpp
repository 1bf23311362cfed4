// Textured quads with vertex colours: the template maps texels one to one, the vertex colour's alpha
// mixes texture and colour, both triangles together cover each pixel exactly once, and quads far off
// the frame or without a texture are harmless.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "gfx/Blend.h"
#include "gfx/QuadDraw.h"
#include "gfx/SpriteDraw.h"

namespace tsumugi::test {
namespace {

struct TestFrame {
    TestFrame(int w, int h) : pixels(static_cast<size_t>(w) * h, 0xFF204060u), width(w), height(h) {}
    FrameSurface Surface() { return FrameSurface{pixels.data(), width, height, static_cast<size_t>(width)}; }
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    std::vector<uint32_t> pixels;
    int width;
    int height;
};

// 16 × 8 texels, each different, some partly transparent.
Texture Pattern() {
    auto t = Texture::Create(9, 5);  // texture 16 × 8
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            const uint32_t alpha = (x + y) % 3 == 0 ? 0x80u : 0xFFu;
            t->MutableRow(y)[x] = (alpha << 24) | static_cast<uint32_t>(x * 16 << 8 | y * 30 << 16 | 7);
        }
    }
    t->TouchedAll();
    return *t;
}

Quad RectQuad(float left, float top, float right, float bottom, uint32_t colour = 0xFFFFFFFF) {
    Quad q = QuadTemplate();
    SetRect(q, left, top, right, bottom);
    SetDiffuse(q, colour);
    return q;
}

TEST(Quad, TemplateAtTheTextureSizeCopiesTexelsOneToOne) {
    const Texture t = Pattern();
    TestFrame quad(40, 30), sprite(40, 30);
    DrawQuad(quad.Surface(), RectQuad(5, 7, 5 + 16, 7 + 8), &t);
    DrawSprite(sprite.Surface(), t, 5, 7, 0xFFFFFFFF);
    EXPECT_EQ(quad.pixels, sprite.pixels);
}

TEST(Quad, TheVertexAlphaMixesTextureAndVertexColour) {
    const Texture t = Pattern();
    for (uint32_t colour : {0x80FF0000u, 0x00FFFFFFu, 0xFF00FF00u}) {
        TestFrame frame(20, 10);
        DrawQuad(frame.Surface(), RectQuad(0, 0, 16, 8, colour), &t);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 16; ++x) {
                const uint32_t expected =
                    blend::Over(blend::DiffuseAlphaMix(t.At(x, y), colour), 0xFF204060u);
                ASSERT_EQ(frame.At(x, y), expected)
                    << std::hex << colour << std::dec << " at " << x << "," << y;
            }
        }
        EXPECT_EQ(frame.At(16, 0), 0xFF204060u);
    }
}

TEST(Quad, StretchedQuadsSampleTheNearestTexel) {
    const Texture t = Pattern();
    TestFrame frame(40, 20);
    DrawQuad(frame.Surface(), RectQuad(0, 0, 32, 16), &t);  // every texel twice in each direction
    TestFrame one(40, 20);
    DrawQuad(one.Surface(), RectQuad(0, 0, 16, 8), &t);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(frame.At(x, y), one.At(x / 2, y / 2)) << x << "," << y;
    }
}

TEST(Quad, TrianglesCoverEachPixelOfTheQuadOnce) {
    // A uniform half-transparent texture: a pixel blended twice would come out darker.
    auto t = Texture::Create(7, 7);
    for (int y = 0; y < 8; ++y)
        std::fill_n(t->MutableRow(y), 8, 0x80FFFFFFu);
    t->TouchedAll();
    Quad q = RectQuad(3, 2, 13, 9);
    q[3].u = 0.999f;  // no longer a plain rectangle: drawn as two triangles
    q[0].diffuse = 0xFEFFFFFF;
    TestFrame frame(16, 12);
    DrawQuad(frame.Surface(), q, &*t);
    const uint32_t once = blend::Over(0x80FFFFFFu, 0xFF204060u);
    const uint32_t almostOnce = blend::Over(blend::DiffuseAlphaMix(0x80FFFFFFu, 0xFEFFFFFF), 0xFF204060u);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool inside = x >= 3 && x < 13 && y >= 2 && y < 9;
            const uint32_t p = frame.At(x, y);
            if (!inside)
                ASSERT_EQ(p, 0xFF204060u) << x << "," << y;
            else
                ASSERT_TRUE(p == once || p == almostOnce)
                    << std::hex << p << std::dec << " at " << x << "," << y;
        }
    }
}

TEST(Quad, VertexColoursAreInterpolated) {
    auto t = Texture::Create(7, 7);
    for (int y = 0; y < 8; ++y)
        std::fill_n(t->MutableRow(y), 8, 0xFFFFFFFFu);
    t->TouchedAll();
    Quad q = RectQuad(0, 0, 10, 10);
    // Transparent black on the left, opaque white on the right: the texture shows through more and
    // more towards the right.
    q[0].diffuse = q[1].diffuse = 0x00000000u;
    q[2].diffuse = q[3].diffuse = 0xFFFFFFFFu;
    TestFrame frame(12, 12);
    for (auto& p : frame.pixels)
        p = 0xFF000000u;
    DrawQuad(frame.Surface(), q, &*t);
    EXPECT_EQ(frame.At(0, 5), 0xFF000000u);
    uint32_t previous = 0;
    for (int x = 1; x < 10; ++x) {
        const uint32_t red = (frame.At(x, 5) >> 16) & 0xFF;
        EXPECT_GT(red, previous) << x;
        previous = red;
    }
}

TEST(Quad, OffFrameHugeAndMissingTexturesAreHarmless) {
    const Texture t = Pattern();
    TestFrame frame(10, 10);
    const auto before = frame.pixels;
    DrawQuad(frame.Surface(), RectQuad(-100, -100, -50, -50), &t);
    DrawQuad(frame.Surface(), RectQuad(0, 0, 10, 10), nullptr);
    Quad nan = RectQuad(0, 0, 10, 10);
    nan[3].x = std::numeric_limits<float>::quiet_NaN();
    DrawQuad(frame.Surface(), nan, &t);
    EXPECT_EQ(frame.pixels, before);
    DrawQuad(frame.Surface(), RectQuad(-1e9f, -1e9f, 1e9f, 1e9f), &t);  // clipped to the frame
}

}  // namespace
}  // namespace tsumugi::test
