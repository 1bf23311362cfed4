// In-memory pictures (colour image and mask): parsing, pixels, every built-in filter, composing the
// input onto a fixed picture and a fixed picture onto the input at offsets taken from the input.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/BmpImage.h"
#include "gfx/ColourFilter.h"
#include "gfx/PictureCompose.h"

namespace {

std::vector<uint8_t> FixedPicture() {
    tsumugi::ArgbImage image{16, 9, std::vector<uint32_t>(16 * 9)};
    for (size_t k = 0; k < image.pixels.size(); ++k)
        image.pixels[k] = static_cast<uint32_t>(k * 0x01030507u) | ((k % 3) == 0 ? 0xFF000000u : 0x40000000u);
    std::vector<uint8_t> out(2 * 54 + 16 * 9 * 4);
    tsumugi::WritePicture(image, true, out);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tsumugi;
    static const std::vector<uint8_t> fixed = FixedPicture();
    const std::span<const uint8_t> input(data, size);
    const auto view = PictureView::Parse(input);
    if (view) {
        if (view->TotalBytes() > size) __builtin_trap();
        ToArgb(*view);
    }
    // Offsets from the first bytes (the rest is still a picture only by chance, which is the point).
    const int x = size > 0 ? static_cast<int8_t>(data[0]) : 0;
    const int y = size > 1 ? static_cast<int8_t>(data[1]) : 0;
    std::vector<uint8_t> base = fixed;
    ComposePart(base, input, x, y);
    std::vector<uint8_t> copy(data, data + size);
    ComposePart(copy, fixed, x, y);
    for (const char* filter : {"MONO", "REVMONO", "TDOWN", "SEPIA", "BLACK", "WHITE", "NEGA", "NONE"}) {
        copy.assign(data, data + size);
        ApplyFilter(filter, copy, [](std::string_view) { return std::optional<ArchiveFile>(); });
    }
    return 0;
}
