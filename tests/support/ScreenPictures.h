// The widget screens' pictures for tests, small originals made with the toolkit's writers and written
// as loose PNG files into the CG folder of a game folder: the choice panel's backing "SelBase" (one
// colour) and face "WAKU_S" (784 × 32, a light frame around a dark inside), and the title menu's
// backing "TITLE" and button sheet "TITLEBTN" (640 × 240: one 60-row per item, normal faces on the
// left, highlighted on the right, each face its own colour), and the backlog view's three pictures.
#pragma once

#include <string>

namespace tsumugi::test {

// The title layout instruction naming these pictures (the default item count and sizes).
constexpr const char* kTitleLayoutSource = R"(titlelayout "TITLE", "TITLEBTN", 0, 4, 16, 20, 320, 60, 100)";

void WriteScreenPictures(const std::string& gameDir);
// The backlog view's backing "BLBASE", strip "BLOGWB" and parts "BLOGWP" alone (WriteScreenPictures
// writes them too).
void WriteBacklogPictures(const std::string& gameDir);

}  // namespace tsumugi::test
