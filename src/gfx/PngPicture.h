// Loose PNG pictures: decoding with libpng into 32-bit pixels (the file's own values, no gamma
// correction), with a limit on the sides checked before any pixel memory is allocated.  The engine
// takes PNG pictures of at most 1024 × 1024 from files of at most 4,194,304 bytes; the tools use
// larger limits.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "gfx/ArgbImage.h"

namespace tsumugi {

constexpr int kMaxPngSide = 1024;
constexpr size_t kMaxPngFileBytes = 4194304;

// nullopt, with a short reason in `error` when given, for data that is not a readable PNG or whose
// width or height exceeds maxSide.
std::optional<ArgbImage> DecodePng(std::span<const uint8_t> bytes, int maxSide, std::string* error = nullptr);
// The same into `out`, whose pixel memory is used again; false (and `out` empty) where DecodePng gives
// nullopt.
bool DecodePngInto(std::span<const uint8_t> bytes, int maxSide, ArgbImage& out, std::string* error = nullptr);

}  // namespace tsumugi
