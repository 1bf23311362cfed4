// The saved-fights file: entries written and read back whole, damaged files refused with a message
// (and the entries in hand kept), and the record digest telling records apart by any one byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/SavedFights.h"
#include "gfx/LittleEndian.h"

namespace tsumugi {
namespace {

// Two entries that differ in kind, slot, digest and screen marks but share progress and random
// state. Slot 199 is accepted, while 200 is refused below. The pool runs from −20000 upward, so
// values of both signs are written.
std::vector<SavedFight> TwoFights() {
    SavedFight slot;
    slot.kind = SavedFightKind::Slot;
    slot.slot = 199;
    slot.digest = 0x0123456789ABCDEFull;
    slot.screens = FIGHT_GAUGE | FIGHT_PANEL;
    BattleState state;
    state.step = 5;
    state.battleActive = true;
    state.hitPoints = 37;
    // The progress block comes from the battle encoder and is copied into the entry's fixed-size
    // progress bytes.
    const std::vector<uint8_t> block = EncodeBattleProgress(state);
    std::copy(block.begin(), block.end(), slot.progress.begin());
    slot.random.generator = 0xDEADBEEF;
    for (size_t i = 0; i < slot.random.pool.size(); ++i)
        slot.random.pool[i] = static_cast<int32_t>(i * 977) - 20000;
    SavedFight quick = slot;
    quick.kind = SavedFightKind::Quick;
    quick.slot = 0;
    // The inverted digest makes the two entries' digests differ in every bit, so a field read from
    // the wrong entry would show.
    quick.digest = ~slot.digest;
    quick.screens = FIGHT_GAUGE | FIGHT_GAUGE_SHOWN;
    return {slot, quick};
}

// Compares every stored field one by one.
bool Same(const SavedFight& a, const SavedFight& b) {
    return a.kind == b.kind && a.slot == b.slot && a.digest == b.digest && a.screens == b.screens &&
           a.progress == b.progress && a.random.generator == b.random.generator &&
           a.random.pool == b.random.pool;
}

TEST(SavedFights, EntriesComeBackWhole) {
    const std::vector<SavedFight> fights = TwoFights();
    const std::vector<uint8_t> bytes = EncodeSavedFights(fights);
    // A 12-byte header, then each entry at a fixed 292 bytes.
    ASSERT_EQ(bytes.size(), 12 + 2 * kSavedFightBytes);
    EXPECT_EQ(kSavedFightBytes, 292u);
    std::vector<SavedFight> read;
    ASSERT_EQ(DecodeSavedFights(bytes, read), "");
    ASSERT_EQ(read.size(), 2u);
    EXPECT_TRUE(Same(read[0], fights[0]));
    EXPECT_TRUE(Same(read[1], fights[1]));
    std::vector<SavedFight> none;
    // An empty list also round-trips: the header alone, with zero entries read.
    ASSERT_EQ(DecodeSavedFights(EncodeSavedFights({}), none), "");
    EXPECT_TRUE(none.empty());
}

struct DamagedCase {
    const char* name;
    size_t offset;  // where a 32-bit value is written (past the end: the file is cut there instead)
    uint32_t value;
    const char* message;
};

class DamagedFights : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedFights, AreRefusedAndLeaveTheEntriesInHand) {
    const DamagedCase& c = GetParam();
    // An offset inside the file overwrites one 32-bit field; an offset past the end instead cuts
    // the file to value bytes.
    std::vector<uint8_t> bytes = EncodeSavedFights(TwoFights());
    if (c.offset + 4 <= bytes.size())
        le::Write32(bytes.data() + c.offset, c.value);
    else
        bytes.resize(c.value);
    // Decoding into a list that already holds one entry shows that a refused file leaves it as it
    // was.
    std::vector<SavedFight> inHand = TwoFights();
    inHand.pop_back();
    const std::string error = DecodeSavedFights(bytes, inHand);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_EQ(inHand.size(), 1u);
}

// The header holds the magic at 0, the version at 4 and the entry count at 8. Entry 0 starts at
// 12, with its kind, its slot at +4 and its screen marks at +16; entry 1 starts at 12 + 292. The
// count may be at most 210, and the quick entry must name slot 0. A count of 1 leaves bytes
// unfilled, 303 bytes is one short of two entries, and 11 bytes is short of the header.
INSTANTIATE_TEST_SUITE_P(
    EachPart, DamagedFights,
    ::testing::Values(DamagedCase{"Magic", 0, 0x534C5442u + 1, "does not start with BTLS"},
                      DamagedCase{"Version", 4, 2, "version 2"},
                      DamagedCase{"CountTooLarge", 8, 211, "211 entries, more than 210"},
                      DamagedCase{"CountShort", 8, 1, "1 entries do not fill"},
                      DamagedCase{"Cut", 100000, 12 + 291, "2 entries do not fill 303 bytes"},
                      DamagedCase{"Header", 100000, 11, "the file is 11 bytes"},
                      DamagedCase{"Kind", 12, 2, "entry 0 has the unknown kind 2"},
                      DamagedCase{"Slot", 16, 200, "entry 0 names slot 200"},
                      DamagedCase{"QuickSlot", 12 + 292 + 4, 1, "entry 1 names slot 1"},
                      DamagedCase{"Screens", 12 + 16, 8, "screen marks 8"}),
    [](const auto& info) { return std::string(info.param.name); });

// A single byte set to 1 at the first, second, middle and last of 4096 zero bytes must each move
// the digest. The last check shows the same bytes give the same digest again.
TEST(SavedFights, TheDigestTellsRecordsApartByAnyByte) {
    std::vector<uint8_t> record(4096, 0);
    const uint64_t empty = RecordDigest(record);
    for (const size_t at : {size_t{0}, size_t{1}, size_t{2047}, size_t{4095}}) {
        std::vector<uint8_t> changed = record;
        changed[at] = 1;
        EXPECT_NE(RecordDigest(changed), empty) << at;
    }
    EXPECT_EQ(RecordDigest(record), empty);
}

}  // namespace
}  // namespace tsumugi
