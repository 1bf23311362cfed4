// Writes a picture as a PNG file, for the game folders the tests build; throws when it cannot.
#pragma once

#include <filesystem>

#include "gfx/ArgbImage.h"

namespace tsumugi::test {

void WritePng(const std::filesystem::path& path, const ArgbImage& image);

}  // namespace tsumugi::test
