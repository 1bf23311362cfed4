/*
 * Stores the picture numbers and trailer as little-endian 32-bit words at fixed offsets, and
 * unpacks a packed block only after its size word has been checked against the packed length and
 * the target's room.
 */
#include "gfx/PictureBlock.h"

#include "gfx/LittleEndian.h"
#include "core/PackedReader.h"

namespace tsumugi {

PictureNumbers ReadPictureNumbers(const uint8_t* p) {
    // The four signed words sit at offsets 0, 4, 8 and 12.
    return PictureNumbers{le::ReadS32(p), le::ReadS32(p + 4), le::ReadS32(p + 8), le::ReadS32(p + 12)};
}

void WritePictureNumbers(uint8_t* p, const PictureNumbers& numbers) {
    // Signed values are written as their two's-complement bits, so ReadPictureNumbers gives back
    // the same numbers.
    le::Write32(p, static_cast<uint32_t>(numbers.offsetX));
    le::Write32(p + 4, static_cast<uint32_t>(numbers.offsetY));
    le::Write32(p + 8, static_cast<uint32_t>(numbers.maskMarker));
    le::Write32(p + 12, static_cast<uint32_t>(numbers.extra));
}

PictureTrailer ReadPictureTrailer(const uint8_t* p) {
    // The unsigned size word follows the 16 bytes of numbers, at offset 16.
    return PictureTrailer{ReadPictureNumbers(p), le::Read32(p + kPictureNumbersBytes)};
}

void WritePictureTrailer(uint8_t* p, const PictureTrailer& trailer) {
    WritePictureNumbers(p, trailer.numbers);
    le::Write32(p + kPictureNumbersBytes, trailer.sizeWord);
}

std::optional<size_t> UnpackPictureBlock(std::span<const uint8_t> packed, uint32_t sizeWord,
                                         std::span<uint8_t> target) {
    // Both checks come before Prepare, so the reader is never given a size word its input or
    // target cannot hold.
    if (!SizeWordFits(sizeWord, packed.size())) return std::nullopt;
    if (UnpackedLengthOf(sizeWord) > target.size()) return std::nullopt;
    PackedReader reader;
    reader.Prepare(packed, target, sizeWord);
    if (reader.Unpack() != UnpackStatus::Ok) return std::nullopt;
    return UnpackedLengthOf(sizeWord);
}

}  // namespace tsumugi
