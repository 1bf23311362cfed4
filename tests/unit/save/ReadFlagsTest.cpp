// The read-message flags in memory: the bit a message number takes, a flag set only once, and numbers
// outside the table (−1 among them) that have no flag.
#include "save/ReadFlags.h"

#include <gtest/gtest.h>

namespace tsumugi {
namespace {

class ReadFlags : public ::testing::Test {
  protected:
    void SetUp() override { ResetReadFlags(); }
    void TearDown() override { ResetReadFlags(); }
};

TEST_F(ReadFlags, MessageNineIsBitOneOfByteOne) {
    EXPECT_FALSE(IsMessageRead(9));
    EXPECT_TRUE(MarkMessageRead(9));
    EXPECT_EQ(g_ReadFlags[1], 0x02);
    EXPECT_TRUE(IsMessageRead(9));
    EXPECT_FALSE(IsMessageRead(8));
    EXPECT_FALSE(IsMessageRead(10));
}

TEST_F(ReadFlags, AFlagIsNewlySetOnlyOnce) {
    EXPECT_TRUE(MarkMessageRead(81919));
    EXPECT_FALSE(MarkMessageRead(81919));
    EXPECT_EQ(g_ReadFlags[10239], 0x80);
}

TEST_F(ReadFlags, NumbersOutsideTheTableHaveNoFlag) {
    for (int32_t n : {-1, -8, 81920, INT32_MAX}) {
        EXPECT_FALSE(MarkMessageRead(n)) << n;
        EXPECT_FALSE(IsMessageRead(n)) << n;
    }
    for (uint8_t b : g_ReadFlags)
        ASSERT_EQ(b, 0);
}

}  // namespace
}  // namespace tsumugi
