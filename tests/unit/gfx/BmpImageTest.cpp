// The in-memory picture and DDS readers: what they accept, what they refuse (every header field that
// can disagree with the bytes), and the 32-bit pixels they give.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "gfx/BmpImage.h"
#include "gfx/DdsImage.h"
#include "gfx/LittleEndian.h"
#include "lib/BmpPicture.h"
#include "unit/gfx/PictureFixtures.h"

namespace tsumugi::test {
namespace {

// A 7 × 3 picture with a mask; two pixels get alpha 0 and 0x80, so the mask holds more than one
// value.
TEST(BmpImage, APictureWithMaskReadsBackAsItsPixels) {
    ArgbImage image = Coordinates(7, 3);
    image.pixels[3] = 0x00FEDCBA;
    image.pixels[10] = 0x80123456;
    const Bytes bytes = tool::MakeBmpPicture(image, true);
    const auto view = PictureView::Parse(bytes);
    ASSERT_TRUE(view && view->mask);
    EXPECT_EQ(view->colour.width, 7);
    EXPECT_EQ(view->colour.RowBytes(), 21u);  // rows are not padded to four bytes
    // 54 header bytes plus 7 × 3 × 3 = 63 colour bytes. The mask takes one byte per pixel: 54 +
    // 21.
    EXPECT_EQ(view->colour.fileSize, 54u + 63u);
    EXPECT_EQ(view->mask->fileSize, 54u + 21u);
    // The colour file and the mask file follow one another and together take up the whole buffer.
    EXPECT_EQ(view->TotalBytes(), bytes.size());
    // Rows are stored bottom row first: the first stored colour row is the picture's last row.
    EXPECT_EQ(view->colour.StoredRow(0)[1], image.At(0, 2) >> 8 & 0xFF);
    // Mask bytes are 255 minus alpha: pixel 3, at x 3 of row 0, has alpha 0 and reads 255.
    EXPECT_EQ(view->mask->Row(0)[3], 255);
    EXPECT_EQ(ToArgb(*view), image);
}

// Alpha 9 in the source is dropped because no mask is written. The three trailing bytes are too
// short to be a mask and are ignored rather than refused.
TEST(BmpImage, WithoutAMaskEveryPixelIsOpaqueAndTrailingBytesAreNoMask) {
    Bytes bytes = tool::MakeBmpPicture(Coordinates(3, 2, 7, 9), false);
    bytes.insert(bytes.end(), {1, 2, 3});
    const auto view = PictureView::Parse(bytes);
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->mask);
    EXPECT_EQ(ToArgb(*view), Coordinates(3, 2, 7, 255));
}

TEST(BmpImage, EightBitImagesGoThroughTheirPalette) {
    // Grey 30, 60, 90 comes back as grey 60 through the 256-entry palette.
    Bytes grey = tool::MakeGreyBmp(Solid(2, 2, MakeArgb(255, 30, 60, 90)));
    const auto view = PictureView::Parse(grey);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->colour.bitCount, 8);
    EXPECT_EQ(view->colour.paletteCount, 256u);
    EXPECT_EQ(ToArgb(*view).At(1, 1), MakeArgb(255, 60, 60, 60));
    // A palette of 16 declared entries: an index past it reads as black.
    le::Write32(grey.data() + 46, 16);
    grey[54 + 1024] = 15;
    grey[54 + 1025] = 16;
    const auto small = PictureView::Parse(grey);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->colour.paletteCount, 16u);
    // 16 entries of 4 bytes each.
    EXPECT_EQ(small->colour.Palette().size(), 64u);
    EXPECT_EQ(ToArgb(*small).At(0, 1), MakeArgb(255, 15, 15, 15));
    EXPECT_EQ(ToArgb(*small).At(1, 1), MakeArgb(255, 0, 0, 0));
}

TEST(BmpImage, AnEightBitImageWithoutRoomForItsPaletteHasNone) {
    // The mask layout used as a colour image (mask-wipe pictures): 54-byte header, no palette.
    const Bytes mask = tool::MakeMaskBmp(Solid(3, 3, 0x40000000));
    const auto image = BmpImage::Parse(mask);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->paletteCount, 0u);
    EXPECT_TRUE(image->Palette().empty());
    // The byte stored for alpha 0x40 is 255 − 0x40 = 191, read through the colour parser as a
    // plain 8-bit row.
    EXPECT_EQ(image->StoredRow(2)[2], 255 - 0x40);
}

