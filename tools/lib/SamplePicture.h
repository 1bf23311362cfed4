// Procedural stand-ins for game pictures: 32-bit pixels (B, G, R, A bytes) with what drawn scenes are
// made of — smooth gradients, flat shapes with hard edges and a patch of fine noise — so fixtures,
// benchmarks and the demo game get realistic data without shipping binary files.
#pragma once

#include <cstdint>
#include <vector>

namespace tsumugi::tool {

// width * height * 4 bytes, rows top to bottom.  The same seed always gives the same picture.
std::vector<uint8_t> MakeSamplePicture(int width, int height, uint32_t seed);

}  // namespace tsumugi::tool
