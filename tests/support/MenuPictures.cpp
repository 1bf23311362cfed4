#include "support/MenuPictures.h"

#include <filesystem>

#include "lib/BmpPicture.h"
#include "support/PngFile.h"

namespace tsumugi::test {
namespace {

ArgbImage Sheet(int height, uint32_t normal, uint32_t lit) {
    ArgbImage sheet = tool::SolidArgb(1600, height, normal);
    for (int y = 0; y < height; ++y) {
        for (int x = 800; x < 1600; ++x)
            sheet.pixels[static_cast<size_t>(y * 1600 + x)] = lit;
    }
    return sheet;
}

}  // namespace

void WriteMenuPictures(const std::string& gameDir) {
    const std::filesystem::path cg = std::filesystem::path(gameDir) / "CG";
    std::filesystem::create_directories(cg);
    const struct {
        const char* name;
        uint32_t colour;
    } backings[] = {{"MENUS_1", MakeArgb(255, 30, 40, 80)},   {"MENUS_2", MakeArgb(255, 30, 70, 60)},
                    {"MENUEX00", MakeArgb(255, 70, 30, 50)},  {"MENUCG00", MakeArgb(255, 50, 30, 70)},
                    {"MENUH00", MakeArgb(255, 30, 50, 70)}};
    for (const auto& b : backings)
        WritePng(cg / (std::string(b.name) + ".png"), tool::SolidArgb(800, 600, b.colour));
    for (const char* name : {"MENUS_1B", "MENUS_2B"}) {
        ArgbImage sheet = Sheet(616, MakeArgb(255, 90, 100, 160), MakeArgb(255, 230, 200, 150));
        for (int y = 600; y < 616; ++y) {
            for (int x = 0; x < 16; ++x)
                sheet.pixels[static_cast<size_t>(y * 1600 + x)] = MakeArgb(255, 240, 80, 100);
        }
        WritePng(cg / (std::string(name) + ".png"), sheet);
    }
    WritePng(cg / "MENUEXB.png", Sheet(600, MakeArgb(255, 60, 60, 120), MakeArgb(255, 220, 180, 120)));
    WritePng(cg / "MENUXB.png", Sheet(600, MakeArgb(255, 80, 80, 80), MakeArgb(255, 200, 200, 90)));
    for (int page = 1; page <= 3; ++page) {
        const auto shade = static_cast<uint8_t>(60 * page);
        WritePng(cg / ("MenuCG" + std::to_string(page) + "1.png"),
                 Sheet(600, MakeArgb(255, shade, 120, 160), MakeArgb(255, 250, 240, 160)));
        WritePng(cg / ("MenuH" + std::to_string(page) + "1.png"),
                 Sheet(600, MakeArgb(255, 120, shade, 160), MakeArgb(255, 160, 250, 240)));
    }
}

}  // namespace tsumugi::test
