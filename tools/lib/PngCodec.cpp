/*
 * Encodes an ArgbImage into an in-memory 8-bit RGBA PNG with libpng, and reads PNGs through
 * DecodePng with the tools' side limit. The public EncodePng validates the image and creates the
 * libpng structures, the inner EncodePng writes under setjmp, and the outer function destroys the
 * structures whether writing succeeded or not.
 */
#include "lib/PngCodec.h"

#include <png.h>

#include <csetjmp>

#include "gfx/PngPicture.h"

namespace tsumugi::tool {
namespace {

// libpng's write callback: the I/O pointer is the output vector given to png_set_write_fn, and
// each piece of output is appended to it.
void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp) {}

// Everything the encoder touches lives outside the frame that calls setjmp.
struct EncodeState {
    std::vector<uint8_t> out;
    std::vector<uint8_t> row;
};

bool EncodePng(png_structp png, png_infop info, const ArgbImage& image, PngEffort effort, EncodeState& s) {
    // libpng reports errors by longjmp back here, making setjmp return nonzero; the function then
    // returns false and leaves cleanup to its caller.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &s.out, AppendToVector, NoFlush);
    if (effort == PngEffort::Fast) {
        // Most of the time of a large flat picture goes into deflate and the row filters.
        png_set_compression_level(png, 1);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    s.row.resize(static_cast<size_t>(image.width) * 4);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // ARGB words become R, G, B, A bytes: bits 16-23 are red, 8-15 green, 0-7 blue and
            // 24-31 alpha.
            const uint32_t p = image.At(x, y);
            s.row[static_cast<size_t>(x) * 4] = static_cast<uint8_t>(p >> 16);
            s.row[static_cast<size_t>(x) * 4 + 1] = static_cast<uint8_t>(p >> 8);
            s.row[static_cast<size_t>(x) * 4 + 2] = static_cast<uint8_t>(p);
            s.row[static_cast<size_t>(x) * 4 + 3] = static_cast<uint8_t>(p >> 24);
        }
        png_write_row(png, s.row.data());
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

std::vector<uint8_t> EncodePng(const ArgbImage& image, PngEffort effort) {
    // A pixel vector whose size is not width * height is rejected, as is a zero or negative side.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
        return {};
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    EncodeState state;
    const bool ok = EncodePng(png, info, image, effort, state);
    png_destroy_write_struct(&png, &info);
    if (!ok) return {};
    return std::move(state.out);
}

std::optional<ArgbImage> ReadPng(std::span<const uint8_t> bytes, std::string& error) {
    return DecodePng(bytes, kToolMaxPngSide, &error);
}

}  // namespace tsumugi::tool
