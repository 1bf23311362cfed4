// Fixtures for the picture tests: a game folder in a temporary directory (entered, as the engine runs
// inside its game folder) with files written by the toolkit's writers, and small helpers to make and
// inspect pictures.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "gfx/ArgbImage.h"
#include "gfx/PictureBlock.h"
#include "gfx/PictureStore.h"
#include "lib/PackedWriter.h"
#include "support/TempDir.h"

namespace tsumugi::test {

using Bytes = std::vector<uint8_t>;

// Colours (0xAARRGGBB) that tell the sources of a picture apart.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;
constexpr uint32_t kYellow = 0xFFFFFF00, kCyan = 0xFF00FFFF, kMagenta = 0xFFFF00FF, kGrey = 0xFF808080;

ArgbImage Solid(int width, int height, uint32_t argb);
// Pixel (x, y) = (alpha a, red 10x, green 10y, blue b) — every pixel tells where it came from.
ArgbImage Coordinates(int width, int height, uint8_t blue = 7, uint8_t alpha = 255);

// An IAF record of the picture (with its alpha as the mask unless opaque).
Bytes IafOf(const ArgbImage& image, const PictureNumbers& numbers = {0, 0, kMaskMarker, 0},
            bool opaque = false, tool::PackMethod method = tool::PackMethod::Lzss);

// A game folder with a "CG" folder; the process works inside it while the object lives.
class PictureFolder {
  public:
    PictureFolder();
    // `path` uses '/' and is relative to the game folder ("CG/EV.CGF"); folders are created as needed.
    void Write(const std::string& path, std::span<const uint8_t> bytes) const;
    void Remove(const std::string& path) const;
    // The substitutes: "dummy.iaf" all `dummy`, "sdummy.iaf" all `sdummy` (4 × 4, opaque masks).
    void WriteSubstitutes(uint32_t dummy = kRed, uint32_t sdummy = kBlue) const;
    const std::string& Path() const { return m_dir.Path(); }

  private:
    TempDir m_dir{TempDir::Enter::Yes};
};

// The loaded picture at the front of `target` as pixels; an empty image when it does not parse.
ArgbImage PixelsOf(std::span<const uint8_t> target, const PictureLoad& load);
// A store whose problems are collected instead of printed.
struct QuietStore {
    QuietStore();
    std::vector<std::string> problems;
    PictureStore store;
};

}  // namespace tsumugi::test
