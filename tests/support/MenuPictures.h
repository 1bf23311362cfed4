// The pictures of the settings screens, the extras menu and the galleries for tests: small originals
// written as loose PNG files into the CG folder of a game folder.  Every backing is one colour over the
// game area; every sheet is two game areas side by side (normal faces one colour on the left,
// highlighted faces another on the right), the settings sheets with a 16 × 16 knob at (0, 600).
#pragma once

#include <string>

namespace tsumugi::test {

void WriteMenuPictures(const std::string& gameDir);

}  // namespace tsumugi::test
