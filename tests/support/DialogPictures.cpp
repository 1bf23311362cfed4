/*
 * Builds the in-game dialog's test pictures and writes them as PNG files into a game folder's CG
 * folder. It writes two single-colour backings and a 128 × 80 button sheet whose faces are
 * coloured by DialogFaceColour, so a test can compute the colour it expects at any face.
 */
#include "support/DialogPictures.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "lib/BmpPicture.h"
#include "support/PngFile.h"

namespace tsumugi::test {
namespace {

}  // namespace

uint32_t DialogFaceColour(int row, int column) {
    // Red rises by 50 per row (row 3 gives 190) and green is 120 for the normal column and 230 for
    // the highlighted one, so all eight faces differ.
    return MakeArgb(255, static_cast<uint8_t>(40 + 50 * row), static_cast<uint8_t>(column ? 230 : 120), 30);
}

void WriteDialogPictures(const std::string& gameDir) {
    const std::filesystem::path cg = std::filesystem::path(gameDir) / "CG";
    std::filesystem::create_directories(cg);
    WritePng(cg / "MSGDLG.PNG", tool::SolidArgb(kDialogWidth, kDialogHeight, kDialogColour));
    WritePng(cg / "MSGDLG512.PNG", tool::SolidArgb(kWideDialogWidth, kDialogHeight, kWideDialogColour));
    // The sheet starts all zero, but the loop below overwrites every pixel.
    ArgbImage sheet = tool::SolidArgb(128, 80, 0);
    for (int y = 0; y < sheet.height; ++y) {
        for (int x = 0; x < sheet.width; ++x)
            sheet.pixels[static_cast<size_t>(y * sheet.width + x)] = DialogFaceColour(y / 20, x / 64);
    }
    WritePng(cg / "MSGDLGBTN.PNG", sheet);
}

}  // namespace tsumugi::test
