/*
 * Converts a borrowed 0xAARRGGBB frame into an 8-bit RGB or RGBA PNG through libpng, writing one
 * row at a time. It checks the frame, opens the file, creates the libpng structures, installs the
 * error return, then writes the header, the rows and the end.
 */
#include "platform/PngWriter.h"

#include <png.h>
#include <csetjmp>
#include <cstdio>
#include <vector>

namespace tsumugi::platform {

bool WritePng(const std::string& path, const FrameView& frame, bool keepAlpha) {
    // Rows are read `pitch` pixels apart, so a pitch below the width would make rows overlap.
    if (!frame.pixels || frame.width <= 0 || frame.height <= 0 || frame.pitch < frame.width) return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        return false;
    }
    const int channels = keepAlpha ? 4 : 3;
    std::vector<png_byte> row(static_cast<size_t>(frame.width) * channels);
    // libpng reports any later error by jumping back here, which frees both structures and closes
    // the file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width), static_cast<png_uint_32>(frame.height), 8,
                 keepAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < frame.height; ++y) {
        const uint32_t* src = frame.pixels + static_cast<size_t>(y) * frame.pitch;
        png_byte* dst = row.data();
        for (int x = 0; x < frame.width; ++x) {
            // For example, 0x80FF4020 gives the bytes FF 40 20, followed by 80 only with
            // keepAlpha.
            const uint32_t p = src[x];
            *dst++ = static_cast<png_byte>(p >> 16);
            *dst++ = static_cast<png_byte>(p >> 8);
            *dst++ = static_cast<png_byte>(p);
            if (keepAlpha) *dst++ = static_cast<png_byte>(p >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes are written out on close, so a failing close also counts as a failed write.
    return std::fclose(file) == 0;
}

}  // namespace tsumugi::platform
