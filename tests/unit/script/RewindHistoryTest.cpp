// The 40-record rewind history: order, dropping the oldest, the save-file block and the replay steps.
#include <gtest/gtest.h>

#include <cstring>

#include "core/RewindHistory.h"
#include "script/ScriptMachine.h"

namespace tsumugi {
namespace {

// Each test starts and ends with an empty history and g_RewindPos at -2, the value ReplayRecord
// leaves after a rewind ends and under which it returns nothing, so no records or rewind position
// carry over into another test.
class RewindHistory : public ::testing::Test {
  protected:
    void SetUp() override {
        ClearRewindHistory();
        g_RewindPos = -2;
    }
    void TearDown() override {
        ClearRewindHistory();
        g_RewindPos = -2;
    }
};

// Appending 45 records into 40 slots drops records 1 to 5, so position p holds record p + 6:
// position 0 has offset 60 and value 6, and position 39 has offset 450 and value 45.
TEST_F(RewindHistory, KeepsTheNewestFortyWithTheNewestLast) {
    for (uint32_t i = 1; i <= 45; ++i)
        AppendRewindRecord(i * 10, 98, static_cast<int32_t>(i));
    EXPECT_EQ(RewindRecordCount(), 40);
    for (int p = 0; p < 40; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(RewindRecordAt(p).offset, static_cast<uint32_t>((p + 6) * 10));
        EXPECT_EQ(RewindRecordAt(p).value, p + 6);
    }
}

// Positions count from the oldest slot, so with only two records they sit at 38 and 39, and
// positions 0 to 37 read as zeroed.
TEST_F(RewindHistory, AFewRecordsFillTheNewestPositions) {
    AppendRewindRecord(100, 99);
    AppendRewindRecord(200, 97);
    EXPECT_EQ(RewindRecordCount(), 2);
    EXPECT_EQ(RewindRecordAt(38).offset, 100u);
    EXPECT_EQ(RewindRecordAt(39).offset, 200u);
    EXPECT_EQ(RewindRecordAt(37).kind, 0);
    EXPECT_EQ(RewindRecordAt(0).offset, 0u);
    EXPECT_EQ(RewindRecordAt(-1).offset, 0u) << "positions outside 0..39 read as empty";
    EXPECT_EQ(RewindRecordAt(40).offset, 0u);
}

TEST_F(RewindHistory, TheSaveBlockRoundTripsInPositionOrder) {
    // Of 43 appends, the first three are dropped, so block[0] is record 4 and block[39] is record
    // 43; each kind is the low byte of i.
    for (uint32_t i = 1; i <= 43; ++i)
        AppendRewindRecord(i, static_cast<int8_t>(i), 0);
    const RewindHistoryBlock block = RewindHistorySnapshot();
    EXPECT_EQ(block[0].offset, 4u);
    EXPECT_EQ(block[39].offset, 43u);

    ClearRewindHistory();
    RestoreRewindHistory(block);
    EXPECT_EQ(RewindRecordCount(), 40);
    const RewindHistoryBlock again = RewindHistorySnapshot();
    // The block is compared as raw bytes, so the restored history must snapshot to exactly the
    // same bytes, empty fields included.
    EXPECT_EQ(std::memcmp(&block, &again, sizeof block), 0);

    // A partly filled history keeps its count through the block.
    ClearRewindHistory();
    AppendRewindRecord(7, 98, 1);
    AppendRewindRecord(8, 96, 2);
    const RewindHistoryBlock partial = RewindHistorySnapshot();
    ClearRewindHistory();
    RestoreRewindHistory(partial);
    EXPECT_EQ(RewindRecordCount(), 2);
    AppendRewindRecord(9, 97);
    // The restored count of 2 places the next append after them: 7 moves to 37, 8 to 38 and 9 to
    // 39.
    EXPECT_EQ(RewindRecordAt(37).offset, 7u);
    EXPECT_EQ(RewindRecordAt(39).offset, 9u);
}

TEST_F(RewindHistory, ReplayStepsForwardAndEndsPastTheNewest) {
    AppendRewindRecord(100, 98, 1);
    AppendRewindRecord(200, 99);
    EXPECT_EQ(ReplayRecord(), nullptr) << "normal execution replays nothing";

    // ReplayRecord reads the position after g_RewindPos, so 37 selects position 38, which holds
    // offset 100.
    g_RewindPos = 37;
    const RewindRecord* first = ReplayRecord();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->offset, 100u);
    EXPECT_EQ(g_RewindPos, 37) << "looking does not consume";
    ConsumeReplayRecord();
    EXPECT_EQ(g_RewindPos, 38);
    const RewindRecord* second = ReplayRecord();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->offset, 200u);
    ConsumeReplayRecord();
    EXPECT_EQ(g_RewindPos, 39);

    // With g_RewindPos at 39 the next position would be 40, past the newest slot.
    EXPECT_EQ(ReplayRecord(), nullptr);
    EXPECT_EQ(g_RewindPos, -2) << "nothing newer to replay: the rewind ends";
}

TEST_F(RewindHistory, AnyRewindPositionIsSafe) {
    AppendRewindRecord(100, 98, 1);
    // -1 reads position 0, even though that slot is empty. Every other value reads a position
    // outside 0 to 39 and resets g_RewindPos to -2. INT32_MAX is included because one more than it
    // does not fit in int32_t.
    for (int32_t position : {-1, -100, 39, 40, 1000, INT32_MAX}) {
        SCOPED_TRACE(position);
        g_RewindPos = position;
        const RewindRecord* r = ReplayRecord();
        if (position == -1) {
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r, &RewindRecordAt(0));
        } else {
            EXPECT_EQ(r, nullptr);
            EXPECT_EQ(g_RewindPos, -2);
        }
    }
}

}  // namespace
}  // namespace tsumugi
