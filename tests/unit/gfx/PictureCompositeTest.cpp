// Composite pictures: the base with up to three parts composed in order at their offsets less the
// base's, clipping at every edge, the limit of 3,072 table entries, and composing into the part buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx/BmpImage.h"
#include "gfx/LittleEndian.h"
#include "gfx/PictureCompose.h"
#include "gfx/PictureStore.h"
#include "lib/BmpPicture.h"
#include "lib/CompositeTableWriter.h"
#include "unit/gfx/PictureFixtures.h"

namespace tsumugi::test {
namespace {

// Writes CG/EVINFO.BIN from the definitions through the toolkit's table writer. ASSERT_TRUE in a
// void helper returns only from the helper, so the calling test carries on after a failure here.
void WriteTable(const PictureFolder& folder, const std::vector<tool::CompositeDefinition>& entries) {
    std::string error;
    const auto table = tool::MakeCompositeTable(entries, error);
    ASSERT_TRUE(table) << error;
    folder.Write("CG/EVINFO.BIN", *table);
}

TEST(PictureComposite, ThreePartsAreComposedInOrderEachOverTheEarlierOnes) {
    PictureFolder folder;
    // The base sits at numbers (100, 50), and each part is placed at its numbers less the base's,
    // so (102, 52) lands at (2, 2).
    folder.Write("CG/EV01.IAF", IafOf(Solid(8, 8, kRed), {100, 50, 400, 7}));
    folder.Write("CG/P1.IAF", IafOf(Solid(4, 4, kGreen), {102, 52, 400, 0}));      // at (2, 2)
    folder.Write("CG/P2.IAF", IafOf(Solid(4, 4, kBlue), {103, 53, 400, 0}));       // at (3, 3)
    // Alpha 0x7F gives mask 255 − 127 = 128, a half-transparent white.
    folder.Write("CG/P3.IAF", IafOf(Solid(2, 2, 0x7FFFFFFF), {104, 54, 400, 0}));  // at (4, 4), mask 128
    WriteTable(folder, {{"EV01B", "EV01", {"P1", "P2", "P3"}}});
    QuietStore q;
    const PictureLoad load = q.store.LoadPicture("CG\\EV01B");
    EXPECT_EQ(load.origin, PictureOrigin::LooseIaf);
    // The composite reports the base's own origin and numbers.
    EXPECT_EQ(load.numbers, (PictureNumbers{100, 50, 400, 7}));
    const ArgbImage p = PixelsOf(q.store.DecodeBuffer(), load);
    ASSERT_EQ(p.width, 8);
    EXPECT_EQ(p.At(0, 0), kRed);
    EXPECT_EQ(p.At(2, 2), kGreen);
    // (5, 2) is the last column of P1 (columns 2..5), on a row that P2 (rows 3..6) does not reach.
    EXPECT_EQ(p.At(5, 2), kGreen);
    EXPECT_EQ(p.At(3, 3), kBlue);
    // White over blue with mask 128: (128 × base) >> 8 + (127 × part) >> 8 per channel.
    EXPECT_EQ(p.At(4, 4), 0xFF7E7EFDu);
    EXPECT_EQ(p.At(5, 5), 0xFF7E7EFDu);
    // (6, 6) lies inside P2 but past P3's 2 × 2 square at (4, 4); (7, 7) lies past every part.
    EXPECT_EQ(p.At(6, 6), kBlue);
    EXPECT_EQ(p.At(7, 7), kRed);
    // The base's own picture, read again alone, is unchanged.
    EXPECT_EQ(PixelsOf(q.store.DecodeBuffer(), q.store.LoadPicture("CG\\EV01")), Solid(8, 8, kRed));
}

// The part composed onto the base by the rule, one pixel at a time, for comparing whole pictures.
ArgbImage ComposeByHand(const ArgbImage& base, const ArgbImage& part, int x, int y) {
    // Reference blend with m = 255 − part alpha: a fully transparent part pixel (m = 255) keeps
    // the base, a fully opaque one (m = 0) takes the part's colour, and anything else blends each
    // colour channel; the base's alpha is kept in every case. Part pixels outside the base are
    // skipped, which is the clipping the tests expect.
    ArgbImage out = base;
    for (int py = 0; py < part.height; ++py) {
        for (int px = 0; px < part.width; ++px) {
            const int bx = x + px, by = y + py;
            if (bx < 0 || by < 0 || bx >= base.width || by >= base.height) continue;
            const uint32_t m = 255 - (part.At(px, py) >> 24);
            const uint32_t b = base.At(bx, by), s = part.At(px, py);
            uint32_t v = b & 0xFF000000;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t bc = (b >> shift) & 0xFF, sc = (s >> shift) & 0xFF;
                // Both products are shifted down separately, so the sum can fall short: 255 over
                // 255 with m = 128 gives 127 + 126 = 253.
                v |= (((m * bc) >> 8) + (((255 - m) * sc) >> 8)) << shift;
            }
            out.pixels[static_cast<size_t>(by * base.width + bx)] = m == 255 ? b
                                                                    : m == 0
                                                                        ? ((s & 0xFFFFFF) | (b & 0xFF000000))
                                                                        : v;
        }
    }
    return out;
}

// A 24 × 3 part: eight transparent columns, eight opaque, eight partly transparent.
ArgbImage StripedPart() {
    // Red 10x, green 10y and blue 200; the alpha is then replaced column by column.
    ArgbImage part = Coordinates(24, 3, 200);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 24; ++x) {
            // Columns 16..23 get alpha 20 × (x − 15), that is 20, 40, ..., 160.
            const uint32_t alpha = x < 8 ? 0 : x < 16 ? 255 : static_cast<uint32_t>(20 * (x - 15));
            uint32_t& px = part.pixels[static_cast<size_t>(y * 24 + x)];
            px = (px & 0xFFFFFF) | (alpha << 24);
        }
    }
    return part;
}

