// Colour filters: each built-in formula on numeric cases, the mask left alone, names compared exactly
// (anything else is a tone table), and pictures that are not 24-bit colour images left unchanged.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "gfx/BmpImage.h"
#include "gfx/ColourFilter.h"
#include "lib/BmpPicture.h"
#include "lib/ToneTableWriter.h"
#include "unit/gfx/PictureFixtures.h"

namespace tsumugi::test {
namespace {

using Bgr = std::array<uint8_t, 3>;

// A filter name and one pixel's blue, green, red, going in and coming out, in file byte order.
struct PixelCase {
    const char* filter;
    Bgr in;
    Bgr out;
};

void PrintTo(const PixelCase& c, std::ostream* os) {
    *os << c.filter << " (" << int(c.in[0]) << "," << int(c.in[1]) << "," << int(c.in[2]) << ")";
}

class FilterFormula : public testing::TestWithParam<PixelCase> {};

TEST_P(FilterFormula, GivesTheExpectedBlueGreenRed) {
    const PixelCase& c = GetParam();
    // Three pixels, so that every pixel of the image is filtered, not only the first.
    const uint32_t argb = MakeArgb(255, c.in[2], c.in[1], c.in[0]);
    Bytes picture = tool::MakeBmpPicture(Solid(3, 1, argb), false);
    ASSERT_EQ(ApplyFilter(c.filter, picture), FilterResult::BuiltIn);
    for (int k = 0; k < 3; ++k) {
        // A 3 × 1 colour image has 9 pixel bytes right after the 54-byte header.
        const uint8_t* p = picture.data() + 54 + 3 * k;
        EXPECT_EQ((Bgr{p[0], p[1], p[2]}), c.out) << "pixel " << k;
    }
}

// REVMONO of white is 255 − (255·298/1000 + 255·587/1000 + 255·114/1000) = 255 − (75 + 149 + 29) =
// 2, with each term cut down on its own. TDOWN halves downwards, so 3 becomes 1, and NEGA is 255 −
// x.
INSTANTIATE_TEST_SUITE_P(
    Formulas, FilterFormula,
    testing::Values(
        PixelCase{"MONO", {0, 0, 1}, {0, 0, 0}}, PixelCase{"MONO", {1, 1, 1}, {1, 1, 1}},
        PixelCase{"MONO", {255, 255, 255}, {255, 255, 255}}, PixelCase{"MONO", {10, 20, 31}, {20, 20, 20}},
        PixelCase{"REVMONO", {255, 255, 255}, {2, 2, 2}}, PixelCase{"REVMONO", {0, 0, 0}, {255, 255, 255}},
        PixelCase{
            "REVMONO", {10, 20, 30}, {235, 235, 235}},  // 30·298/1000 = 8, 20·587/1000 = 11, 10·114/1000 = 1
        PixelCase{"TDOWN", {255, 128, 3}, {127, 64, 1}}, PixelCase{"SEPIA", {255, 255, 255}, {145, 199, 239}},
        PixelCase{"SEPIA", {0, 0, 0}, {0, 0, 0}}, PixelCase{"SEPIA", {200, 50, 100}, {46, 64, 77}},
        PixelCase{"SEPIA", {128, 64, 32}, {35, 48, 58}}, PixelCase{"SEPIA", {1, 2, 3}, {1, 1, 2}},
        PixelCase{"BLACK", {12, 200, 255}, {0, 0, 0}}, PixelCase{"WHITE", {12, 200, 0}, {255, 255, 255}},
        PixelCase{"NEGA", {0, 100, 255}, {255, 155, 0}}));

TEST(ColourFilter, TheMaskIsNeverChanged) {
    ArgbImage image = Coordinates(4, 3);
    image.pixels[5] = 0x33445566;
    const Bytes original = tool::MakeBmpPicture(image, true);
    for (const char* filter : {"MONO", "REVMONO", "TDOWN", "SEPIA", "BLACK", "WHITE", "NEGA"}) {
        SCOPED_TRACE(filter);
        Bytes picture = original;
        ASSERT_EQ(ApplyFilter(filter, picture), FilterResult::BuiltIn);
        // 4 × 3 pixels of 3 bytes follow the header; 12-byte rows need no padding, and the mask
        // follows them.
        const size_t colourBytes = 54 + 4 * 3 * 3;
        EXPECT_TRUE(std::equal(picture.begin() + colourBytes, picture.end(), original.begin() + colourBytes));
        // The colour part must differ, so a filter that did nothing cannot pass the mask check.
        EXPECT_FALSE(std::equal(picture.begin(), picture.begin() + colourBytes, original.begin()));
    }
}

TEST(ColourFilter, NoneAndNullDoNothing) {
    const Bytes original = tool::MakeBmpPicture(Coordinates(4, 3), true);
    for (const char* filter : {"NONE", "NULL"}) {
        Bytes picture = original;
        // Both names report Nothing and leave every byte as it was.
        EXPECT_EQ(ApplyFilter(filter, picture), FilterResult::Nothing);
        EXPECT_EQ(picture, original);
    }
}

TEST(ColourFilter, OtherNamesAreToneTablesAndUnknownOnesChangeNothing) {
    PictureFolder folder;
    ToneTable inverted;
    // The table maps each value k to 255 − k modulo 256, repeated over the table's length.
    for (size_t k = 0; k < inverted.size(); ++k)
        inverted[k] = static_cast<uint8_t>(255 - k % 256);
    folder.Write("CG/mono.AMP", std::span<const uint8_t>(inverted));
    const Bytes original = tool::MakeBmpPicture(Solid(2, 2, MakeArgb(255, 10, 20, 30)), true);

    Bytes picture = original;
    // The lower-case name is no built-in filter: it finds the table "CG\mono.AMP".
    EXPECT_FALSE(IsBuiltInFilter("mono"));
    ASSERT_EQ(ApplyFilter("mono", picture), FilterResult::ToneTable);
    // Red 10, green 20, blue 30 become 245, 235, 225 through the inverted table.
    EXPECT_EQ(*tool::BmpPictureToArgb(picture), Solid(2, 2, MakeArgb(255, 245, 235, 225)));

    // Names that differ from a built-in by a suffix, by case or by a leading space, and the empty
    // name, find no table and leave the picture as it was.
    for (const char* name : {"SEPIA2", "Sepia", " MONO", ""}) {
        SCOPED_TRACE(name);
        picture = original;
        EXPECT_EQ(ApplyFilter(name, picture), FilterResult::NoTable);
        EXPECT_EQ(picture, original);
    }
}

TEST(ColourFilter, PicturesThatAreNot24BitColourImagesAreLeftAlone) {
    const Bytes grey = tool::MakeGreyBmp(Coordinates(4, 4));
    Bytes damaged = tool::MakeBmpPicture(Coordinates(4, 4), false);
    damaged.resize(damaged.size() - 1);
    // An 8-bit grey picture, a 24-bit one cut by one byte, and no bytes at all are each reported
    // as not 24-bit colour and left byte for byte.
    for (const Bytes& original : {grey, damaged, Bytes{}}) {
        Bytes picture = original;
        EXPECT_EQ(ApplyFilter("NEGA", picture), FilterResult::NotColour24);
        EXPECT_EQ(picture, original);
    }
}

}  // namespace
}  // namespace tsumugi::test
