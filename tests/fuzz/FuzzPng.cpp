// Loose PNG pictures: decoding with the engine's 1024 × 1024 limit and conversion into the in-memory
// picture the renderer's buffers hold.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/BmpImage.h"
#include "gfx/PictureStore.h"
#include "gfx/PngPicture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tsumugi;
    static std::vector<uint8_t> target(kPictureBufferBytes);
    const auto image = DecodePng(std::span<const uint8_t>(data, size), kMaxPngSide);
    if (!image) return 0;
    if (image->width > kMaxPngSide || image->height > kMaxPngSide) __builtin_trap();
    const auto written = WritePicture(*image, true, target);
    if (!written || !PictureView::Parse(std::span<const uint8_t>(target).first(*written))) __builtin_trap();
    return 0;
}