struct ClipCase {
    const char* name;
    int x, y;
};

class CompositeClipping : public testing::TestWithParam<ClipCase> {};

// A 20 × 5 grey base with the 24 × 3 striped part at (x, y); the loaded composite must match
// ComposeByHand pixel for pixel.
TEST_P(CompositeClipping, PartsAreClippedAtEveryEdgeOfTheBase) {
    const ClipCase& c = GetParam();
    const ArgbImage base = Solid(20, 5, kGrey);
    const ArgbImage part = StripedPart();
    PictureFolder folder;
    // A base at offset 0 takes the part's offsets as they are.
    folder.Write("CG/BASE.IAF", IafOf(base, {0, 0, 400, 0}));
    folder.Write("CG/PART.IAF", IafOf(part, {c.x, c.y, 400, 0}));
    WriteTable(folder, {{"COMP", "BASE", {"PART"}}});
    QuietStore q;
    const PictureLoad load = q.store.LoadPicture("CG\\COMP");
    EXPECT_EQ(PixelsOf(q.store.DecodeBuffer(), load), ComposeByHand(base, part, c.x, c.y));
}

// WhollyLeft ends the part at column −1, and WhollyRight and WhollyBelow start it at the base's
// width and height. FarAway uses offsets of ±2,000,000,000, near the range of int.
// PartlyLeftOddColumn starts the part at an odd negative column.
INSTANTIATE_TEST_SUITE_P(Edges, CompositeClipping,
                         testing::Values(ClipCase{"Inside", 0, 1}, ClipCase{"PartlyLeft", -4, 1},
                                         ClipCase{"PartlyLeftOddColumn", -3, 0},
                                         ClipCase{"PartlyRight", 10, 2}, ClipCase{"BothSides", -2, 1},
                                         ClipCase{"PartlyAbove", 1, -2}, ClipCase{"PartlyBelow", 1, 4},
                                         ClipCase{"WhollyLeft", -24, 0}, ClipCase{"WhollyRight", 20, 0},
                                         ClipCase{"WhollyBelow", 0, 5},
                                         ClipCase{"FarAway", -2000000000, 2000000000}),
                         [](const testing::TestParamInfo<ClipCase>& info) {
                             // The case name becomes the suffix of the test's name.
                             return std::string(info.param.name);
                         });

