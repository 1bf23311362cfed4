// Textures: the size rule, making them from pictures, DDS images, solid and frame pictures, and the
// rewrites in place (alpha from a grey image, rectangles, cleared alpha, DDS snapshots).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gfx/BmpImage.h"
#include "gfx/DdsImage.h"
#include "gfx/TextureEdit.h"
#include "gfx/TextureFactory.h"

namespace tsumugi::test {
namespace {

using Bytes = std::vector<uint8_t>;

ArgbImage Image(int width, int height, uint32_t pixel) {
    return ArgbImage{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, pixel)};
}

// Pixel (x, y) = (alpha, red x, green y, blue 7).
ArgbImage Coordinates(int width, int height, uint8_t alpha = 255) {
    ArgbImage image = Image(width, height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.pixels[static_cast<size_t>(y * width + x)] = MakeArgb(alpha, x, y, 7);
    }
    return image;
}

Bytes Picture(const ArgbImage& image, bool withMask) {
    Bytes bytes(BmpFileSize(image.width, image.height, 24) + BmpFileSize(image.width, image.height, 8));
    const auto size = WritePicture(image, withMask, bytes);
    bytes.resize(size.value());
    return bytes;
}

// An 8-bit grey image (no palette) whose stored row r holds `value(r, x)`.
template <typename F>
Bytes GreyImage(int width, int height, F value) {
    Bytes bytes(BmpFileSize(width, height, 8));
    WriteBmpHeaders(bytes.data(), width, height, 8);
    for (int r = 0; r < height; ++r) {
        for (int x = 0; x < width; ++x)
            bytes[kBmpHeaderBytes + static_cast<size_t>(r * width + x)] = value(r, x);
    }
    return bytes;
}

struct SizeCase {
    int picture;
    int texture;
};
class SizeRule : public ::testing::TestWithParam<SizeCase> {};
TEST_P(SizeRule, TakesTheFirstPowerOfTwoStrictlyGreater) {
    EXPECT_EQ(Texture::SizeFor(GetParam().picture), GetParam().texture) << GetParam().picture;
}
INSTANTIATE_TEST_SUITE_P(Texture, SizeRule,
                         ::testing::Values(SizeCase{1, 8}, SizeCase{7, 8}, SizeCase{8, 16},
                                           SizeCase{255, 256}, SizeCase{256, 512}, SizeCase{512, 1024},
                                           SizeCase{600, 1024}, SizeCase{800, 1024}, SizeCase{4095, 4096},
                                           SizeCase{4096, 4096}, SizeCase{5000, 5000}));

TEST(Texture, RefusesEmptyAndOversizedPictures) {
    EXPECT_FALSE(Texture::Create(0, 10));
    EXPECT_FALSE(Texture::Create(10, -1));
    EXPECT_FALSE(Texture::Create(Texture::kMaxSide + 1, 4));
    const auto t = Texture::Create(300, 20);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Width(), 512);
    EXPECT_EQ(t->Height(), 32);
    EXPECT_TRUE(t->ContentBounds().Empty());
}

TEST(Texture, PictureLiesTopLeftAndTheRestIsTransparentBlack) {
    const auto t = TextureFromPicture(Picture(Coordinates(20, 10), false), false);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Width(), 32);
    EXPECT_EQ(t->Height(), 16);
    EXPECT_EQ(t->PictureWidth(), 20);
    EXPECT_EQ(t->At(0, 0), MakeArgb(255, 0, 0, 7));
    EXPECT_EQ(t->At(19, 9), MakeArgb(255, 19, 9, 7));
    EXPECT_EQ(t->At(20, 0), 0u);
    EXPECT_EQ(t->At(0, 10), 0u);
    EXPECT_EQ(t->ContentBounds(), (TextureRect{0, 0, 20, 10}));
}

// Clear writes only the content bounds: texels written through MutableRow and announced with Touched
// (two separate rectangles, so the bounds also cover untouched texels between them) all read 0 after it,
// the bounds are empty and the version moves so that the run index is built again.
TEST(Texture, ClearEmptiesTheContentAndEveryTexelReadsZero) {
    auto t = Texture::Create(100, 40);
    ASSERT_TRUE(t);
    for (int y = 3; y < 9; ++y)
        std::fill_n(t->MutableRow(y) + 5, 10, 0xFF112233u);
    t->Touched({5, 3, 10, 6});
    t->MutableRow(30)[90] = 0x80FFFFFFu;
    t->Touched({90, 30, 1, 1});
    EXPECT_EQ(t->RowRuns(4).size(), 1u);
    const uint64_t version = t->Version();
    t->Clear();
    EXPECT_TRUE(t->ContentBounds().Empty());
    EXPECT_GT(t->Version(), version);
    for (int y = 0; y < t->Height(); ++y) {
        for (int x = 0; x < t->Width(); ++x)
            ASSERT_EQ(t->At(x, y), 0u) << x << "," << y;
        EXPECT_TRUE(t->RowRuns(y).empty());
    }
    t->Clear();  // an empty texture stays empty
    EXPECT_TRUE(t->ContentBounds().Empty());
}

