// The picture cache: at most 256 entries with the oldest dropped, taking moves an entry to the end, the
// 6,291,456-byte overflow rule, and the data staying intact while entries move.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/PictureBlock.h"
#include "gfx/PictureCache.h"

namespace tsumugi {
namespace {

using Bytes = std::vector<uint8_t>;

// A block of `length` bytes (trailer included) whose bytes all derive from `seed`.
Bytes Block(size_t length, uint8_t seed) {
    // Byte k is (seed + 7k) mod 256, so seed 1 gives 1, 8, 15, and so on; blocks with different
    // seeds or lengths differ, which lets ExpectIntact notice data that landed in the wrong place.
    Bytes b(length);
    for (size_t k = 0; k < length; ++k)
        b[k] = static_cast<uint8_t>(seed + k * 7);
    return b;
}

// Names in index order; the tests read index 0 as the oldest entry and the last index as the
// newest.
std::vector<std::string> Names(const PictureCache& cache) {
    std::vector<std::string> names;
    for (size_t i = 0; i < cache.Count(); ++i)
        names.emplace_back(cache.NameAt(i));
    return names;
}

// Every entry's data is where the entries say, back to back, and holds its own block.
void ExpectIntact(PictureCache& cache, const std::vector<std::pair<std::string, Bytes>>& blocks) {
    // The first pass checks that offsets start at 0 and that each one follows the previous entry's
    // end, and that UsedBytes is the sum of the lengths.
    size_t offset = 0;
    for (size_t i = 0; i < cache.Count(); ++i) {
        EXPECT_EQ(cache.OffsetAt(i), offset) << cache.NameAt(i);
        offset += cache.LengthAt(i);
    }
    EXPECT_EQ(cache.UsedBytes(), offset);
    // Names no longer cached are skipped. Each Take moves its entry to the end, so this pass
    // reorders the cache in the order of `blocks`; `out` is exactly the block's size.
    for (const auto& [name, block] : blocks) {
        const int index = cache.Find(name);
        if (index < 0) continue;
        Bytes out(block.size());
        ASSERT_EQ(cache.Take(index, out), block.size());
        EXPECT_TRUE(out == block) << name;
    }
}

// Lengths run from 100 to 356, 58,596 bytes in all, far below the byte limit, so only the entry
// limit drops P0. The seed of P256 is 256 cast to uint8_t, which wraps to 0, hence Block(356, 0)
// below.
TEST(PictureCache, The257thPictureDropsTheFirst) {
    PictureCache cache;
    for (int i = 0; i < 257; ++i)
        ASSERT_TRUE(
            cache.Put("P" + std::to_string(i), Block(100 + static_cast<size_t>(i), static_cast<uint8_t>(i))));
    EXPECT_EQ(cache.Count(), 256u);
    EXPECT_EQ(cache.Find("P0"), -1);
    EXPECT_EQ(cache.Find("P1"), 0);
    EXPECT_EQ(cache.Find("P256"), 255);
    // P128 has length 100 + 128 = 228 and seed 128.
    ExpectIntact(cache, {{"P1", Block(101, 1)}, {"P128", Block(228, 128)}, {"P256", Block(356, 0)}});
}

TEST(PictureCache, TakingAPictureMakesItTheNewest) {
    PictureCache cache;
    const Bytes a = Block(40, 1), b = Block(60, 2), c = Block(30, 3);
    cache.Put("A", a);
    cache.Put("B", b);
    cache.Put("C", c);
    // The target may be larger than the block: Take returns the block's length, and only the first
    // 40 bytes are compared.
    Bytes out(100);
    ASSERT_EQ(cache.Take(0, out), a.size());
    EXPECT_TRUE(Bytes(out.begin(), out.begin() + 40) == a);
    EXPECT_EQ(Names(cache), (std::vector<std::string>{"B", "C", "A"}));
    // A, B and C hold 40, 60 and 30 bytes, so once A is taken B sits at 0, C at 60 and A at 60 +
    // 30 = 90.
    EXPECT_EQ(cache.OffsetAt(0), 0u);
    EXPECT_EQ(cache.OffsetAt(2), 90u);
    // Taking the newest changes nothing.
    ASSERT_EQ(cache.Take(2, out), a.size());
    EXPECT_EQ(Names(cache), (std::vector<std::string>{"B", "C", "A"}));
    ExpectIntact(cache, {{"A", a}, {"B", b}, {"C", c}});
    // ExpectIntact took A, B and C in that order, which is now their order of use.
    EXPECT_EQ(Names(cache), (std::vector<std::string>{"A", "B", "C"}));
}

TEST(PictureCache, NothingIsTakenIntoATooSmallTargetOrFromAMissingEntry) {
    PictureCache cache;
    cache.Put("A", Block(40, 1));
    cache.Put("B", Block(40, 2));
    Bytes small(39);
    // Both blocks are 40 bytes, so a 39-byte target is too small; index 2 is one past the last
    // entry and -1 is negative.
    EXPECT_FALSE(cache.Take(0, small));
    EXPECT_FALSE(cache.Take(2, small));
    EXPECT_FALSE(cache.Take(-1, small));
    // No refused Take moves an entry.
    EXPECT_EQ(Names(cache), (std::vector<std::string>{"A", "B"}));
}

// One overflow scenario: `added` is the length of the block put as NEW, and `after` lists the
// names expected to remain, oldest first.
struct OverflowCase {
    const char* name;
    std::vector<size_t> before;  // block lengths in the cache, oldest first (named B0, B1, ...)
    size_t added;
    std::vector<std::string> after;
};

class CacheOverflow : public testing::TestWithParam<OverflowCase> {};

// Fills the cache with the `before` blocks, puts NEW, then checks which names remain, that usage
// stays within kStoreBytes, and that the surviving data is intact.
TEST_P(CacheOverflow, TheOldestEntriesGoUntilTheirLengthsCoverTheOverflow) {
    const OverflowCase& c = GetParam();
    PictureCache cache;
    std::vector<std::pair<std::string, Bytes>> blocks;
    for (size_t i = 0; i < c.before.size(); ++i) {
        blocks.emplace_back("B" + std::to_string(i), Block(c.before[i], static_cast<uint8_t>(i)));
        ASSERT_TRUE(cache.Put(blocks.back().first, blocks.back().second));
    }
    blocks.emplace_back("NEW", Block(c.added, 99));
    ASSERT_TRUE(cache.Put("NEW", blocks.back().second));
    EXPECT_EQ(Names(cache), c.after);
    EXPECT_LE(cache.UsedBytes(), PictureCache::kStoreBytes);
    ExpectIntact(cache, blocks);
}

// Every size in the cases below is a multiple or fraction of this.
constexpr size_t MB = 1048576;

// Against the 6,291,456-byte (6 × MB) limit: OneByteOver holds 5 × MB + 100 and adds MB, 100 bytes
// over, so B0 (3 × MB) goes; TwoNeeded is MB / 2 over and B0 alone frees only MB / 4, so B1 goes
// too; AllGo adds 6 × MB to 6 × MB, so both go. Fits and ExactlyFull each total exactly 6 × MB and
// drop nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, CacheOverflow,
    testing::Values(OverflowCase{"Fits", {2 * MB, 2 * MB}, 2 * MB, {"B0", "B1", "NEW"}},
                    OverflowCase{"ExactlyFull", {3 * MB, 2 * MB}, MB, {"B0", "B1", "NEW"}},
                    OverflowCase{"OneByteOver", {3 * MB, 2 * MB, 100}, MB, {"B1", "B2", "NEW"}},
                    OverflowCase{"OldestCoversIt", {2 * MB, 2 * MB, 3 * MB / 2}, MB, {"B1", "B2", "NEW"}},
                    OverflowCase{"TwoNeeded", {MB / 4, MB / 4, 5 * MB}, MB, {"B2", "NEW"}},
                    OverflowCase{"SumReachesItExactly", {MB, MB, 4 * MB}, 2 * MB, {"B2", "NEW"}},
                    OverflowCase{"AllGo", {MB, 5 * MB}, 6 * MB, {"NEW"}}),
    [](const testing::TestParamInfo<OverflowCase>& info) { return std::string(info.param.name); });

// HUGE is one byte over kStoreBytes and TINY one byte short of a trailer; after both refusals only
// A remains.
TEST(PictureCache, ABlockLargerThanTheStoreOrShorterThanATrailerIsRefused) {
    PictureCache cache;
    cache.Put("A", Block(100, 1));
    EXPECT_FALSE(cache.Put("HUGE", Block(PictureCache::kStoreBytes + 1, 2)));
    EXPECT_FALSE(cache.Put("TINY", Block(kPictureTrailerBytes - 1, 3)));
    EXPECT_EQ(Names(cache), std::vector<std::string>{"A"});
}

}  // namespace
}  // namespace tsumugi
