/*
 * Builds IAF records, either by packing a picture first or by wrapping a block that is already
 * packed, and turns a record back into its unpacked picture. A record is a kind byte, the packed
 * length as a little-endian 32-bit word, the packed bytes from kIafHeaderBytes on, and a trailer
 * holding the picture numbers and the size word. The way back relies on IafRecord::Parse to read
 * that layout.
 */
#include "lib/IafWriter.h"

#include "core/PackedReader.h"
#include "gfx/IafRecord.h"
#include "gfx/LittleEndian.h"
#include "gfx/PictureStore.h"

namespace tsumugi::tool {

std::optional<std::vector<uint8_t>> MakeIafRecord(std::span<const uint8_t> picture,
                                                  const PictureNumbers& numbers, PackMethod method,
                                                  uint8_t kind) {
    const auto block = PackBlock(picture, method);
    // PackBlock gives nothing when the picture cannot be described by a size word, and that case
    // is passed on as nullopt.
    if (!block) return std::nullopt;
    return MakeIafRecordFromBlock(block->bytes, block->sizeWord, numbers, kind);
}

std::vector<uint8_t> MakeIafRecordFromBlock(std::span<const uint8_t> packed, uint32_t sizeWord,
                                            const PictureNumbers& numbers, uint8_t kind) {
    std::vector<uint8_t> out(kIafHeaderBytes + packed.size() + kPictureTrailerBytes);
    out[0] = kind;
    le::Write32(out.data() + 1, static_cast<uint32_t>(packed.size()));
    std::copy(packed.begin(), packed.end(), out.begin() + kIafHeaderBytes);
    WritePictureTrailer(out.data() + kIafHeaderBytes + packed.size(), PictureTrailer{numbers, sizeWord});
    return out;
}

std::optional<UnpackedIaf> UnpackIafRecord(std::span<const uint8_t> bytes, std::string& error) {
    const auto record = IafRecord::Parse(bytes);
    if (!record) {
        error = "not an IAF record (its sizes run past the file or its size word cannot be produced)";
        return std::nullopt;
    }
    // The size word is checked before the picture vector is sized, so a damaged record cannot ask
    // for more memory than the engine's picture buffer holds.
    if (UnpackedLengthOf(record->sizeWord) > kPictureBufferBytes) {
        error = "the picture is larger than the engine's picture buffer";
        return std::nullopt;
    }
    UnpackedIaf out;
    out.kind = record->kind;
    out.numbers = record->numbers;
    out.sizeWord = record->sizeWord;
    out.picture.resize(UnpackedLengthOf(record->sizeWord));
    // The buffer is sized from the size word, and the unpack fails when the packed data runs out
    // before that many bytes have come out.
    if (!UnpackPictureBlock(record->packed, record->sizeWord, out.picture)) {
        error = "the packed picture ends before its unpacked length";
        return std::nullopt;
    }
    return out;
}

}  // namespace tsumugi::tool
