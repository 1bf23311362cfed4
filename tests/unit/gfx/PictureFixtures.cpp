/*
 * Builds test pictures through the toolkit's writers, gives each test a temporary game folder to
 * write game files into, and wires a PictureStore so it collects its problem lines.
 * PictureFolder's TempDir is created in the entered mode, so files written through Write sit in
 * the folder the process works in while the fixture lives.
 */
#include "unit/gfx/PictureFixtures.h"

#include <filesystem>

#include "gfx/BmpImage.h"
#include "lib/BmpPicture.h"
#include "lib/IafWriter.h"
#include "platform/FileSystem.h"

namespace tsumugi::test {

ArgbImage Solid(int width, int height, uint32_t argb) {
    return tool::SolidArgb(width, height, argb);
}

ArgbImage Coordinates(int width, int height, uint8_t blue, uint8_t alpha) {
    ArgbImage image = Solid(width, height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // 10 × x and 10 × y wrap as uint8_t past 25: x = 26 gives 260 − 256 = 4.
            image.pixels[static_cast<size_t>(y * width + x)] =
                MakeArgb(alpha, static_cast<uint8_t>(10 * x), static_cast<uint8_t>(10 * y), blue);
        }
    }
    return image;
}

Bytes IafOf(const ArgbImage& image, const PictureNumbers& numbers, bool opaque, tool::PackMethod method) {
    // The mask flag is the inverse of `opaque`.
    return *tool::MakeIafRecord(tool::MakeBmpPicture(image, !opaque), numbers, method);
}

PictureFolder::PictureFolder() {
    std::filesystem::create_directories(m_dir.PathOf("CG"));
}

void PictureFolder::Write(const std::string& path, std::span<const uint8_t> bytes) const {
    const std::filesystem::path host = m_dir.PathOf(path);
    std::filesystem::create_directories(host.parent_path());
    // A failed write throws and ends the test, rather than leaving a file missing.
    if (!platform::fs::WriteHostFileAtomic(host.string(), bytes))
        throw std::runtime_error("cannot write " + path);
}

void PictureFolder::Remove(const std::string& path) const {
    std::filesystem::remove(m_dir.PathOf(path));
}

void PictureFolder::WriteSubstitutes(uint32_t dummy, uint32_t sdummy) const {
    Write("dummy.iaf", IafOf(Solid(4, 4, dummy)));
    Write("sdummy.iaf", IafOf(Solid(4, 4, sdummy)));
}

ArgbImage PixelsOf(std::span<const uint8_t> target, const PictureLoad& load) {
    // Only the first load.size bytes are parsed, since the target buffer may be larger than the
    // picture.
    const auto view = PictureView::Parse(target.first(load.size));
    return view ? ToArgb(*view) : ArgbImage{};
}

QuietStore::QuietStore()
    : store(OpenGameFile, [this](const std::string& line) { problems.push_back(line); }) {}

}  // namespace tsumugi::test
