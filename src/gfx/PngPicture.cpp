/*
 * Decodes a PNG held in memory into 32-bit B, G, R, A pixels with libpng. ReadFromMemory feeds
 * libpng from a span, and OnError keeps libpng's message and long-jumps back into Decode's setjmp.
 * Decode sets transforms that turn every colour type into 8-bit BGR with an alpha or 0xFF filler,
 * then reads all rows into one vector. DecodePngInto swaps the caller's pixel vector into the
 * decode state and back on every path, so that memory is reused whether decoding succeeds or
 * fails.
 */
#include "gfx/PngPicture.h"

#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstring>
#include <vector>

namespace tsumugi {
namespace {

struct MemoryReader {
    std::span<const uint8_t> bytes;
    size_t position = 0;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // The check compares against the remaining bytes rather than position + length, so a huge
    // length cannot wrap. A short file becomes a libpng error, which jumps back to Decode.
    if (length > reader->bytes.size() - reader->position) png_error(png, "the file ends early");
    std::memcpy(out, reader->bytes.data() + reader->position, length);
    reader->position += length;
}

struct ErrorText {
    char text[200] = "";
};

void OnError(png_structp png, png_const_charp message) {
    auto* error = static_cast<ErrorText*>(png_get_error_ptr(png));
    // The message is copied into the state, truncated to 200 bytes, so DecodePngInto can still
    // report it after the read struct is destroyed.
    std::snprintf(error->text, sizeof error->text, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are dropped; only errors stop decoding.
void OnWarning(png_structp, png_const_charp) {}

// Everything libpng touches lives outside the frame that calls setjmp, so a long jump skips no
// destructor.
struct DecodeState {
    MemoryReader reader;
    ErrorText error;
    std::vector<uint32_t> pixels;  // B, G, R, A bytes: ARGB words on a little-endian host
    std::vector<png_bytep> rows;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
};

bool Decode(png_structp png, png_infop info, DecodeState& s, int maxSide) {
    // setjmp returns nonzero when OnError long-jumps back here, and the decode then fails.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &s.reader, ReadFromMemory);
    // A larger width or height is rejected inside png_read_info, before any pixel memory is
    // allocated.
    png_set_user_limits(png, static_cast<png_uint_32>(maxSide), static_cast<png_uint_32>(maxSide));
    // Caps what libpng may allocate for a single chunk at 8 MiB.
    png_set_chunk_malloc_max(png, 8u << 20);
    png_read_info(png, info);
    int bitDepth = 0, colourType = 0;
    png_get_IHDR(png, info, &s.width, &s.height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // After the transforms every row must be width × 4 bytes. Any other layout would make the row
    // pointers below overrun the pixel vector.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(s.width) * 4)
        png_error(png, "unexpected pixel layout");
    s.pixels.resize(static_cast<size_t>(s.width) * s.height);
    s.rows.resize(s.height);
    for (png_uint_32 y = 0; y < s.height; ++y)
        s.rows[y] = reinterpret_cast<png_bytep>(s.pixels.data() + static_cast<size_t>(y) * s.width);
    png_read_image(png, s.rows.data());
    return true;
}

}  // namespace

bool DecodePngInto(std::span<const uint8_t> bytes, int maxSide, ArgbImage& out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        out.width = out.height = 0;
        out.pixels.clear();
        return false;
    };
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return fail("not a PNG file");
    DecodeState state;
    state.reader.bytes = bytes;
    // The caller's pixel memory is decoded into again: a picture of the same size costs no new pages.
    state.pixels.swap(out.pixels);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state.error, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        out.pixels.swap(state.pixels);
        return fail("out of memory");
    }
    const bool ok = Decode(png, info, state, maxSide);
    png_destroy_read_struct(&png, &info, nullptr);
    out.pixels.swap(state.pixels);
    if (!ok) return fail(state.error.text[0] ? state.error.text : "damaged PNG file");

    out.width = static_cast<int>(state.width);
    out.height = static_cast<int>(state.height);
    // libpng wrote the bytes B, G, R, A. On a big-endian host each word is rebuilt from those
    // bytes, so the pixels are ARGB words on every host.
    if constexpr (std::endian::native != std::endian::little) {
        for (uint32_t& word : out.pixels) {
            const auto* p = reinterpret_cast<const uint8_t*>(&word);
            word = MakeArgb(p[3], p[2], p[1], p[0]);
        }
    }
    return true;
}

std::optional<ArgbImage> DecodePng(std::span<const uint8_t> bytes, int maxSide, std::string* error) {
    ArgbImage image;
    if (!DecodePngInto(bytes, maxSide, image, error)) return std::nullopt;
    return image;
}

}  // namespace tsumugi
