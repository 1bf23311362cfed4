// Rewriting parts of an existing texture in place: the alpha channel from a grey image (the mask wipe),
// rectangles from a picture or from 32-bit pixels (the message window's plate, text labels), clearing
// the alpha of a rectangle, and copying the picture area out as a DDS image (overlap pictures).
//
// Every source is untrusted: rectangles are clipped to the texture and to the source, a source that is
// not a valid image changes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "gfx/Texture.h"

namespace tsumugi {

// One rectangle of UpdateRects and CopyRects: six int32, destination x and y in the texture, width,
// height, source x and y (counted from the source's top-left).
struct RectRecord {
    int32_t dstX = 0;
    int32_t dstY = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t srcX = 0;
    int32_t srcY = 0;
};

// Sets the alpha of texture row r, column x to 255 − the byte of stored row r, column x of an 8-bit
// image given as a BMP file image (width, height and pixel-data offset from its header, width bytes
// per row).  Stored rows are taken as they come (not turned over): a bottom-up image acts upside down.
// False when `image` is not such an image.
bool RefreshMask(Texture& texture, std::span<const uint8_t> image);

// Copies rectangles of a picture (a BMP colour image, followed by its mask when `masked`) into the
// texture: colour and alpha (255 − the mask byte, or 255 without a mask).  A source pixel whose mask
// byte is 255 (fully transparent) is skipped where the texture texel is already fully transparent.
bool UpdateRects(Texture& texture, std::span<const uint8_t> picture, std::span<const RectRecord> rects,
                 bool masked);

// Copies rectangles of 32-bit pixels from a buffer of `pitch` pixels per row (top row first).
void CopyRects(Texture& texture, std::span<const uint32_t> pixels, size_t pitch,
               std::span<const RectRecord> rects);

// Sets the alpha of a rectangle of the texture to 0 (colours stay).
void ClearAlpha(Texture& texture, const TextureRect& rect);

// Writes the picture area of the texture as a DDS image into the front of `target`.  Its size
// (width × height × 4 + 128), or nullopt when it does not fit.
std::optional<size_t> SnapshotToDds(const Texture& texture, std::span<uint8_t> target);

}  // namespace tsumugi
