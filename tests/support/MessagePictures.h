// The message window's pictures for tests, small originals made with the toolkit's writers: the frame
// "WAKU00" (800 × 160, an opaque border around a body that follows the window transparency), the
// click-wait frames "CLICK_00".."CLICK_11" (16 × 16, one colour each), the wipe profile "MSGGR" (its
// mask's bottom row falls from 255 at column 0 to 0 at column 95) and the bar strip "WAKUB_BASE"
// (800 × 20), and an opaque background "BASE" that start-up shows, so that every frame is composed on
// it.  Written as loose PNG files into the CG folder of a game folder.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/ArgbImage.h"

namespace tsumugi::test {

constexpr uint32_t kFrameBorder = 0xFF3060C0u;  // opaque
constexpr uint32_t kFrameBody = 0xFE102040u;    // alpha 254: the window transparency applies
constexpr int kFrameBorderWidth = 4;

ArgbImage MessageFramePicture();
ArgbImage ClickWaitPicture(int frame);
// Column c of every row has alpha c × 255 / 95 (so the mask byte, 255 − alpha, falls from 255 to 0).
ArgbImage WipeProfilePicture();
ArgbImage BarStripPicture();
constexpr uint32_t kBaseColour = 0xFF203828u;

// Writes all of them into "<gameDir>/CG/" (creating the folder).
void WriteMessagePictures(const std::string& gameDir);

// The bar buttons' sheet "WAKUB" (440 × 40): eleven 40 × 20 cells side by side (the ten bar buttons and
// the name plate's voice button), each one colour; the top
// row the normal faces, the bottom row the second faces.  Written on its own (WriteMessagePictures
// leaves the bar without buttons).
constexpr uint32_t BarNormalFace(int i) {
    return MakeArgb(255, static_cast<uint8_t>(40 + 20 * i), 90, 200);
}
constexpr uint32_t BarSecondFace(int i) {
    return MakeArgb(255, 230, static_cast<uint8_t>(40 + 20 * i), 60);
}
ArgbImage BarFacesPicture();
void WriteBarFacesPicture(const std::string& gameDir);

}  // namespace tsumugi::test
