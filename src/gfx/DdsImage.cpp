/*
 * Reads and writes the uncompressed 32-bit DDS layout. Parse checks fixed header offsets and
 * returns a DdsImage whose pixels span points into the caller's bytes, so those bytes must outlive
 * it. ToArgb copies the pixels out, forcing alpha to opaque when the file lacks the alpha flag.
 * MakeDds sizes its buffer with DdsFileSize, writes WriteDdsHeader's header, then stores each
 * pixel as a little-endian word.
 */
#include "gfx/DdsImage.h"

#include <cstring>

#include "gfx/LittleEndian.h"

namespace tsumugi {
namespace {

constexpr uint32_t kHeaderSize = 124;
// Written at offset 8; height is at 12, width at 16, the pixel-format size at 76, its flags at 80,
// the bit count at 88, the masks at 92 to 104 and the caps at 108.
constexpr uint32_t kHeaderFlags = 0x1007;  // caps, height, width, pixel format
constexpr uint32_t kPixelFormatSize = 32;
constexpr uint32_t kAlphaPixels = 0x1;
constexpr uint32_t kRgb = 0x40;
constexpr uint32_t kCaps = 0x1002;  // texture, alpha
constexpr uint32_t kRedMask = 0xFF0000, kGreenMask = 0xFF00, kBlueMask = 0xFF, kAlphaMask = 0xFF000000;

}  // namespace

std::optional<DdsImage> DdsImage::Parse(std::span<const uint8_t> data) {
    if (data.size() < kDdsHeaderBytes) return std::nullopt;
    const uint8_t* p = data.data();
    if (std::memcmp(p, "DDS ", 4) != 0 || le::Read32(p + 4) != kHeaderSize) return std::nullopt;
    DdsImage image;
    image.height = le::ReadS32(p + 12);
    image.width = le::ReadS32(p + 16);
    const uint32_t formatFlags = le::Read32(p + 80);
    // The RGB flag and 32 bits per pixel are required; the alpha flag is optional.
    if (le::Read32(p + 76) != kPixelFormatSize || (formatFlags & kRgb) == 0 || le::Read32(p + 88) != 32) {
        return std::nullopt;
    }
    if (le::Read32(p + 92) != kRedMask || le::Read32(p + 96) != kGreenMask ||
        le::Read32(p + 100) != kBlueMask) {
        return std::nullopt;
    }
    image.hasAlpha = (formatFlags & kAlphaPixels) != 0;
    if (image.hasAlpha && le::Read32(p + 104) != kAlphaMask) return std::nullopt;
    // Checked before the multiplication, so both casts are of positive values and the 64-bit
    // product cannot overflow.
    if (image.width <= 0 || image.height <= 0) return std::nullopt;
    const uint64_t pixelBytes = static_cast<uint64_t>(image.width) * static_cast<uint64_t>(image.height) * 4;
    // The subtraction cannot wrap because the size was checked against 128 above; a 2 × 2 image
    // needs 16 pixel bytes, 144 bytes in all.
    if (pixelBytes > data.size() - kDdsHeaderBytes) return std::nullopt;
    image.pixels = data.subspan(kDdsHeaderBytes, static_cast<size_t>(pixelBytes));
    return image;
}

ArgbImage ToArgb(const DdsImage& image) {
    ArgbImage out;
    out.width = image.width;
    out.height = image.height;
    out.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    for (size_t k = 0; k < out.pixels.size(); ++k) {
        // Bytes blue, green, red, alpha read as a little-endian word give 0xAARRGGBB.
        const uint32_t v = le::Read32(image.pixels.data() + k * 4);
        out.pixels[k] = image.hasAlpha ? v : (v | 0xFF000000u);
    }
    return out;
}

size_t DdsFileSize(int width, int height) {
    return static_cast<size_t>(width) * static_cast<size_t>(height) * 4 + kDdsHeaderBytes;
}

void WriteDdsHeader(uint8_t* dest, int width, int height) {
    std::memset(dest, 0, kDdsHeaderBytes);
    std::memcpy(dest, "DDS ", 4);
    le::Write32(dest + 4, kHeaderSize);
    le::Write32(dest + 8, kHeaderFlags);
    le::Write32(dest + 12, static_cast<uint32_t>(height));
    le::Write32(dest + 16, static_cast<uint32_t>(width));
    le::Write32(dest + 76, kPixelFormatSize);
    // The alpha flag is always written, so Parse keeps the alpha of MakeDds's own output.
    le::Write32(dest + 80, kAlphaPixels | kRgb);
    le::Write32(dest + 88, 32);
    le::Write32(dest + 92, kRedMask);
    le::Write32(dest + 96, kGreenMask);
    le::Write32(dest + 100, kBlueMask);
    le::Write32(dest + 104, kAlphaMask);
    le::Write32(dest + 108, kCaps);
}

std::vector<uint8_t> MakeDds(const ArgbImage& image) {
    // A pixel vector whose length differs from width × height also yields an empty result.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
        return {};
    }
    std::vector<uint8_t> out(DdsFileSize(image.width, image.height));
    WriteDdsHeader(out.data(), image.width, image.height);
    for (size_t k = 0; k < image.pixels.size(); ++k)
        le::Write32(out.data() + kDdsHeaderBytes + k * 4, image.pixels[k]);
    return out;
}

}  // namespace tsumugi
