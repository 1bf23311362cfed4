// PNG files with alpha for tsumugi-tool and fixtures: encoding 32-bit pixels to an RGBA PNG in memory,
// and reading any PNG (through the engine's decoder, with the tools' larger size limit).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gfx/ArgbImage.h"

namespace tsumugi::tool {

// Largest side the tools read: large enough for any picture of a game, small enough to bound memory.
constexpr int kToolMaxPngSide = 4096;

// How hard the encoder compresses: Small (zlib's default, for data that is kept) or Fast (the least
// effort, for files made and read once, such as a test's pictures).
enum class PngEffort { Small, Fast };

// An 8-bit RGBA PNG of the image; empty when the image is empty or encoding fails.
std::vector<uint8_t> EncodePng(const ArgbImage& image, PngEffort effort = PngEffort::Small);
// nullopt, with the reason in `error`, when the bytes are not a readable PNG within the limit.
std::optional<ArgbImage> ReadPng(std::span<const uint8_t> bytes, std::string& error);

}  // namespace tsumugi::tool
