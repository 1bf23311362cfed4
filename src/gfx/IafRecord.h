// The IAF record, the form of a loose picture file and of each entry of "CG\EVB.CGF" (little-endian):
//
//   kind (1 byte, not used) | packed size (4) | packed data | picture numbers (4 × 4) | size word (4)
//
// The packed data is a packed block whose unpacked form is the in-memory picture.  The numbers and the
// size word, read straight after the packed data, form the 20-byte trailer that the packed buffer and
// the picture cache keep behind a block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "gfx/ArchiveFile.h"
#include "gfx/PictureBlock.h"

namespace tsumugi {

constexpr size_t kIafHeaderBytes = 5;  // kind and packed size

struct IafRecord {
    uint8_t kind = 0;
    std::span<const uint8_t> packed;
    PictureNumbers numbers;
    uint32_t sizeWord = 0;

    // Bytes of the whole record.
    size_t RecordBytes() const { return kIafHeaderBytes + packed.size() + kPictureTrailerBytes; }

    // The record at the front of `data`; nullopt when its packed size runs past the data or its size
    // word announces more than the packed bytes can produce.
    static std::optional<IafRecord> Parse(std::span<const uint8_t> data);
};

// A block read from a file into a packed buffer: packedSize bytes of packed data, then its trailer.
struct PackedBlockInfo {
    size_t packedSize = 0;
    PictureTrailer trailer;
    size_t BlockBytes() const { return packedSize + kPictureTrailerBytes; }
};

// Reads the record at `offset` of `file` into `packedBuffer` as packed data followed by the trailer.
// nullopt when the record is not all inside the file, its packed data and trailer do not fit the
// buffer, or its size word announces more than the packed bytes can produce.
std::optional<PackedBlockInfo> ReadIafRecord(const ArchiveFile& file, uint64_t offset,
                                             std::span<uint8_t> packedBuffer);

}  // namespace tsumugi
