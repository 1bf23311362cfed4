// The pictures of the settings screens, the extras menu and the galleries for tests: small originals
// written as loose PNG files into the CG folder of a game folder.  Every backing is one colour over the
// game area; every sheet holds its normal faces in one colour and its second faces in another, where
// the engine looks for them (screens/SheetPacking.h).
#pragma once

#include <string>

namespace tsumugi::test {

void WriteMenuPictures(const std::string& gameDir);

}  // namespace tsumugi::test
