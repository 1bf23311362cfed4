// IAF records, the loose picture files and the entries of "CG\EVB.CGF": kind byte, packed size, the
// in-memory picture packed with any method, the four picture numbers and the size word.  And the way
// back for tools: a record's picture unpacked.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gfx/PictureBlock.h"
#include "lib/PackedWriter.h"

namespace tsumugi::tool {

// nullopt when the picture is too long for a size word.
std::optional<std::vector<uint8_t>> MakeIafRecord(std::span<const uint8_t> picture,
                                                  const PictureNumbers& numbers,
                                                  PackMethod method = PackMethod::Lzss, uint8_t kind = 0);
// A record around an already packed block (fixtures with deliberately wrong size words).
std::vector<uint8_t> MakeIafRecordFromBlock(std::span<const uint8_t> packed, uint32_t sizeWord,
                                            const PictureNumbers& numbers, uint8_t kind = 0);

struct UnpackedIaf {
    uint8_t kind = 0;
    PictureNumbers numbers;
    uint32_t sizeWord = 0;
    std::vector<uint8_t> picture;
};
// The record at the front of `bytes`, unpacked; nullopt with a reason in `error` when it is damaged or
// larger than the engine's picture buffer.
std::optional<UnpackedIaf> UnpackIafRecord(std::span<const uint8_t> bytes, std::string& error);

}  // namespace tsumugi::tool