TEST(Texture, AlphaComesFromTheMaskOnlyWhenAskedFor) {
    const Bytes picture = Picture(Coordinates(4, 4, 100), true);
    EXPECT_EQ(TextureFromPicture(picture, true)->At(1, 2), MakeArgb(100, 1, 2, 7));
    EXPECT_EQ(TextureFromPicture(picture, false)->At(1, 2), MakeArgb(255, 1, 2, 7));
    // A picture without a mask asked for with one is opaque.
    EXPECT_EQ(TextureFromPicture(Picture(Coordinates(4, 4), false), true)->At(3, 3), MakeArgb(255, 3, 3, 7));
}

struct AlphaCase {
    bool follows;
    int transparency;
    uint8_t alpha;
    uint8_t expected;
};
class WindowAlpha : public ::testing::TestWithParam<AlphaCase> {};
TEST_P(WindowAlpha, Alpha254FollowsTheWindowTransparency) {
    const AlphaCase c = GetParam();
    const auto t = TextureFromPicture(Picture(Image(2, 2, MakeArgb(c.alpha, 1, 2, 3)), true), true,
                                      WindowAlphaRule{c.follows, c.transparency});
    ASSERT_TRUE(t);
    EXPECT_EQ(t->At(1, 1) >> 24, c.expected);
}
INSTANTIATE_TEST_SUITE_P(Texture, WindowAlpha,
                         ::testing::Values(AlphaCase{true, 127, 254, 128}, AlphaCase{true, 0, 254, 255},
                                           AlphaCase{true, 255, 254, 0}, AlphaCase{true, 127, 253, 253},
                                           AlphaCase{true, 127, 255, 255}, AlphaCase{false, 127, 254, 254},
                                           AlphaCase{true, 999, 254, 0}));

TEST(Texture, DamagedPicturesMakeNoTexture) {
    Bytes picture = Picture(Coordinates(8, 8), false);
    EXPECT_FALSE(TextureFromPicture(std::span(picture).first(40), false));
    picture[0] = 'X';
    EXPECT_FALSE(TextureFromPicture(picture, false));
    EXPECT_FALSE(TextureFromDds(Bytes(200, 0)));
}

TEST(Texture, DdsImagesKeepTheirAlpha) {
    const auto t = TextureFromDds(MakeDds(Coordinates(9, 3, 60)));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Width(), 16);
    EXPECT_EQ(t->Height(), 8);
    EXPECT_EQ(t->At(8, 2), MakeArgb(60, 8, 2, 7));
}

TEST(Texture, SolidAndFramePictures) {
    const auto solid = SolidTexture(10, 3);
    EXPECT_EQ(solid->At(9, 2), 0xFF000000u);
    EXPECT_EQ(solid->At(10, 2), 0u);
    const auto frame = FrameTexture(10, 10, TextureRect{2, 3, 4, 5});
    EXPECT_EQ(frame->At(1, 3), 0xFF000000u);
    EXPECT_EQ(frame->At(2, 3), 0u);
    EXPECT_EQ(frame->At(5, 7), 0u);
    EXPECT_EQ(frame->At(6, 7), 0xFF000000u);
    EXPECT_EQ(frame->At(5, 8), 0xFF000000u);
}

TEST(Texture, RunsSplitOpaqueFromPartlyTransparentAndSkipTransparent) {
    // One row: 3 transparent, 20 opaque, 2 partial, 3 transparent, 1 partial, 30 transparent, 12 opaque.
    std::vector<uint32_t> row;
    auto add = [&](int n, uint32_t p) { row.insert(row.end(), static_cast<size_t>(n), p); };
    add(3, 0), add(20, 0xFF010203), add(2, 0x80010203), add(3, 0), add(1, 0x10010203), add(30, 0),
        add(12, 0xFFFFFFFF);
    auto t = Texture::Create(static_cast<int>(row.size()), 1);
    std::copy(row.begin(), row.end(), t->MutableRow(0));
    t->TouchedAll();
    const auto runs = t->RowRuns(0);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].start, 3);
    EXPECT_EQ(runs[0].length, 20);
    EXPECT_TRUE(runs[0].opaque);
    // The two partial stretches and the short transparent gap between them form one run.
    EXPECT_EQ(runs[1].start, 23);
    EXPECT_EQ(runs[1].length, 6);
    EXPECT_FALSE(runs[1].opaque);
    EXPECT_EQ(runs[2].start, 59);
    EXPECT_EQ(runs[2].length, 12);
    EXPECT_TRUE(runs[2].opaque);
    // Runs follow changes.
    t->MutableRow(0)[3] = 0;
    t->Touched({3, 0, 1, 1});
    EXPECT_EQ(t->RowRuns(0)[0].start, 4);
}

