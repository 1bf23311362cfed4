// Blocks for pictures and frames: zeroed, writable to their last byte, large ones on a 2 MiB boundary,
// and given back without disturbing their neighbours.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/LargeBlock.h"

namespace tsumugi::platform {
namespace {

TEST(LargeBlock, SmallAndLargeBlocksComeZeroedAndWhole) {
    constexpr size_t kMiB = size_t{1} << 20;
    const size_t sizes[] = {0,
                            1,
                            4095,
                            kLargeBlockBytes - 1,
                            kLargeBlockBytes,
                            800 * 600 * 4,
                            2 * kMiB,
                            3 * kMiB + 1,
                            5 * kMiB - 4096};
    std::vector<std::pair<uint8_t*, size_t>> blocks;
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        auto* block = static_cast<uint8_t*>(AllocateZeroedBlock(size));
        ASSERT_NE(block, nullptr);
        const size_t usable = size == 0 ? 1 : size;
        for (size_t at : {size_t{0}, usable / 2, usable - 1})
            EXPECT_EQ(block[at], 0) << at;
        if (size >= kLargeBlockBytes) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % (2 * kMiB), 0u);
        }
        std::memset(block, static_cast<int>(blocks.size() + 1), usable);
        blocks.emplace_back(block, size);
    }
    // Each block still holds its own bytes after all were written, then goes back.
    for (size_t i = 0; i < blocks.size(); ++i) {
        const auto [block, size] = blocks[i];
        const size_t usable = size == 0 ? 1 : size;
        EXPECT_EQ(block[0], i + 1);
        EXPECT_EQ(block[usable - 1], i + 1);
        FreeBlock(block, size);
    }
    FreeBlock(nullptr, 3 * kMiB);
}

TEST(LargeBlock, PixelVectorsBehaveAsVectors) {
    PixelVector frame(800 * 600, 0xFF000000u);
    frame[123] = 0xFF112233u;
    PixelVector copy = frame;
    EXPECT_EQ(copy, frame);
    copy.resize(200);
    copy.resize(800 * 600 * 2);
    EXPECT_EQ(copy[123], 0xFF112233u);
    EXPECT_EQ(copy.back(), 0u);
    copy.assign(1, 7u);
    EXPECT_EQ(copy.size(), 1u);
    EXPECT_EQ(copy[0], 7u);
}

}  // namespace
}  // namespace tsumugi::platform
