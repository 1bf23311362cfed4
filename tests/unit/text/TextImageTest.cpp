// TextImage: its DDS form (header fields, size, byte order of a pixel) and clearing.
#include "text/TextImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace tsumugi {
namespace {

uint32_t Field(const TextImage& image, size_t offset) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | image.Bytes()[offset + static_cast<size_t>(i)];
    return v;
}

TEST(TextImageTest, IsLaidOutAsADdsFile) {
    TextImage image(792, 120);
    ASSERT_EQ(image.Bytes().size(), 128u + 792u * 120u * 4u);
    EXPECT_EQ(std::memcmp(image.Bytes().data(), "DDS ", 4), 0);
    const std::pair<size_t, uint32_t> fields[] = {
        {4, 124}, {8, 0x1007},    {12, 120},    {16, 792},   {76, 32},          {80, 0x41},
        {88, 32}, {92, 0xFF0000}, {96, 0xFF00}, {100, 0xFF}, {104, 0xFF000000}, {108, 0x1002},
    };
    for (const auto& [offset, value] : fields)
        EXPECT_EQ(Field(image, offset), value) << "offset " << offset;

    image.Row(1)[2] = 0x80112233;  // alpha 0x80, red 0x11, green 0x22, blue 0x33
    const uint8_t* p = image.Bytes().data() + 128 + (792 + 2) * 4;
    EXPECT_EQ(p[0], 0x33);
    EXPECT_EQ(p[1], 0x22);
    EXPECT_EQ(p[2], 0x11);
    EXPECT_EQ(p[3], 0x80);
}

TEST(TextImageTest, ClearsRectanglesClippedToTheImage) {
    TextImage image(8, 6);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x)
            image.Row(y)[x] = 0xFFFFFFFF;
    }
    image.ClearRect(6, 4, 100, 100);
    image.ClearRect(-5, -5, 6, 6);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool cleared = (x >= 6 && y >= 4) || (x == 0 && y == 0);
            EXPECT_EQ(image.At(x, y), cleared ? 0u : 0xFFFFFFFFu) << x << "," << y;
        }
    }
    image.Clear();
    for (uint32_t p : image.Pixels())
        ASSERT_EQ(p, 0u);
    EXPECT_TRUE(TextImage(0, 5).Empty());
    EXPECT_TRUE(TextImage(0, 5).Bytes().empty());
}

// Clear writes only the rows handed out for writing since the last clear: every pixel written through
// them is 0 again, whichever rows they were, after a copy too, and the header stays.
TEST(TextImageTest, ClearResetsEveryRowWrittenSinceTheLastClear) {
    const std::vector<std::vector<int>> cases = {{}, {0}, {5}, {2, 3}, {5, 0}, {1, 4, 2}};
    for (const auto& rows : cases) {
        TextImage image(4, 6);
        for (int y : rows)
            std::fill_n(image.Row(y), 4, 0xFF102030u);
        TextImage copy = image;
        for (TextImage* which : {&image, &copy}) {
            which->Clear();
            for (uint32_t p : which->Pixels())
                ASSERT_EQ(p, 0u) << rows.size() << " rows";
            EXPECT_EQ(std::memcmp(which->Bytes().data(), "DDS ", 4), 0);
        }
        // Written again after a clear: cleared again.
        std::fill_n(image.Row(3), 4, 0xFFFFFFFFu);
        image.Clear();
        EXPECT_EQ(image.At(3, 3), 0u);
    }
}

}  // namespace
}  // namespace tsumugi
