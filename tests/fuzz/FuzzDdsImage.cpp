// DDS images: header validation and the pixels behind it.
#include <cstddef>
#include <cstdint>

#include "gfx/DdsImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto image = tsumugi::DdsImage::Parse(std::span<const uint8_t>(data, size));
    if (!image) return 0;
    if (image->pixels.size() + tsumugi::kDdsHeaderBytes > size) __builtin_trap();
    tsumugi::ToArgb(*image);
    return 0;
}
