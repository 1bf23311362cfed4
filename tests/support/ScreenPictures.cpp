/*
 * Writes the test pictures as PNG files into the game folder's CG subfolder, building each from a
 * solid ARGB image with rectangles painted on by a local fill helper. WriteScreenPictures creates
 * the folder, writes the choice panel and title menu pictures, then calls WriteBacklogPictures.
 * That function creates the folder again, which is harmless when it exists, so it can also be
 * called alone.
 */
#include "support/ScreenPictures.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "lib/BmpPicture.h"
#include "support/PngFile.h"

namespace tsumugi::test {
namespace {

// Paints a w × h rectangle at (x0, y0), clipped only against the right and bottom edges. Example:
// on the 784-wide face, Fill(2, 2, 780, 28) covers columns 2–781 and rows 2–29, leaving a 2-pixel
// frame.
void Fill(ArgbImage& image, int x0, int y0, int w, int h, uint32_t colour) {
    for (int y = y0; y < y0 + h && y < image.height; ++y) {
        for (int x = x0; x < x0 + w && x < image.width; ++x)
            image.pixels[static_cast<size_t>(y * image.width + x)] = colour;
    }
}

}  // namespace

void WriteScreenPictures(const std::string& gameDir) {
    const std::filesystem::path cg = std::filesystem::path(gameDir) / "CG";
    std::filesystem::create_directories(cg);
    WritePng(cg / "SelBase.png", tool::SolidArgb(808, 602, MakeArgb(255, 24, 32, 56)));
    ArgbImage face = tool::SolidArgb(784, 32, MakeArgb(255, 200, 170, 90));
    Fill(face, 2, 2, 780, 28, MakeArgb(255, 60, 40, 30));
    WritePng(cg / "WAKU_S.png", face);
    WritePng(cg / "TITLE.png", tool::SolidArgb(800, 600, MakeArgb(255, 70, 90, 120)));
    ArgbImage sheet = tool::SolidArgb(640, 240, 0);
    // Button sheet: row r, column c gets a 320 × 60 cell with red 50 + 45r (50, 95, 140, 185) and
    // green 110 on the left or 220 on the right, plus a light 280 × 12 bar inset 20 from the
    // cell's left and 24 from its top.
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 2; ++column) {
            const uint32_t colour = MakeArgb(255, static_cast<uint8_t>(50 + 45 * row),
                                             static_cast<uint8_t>(column ? 220 : 110), 60);
            Fill(sheet, column * 320, row * 60, 320, 60, colour);
            Fill(sheet, column * 320 + 20, row * 60 + 24, 280, 12, MakeArgb(255, 240, 240, 240));
        }
    }
    WritePng(cg / "TITLEBTN.png", sheet);
    WriteBacklogPictures(gameDir);
}

void WriteBacklogPictures(const std::string& gameDir) {
    const std::filesystem::path cg = std::filesystem::path(gameDir) / "CG";
    std::filesystem::create_directories(cg);
    WritePng(cg / "BLBASE.png", tool::SolidArgb(808, 608, MakeArgb(255, 20, 28, 40)));
    ArgbImage strip = tool::SolidArgb(40, 600, MakeArgb(255, 50, 60, 80));
    Fill(strip, 4, 50, 32, 500, MakeArgb(255, 30, 36, 48));
    WritePng(cg / "BLOGWB.png", strip);
    // Close, its highlight, the step buttons and theirs, the knob; below, the highlight of a voiced row.
    ArgbImage parts = tool::SolidArgb(384, 113, 0);
    Fill(parts, 0, 0, 36, 38, MakeArgb(255, 150, 60, 60));
    Fill(parts, 36, 0, 36, 38, MakeArgb(255, 230, 90, 90));
    Fill(parts, 72, 0, 24, 40, MakeArgb(255, 90, 110, 150));
    Fill(parts, 96, 0, 24, 40, MakeArgb(255, 140, 170, 230));
    Fill(parts, 120, 0, 32, 24, MakeArgb(255, 210, 210, 160));
    Fill(parts, 0, 40, 384, 73, MakeArgb(96, 255, 255, 255));
    WritePng(cg / "BLOGWP.png", parts);
}

}  // namespace tsumugi::test
