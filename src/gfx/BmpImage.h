// The in-memory picture: a Windows BMP file image (24-bit colour, or 8-bit with a palette) followed,
// for pictures with transparency, by a second BMP file image of 8 bits per pixel: the mask, whose
// byte is the inverted alpha (0 opaque, 255 transparent).  Rows are stored bottom row first and are
// exactly width × bytes-per-pixel long (no padding).  The mask starts at the colour image's file size.
//
// BmpImage validates one file image and gives bounded access to its rows and palette; PictureView
// pairs a colour image with its mask; ToArgb makes the 32-bit pixels a texture is built from (alpha =
// 255 − mask byte, 255 without a mask).  Writers build the headers and whole pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "gfx/ArgbImage.h"

namespace tsumugi {

constexpr size_t kBmpFileHeaderBytes = 14;
constexpr size_t kBmpInfoHeaderBytes = 40;
constexpr size_t kBmpHeaderBytes = kBmpFileHeaderBytes + kBmpInfoHeaderBytes;  // 54

struct BmpImage {
    std::span<const uint8_t> bytes;  // the whole file image: fileSize bytes
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitCount = 0;  // 8 or 24
    uint32_t fileSize = 0;
    uint32_t pixelOffset = 0;
    uint32_t paletteOffset = 0;  // right after the info header
    uint32_t paletteCount = 0;   // palette entries present between the headers and the pixels (8-bit only)

    size_t BytesPerPixel() const { return bitCount / 8u; }
    size_t RowBytes() const { return static_cast<size_t>(width) * BytesPerPixel(); }
    // Stored row r: r = 0 is the bottom row of the picture.
    const uint8_t* StoredRow(int r) const {
        return bytes.data() + pixelOffset + RowBytes() * static_cast<size_t>(r);
    }
    // Row y counted from the top.
    const uint8_t* Row(int y) const { return StoredRow(height - 1 - y); }
    // paletteCount entries of 4 bytes (blue, green, red, unused).
    std::span<const uint8_t> Palette() const {
        return bytes.subspan(paletteOffset, static_cast<size_t>(paletteCount) * 4);
    }

    // Validates the file image at the front of `data` (which may go on past it): "BM", an info header
    // of at least 40 bytes, positive width and height, 8 or 24 bits per pixel, no compression, the
    // pixels (width × height × bytes per pixel from the pixel-data offset) inside the file size and the
    // file size inside `data`.  nullopt when anything disagrees.
    static std::optional<BmpImage> Parse(std::span<const uint8_t> data);
};

// A colour image and, when one follows it, its mask.
struct PictureView {
    BmpImage colour;
    std::optional<BmpImage> mask;

    // Bytes of the picture: the colour image's file size, plus the mask's when there is one.
    size_t TotalBytes() const { return colour.fileSize + (mask ? mask->fileSize : 0u); }

    // Validates the picture at the front of `data` (the loaded bytes, not a whole buffer: bytes past
    // the colour image that begin with "BM" are taken as the mask).  A mask must be 8-bit and exactly
    // as large as the colour image, else the picture is refused.
    static std::optional<PictureView> Parse(std::span<const uint8_t> data);
};

// 32-bit pixels, top row first.  8-bit colour images go through their palette (an index past the
// palette gives black); alpha is 255 − the mask byte, or 255 without a mask.
ArgbImage ToArgb(const PictureView& picture);
// Row y (from the top) of the same, written to `dst` (width pixels).
void ToArgbRow(const PictureView& picture, int y, uint32_t* dst);

// Size of a file image with that many palette entries before the pixels.
size_t BmpFileSize(int width, int height, int bitCount, uint32_t paletteCount = 0);
// Writes the two headers (54 bytes) of such a file image; `dest` must hold 54 bytes.  The palette, if
// any, is the caller's to write after them.
void WriteBmpHeaders(uint8_t* dest, int width, int height, int bitCount, uint32_t paletteCount = 0);

// Writes `image` as a 24-bit colour image, followed when withMask by an 8-bit mask (255 − alpha), both
// with 54-byte headers, into the front of `target`.  The picture's size, or nullopt when it does not
// fit (nothing written) or the image is empty.
std::optional<size_t> WritePicture(const ArgbImage& image, bool withMask, std::span<uint8_t> target);

}  // namespace tsumugi
