// A picture as 32-bit pixels 0xAARRGGBB (in memory the bytes blue, green, red, alpha), rows top to
// bottom: what the renderer turns into textures and what the tools read and write as PNG.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tsumugi {

struct ArgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // width * height

    uint32_t At(int x, int y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x];
    }
    bool operator==(const ArgbImage&) const = default;
};

constexpr uint32_t MakeArgb(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
    return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) |
           (static_cast<uint32_t>(g) << 8) | b;
}

}  // namespace tsumugi