TEST(PictureComposite, TheSpotChecksOfTheClippedRowsHoldTheirLiteralValues) {
    // Left edge: the part at x = -4 shows its columns 4.. from base column 0; columns 4..7 are
    // transparent (grey stays), 8..15 opaque (part column c lands on base column c - 4).
    const ArgbImage base = Solid(20, 5, kGrey);
    // The second argument keeps the alpha as a mask, as IafOf does for pictures that are not
    // opaque.
    std::vector<uint8_t> b = tool::MakeBmpPicture(base, true);
    const std::vector<uint8_t> p = tool::MakeBmpPicture(StripedPart(), true);
    // ComposePart writes the result into `b`, with the part at (−4, 0) taken as given.
    ASSERT_TRUE(ComposePart(b, p, -4, 0));
    const ArgbImage out = *tool::BmpPictureToArgb(b);
    EXPECT_EQ(out.At(0, 0), kGrey);
    EXPECT_EQ(out.At(3, 0), kGrey);
    // Part column 8 is the first opaque one: red 10 × 8 = 80, green 10 × 0 = 0, blue 200, with the
    // grey base's alpha of 255.
    EXPECT_EQ(out.At(4, 0), MakeArgb(255, 80, 0, 200));     // part (8, 0)
    // Red 150 = 10 × 15 and green 20 = 10 × 2, from part column 15 on row 2.
    EXPECT_EQ(out.At(11, 2), MakeArgb(255, 150, 20, 200));  // part (15, 2)
    EXPECT_EQ(out.At(0, 3), kGrey);                         // below the part
}

// The toolkit writes 3,072 entries, then a 3,073rd is appended by hand and the count raised to
// match; the reader keeps only the first 3,072 and reports the rest.
TEST(PictureComposite, OnlyTheFirst3072TableEntriesAreSearched) {
    std::vector<tool::CompositeDefinition> entries;
    for (int i = 0; i < 3072; ++i)
        entries.push_back({"N" + std::to_string(i), "BASE", {"PART"}});
    std::string error;
    auto table = tool::MakeCompositeTable(entries, error);
    ASSERT_TRUE(table) << error;
    // One entry more than the reader takes, and a count that says so.
    Bytes late(84, 0);
    std::memcpy(late.data(), "LATE", 4);
    std::memcpy(late.data() + 16, "BASE", 4);
    std::memcpy(late.data() + 32, "PART", 4);
    late[80] = 1;
    table->insert(table->end(), late.begin(), late.end());
    // The entry count occupies the table's first four bytes, little-endian.
    le::Write32(table->data(), 3073);

    PictureFolder folder;
    // Cyan substitutes make a picture that fell back to a substitute recognisable.
    folder.WriteSubstitutes(kCyan, kCyan);
    folder.Write("CG/EVINFO.BIN", *table);
    folder.Write("CG/BASE.IAF", IafOf(Solid(4, 4, kRed), {10, 10, 400, 0}));
    // The part's numbers are one more than the base's, so it lands at (1, 1) and covers (1, 1) to
    // (2, 2).
    folder.Write("CG/PART.IAF", IafOf(Solid(2, 2, kGreen), {11, 11, 400, 0}));
    QuietStore q;
    EXPECT_EQ(q.store.Composites().Count(), 3072u);
    EXPECT_EQ(q.problems, std::vector<std::string>{
                              "picture CG\\EVINFO.BIN: only the first 3072 of 3073 entries are used"});
    // The last entry that the reader keeps still composes.
    const ArgbImage last = PixelsOf(q.store.DecodeBuffer(), q.store.LoadPicture("CG\\N3071"));
    EXPECT_EQ(last.At(1, 1), kGreen);
    EXPECT_EQ(last.At(0, 0), kRed);
    // LATE is past the limit, so its name is unknown as a composite and a substitute is loaded
    // instead.
    const PictureLoad late3073 = q.store.LoadPicture("CG\\LATE");
    EXPECT_EQ(late3073.origin, PictureOrigin::Substitute);
    EXPECT_EQ(PixelsOf(q.store.DecodeBuffer(), late3073).At(0, 0), kCyan);
}

