// The in-game dialog's pictures for tests, small originals made with the toolkit's writers: "MSGDLG"
// (320 × 120), "MSGDLG512" (544 × 120), both one opaque colour, and the button sheet "MSGDLGBTN"
// (128 × 80: one row per kind — OK, Cancel, Yes, No — normal faces on the left, highlighted on the
// right, each face its own colour).  Written as loose PNG files into the CG folder of a game folder.
#pragma once

#include <cstdint>
#include <string>

namespace tsumugi::test {

constexpr uint32_t kDialogColour = 0xFF506070u;
constexpr uint32_t kWideDialogColour = 0xFF605040u;
constexpr int kDialogWidth = 320;
constexpr int kWideDialogWidth = 544;
constexpr int kDialogHeight = 120;

// The colour of a button face: row 0 OK, 1 Cancel, 2 Yes, 3 No; column 0 normal, 1 highlighted.
uint32_t DialogFaceColour(int row, int column);

void WriteDialogPictures(const std::string& gameDir);

}  // namespace tsumugi::test
