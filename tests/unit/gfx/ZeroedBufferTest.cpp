// The zero-started buffer behind the picture work buffers and textures: zero from the start, a copy
// owns its own values, a move leaves the source empty.
#include "core/ZeroedBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>

namespace tsumugi {
namespace {

TEST(ZeroedBuffer, StartsZeroAndResetsToZero) {
    ZeroedBuffer<uint32_t> buffer(1 << 20);
    ASSERT_EQ(buffer.size(), 1u << 20);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint32_t v) { return v == 0; }));
    buffer[12345] = 7;
    buffer.Reset(100);
    EXPECT_EQ(buffer.size(), 100u);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint32_t v) { return v == 0; }));
    buffer.Reset(0);
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(buffer.data(), nullptr);
}

TEST(ZeroedBuffer, CopiesOwnTheirValuesAndMovesEmptyTheSource) {
    ZeroedBuffer<uint8_t> a(16);
    a[3] = 0x42;
    ZeroedBuffer<uint8_t> b = a;
    b[3] = 0x17;
    EXPECT_EQ(a[3], 0x42);
    EXPECT_EQ(b[3], 0x17);
    ZeroedBuffer<uint8_t> c = std::move(a);
    EXPECT_TRUE(a.empty());
    ASSERT_EQ(c.size(), 16u);
    EXPECT_EQ(c[3], 0x42);
    c = b;
    EXPECT_EQ(c[3], 0x17);
    const std::span<const uint8_t> view = c;
    EXPECT_EQ(view.size(), 16u);
    EXPECT_EQ(view[3], 0x17);
}

}  // namespace
}  // namespace tsumugi
