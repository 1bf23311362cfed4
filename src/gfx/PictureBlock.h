// What travels with every packed picture: the four picture numbers, the 20-byte trailer (the numbers
// and the size word) kept behind a packed block in the packed buffer and in the picture cache, and the
// bounded unpacking of such a block into a caller's buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tsumugi {

// The mask marker that says "the data carries a mask the event slot must use" (a PNG always has it).
constexpr int32_t kMaskMarker = 400;

// Horizontal and vertical offset on the screen, the mask marker, and a fourth number nothing draws by.
struct PictureNumbers {
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    int32_t maskMarker = 0;
    int32_t extra = 0;
    bool operator==(const PictureNumbers&) const = default;
};

constexpr size_t kPictureNumbersBytes = 16;
constexpr size_t kPictureTrailerBytes = 20;

PictureNumbers ReadPictureNumbers(const uint8_t* p);
void WritePictureNumbers(uint8_t* p, const PictureNumbers& numbers);

struct PictureTrailer {
    PictureNumbers numbers;
    uint32_t sizeWord = 0;
};
PictureTrailer ReadPictureTrailer(const uint8_t* p);
void WritePictureTrailer(uint8_t* p, const PictureTrailer& trailer);

// Unpacks `packed` by its size word into the front of `target`.  The unpacked length, or nullopt when
// the block is damaged: a size word its bytes cannot produce, an unpacked length larger than the
// target, or packed bytes that run out before the unpacked length.
std::optional<size_t> UnpackPictureBlock(std::span<const uint8_t> packed, uint32_t sizeWord,
                                         std::span<uint8_t> target);

}  // namespace tsumugi