struct BadBmp {
    const char* name;
    std::function<void(Bytes&)> damage;
};

// Gives GoogleTest the case name to print, since the std::function member has no printer.
void PrintTo(const BadBmp& c, std::ostream* os) {
    *os << c.name;
}

class DamagedBmp : public testing::TestWithParam<BadBmp> {};

TEST_P(DamagedBmp, IsRefused) {
    // The good picture is 54 + 60 colour bytes, then the mask file at 114 with its own 54-byte
    // header.
    Bytes bytes = tool::MakeBmpPicture(Coordinates(5, 4), true);
    GetParam().damage(bytes);
    EXPECT_FALSE(PictureView::Parse(bytes));
}

// The offsets are standard BMP header fields: 2 file size, 10 pixel offset, 14 info-header size,
// 18 width, 22 height, 28 bit count, 30 compression; 54 + 60 + field is the same field in the
// mask. HeaderOnly leaves 53 bytes. A pixel offset of 60 puts 60 bytes at 60..120, past the colour
// file's 114. Width 6 or height 5 asks for more pixels than are stored.
INSTANTIATE_TEST_SUITE_P(
    Fields, DamagedBmp,
    testing::Values(
        BadBmp{"Empty", [](Bytes& b) { b.clear(); }},
        BadBmp{"HeaderOnly", [](Bytes& b) { b.erase(b.begin() + 53, b.end()); }},
        BadBmp{"NotBM", [](Bytes& b) { b[1] = 'N'; }},
        BadBmp{"WidthZero", [](Bytes& b) { le::Write32(b.data() + 18, 0); }},
        BadBmp{"WidthTooLarge", [](Bytes& b) { le::Write32(b.data() + 18, 6); }},
        BadBmp{"WidthHuge", [](Bytes& b) { le::Write32(b.data() + 18, 0x7FFFFFFF); }},
        BadBmp{"HeightNegative", [](Bytes& b) { le::Write32(b.data() + 22, static_cast<uint32_t>(-4)); }},
        BadBmp{"HeightTooLarge", [](Bytes& b) { le::Write32(b.data() + 22, 5); }},
        BadBmp{"SixteenBits", [](Bytes& b) { le::Write16(b.data() + 28, 16); }},
        BadBmp{"ThirtyTwoBits", [](Bytes& b) { le::Write16(b.data() + 28, 32); }},
        BadBmp{"Compressed", [](Bytes& b) { le::Write32(b.data() + 30, 1); }},
        BadBmp{"InfoHeaderTooSmall", [](Bytes& b) { le::Write32(b.data() + 14, 12); }},
        BadBmp{"PixelsInsideTheHeader", [](Bytes& b) { le::Write32(b.data() + 10, 40); }},
        BadBmp{"PixelsPastTheFileSize", [](Bytes& b) { le::Write32(b.data() + 10, 60); }},
        BadBmp{"FileSizePastTheData",
               [](Bytes& b) { le::Write32(b.data() + 2, static_cast<uint32_t>(b.size() + 1)); }},
        BadBmp{"FileSizeHuge", [](Bytes& b) { le::Write32(b.data() + 2, 0xFFFFFFFF); }},
        BadBmp{"MaskCut", [](Bytes& b) { b.pop_back(); }},
        BadBmp{"MaskNarrower", [](Bytes& b) { le::Write32(b.data() + 54 + 60 + 18, 4); }},
        BadBmp{"MaskOfTwentyFourBits", [](Bytes& b) { le::Write16(b.data() + 54 + 60 + 28, 24); }},
        BadBmp{"MaskHeaderCut", [](Bytes& b) { b.erase(b.begin() + 54 + 60 + 30, b.end()); }}),
    [](const testing::TestParamInfo<BadBmp>& info) { return std::string(info.param.name); });

