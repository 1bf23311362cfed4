#include "support/PngFile.h"

#include <fstream>
#include <stdexcept>
#include <vector>

#include "lib/PngCodec.h"

namespace tsumugi::test {

void WritePng(const std::filesystem::path& path, const ArgbImage& image) {
    // A test's pictures are written once and read once: the fastest encoding costs least.
    const std::vector<uint8_t> png = tool::EncodePng(image, tool::PngEffort::Fast);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace tsumugi::test
