// The in-memory picture (a BMP colour image, optionally followed by its 8-bit mask) built from and
// turned back into 32-bit pixels, for fixtures and tsumugi-tool.  The engine's BmpImage.h reads what
// these write.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "gfx/ArgbImage.h"

namespace tsumugi::tool {

// Pixels as MakeSamplePicture gives them (bytes blue, green, red, alpha; rows top to bottom).
ArgbImage ArgbFromBgra(int width, int height, std::span<const uint8_t> bgra);
// A picture of one colour.
ArgbImage SolidArgb(int width, int height, uint32_t argb);

// A 24-bit colour image and, when withMask, its mask (255 − alpha).  Empty for an empty image.
std::vector<uint8_t> MakeBmpPicture(const ArgbImage& image, bool withMask);
// The colour image alone / the mask image alone (the two halves of MakeBmpPicture).
std::vector<uint8_t> MakeColourBmp(const ArgbImage& image);
std::vector<uint8_t> MakeMaskBmp(const ArgbImage& image);
// An 8-bit colour image with a 256-entry grey palette, each pixel the grey level (r + g + b) / 3:
// the form of the mask-wipe pictures.
std::vector<uint8_t> MakeGreyBmp(const ArgbImage& image);

// Back to pixels (alpha from the mask, 255 without one); nullopt for bytes that are not a valid picture.
std::optional<ArgbImage> BmpPictureToArgb(std::span<const uint8_t> bytes);

}  // namespace tsumugi::tool
