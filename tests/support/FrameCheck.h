// Reference checks of composed frames: a frame is compared with a stored hash (FNV-1a over its
// pixels and size); on a mismatch the frame is written as a PNG next to the test output so that a
// person can look at it and, if it is right, store its new hash.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "gfx/ArgbImage.h"

namespace tsumugi::test {

// The hash of a frame as a 16-digit hexadecimal string.
std::string FrameHash(std::span<const uint32_t> pixels, int width, int height);

// Compares the frame with `expected`.  On a mismatch writes "<TSUMUGI_BINARY_DIR>/frame-failures/<name>.png"
// and returns a message naming the file and the actual hash; returns "" on a match.
std::string CheckFrame(const std::string& name, std::span<const uint32_t> pixels, int width, int height,
                       const std::string& expected);

// The pixel at a game-area point of a frame dump (the menu strip, when there is one, stands above the
// 600 rows of the game area), opaque.
uint32_t GameAreaPixel(const ArgbImage& frame, int x, int y);

}  // namespace tsumugi::test
