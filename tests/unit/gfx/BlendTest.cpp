// The pixel formulas of composition: rounding, tinting by a slot's colour, laying over the frame, the
// quad's texture/vertex-colour mix, and the row functions' agreement with the per-pixel definitions.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "gfx/Blend.h"

namespace tsumugi::test {
namespace {

using namespace tsumugi::blend;

// Covers every product of two 8-bit channels, 0 to 255 × 255 = 65025. For example, x = 191 is
// 0.749 of 255, and (382 + 255) / 510 = 1.
TEST(Blend, Div255RoundsToTheNearestIntegerOverTheWholeProductRange) {
    for (uint32_t x = 0; x <= 255u * 255u; ++x) {
        // Round half up of x / 255, computed independently; x / 255 never falls exactly on a half.
        ASSERT_EQ(Div255(x), (2 * x + 255) / 510) << x;
    }
}

// Two packed ARGB inputs and the expected packed result; what names the case in the failure
// output.
struct PixelCase {
    const char* what;
    uint32_t a;
    uint32_t b;
    uint32_t expected;
};

class ModulateCases : public ::testing::TestWithParam<PixelCase> {};
TEST_P(ModulateCases, TintsEachChannel) {
    // Each channel, alpha included, is the product of the two inputs' channels divided by 255 with
    // rounding, so white leaves the texel and zero alpha clears it.
    EXPECT_EQ(Modulate(GetParam().a, GetParam().b), GetParam().expected) << GetParam().what;
}
INSTANTIATE_TEST_SUITE_P(
    Blend, ModulateCases,
    ::testing::Values(PixelCase{"white leaves the texel", 0x80402010, 0xFFFFFFFF, 0x80402010},
                      PixelCase{"half alpha halves alpha only", 0xFF804020, 0x80FFFFFF, 0x80804020},
                      // 128·127/255 = 63.75 → 64, 64·127/255 = 31.87 → 32, 32·127/255 = 15.94 → 16
                      PixelCase{"the dimming grey", 0xFF804020, 0xFF7F7F7F, 0xFF402010},
                      PixelCase{"transparent colour clears alpha", 0xFFFFFFFF, 0x00FFFFFF, 0x00FFFFFF},
                      PixelCase{"black colour", 0xFF123456, 0xFF000000, 0xFF000000}));

class OverCases : public ::testing::TestWithParam<PixelCase> {};
TEST_P(OverCases, LaysTheSourceOverTheFrame) {
    // a is the source and b the frame. The source alpha weights its own colour, the frame gets the
    // rest, and the alpha comes out 255 whatever the frame's alpha.
    EXPECT_EQ(Over(GetParam().a, GetParam().b), GetParam().expected) << GetParam().what;
}
// With alpha 1, white over black gives 255 × 1 / 255 = 1 in each channel. The last case shows that
// a frame alpha of 0 is ignored and the result is still 0xFF.
INSTANTIATE_TEST_SUITE_P(
    Blend, OverCases,
    ::testing::Values(PixelCase{"transparent source keeps the frame", 0x00FF0000, 0xFF0000FF, 0xFF0000FF},
                      PixelCase{"opaque source replaces it", 0xFFFF0000, 0xFF0000FF, 0xFFFF0000},
                      // red: 255·128/255 = 128; blue: 255·127/255 = 127
                      PixelCase{"half red over blue", 0x80FF0000, 0xFF0000FF, 0xFF80007F},
                      PixelCase{"alpha 1 barely tints", 0x01FFFFFF, 0xFF000000, 0xFF010101},
                      PixelCase{"the result is always opaque", 0x80000000, 0x00FFFFFF, 0xFF7F7F7F}));

class DiffuseCases : public ::testing::TestWithParam<PixelCase> {};
TEST_P(DiffuseCases, MixesTextureAndVertexColourByTheVertexAlpha) {
    // a is the texel and b the vertex colour. Vertex alpha 255 keeps the texel whole, alpha
    // included; 0 gives the vertex colour whole; between them each channel is weighted by that
    // alpha.
    EXPECT_EQ(DiffuseAlphaMix(GetParam().a, GetParam().b), GetParam().expected) << GetParam().what;
}
INSTANTIATE_TEST_SUITE_P(
    Blend, DiffuseCases,
    ::testing::Values(PixelCase{"opaque white shows the texture", 0x80123456, 0xFFFFFFFF, 0x80123456},
                      PixelCase{"any opaque colour shows the texture", 0x80123456, 0xFF00FF00, 0x80123456},
                      PixelCase{"transparent colour shows the colour", 0xFF123456, 0x00FF0000, 0x00FF0000},
                      // colours: 255·128/255 = 128 from the texture, nothing from black; alpha:
                      // (255·128 + 128·127)/255 = 191.75 → 192
                      PixelCase{"half", 0xFFFFFFFF, 0x80000000, 0xC0808080}));

// Rows mixing transparent, opaque and partly transparent texels, in clusters and scattered.
std::vector<uint32_t> MixedRow(std::mt19937& rng, size_t n) {
    // Each texel is drawn as fully transparent, opaque with a random colour, or fully random, a
    // third each, so both runs of one kind and isolated changes occur.
    std::vector<uint32_t> row(n);
    std::uniform_int_distribution<uint32_t> any;
    std::uniform_int_distribution<int> kind(0, 2);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t rgb = any(rng) & 0xFFFFFF;
        switch (kind(rng)) {
            case 0:
                row[i] = rgb;
                break;
            case 1:
                row[i] = rgb | 0xFF000000u;
                break;
            default:
                row[i] = any(rng);
                break;
        }
    }
    return row;
}

// Frame pixels are always opaque, with a random colour.
std::vector<uint32_t> OpaqueFrameRow(std::mt19937& rng, size_t n) {
    std::vector<uint32_t> row(n);
    std::uniform_int_distribution<uint32_t> any;
    for (auto& p : row)
        p = any(rng) | 0xFF000000u;
    return row;
}

TEST(Blend, RowFunctionsGiveThePerPixelResultForEveryColourAndLength) {
    // The fixed seed makes every run draw the same rows, so a failure repeats.
    std::mt19937 rng(12345);
    const uint32_t colours[] = {0xFFFFFFFF, 0x80FFFFFF, 0xFF7F7F7F, 0x00FFFFFF, 0x3C8040C0, 0xFF000000};
    for (uint32_t colour : colours) {
        // Lengths 0 through 40, the empty row included.
        for (size_t n = 0; n < 41; ++n) {
            const auto src = MixedRow(rng, n);
            const auto frame = OpaqueFrameRow(rng, n);
            auto expected = frame;
            // The reference row is the per-pixel definition. White goes through the plain OverRow
            // and every other colour through the modulated one.
            OverRowReference(expected.data(), src.data(), n, colour);
            auto got = frame;
            if (colour == 0xFFFFFFFF)
                OverRow(got.data(), src.data(), n);
            else
                OverRowModulated(got.data(), src.data(), n, colour);
            ASSERT_EQ(got, expected) << "colour " << std::hex << colour << " length " << std::dec << n;
        }
    }
}

// The row functions take the blend in one multiply a channel (the sum wraps in 16 bits on the way):
// every alpha, source and frame value of a channel gives the per-pixel result.
TEST(Blend, RowsAreExactForEveryAlphaSourceAndFrameValue) {
    // Alpha 0 and 255 are left out. The loops run 254 alphas × 256 source values, each blended
    // over all 256 frame values in one row.
    std::vector<uint32_t> frame(256), src(256), expected(256), got(256);
    for (uint32_t a = 1; a < 255; ++a) {
        for (uint32_t v = 0; v < 256; ++v) {
            for (uint32_t d = 0; d < 256; ++d) {
                // Each channel pairs its own source value with the frame value d.
                src[d] = a << 24 | v << 16 | (255 - v) << 8 | (v ^ 0x5A);
                // The frame carries d in all three channels. With source channels v, 255 − v and v
                // ^ 0x5A, each pixel meets three different source values against one frame value.
                frame[d] = 0xFF000000u | d << 16 | d << 8 | d;
            }
            expected = frame;
            OverRowReference(expected.data(), src.data(), 256, 0xFFFFFFFFu);
            got = frame;
            OverRow(got.data(), src.data(), 256);
            ASSERT_EQ(got, expected) << "alpha " << a << " source " << v;
        }
    }
}

// The texels are gathered through a column list rather than read in order.
TEST(Blend, SampledRowsReadTheGivenColumns) {
    std::mt19937 rng(7);
    const auto texels = MixedRow(rng, 16);
    std::vector<int32_t> columns;
    for (int i = 0; i < 600; ++i)
        columns.push_back((i * 5) % 16);  // crosses the 256-pixel chunks
    const auto frame = OpaqueFrameRow(rng, columns.size());
    std::vector<uint32_t> gathered;
    // The expected input is built by hand from the same columns, then blended by the reference.
    for (int32_t c : columns)
        gathered.push_back(texels[static_cast<size_t>(c)]);
    // White and a tint with alpha 0xC0.
    for (uint32_t colour : {0xFFFFFFFFu, 0xC0FF8040u}) {
        auto expected = frame;
        OverRowReference(expected.data(), gathered.data(), gathered.size(), colour);
        auto got = frame;
        OverRowSampled(got.data(), texels.data(), columns.data(), columns.size(), colour);
        EXPECT_EQ(got, expected) << std::hex << colour;
    }
}

}  // namespace
}  // namespace tsumugi::test