TEST(TextureEdit, RefreshMaskTakesStoredRowsAsTheyCome) {
    auto t = TextureFromPicture(Picture(Coordinates(4, 3), false), false);
    const Bytes grey = GreyImage(4, 3, [](int r, int x) { return static_cast<uint8_t>(r * 100 + x); });
    ASSERT_TRUE(RefreshMask(*t, grey));
    EXPECT_EQ(t->At(2, 0), MakeArgb(255 - 2, 2, 0, 7));  // stored row 0 sets texture row 0
    EXPECT_EQ(t->At(1, 2), MakeArgb(255 - 201, 1, 2, 7));
    EXPECT_FALSE(RefreshMask(*t, Picture(Coordinates(4, 3), false)));  // 24-bit: not a grey image
    // A grey image larger than the texture is clipped to it.
    EXPECT_TRUE(RefreshMask(*t, GreyImage(100, 40, [](int, int) { return uint8_t{0}; })));
    EXPECT_EQ(t->At(7, 3) >> 24, 255u);
}

TEST(TextureEdit, UpdateRectsSkipsTransparentOverTransparent) {
    auto t = Texture::Create(8, 8);
    t->MutableRow(0)[1] = 0x80112233;
    t->TouchedAll();
    ArgbImage source = Image(4, 4, MakeArgb(0, 9, 9, 9));  // fully transparent through its mask
    source.pixels[5] = MakeArgb(200, 1, 2, 3);             // (1, 1)
    const Bytes picture = Picture(source, true);
    const RectRecord rects[] = {{0, 0, 3, 1, 0, 0}, {5, 5, 2, 2, 0, 0}, {6, 6, 9, 9, 1, 1}};
    ASSERT_TRUE(UpdateRects(*t, picture, rects, true));
    EXPECT_EQ(t->At(0, 0), 0u);                      // transparent over transparent: untouched
    EXPECT_EQ(t->At(1, 0), MakeArgb(0, 9, 9, 9));    // transparent over a visible texel: written
    EXPECT_EQ(t->At(6, 6), MakeArgb(200, 1, 2, 3));  // clipped to the texture, source (1, 1)
    // Without the mask everything is written opaque.
    ASSERT_TRUE(UpdateRects(*t, picture, std::span(rects).first(1), false));
    EXPECT_EQ(t->At(0, 0), MakeArgb(255, 9, 9, 9));
}

TEST(TextureEdit, CopyRectsClipsToSourceAndTexture) {
    auto t = Texture::Create(8, 8);
    std::vector<uint32_t> pixels(5 * 3);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | static_cast<uint32_t>(i);
    const RectRecord rects[] = {{6, 6, 5, 5, 3, 1}, {-2, 0, 3, 1, 0, 0}, {0, 0, 2, 2, -5, 100}};
    CopyRects(*t, pixels, 5, rects);
    EXPECT_EQ(t->At(6, 6), 0xFF000000u | 8u);   // source (3, 1)
    EXPECT_EQ(t->At(7, 7), 0xFF000000u | 14u);  // source (4, 2)
    EXPECT_EQ(t->At(0, 0), 0xFF000000u | 2u);   // destination x -2 clipped: source column 2
    EXPECT_EQ(t->At(1, 0), 0u);
}

TEST(TextureEdit, ClearAlphaAndSnapshotRoundTrip) {
    auto t = TextureFromPicture(Picture(Coordinates(5, 4), false), false);
    ClearAlpha(*t, TextureRect{-1, 1, 3, 100});
    EXPECT_EQ(t->At(1, 3), MakeArgb(0, 1, 3, 7));
    EXPECT_EQ(t->At(2, 3) >> 24, 255u);
    Bytes dds(DdsFileSize(5, 4));
    ASSERT_EQ(SnapshotToDds(*t, dds), dds.size());
    EXPECT_FALSE(SnapshotToDds(*t, std::span(dds).first(100)));
    const auto back = TextureFromDds(dds);
    ASSERT_TRUE(back);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(back->At(x, y), t->At(x, y)) << x << "," << y;
    }
}

}  // namespace
}  // namespace tsumugi::test
