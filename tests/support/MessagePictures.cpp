/*
 * Builds the message window's test pictures in memory and writes them as PNG files into a game
 * folder's CG folder. The builders are public so a test can compare with the very image written.
 * WriteMessagePictures writes everything except the bar buttons' sheet, which WriteBarFacesPicture
 * writes on its own.
 */
#include "support/MessagePictures.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "lib/BmpPicture.h"
#include "support/PngFile.h"

namespace tsumugi::test {
namespace {}  // namespace

ArgbImage MessageFramePicture() {
    ArgbImage image = tool::SolidArgb(800, 160, kFrameBody);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // A 4-pixel band on every edge; on the 800-wide frame, x 0 to 3 and 796 to 799 are
            // border.
            const bool border = x < kFrameBorderWidth || y < kFrameBorderWidth ||
                                x >= image.width - kFrameBorderWidth || y >= image.height - kFrameBorderWidth;
            if (border) image.pixels[static_cast<size_t>(y * image.width + x)] = kFrameBorder;
        }
    }
    return image;
}

ArgbImage ClickWaitPicture(int frame) {
    // Green is 20 × frame, so frames 0 to 11 give 0 to 220 and stay within a byte.
    return tool::SolidArgb(16, 16, MakeArgb(255, 255, static_cast<uint8_t>(20 * frame), 0));
}

ArgbImage WipeProfilePicture() {
    ArgbImage image = tool::SolidArgb(96, 4, 0);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x)
            image.pixels[static_cast<size_t>(y * image.width + x)] =
                MakeArgb(static_cast<uint8_t>(x * 255 / 95), 0, 0, 0);
    }
    return image;
}

ArgbImage BarStripPicture() {
    return tool::SolidArgb(800, 20, 0xFF404040u);
}

ArgbImage BarFacesPicture() {
    ArgbImage image = tool::SolidArgb(440, 40, 0);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x)
            image.pixels[static_cast<size_t>(y * image.width + x)] =
                y < 20 ? BarNormalFace(x / 40) : BarSecondFace(x / 40);
    }
    return image;
}

void WriteBarFacesPicture(const std::string& gameDir) {
    const std::filesystem::path cg = std::filesystem::path(gameDir) / "CG";
    std::filesystem::create_directories(cg);
    WritePng(cg / "WAKUB.PNG", BarFacesPicture());
}

void WriteMessagePictures(const std::string& gameDir) {
    const std::filesystem::path cg = std::filesystem::path(gameDir) / "CG";
    std::filesystem::create_directories(cg);
    WritePng(cg / "WAKU00.PNG", MessageFramePicture());
    // Twelve frames, named with two digits from CLICK_00 to CLICK_11.
    for (int i = 0; i < 12; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "CLICK_%02d.PNG", i);
        WritePng(cg / name, ClickWaitPicture(i));
    }
    WritePng(cg / "MSGGR.PNG", WipeProfilePicture());
    WritePng(cg / "WAKUB_BASE.PNG", BarStripPicture());
    WritePng(cg / "BASE.PNG", tool::SolidArgb(800, 600, kBaseColour));
}

}  // namespace tsumugi::test
