// The DDS image of text images, snapshots and overlap pictures: a 128-byte header (magic "DDS ",
// header size 124, uncompressed 32-bit RGB with alpha, masks red 0xFF0000, green 0xFF00, blue 0xFF,
// alpha 0xFF000000) and then width × height pixels of 4 bytes (blue, green, red, alpha), top row first.
// Only the fields this layout needs are written; the rest stay 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "gfx/ArgbImage.h"

namespace tsumugi {

constexpr size_t kDdsHeaderBytes = 128;

struct DdsImage {
    int32_t width = 0;
    int32_t height = 0;
    std::span<const uint8_t> pixels;  // width * height * 4 bytes
    bool hasAlpha = true;             // false: the file has no alpha flag, every pixel is opaque

    // Validates the header (magic, header size 124, 32 bits per pixel, RGB with the masks above; a
    // file without the alpha flag reads as opaque) and that all the pixels are inside `data`.
    static std::optional<DdsImage> Parse(std::span<const uint8_t> data);
};

ArgbImage ToArgb(const DdsImage& image);

// width × height × 4 + 128.
size_t DdsFileSize(int width, int height);
// Writes the 128-byte header; `dest` must hold 128 bytes.
void WriteDdsHeader(uint8_t* dest, int width, int height);
// A whole DDS image of `image`; empty when the image has no pixels.
std::vector<uint8_t> MakeDds(const ArgbImage& image);

}  // namespace tsumugi