TEST(PictureComposite, TablesWithCountsTheFileCannotHoldReadOnlyWhatIsThere) {
    std::string error;
    // Two entries: A with no parts, and C over D with parts E and F; the table is 4 + 2 × 84 = 172
    // bytes.
    auto table = tool::MakeCompositeTable({{"A", "B", {}}, {"C", "D", {"E", "F"}}}, error);
    ASSERT_TRUE(table);
    const struct {
        const char* name;
        int32_t count;
        size_t cut;  // bytes removed from the end
        size_t expected;
        const char* problem;  // what the reader reports ("" for a sound table)
    } cases[] = {
        {"AsWritten", 2, 0, 2, ""},
        {"CountBeyondFile", 100, 0, 2, "the count says 100 entries, the file holds 2; only those are used"},
        {"HalfAnEntryMissing", 2, 40, 1, "the count says 2 entries, the file holds 1; only those are used"},
        {"Negative", -5, 0, 0, "a negative entry count (-5); no composite picture is used"},
        {"Zero", 0, 0, 0, ""},
        {"OnlyTheCount", 2, 168, 0, "the count says 2 entries, the file holds 0; only those are used"},
        {"NotEvenACount", 2, 170, 0, "shorter than its entry count; no composite picture is used"}};
    // Cutting 40 bytes leaves 132: one whole 84-byte entry after the count plus 44 stray bytes, so
    // only 1 entry is read. Cutting 168 leaves just the 4-byte count, and cutting 170 leaves 2
    // bytes, too few for a count.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes(table->begin(), table->end() - static_cast<ptrdiff_t>(c.cut));
        // A table under 4 bytes has no count to overwrite and is parsed as cut.
        if (bytes.size() >= 4) le::Write32(bytes.data(), static_cast<uint32_t>(c.count));
        CompositeTable parsed;
        EXPECT_EQ(parsed.Parse(bytes), c.problem);
        EXPECT_EQ(parsed.Count(), c.expected);
    }
    // A part count outside 0..3 is used clamped, and said.
    Bytes manyParts = *table;
    // Offset 4 + 84 + 80 is the part count of entry 1, which is C.
    le::Write32(manyParts.data() + 4 + 84 + 80, 7);
    CompositeTable clamped;
    EXPECT_EQ(clamped.Parse(manyParts), "entry 1 has 7 parts; 3 are used");
    EXPECT_EQ(clamped.At(1).partCount, 3);
    CompositeTable parsed;
    parsed.Parse(*table);
    ASSERT_NE(parsed.Find("C"), nullptr);
    EXPECT_EQ(parsed.Find("C")->partCount, 2);
    EXPECT_EQ(parsed.Find("C")->parts[1], "F");
    // Find matches names exactly: "c" does not find "C".
    EXPECT_EQ(parsed.Find("c"), nullptr);
}

// Builds the same composite once into the decode buffer and once into the part buffer; the pixels
// must agree.
TEST(PictureComposite, ComposingIntoThePartBufferGivesTheSamePicture) {
    PictureFolder folder;
    folder.Write("CG/EV01.IAF", IafOf(Coordinates(12, 9), {0, 0, 400, 0}));
    // A half-transparent white square at (3, 2), which blends with the coordinate base.
    folder.Write("CG/P1.IAF", IafOf(Solid(5, 5, 0x80FFFFFF), {3, 2, 400, 0}));
    // The blue 3 × 3 square at (8, 7) would reach row 9, but the base has only 9 rows, so row 9 is
    // clipped; (9, 8) is still inside.
    folder.Write("CG/P2.IAF", IafOf(Solid(3, 3, kBlue), {8, 7, 400, 0}));
    WriteTable(folder, {{"EV01B", "EV01", {"P1", "P2"}}});
    QuietStore q;
    const PictureLoad intoDecode = q.store.LoadComposite("CG\\EV01B", q.store.DecodeBuffer());
    const ArgbImage expected = PixelsOf(q.store.DecodeBuffer(), intoDecode);
    const PictureLoad intoPart = q.store.LoadComposite("CG\\EV01B", q.store.PartBuffer());
    EXPECT_EQ(PixelsOf(q.store.PartBuffer(), intoPart), expected);
    EXPECT_EQ(expected.At(9, 8), kBlue);
    // Shows that the parts changed the base, so the match above is not just two untouched copies.
    EXPECT_NE(expected, Coordinates(12, 9));
}

}  // namespace
}  // namespace tsumugi::test
