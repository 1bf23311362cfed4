/*
 * Reads and writes the in-memory picture format. Parse checks a BMP file image's headers against
 * the bytes it is given and keeps a span of exactly its file size, so PictureView::Parse can look
 * for a mask right after it. ToArgbRow and ToArgb turn the stored rows, bottom row first, into
 * top-first 32-bit pixels, going through the palette or the 24-bit bytes and taking alpha from the
 * mask. On the writing side, BmpFileSize and WriteBmpHeaders lay out unpadded file images, and
 * WritePicture uses both to put a colour image and an optional mask back to back.
 */
#include "gfx/BmpImage.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "gfx/LittleEndian.h"

namespace tsumugi {

std::optional<BmpImage> BmpImage::Parse(std::span<const uint8_t> data) {
    // All 54 header bytes must be present before any field is read; the last field read, colours
    // used, ends at byte 50.
    if (data.size() < kBmpHeaderBytes) return std::nullopt;
    const uint8_t* p = data.data();
    if (p[0] != 'B' || p[1] != 'M') return std::nullopt;
    BmpImage image;
    image.fileSize = le::Read32(p + 2);
    image.pixelOffset = le::Read32(p + 10);
    const uint64_t infoSize = le::Read32(p + 14);
    image.width = le::ReadS32(p + 18);
    image.height = le::ReadS32(p + 22);
    image.bitCount = le::Read16(p + 28);
    const uint32_t compression = le::Read32(p + 30);
    const uint32_t coloursUsed = le::Read32(p + 46);

    // The palette starts right after the info header, so the pixel offset may not come before it;
    // this also keeps pixelOffset − paletteOffset below from going negative.
    if (infoSize < kBmpInfoHeaderBytes || kBmpFileHeaderBytes + infoSize > image.pixelOffset)
        return std::nullopt;
    if (image.width <= 0 || image.height <= 0) return std::nullopt;
    if (image.bitCount != 8 && image.bitCount != 24) return std::nullopt;
    if (compression != 0) return std::nullopt;
    if (image.fileSize > data.size()) return std::nullopt;
    // Computed in 64 bits so a large width × height cannot wrap; rows carry no padding, so this is
    // the whole pixel area, e.g. 3 × 2 at 24 bits gives 18 bytes.
    const uint64_t pixelBytes =
        static_cast<uint64_t>(image.width) * (image.bitCount / 8u) * static_cast<uint64_t>(image.height);
    if (image.pixelOffset + pixelBytes > image.fileSize) return std::nullopt;

    image.paletteOffset = static_cast<uint32_t>(kBmpFileHeaderBytes + infoSize);
    if (image.bitCount == 8) {
        // A colours-used field of 0 means 256 entries; the count is then capped at 256 and at the
        // 4-byte entries that fit between the headers and the pixels, so a mask written by
        // WriteBmpHeaders, with its pixels at 54, gets 0 entries.
        const uint64_t declared = coloursUsed == 0 ? 256u : coloursUsed;
        const uint64_t room = (image.pixelOffset - image.paletteOffset) / 4;
        image.paletteCount = static_cast<uint32_t>(std::min<uint64_t>({declared, 256u, room}));
    }
    // Keeping only fileSize bytes lets a following mask be found at exactly that offset.
    image.bytes = data.first(image.fileSize);
    return image;
}

std::optional<PictureView> PictureView::Parse(std::span<const uint8_t> data) {
    auto colour = BmpImage::Parse(data);
    if (!colour) return std::nullopt;
    PictureView view{*colour, std::nullopt};
    // fileSize was checked against data.size(), so this subspan is in range; a remainder that does
    // not start with "BM" means no mask, but one that does and then fails to parse or to match
    // refuses the whole picture.
    const auto rest = data.subspan(colour->fileSize);
    if (rest.size() >= 2 && rest[0] == 'B' && rest[1] == 'M') {
        auto mask = BmpImage::Parse(rest);
        if (!mask || mask->bitCount != 8 || mask->width != colour->width || mask->height != colour->height) {
            return std::nullopt;
        }
        view.mask = *mask;
    }
    return view;
}

void ToArgbRow(const PictureView& picture, int y, uint32_t* dst) {
    const BmpImage& colour = picture.colour;
    const uint8_t* src = colour.Row(y);
    const uint8_t* mask = picture.mask ? picture.mask->Row(y) : nullptr;
    const int width = colour.width;
    if (colour.bitCount == 24) {
        int x = 0;
        // On little-endian hosts a 4-byte load puts blue, green and red in the low three bytes,
        // the layout of 0xAARRGGBB.
        if constexpr (std::endian::native == std::endian::little) {
            // Four bytes read at once hold blue, green, red and the next pixel's blue: every pixel but
            // the row's last is read so, the last byte by byte as it may end the image.
            auto rgb = [&](int at) {
                uint32_t v;
                std::memcpy(&v, src + static_cast<ptrdiff_t>(at) * 3, 4);
                return v & 0x00FFFFFFu;
            };
            if (mask) {
                for (; x + 1 < width; ++x)
                    dst[x] = rgb(x) | (static_cast<uint32_t>(255 - mask[x]) << 24);
            } else {
                for (; x + 1 < width; ++x)
                    dst[x] = rgb(x) | 0xFF000000u;
            }
        }
        // The last pixel, or every pixel on a big-endian host, is assembled byte by byte.
        for (; x < width; ++x) {
            const uint8_t alpha = mask ? static_cast<uint8_t>(255 - mask[x]) : 255;
            dst[x] = MakeArgb(alpha, src[x * 3 + 2], src[x * 3 + 1], src[x * 3]);
        }
        return;
    }
    const auto palette = colour.Palette();
    for (int x = 0; x < width; ++x) {
        const uint8_t alpha = mask ? static_cast<uint8_t>(255 - mask[x]) : 255;
        uint8_t b = 0, g = 0, r = 0;
        // An index at or past paletteCount stays black, so a short palette is never read past its
        // end.
        if (src[x] < colour.paletteCount) {
            const uint8_t* entry = palette.data() + src[x] * 4u;
            b = entry[0];
            g = entry[1];
            r = entry[2];
        }
        dst[x] = MakeArgb(alpha, r, g, b);
    }
}

ArgbImage ToArgb(const PictureView& picture) {
    const BmpImage& colour = picture.colour;
    ArgbImage out;
    out.width = colour.width;
    out.height = colour.height;
    // ToArgbRow fills every row, so the zeros from the resize are all overwritten.
    out.pixels.resize(static_cast<size_t>(colour.width) * static_cast<size_t>(colour.height));
    for (int y = 0; y < colour.height; ++y)
        ToArgbRow(picture, y, out.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(colour.width));
    return out;
}

size_t BmpFileSize(int width, int height, int bitCount, uint32_t paletteCount) {
    // For a 2 × 2 24-bit image with no palette: 54 + 0 + 12 = 66 bytes.
    return kBmpHeaderBytes + static_cast<size_t>(paletteCount) * 4 +
           static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(bitCount / 8);
}

void WriteBmpHeaders(uint8_t* dest, int width, int height, int bitCount, uint32_t paletteCount) {
    // Zeroing first leaves compression, the reserved fields and the resolutions at 0.
    std::memset(dest, 0, kBmpHeaderBytes);
    const size_t pixelBytes = static_cast<size_t>(width) * static_cast<size_t>(height) * (bitCount / 8);
    dest[0] = 'B';
    dest[1] = 'M';
    le::Write32(dest + 2, static_cast<uint32_t>(BmpFileSize(width, height, bitCount, paletteCount)));
    le::Write32(dest + 10, static_cast<uint32_t>(kBmpHeaderBytes + paletteCount * 4));
    le::Write32(dest + 14, kBmpInfoHeaderBytes);
    le::Write32(dest + 18, static_cast<uint32_t>(width));
    le::Write32(dest + 22, static_cast<uint32_t>(height));
    // One colour plane; the positive height written at 22 stands for rows stored bottom row first,
    // the order Parse reads them in.
    le::Write16(dest + 26, 1);
    le::Write16(dest + 28, static_cast<uint16_t>(bitCount));
    le::Write32(dest + 34, static_cast<uint32_t>(pixelBytes));
    le::Write32(dest + 46, paletteCount);
}

std::optional<size_t> WritePicture(const ArgbImage& image, bool withMask, std::span<uint8_t> target) {
    // The pixel count must equal width × height, or the row loop would read past the vector.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
        return std::nullopt;
    }
    const size_t colourBytes = BmpFileSize(image.width, image.height, 24);
    const size_t maskBytes = withMask ? BmpFileSize(image.width, image.height, 8) : 0;
    // Checked before any byte is written, so a picture that does not fit leaves target untouched.
    if (colourBytes + maskBytes > target.size()) return std::nullopt;
    uint8_t* colour = target.data();
    uint8_t* mask = target.data() + colourBytes;
    WriteBmpHeaders(colour, image.width, image.height, 24);
    if (withMask) WriteBmpHeaders(mask, image.width, image.height, 8);
    const size_t w = static_cast<size_t>(image.width);
    for (int y = 0; y < image.height; ++y) {
        // Top row y goes to stored row height − 1 − y, the bottom-first order that BmpImage::Row
        // undoes.
        const size_t stored = static_cast<size_t>(image.height - 1 - y);
        const uint32_t* src = image.pixels.data() + static_cast<size_t>(y) * w;
        uint8_t* c = colour + kBmpHeaderBytes + stored * w * 3;
        size_t x = 0;
        if constexpr (std::endian::native == std::endian::little) {
            // Four bytes written at once, the fourth overwritten by the next pixel: every pixel but the
            // row's last is written so, the last byte by byte as it may end the image.
            for (; x + 1 < w; ++x)
                std::memcpy(c + x * 3, &src[x], 4);
        }
        for (; x < w; ++x) {
            // Blue, green and red in that byte order, from the low three bytes of the pixel.
            c[x * 3] = static_cast<uint8_t>(src[x]);
            c[x * 3 + 1] = static_cast<uint8_t>(src[x] >> 8);
            c[x * 3 + 2] = static_cast<uint8_t>(src[x] >> 16);
        }
        if (!withMask) continue;
        uint8_t* m = mask + kBmpHeaderBytes + stored * w;
        // The mask byte is the inverted alpha: alpha 255 gives 0, alpha 0 gives 255.
        for (size_t x = 0; x < w; ++x)
            m[x] = static_cast<uint8_t>(255 - (src[x] >> 24));
    }
    return colourBytes + maskBytes;
}

}  // namespace tsumugi