// A 4 × 4 picture with a mask needs 54 + 48 + 54 + 16 bytes. One fewer is refused; exactly that
// many is filled and its size returned; an empty image is refused.
TEST(BmpImage, WritingRefusesWhatDoesNotFit) {
    const ArgbImage image = Coordinates(4, 4);
    Bytes target(54 + 48 + 54 + 15);
    EXPECT_FALSE(WritePicture(image, true, target));
    target.resize(target.size() + 1);
    EXPECT_EQ(WritePicture(image, true, target), target.size());
    EXPECT_FALSE(WritePicture(ArgbImage{}, true, target));
}

// A 5 × 3 image, with one pixel of alpha 0, written out and read back.
TEST(DdsImage, RoundTripsWithTheFieldsTheEngineWrites) {
    ArgbImage image = Coordinates(5, 3, 1, 200);
    image.pixels[2] = 0x00ABCDEF;
    const Bytes dds = MakeDds(image);
    // A 128-byte header, then 4 bytes per pixel with no padding.
    ASSERT_EQ(dds.size(), 5u * 3u * 4u + 128u);
    EXPECT_EQ(std::string(dds.begin(), dds.begin() + 4), "DDS ");
    // The expected header words: size 124 at 4, height 3 and width 5 at 12 and 16, a 32-byte pixel
    // format at 76 with 32 bits and four channel masks, and zeros at 20, 28, 84 and 112.
    const struct {
        size_t at;
        uint32_t value;
    } fields[] = {{4, 124}, {8, 0x1007},    {12, 3},      {16, 5},     {76, 32},          {80, 0x41},
                  {88, 32}, {92, 0xFF0000}, {96, 0xFF00}, {100, 0xFF}, {104, 0xFF000000}, {108, 0x1002},
                  {20, 0},  {28, 0},        {84, 0},      {112, 0}};
    for (const auto& f : fields)
        EXPECT_EQ(le::Read32(dds.data() + f.at), f.value) << "byte " << f.at;
    // Pixels: blue, green, red, alpha; top row first.
    EXPECT_EQ(dds[128 + 2 * 4 + 0], 0xEF);
    // Pixel 2 of the top row keeps its alpha of 0 in byte 3.
    EXPECT_EQ(dds[128 + 2 * 4 + 3], 0x00);
    const auto parsed = DdsImage::Parse(dds);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(ToArgb(*parsed), image);
}

TEST(DdsImage, RefusesHeadersThatDisagreeWithTheBytes) {
    // Each case changes one word of a good 4 × 4 file or cuts it short. The two cut cases rewrite
    // the magic unchanged, so only the length differs.
    const Bytes good = MakeDds(Coordinates(4, 4));
    const struct {
        const char* name;
        size_t at;
        uint32_t value;
        size_t size;
    } cases[] = {{"Magic", 0, 0x20534444 + 1, good.size()},
                 {"HeaderSize", 4, 128, good.size()},
                 {"Width", 16, 5, good.size()},
                 {"HeightHuge", 12, 0x7FFFFFFF, good.size()},
                 {"WidthZero", 16, 0, good.size()},
                 {"BitCount", 88, 24, good.size()},
                 {"RedMask", 92, 0xFF, good.size()},
                 {"NotRgb", 80, 0x4, good.size()},
                 {"PixelsCut", 0, 0x20534444, good.size() - 1},
                 {"HeaderCut", 0, 0x20534444, 127}};
    // Refused cases include a header size of 128 instead of 124, width 5 for 4-wide data, 24 bits,
    // a red mask in blue's place, and pixel-format flags of 0x4 instead of 0x41.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = good;
        le::Write32(bytes.data() + c.at, c.value);
        bytes.resize(c.size);
        EXPECT_FALSE(DdsImage::Parse(bytes));
    }
    // Without the alpha flag every pixel is opaque.
    Bytes noAlpha = good;
    // 0x40 is the flag word of 0x41 without 0x01, and the alpha mask is zeroed.
    le::Write32(noAlpha.data() + 80, 0x40);
    le::Write32(noAlpha.data() + 104, 0);
    const auto parsed = DdsImage::Parse(noAlpha);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(ToArgb(*parsed), Coordinates(4, 4, 7, 255));
}

}  // namespace
}  // namespace tsumugi::test
