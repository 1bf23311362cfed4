// Sheet parts for the interface screens: LoadPictureRect and its three variants build in-memory
// pictures of rectangles (with the mask when the picture has marker 400) in the part buffer.
#include <gtest/gtest.h>

#include <string>

#include "gfx/BmpImage.h"
#include "gfx/ColourFilter.h"
#include "gfx/PictureSheet.h"
#include "lib/BmpPicture.h"
#include "lib/IafWriter.h"
#include "unit/gfx/PictureFixtures.h"

namespace tsumugi::test {
namespace {

// The source: pixel (x, y) has red 10x, green 10y, blue 7 and alpha 255 − (x + 10y) (a mask that
// also tells where it came from).
ArgbImage Source(int width, int height) {
    // For the 10 × 8 source the largest x + 10y is 9 + 70 = 79, so alpha stays within 176..255 and
    // never wraps.
    ArgbImage image = Coordinates(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.pixels[static_cast<size_t>(y * width + x)] =
                (image.At(x, y) & 0xFFFFFF) | (static_cast<uint32_t>(255 - x - 10 * y) << 24);
    return image;
}

constexpr uint32_t kOutside = 0x00000000;  // black, fully transparent

// What a rectangle of `source` looks like, pixels outside it as above.
ArgbImage Expected(const ArgbImage& source, int x, int y, int width, int height) {
    // Starts fully kOutside, then copies in the source pixels that the rectangle overlaps.
    ArgbImage out = Solid(width, height, kOutside);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            if (x + i >= 0 && y + j >= 0 && x + i < source.width && y + j < source.height)
                out.pixels[static_cast<size_t>(j * width + i)] = source.At(x + i, y + j);
    return out;
}

// Pictures without a mask read back with alpha 255.
ArgbImage Opaque(ArgbImage image) {
    for (auto& p : image.pixels)
        p |= 0xFF000000;
    return image;
}

class Sheet : public testing::Test {
  protected:
    // Of the three pictures, only SHEET has both a mask and marker 400.
    Sheet() {
        folder.WriteSubstitutes();
        folder.Write("CG/SHEET.IAF", IafOf(source, {0, 0, 400, 0}));
        folder.Write("CG/PLAIN.IAF", IafOf(source, {0, 0, 0, 0}, true));
        folder.Write("CG/NOMARK.IAF", IafOf(source, {0, 0, 0, 0}));  // a mask, but marker 0
    }
    // Parses the sheet's result and checks that the picture claims exactly the bytes it was given.
    ArgbImage Result() const {
        const auto view = PictureView::Parse(sheet.Result());
        EXPECT_TRUE(view);
        if (view) {
            EXPECT_EQ(view->TotalBytes(), sheet.Result().size());
        }
        return view ? ToArgb(*view) : ArgbImage{};
    }

    // Members are built in order: the folder exists and is entered before the store is made, and
    // `sheet` is bound to q.store, so `q` must come before it.
    const ArgbImage source = Source(10, 8);
    PictureFolder folder;
    QuietStore q;
    PictureSheet sheet{q.store};
};

TEST_F(Sheet, ARectangleBecomesAPictureOfItsOwnWithItsMask) {
    const struct {
        const char* name;
        int x, y, width, height;
    } cases[] = {{"Inside", 2, 1, 3, 2},         {"Whole", 0, 0, 10, 8},
                 {"OneRow", 4, 7, 6, 1},         {"PartlyOutside", 8, 6, 4, 4},
                 {"LeftAndAbove", -2, -1, 4, 3}, {"WhollyOutside", 20, 20, 2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 1 means the result carries a mask; every case, even one wholly outside the source,
        // builds a picture of the requested size.
        ASSERT_EQ(sheet.LoadPictureRect("CG\\SHEET", c.x, c.y, c.width, c.height), 1);
        EXPECT_EQ(Result(), Expected(source, c.x, c.y, c.width, c.height));
        EXPECT_EQ(sheet.RememberedName(), "CG\\SHEET");
    }
}

TEST_F(Sheet, WithoutMarker400OrWithoutAMaskThereIsNoMask) {
    for (const char* name : {"CG\\PLAIN", "CG\\NOMARK"}) {
        SCOPED_TRACE(name);
        // 0 means a picture without a mask; its pixels come back opaque.
        ASSERT_EQ(sheet.LoadPictureRect(name, 1, 2, 4, 3), 0);
        const auto view = PictureView::Parse(sheet.Result());
        ASSERT_TRUE(view);
        EXPECT_FALSE(view->mask);
        EXPECT_EQ(Result(), Opaque(Expected(source, 1, 2, 4, 3)));
    }
}

// The second call's width of −1 takes 3 from the first call; the third call's height of −1 takes 4
// from the second call, not 2 from the first.
TEST_F(Sheet, MinusOneTakesTheWidthOrHeightOfThePreviousCall) {
    ASSERT_EQ(sheet.LoadPictureRect("CG\\SHEET", 0, 0, 3, 2), 1);
    ASSERT_EQ(sheet.LoadPictureRect("CG\\SHEET", 5, 1, -1, 4), 1);
    EXPECT_EQ(Result(), Expected(source, 5, 1, 3, 4));
    ASSERT_EQ(sheet.LoadPictureRect("CG\\SHEET", 1, 1, 2, -1), 1);
    EXPECT_EQ(Result(), Expected(source, 1, 1, 2, 4));
}

TEST_F(Sheet, BadRectanglesAndMissingPicturesBuildNothing) {
    // Width 0 and height −2 are refused, since only −1 means reuse, and so is a
    // 2,000,000,000-square rectangle.
    EXPECT_EQ(sheet.LoadPictureRect("CG\\SHEET", 0, 0, 0, 4), -1);
    EXPECT_EQ(sheet.LoadPictureRect("CG\\SHEET", 0, 0, 4, -2), -1);
    EXPECT_EQ(sheet.LoadPictureRect("CG\\SHEET", 0, 0, 2000000000, 2000000000), -1);
    // With sdummy.iaf removed, the missing C_MISSING is refused as well; no call here succeeded,
    // so the result stays empty.
    folder.Remove("sdummy.iaf");
    EXPECT_EQ(sheet.LoadPictureRect("CG\\C_MISSING", 0, 0, 4, 4), -1);
    EXPECT_TRUE(sheet.Result().empty());
}

TEST_F(Sheet, TheKeepBottomVariantTakesItsBottomFourRowsFromTheSourcesBottom) {
    // Result rows 0..1 come from the rectangle, source rows 0..1; rows 2..5 come from source rows
    // 4..7, the bottom four of the 8-row source, in the same columns.
    ASSERT_EQ(sheet.LoadPictureRectKeepBottom("CG\\SHEET", 2, 0, 5, 6), 1);
    ArgbImage expected = Expected(source, 2, 0, 5, 6);
    for (int row = 2; row < 6; ++row)  // result rows 2..5 = source rows 4..7
        for (int i = 0; i < 5; ++i)
            expected.pixels[static_cast<size_t>(row * 5 + i)] = source.At(2 + i, row + 2);
    EXPECT_EQ(Result(), expected);
}

TEST_F(Sheet, TheKeepBottomVariantSkipsTheLoadOnlyWhileTheDecodeBufferHoldsThePicture) {
    // Result row 0 comes from the rectangle (source row 1), rows 2..5 from the source's bottom rows.
    ASSERT_EQ(sheet.LoadPictureRectKeepBottom("CG\\SHEET", 0, 1, 2, 6), 1);
    EXPECT_EQ(Result().At(1, 0), source.At(1, 1));
    EXPECT_EQ(Result().At(1, 5), source.At(1, 7));
    // A filter rewrites the decoded picture in place: a skipped load shows it.
    ASSERT_EQ(ApplyFilter("NEGA", q.store.DecodeBuffer()), FilterResult::BuiltIn);
    ASSERT_EQ(sheet.LoadPictureRectKeepBottom("CG\\SHEET", 0, 1, 2, 6), 1);
    EXPECT_EQ(Result().At(1, 0), source.At(1, 1) ^ 0xFFFFFF);
    EXPECT_EQ(Result().At(1, 5), source.At(1, 7) ^ 0xFFFFFF);
    // Once the buffer is used for something else, the picture is loaded again.
    q.store.InvalidateDecodeBuffer();
    ASSERT_EQ(sheet.LoadPictureRectKeepBottom("CG\\SHEET", 0, 1, 2, 6), 1);
    EXPECT_EQ(Result().At(1, 0), source.At(1, 1));
    // So is another name.
    ASSERT_EQ(ApplyFilter("NEGA", q.store.DecodeBuffer()), FilterResult::BuiltIn);
    // Loading PLAIN replaces the decoded picture and the remembered name, so the next SHEET call
    // loads the picture again.
    ASSERT_EQ(sheet.LoadPictureRect("CG\\PLAIN", 0, 0, 2, 2), 0);
    ASSERT_EQ(sheet.LoadPictureRectKeepBottom("CG\\SHEET", 0, 1, 2, 6), 1);
    EXPECT_EQ(Result().At(1, 0), source.At(1, 1));
}

TEST_F(Sheet, RectanglesStackIntoOnePictureAsWideAsTheWidest) {
    // Widths 3, 6 and 4 give a width of 6, and heights 2, 1 and 2 stack to 5. The third rectangle
    // runs past the source's 10 columns, and narrower rectangles leave kOutside to their right.
    const SheetRect rects[] = {{1, 1, 3, 2}, {0, 5, 6, 1}, {8, 0, 4, 2}};
    ASSERT_EQ(sheet.LoadPictureRects("CG\\SHEET", rects), 1);
    const ArgbImage result = Result();
    ASSERT_EQ(result.width, 6);
    ASSERT_EQ(result.height, 5);
    ArgbImage expected = Solid(6, 5, kOutside);
    int top = 0;
    for (const SheetRect& r : rects) {
        const ArgbImage part = Expected(source, r.x, r.y, r.width, r.height);
        for (int j = 0; j < r.height; ++j)
            for (int i = 0; i < r.width; ++i)
                expected.pixels[static_cast<size_t>((top + j) * 6 + i)] = part.At(i, j);
        top += r.height;
    }
    EXPECT_EQ(result, expected);
}

TEST_F(Sheet, TheWholePictureIsHandedOverFromTheDecodeBuffer) {
    // The whole picture comes back as BMP bytes with a masked flag, which SHEET has and PLAIN does
    // not.
    const WholePicture whole = sheet.LoadWholePicture("CG\\SHEET");
    EXPECT_TRUE(whole.masked);
    EXPECT_EQ(*tool::BmpPictureToArgb(whole.bytes), source);
    EXPECT_FALSE(sheet.LoadWholePicture("CG\\PLAIN").masked);
}

TEST_F(Sheet, EightBitPicturesKeepTheirPalette) {
    // MakeGreyBmp gives an 8-bit palette picture; the rectangle keeps 8 bits and 256 palette
    // entries, and the call returns 0 because there is no mask.
    folder.Write("CG/GREY.IAF", *tool::MakeIafRecord(tool::MakeGreyBmp(source), {0, 0, 0, 0}));
    ASSERT_EQ(sheet.LoadPictureRect("CG\\GREY", 3, 2, 4, 4), 0);
    const auto view = PictureView::Parse(sheet.Result());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->colour.bitCount, 8);
    EXPECT_EQ(view->colour.paletteCount, 256u);
    const uint32_t p = source.At(3, 2);
    // Source (3, 2) has red 30, green 20 and blue 7, so (30 + 20 + 7) / 3 = 19 is the grey
    // expected at result (0, 0).
    const uint8_t grey = static_cast<uint8_t>((((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3);
    EXPECT_EQ(ToArgb(*view).At(0, 0), MakeArgb(255, grey, grey, grey));
}

}  // namespace
}  // namespace tsumugi::test
