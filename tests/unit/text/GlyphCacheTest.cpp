// GlyphCacheSet on its own: keys, reservation, eviction by hit count through the exchange sort, and
// cache files (whole, short, long, missing) read from the game folder.
#include "text/GlyphCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include "lib/FontCacheWriter.h"
#include "support/TempDir.h"

namespace tsumugi {
namespace {

using Bytes = std::vector<uint8_t>;

// A code of two bytes that names entry n of a test set.
Bytes CodeOf(int n) {
    return {static_cast<uint8_t>(0x88 + n / 256), static_cast<uint8_t>(n % 256)};
}

// A full set: entry i has the code CodeOf(i), height 24 and hits[i] hits; its bitmap's first byte is i
// and its second i / 256 so that entries can be told apart by their bitmaps.
std::unique_ptr<GlyphCacheSet> FullSet(const std::vector<int32_t>& hits) {
    auto set = std::make_unique<GlyphCacheSet>();
    for (int i = 0; i < GLYPH_CACHE_SIZE; ++i) {
        const int slot = set->Reserve(CodeOf(i), 24);
        EXPECT_EQ(slot, i);
        set->Bitmap(slot)[0] = static_cast<uint8_t>(i);
        set->Bitmap(slot)[1] = static_cast<uint8_t>(i / 256);
        set->Entry(slot).hits = hits[static_cast<size_t>(i)];
        set->Commit();
    }
    return set;
}

TEST(GlyphCacheSetTest, KeyIsTheCodeBytesAndTheHeight) {
    auto set = std::make_unique<GlyphCacheSet>();
    const Bytes a = {0x82, 0xA0}, b = {0x82, 0xA2}, one = {0x41};
    set->Reserve(a, 24);
    set->Commit();
    set->Reserve(one, 24);
    set->Commit();
    EXPECT_EQ(set->Lookup(a, 24), 0);
    EXPECT_EQ(set->Lookup(one, 24), 1);
    EXPECT_EQ(set->Lookup(a, 20), -1) << "another height is another entry";
    EXPECT_EQ(set->Lookup(b, 24), -1);
    EXPECT_EQ(set->Lookup(Bytes{0x41, 0x00}, 24), -1) << "the length is part of the key";
    EXPECT_EQ(set->Entry(0), (GlyphCacheEntry{0, 24, 2, {0x82, 0xA0, 0, 0}}));
}

TEST(GlyphCacheSetTest, AnUncommittedReservationIsReusedAndNeverFound) {
    auto set = std::make_unique<GlyphCacheSet>();
    const Bytes a = {0x82, 0xA0}, b = {0x82, 0xA2};
    const int first = set->Reserve(a, 24);
    set->Bitmap(first)[5] = 9;
    EXPECT_EQ(set->Lookup(a, 24), -1);
    const int second = set->Reserve(b, 24);
    EXPECT_EQ(second, first);
    EXPECT_EQ(set->Bitmap(second)[5], 0) << "a reservation starts from a cleared bitmap";
    EXPECT_EQ(set->Count(), 0);
    set->Commit();
    EXPECT_EQ(set->Lookup(b, 24), 0);
}

TEST(GlyphCacheSetTest, AFullSetEvictsTheEntryWithTheFewestHits) {
    std::vector<int32_t> hits(GLYPH_CACHE_SIZE);
    for (int i = 0; i < GLYPH_CACHE_SIZE; ++i)
        hits[static_cast<size_t>(i)] = 1000 - i % 300;
    hits[123] = -5;  // fewest
    auto set = FullSet(hits);
    const int slot = set->Reserve(Bytes{0x41}, 24);
    EXPECT_EQ(slot, GLYPH_CACHE_SIZE - 1);
    EXPECT_EQ(set->Count(), GLYPH_CACHE_SIZE - 1);
    set->Commit();
    EXPECT_EQ(set->Lookup(CodeOf(123), 24), -1);
    EXPECT_EQ(set->Lookup(Bytes{0x41}, 24), slot);
    for (int i = 0; i < GLYPH_CACHE_SIZE; ++i) {
        if (i == 123) continue;
        const int at = set->Lookup(CodeOf(i), 24);
        ASSERT_GE(at, 0) << i;
        EXPECT_EQ(set->Bitmap(at)[0] | (set->Bitmap(at)[1] << 8), i) << "bitmaps move with their entries";
    }
    for (int i = 1; i < GLYPH_CACHE_SIZE - 1; ++i)
        EXPECT_GE(set->Entry(i - 1).hits, set->Entry(i).hits);
}

TEST(GlyphCacheSetTest, OfTwoEntriesWithTheFewestHitsTheExchangeSortDecidesWhichGoes) {
    // All entries 5 hits but 10 and 20 with none.  From i = 10 on, the empty entry at position i is
    // exchanged with the next entry of 5 hits, two places on; the two leapfrog each other, and at
    // i = 509 the one then in front, entry 10, lands last.  So entry 10 is evicted, not entry 20.
    std::vector<int32_t> hits(GLYPH_CACHE_SIZE, 5);
    hits[10] = 0;
    hits[20] = 0;
    auto set = FullSet(hits);
    set->Reserve(Bytes{0x41}, 24);
    set->Commit();
    EXPECT_EQ(set->Lookup(CodeOf(10), 24), -1);
    EXPECT_EQ(set->Lookup(CodeOf(20), 24), GLYPH_CACHE_SIZE - 2);

    // When nothing has to move, the later of two equal entries is the last.
    hits.assign(GLYPH_CACHE_SIZE, 5);
    hits[510] = 0;
    hits[511] = 0;
    set = FullSet(hits);
    set->Reserve(Bytes{0x41}, 24);
    EXPECT_EQ(set->Lookup(CodeOf(510), 24), 510);
    EXPECT_EQ(set->Lookup(CodeOf(511), 24), -1);
}

TEST(GlyphCacheSetTest, HitCountsStopAtTheLargestCount) {
    auto set = std::make_unique<GlyphCacheSet>();
    set->Reserve(Bytes{0x41}, 24);
    set->Commit();
    set->RecordHit(0);
    EXPECT_EQ(set->Entry(0).hits, 1);
    set->Entry(0).hits = INT32_MAX;
    set->RecordHit(0);
    EXPECT_EQ(set->Entry(0).hits, INT32_MAX);
}

// A cache file from the toolkit's writer: entry i holds CodeOf(i) at height 24 with 7 + i hits and a
// bitmap whose first byte is i + 1.
Bytes SampleFile() {
    auto set = std::make_unique<GlyphCacheSet>();
    for (int i = 0; i < GLYPH_CACHE_SIZE; ++i) {
        const int slot = set->Reserve(CodeOf(i), 24);
        set->Bitmap(slot)[0] = static_cast<uint8_t>(i + 1);
        set->Entry(slot).hits = 7 + i;
        set->Commit();
    }
    return tool::FontCacheFileBytes(*set);
}

struct FileCase {
    const char* name;
    size_t size;  // bytes of the sample file kept (more: zeros appended)
};

void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

class FontCacheFileTest : public testing::TestWithParam<FileCase> {};

// The file is read over a zeroed layout: an entry matches when its whole record was read, and its
// bitmap holds what the file had of it, zero beyond (a cut-off bitmap draws blank or half-drawn).
TEST_P(FontCacheFileTest, ReadsTheLayoutOverZeros) {
    const FileCase& c = GetParam();
    Bytes file = SampleFile();
    ASSERT_EQ(file.size(), kFontCacheFileBytes);
    file.resize(c.size, 0);
    auto set = std::make_unique<GlyphCacheSet>();
    set->Load(file);
    EXPECT_EQ(set->Count(), GLYPH_CACHE_SIZE);
    for (int i = 0; i < GLYPH_CACHE_SIZE; ++i) {
        const size_t recordStart = static_cast<size_t>(i) * kGlyphCacheEntryBytes;
        const size_t bitmapStart = GLYPH_CACHE_SIZE * kGlyphCacheEntryBytes + i * kGlyphBitmapBytes;
        const int at = set->Lookup(CodeOf(i), 24);
        if (recordStart + kGlyphCacheEntryBytes <= c.size) {
            ASSERT_EQ(at, i);
            EXPECT_EQ(set->Entry(i).hits, 7 + i);
        } else {
            ASSERT_EQ(at, -1) << "entry " << i << " has no whole record in the file";
            if (recordStart >= c.size) {
                EXPECT_EQ(set->Entry(i), GlyphCacheEntry{});
            }
        }
        EXPECT_EQ(set->Bitmap(i)[0], bitmapStart < c.size ? static_cast<uint8_t>(i + 1) : 0) << "entry " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, FontCacheFileTest,
                         testing::Values(FileCase{"Whole", kFontCacheFileBytes},
                                         FileCase{"LongerThanTheLayout", kFontCacheFileBytes + 4096},
                                         FileCase{"CutInsideTheFourthBitmap", 8192 + 3 * 1024 + 500},
                                         FileCase{"CutAfterTheRecords", 8192},
                                         FileCase{"CutBetweenRecords", 4000},
                                         FileCase{"CutInsideARecord", 4008}, FileCase{"Empty", 0}));

TEST(FontCacheFileTest, AWholeRecordWhoseBitmapIsCutOffDrawsBlank) {
    Bytes file = SampleFile();
    file.resize(8192 + 3 * 1024 + 500);
    auto set = std::make_unique<GlyphCacheSet>();
    set->Load(file);
    const int at = set->Lookup(CodeOf(3), 24);
    ASSERT_EQ(at, 3);
    const GlyphBitmap& b = set->Bitmap(at);
    EXPECT_EQ(b[0], 4);
    EXPECT_TRUE(std::all_of(b.begin() + 500, b.end(), [](uint8_t v) { return v == 0; }));
    const int later = set->Lookup(CodeOf(200), 24);
    ASSERT_EQ(later, 200);
    EXPECT_TRUE(
        std::all_of(set->Bitmap(later).begin(), set->Bitmap(later).end(), [](uint8_t v) { return v == 0; }));
}

// Clear zeroes only the bitmaps handed out for writing since the last clear: after the exchange sort
// has moved them between entries, and after a load, every bitmap must still read as zero.
TEST(GlyphCacheSetTest, ClearLeavesEveryBitmapZeroWhereverItMoved) {
    auto allZero = [](const GlyphCacheSet& set) {
        for (int i = 0; i < GLYPH_CACHE_SIZE; ++i) {
            const GlyphBitmap& b = set.Bitmap(i);
            if (!std::all_of(b.begin(), b.end(), [](uint8_t v) { return v == 0; })) return false;
        }
        return true;
    };
    std::vector<int32_t> hits(GLYPH_CACHE_SIZE);
    for (int i = 0; i < GLYPH_CACHE_SIZE; ++i)
        hits[static_cast<size_t>(i)] = (i * 37) % 101;
    auto set = FullSet(hits);
    set->SortByHits();
    set->Clear();
    EXPECT_TRUE(allZero(*set));
    // A few glyphs after a clear, then another clear; then a loaded file, then a clear.
    for (int i = 0; i < 3; ++i) {
        set->Bitmap(set->Reserve(CodeOf(i), 24)).fill(0xAB);
        set->Commit();
    }
    set->Clear();
    EXPECT_TRUE(allZero(*set));
    set->Load(SampleFile());
    EXPECT_FALSE(allZero(*set));
    set->Clear();
    EXPECT_TRUE(allZero(*set));
    EXPECT_EQ(set->Count(), 0);
}

TEST(LoadFontCacheTest, ReadsEachSetFromItsFileAndLeavesAMissingOneEmpty) {
    test::TempDir dir(test::TempDir::Enter::Yes);
    ASSERT_TRUE(dir.WriteFile("fcash01.fnt", SampleFile())) << "any letter case of the name is found";
    g_GlyphCache.sets[0].Reserve(Bytes{0x41}, 24);
    g_GlyphCache.sets[0].Commit();
    LoadFontCache();
    EXPECT_EQ(g_GlyphCache.sets[0].Count(), 0);
    EXPECT_EQ(g_GlyphCache.sets[0].Lookup(Bytes{0x41}, 24), -1);
    EXPECT_EQ(g_GlyphCache.sets[1].Count(), GLYPH_CACHE_SIZE);
    EXPECT_EQ(g_GlyphCache.sets[1].Lookup(CodeOf(300), 24), 300);
    ClearGlyphCache();
    EXPECT_EQ(g_GlyphCache.sets[1].Count(), 0);
    EXPECT_EQ(g_GlyphCache.sets[1].Entry(300), GlyphCacheEntry{});
}

}  // namespace
}  // namespace tsumugi
