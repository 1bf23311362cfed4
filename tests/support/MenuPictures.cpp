/*
 * Writes the menu screens' test pictures into a game folder's CG folder. These are five
 * single-colour 800 × 600 backings, button sheets for the two settings layouts, the extras grid
 * and the gallery controls, and three pages of thumbnails for each of the two galleries. Sheet
 * paints every face's normal and second rectangle in two colours over a transparent sheet. The
 * rectangles come from the screens' own layout and packing functions, so the pictures follow any
 * change there.
 */
#include "support/MenuPictures.h"

#include <filesystem>
#include <vector>

#include "core/LayoutTables.h"
#include "lib/BmpPicture.h"
#include "screens/GalleryScreen.h"
#include "screens/SettingsLayout.h"
#include "screens/SheetPacking.h"
#include "support/PngFile.h"

namespace tsumugi::test {
namespace {

void Fill(ArgbImage& image, const WidgetRect& r, uint32_t colour) {
    // Only the right and bottom edges are clipped, so a rectangle running past the sheet is cut
    // there.
    for (int y = r.y; y < r.y + r.height && y < image.height; ++y) {
        for (int x = r.x; x < r.x + r.width && x < image.width; ++x)
            image.pixels[static_cast<size_t>(y * image.width + x)] = colour;
    }
}

// A sheet with every normal face in one colour and every second face in another, where the engine
// looks for them.
ArgbImage Sheet(const std::vector<WidgetSource>& faces, uint32_t normal, uint32_t second) {
    // Pixels outside every face stay zero (fully transparent).
    ArgbImage sheet = tool::SolidArgb(kSheetWidth, 1024, 0);
    for (const WidgetSource& f : faces) {
        Fill(sheet, f.normal, normal);
        // The second face is painted after the normal one, so it wins where the two overlap.
        Fill(sheet, f.second, second);
    }
    return sheet;
}

std::vector<WidgetSource> Sizes(int first, int last) {
    std::vector<WidgetSource> sizes;
    for (int i = first; i <= last; ++i)
        sizes.push_back({GalleryItemRect(i), GalleryItemRect(i)});
    return sizes;
}

}  // namespace

void WriteMenuPictures(const std::string& gameDir) {
    const std::filesystem::path cg = std::filesystem::path(gameDir) / "CG";
    std::filesystem::create_directories(cg);
    const struct {
        const char* name;
        uint32_t colour;
    } backings[] = {{"MENUS_1", MakeArgb(255, 30, 40, 80)},
                    {"MENUS_2", MakeArgb(255, 30, 70, 60)},
                    {"MENUEX00", MakeArgb(255, 70, 30, 50)},
                    {"MENUCG00", MakeArgb(255, 50, 30, 70)},
                    {"MENUH00", MakeArgb(255, 30, 50, 70)}};
    for (const auto& b : backings)
        WritePng(cg / (std::string(b.name) + ".png"), tool::SolidArgb(800, 600, b.colour));
    // Both settings layouts use the same pair of colours, each packed from its own layout.
    WritePng(cg / "MENUS_1B.png", Sheet(SheetSourcesOf(SettingsLayoutOf(1)), MakeArgb(255, 90, 100, 160),
                                        MakeArgb(255, 230, 200, 150)));
    WritePng(cg / "MENUS_2B.png", Sheet(SheetSourcesOf(SettingsLayoutOf(2)), MakeArgb(255, 90, 100, 160),
                                        MakeArgb(255, 230, 200, 150)));
    // The extras grid of the tests: cells of 200 × 50.
    std::vector<WidgetSource> cells(6, WidgetSource{{0, 0, 200, 50}, {0, 0, 200, 50}});
    WritePng(cg / "MENUEXB.png",
             Sheet(PackSheetFaces(cells), MakeArgb(255, 60, 60, 120), MakeArgb(255, 220, 180, 120)));
    WritePng(cg / "MENUXB.png", Sheet(PackSheetFaces(Sizes(kGalleryFirstPage, kGalleryBack)),
                                      MakeArgb(255, 80, 80, 80), MakeArgb(255, 200, 200, 90)));
    // The thumbnails are packed once and reused for both galleries and all three pages.
    const auto thumbnails = PackSheetFaces(Sizes(0, kGalleryCells - 1));
    for (int page = 1; page <= 3; ++page) {
        // The shade is 60, 120 or 180, so pages differ: the CG gallery varies red and the other
        // varies green.
        const auto shade = static_cast<uint8_t>(60 * page);
        WritePng(cg / ("MenuCG" + std::to_string(page) + "1.png"),
                 Sheet(thumbnails, MakeArgb(255, shade, 120, 160), MakeArgb(255, 250, 240, 160)));
        WritePng(cg / ("MenuH" + std::to_string(page) + "1.png"),
                 Sheet(thumbnails, MakeArgb(255, 120, shade, 160), MakeArgb(255, 160, 250, 240)));
    }
}

}  // namespace tsumugi::test
