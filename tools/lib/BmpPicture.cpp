/*
 * Builds BMP pictures from ArgbImage pixels and reads them back, handing header layout, picture
 * writing and parsing to the engine's BmpImage helpers. MakeBmpPicture sizes a single buffer for
 * the 24-bit colour file plus, on request, the 8-bit mask file that follows it, and MakeColourBmp
 * and MakeMaskBmp are the two halves of that buffer. MakeGreyBmp instead writes its own headers,
 * grey palette and bottom-up rows.
 */
#include "lib/BmpPicture.h"

#include <cstring>

#include "gfx/BmpImage.h"

namespace tsumugi::tool {

ArgbImage ArgbFromBgra(int width, int height, std::span<const uint8_t> bgra) {
    ArgbImage image;
    image.width = width;
    image.height = height;
    // The pixel count is bgra.size() / 4, so up to three trailing bytes are dropped; width and
    // height are stored as given and not checked against the span.
    image.pixels.resize(bgra.size() / 4);
    for (size_t k = 0; k < image.pixels.size(); ++k)
        image.pixels[k] = MakeArgb(bgra[k * 4 + 3], bgra[k * 4 + 2], bgra[k * 4 + 1], bgra[k * 4]);
    return image;
}

ArgbImage SolidArgb(int width, int height, uint32_t argb) {
    ArgbImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), argb);
    return image;
}

std::vector<uint8_t> MakeBmpPicture(const ArgbImage& image, bool withMask) {
    if (image.width <= 0 || image.height <= 0) return {};
    // The buffer is exactly one 24-bit file, plus one 8-bit file when withMask; if WritePicture
    // fails the caller gets an empty vector.
    std::vector<uint8_t> out(BmpFileSize(image.width, image.height, 24) +
                             (withMask ? BmpFileSize(image.width, image.height, 8) : 0));
    if (!WritePicture(image, withMask, out)) return {};
    return out;
}

std::vector<uint8_t> MakeColourBmp(const ArgbImage& image) {
    return MakeBmpPicture(image, false);
}

std::vector<uint8_t> MakeMaskBmp(const ArgbImage& image) {
    std::vector<uint8_t> both = MakeBmpPicture(image, true);
    if (both.empty()) return {};
    // The mask file starts right after the colour file, so cutting at the 24-bit file size leaves
    // the mask BMP alone.
    const size_t colourBytes = BmpFileSize(image.width, image.height, 24);
    return std::vector<uint8_t>(both.begin() + static_cast<ptrdiff_t>(colourBytes), both.end());
}

std::vector<uint8_t> MakeGreyBmp(const ArgbImage& image) {
    if (image.width <= 0 || image.height <= 0) return {};
    std::vector<uint8_t> out(BmpFileSize(image.width, image.height, 8, 256));
    WriteBmpHeaders(out.data(), image.width, image.height, 8, 256);
    uint8_t* palette = out.data() + kBmpHeaderBytes;
    for (int k = 0; k < 256; ++k) {
        // Each palette entry is blue, green, red, reserved; entry k is grey level k, so a pixel
        // byte is its own grey value.
        palette[k * 4] = palette[k * 4 + 1] = palette[k * 4 + 2] = static_cast<uint8_t>(k);
        palette[k * 4 + 3] = 0;
    }
    uint8_t* pixels = palette + 256 * 4;
    const size_t w = static_cast<size_t>(image.width);
    for (int y = 0; y < image.height; ++y) {
        // BMP rows are stored bottom-up: source row 0 goes to the last stored row.
        uint8_t* row = pixels + static_cast<size_t>(image.height - 1 - y) * w;
        for (size_t x = 0; x < w; ++x) {
            const uint32_t p = image.pixels[static_cast<size_t>(y) * w + x];
            // An integer average that ignores alpha: red 255, green 0, blue 1 gives 256 / 3 = 85.
            row[x] = static_cast<uint8_t>((((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3);
        }
    }
    return out;
}

std::optional<ArgbImage> BmpPictureToArgb(std::span<const uint8_t> bytes) {
    const auto view = PictureView::Parse(bytes);
    // nullopt whenever the bytes do not parse as a picture.
    if (!view) return std::nullopt;
    return ToArgb(*view);
}

}  // namespace tsumugi::tool
