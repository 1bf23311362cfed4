/*
 * Validates IAF records in two ways. Parse checks bytes already in memory and returns views into
 * them, while ReadIafRecord reads the 5-byte header from a file and copies the packed data and its
 * trailer into the caller's buffer in one read. Both reject a record whose size word claims more
 * than its packed bytes can produce.
 */
#include "gfx/IafRecord.h"

#include "gfx/LittleEndian.h"
#include "core/PackedReader.h"

namespace tsumugi {

std::optional<IafRecord> IafRecord::Parse(std::span<const uint8_t> data) {
    if (data.size() < kIafHeaderBytes) return std::nullopt;
    IafRecord record;
    record.kind = data[0];
    const uint64_t packedSize = le::Read32(data.data() + 1);
    // packedSize is 64-bit, so adding the 20 trailer bytes cannot wrap, and data.size() is at
    // least 5 here. E.g. 45 bytes of data leave 40, so the packed size may be at most 20.
    if (packedSize + kPictureTrailerBytes > data.size() - kIafHeaderBytes) return std::nullopt;
    record.packed = data.subspan(kIafHeaderBytes, static_cast<size_t>(packedSize));
    // The trailer starts straight after the packed data, and the check above keeps it inside
    // `data`.
    const PictureTrailer trailer = ReadPictureTrailer(record.packed.data() + record.packed.size());
    record.numbers = trailer.numbers;
    record.sizeWord = trailer.sizeWord;
    if (!SizeWordFits(record.sizeWord, packedSize)) return std::nullopt;
    return record;
}

std::optional<PackedBlockInfo> ReadIafRecord(const ArchiveFile& file, uint64_t offset,
                                             std::span<uint8_t> packedBuffer) {
    uint8_t header[kIafHeaderBytes];
    if (!file.ReadAt(offset, header)) return std::nullopt;
    PackedBlockInfo info;
    info.packedSize = le::Read32(header + 1);
    // The packed size is tested first so that the subtraction cannot wrap. Then 20 trailer bytes
    // must still fit behind it.
    if (info.packedSize > packedBuffer.size() ||
        packedBuffer.size() - info.packedSize < kPictureTrailerBytes) {
        return std::nullopt;
    }
    // A single read fills packedSize + 20 bytes of the buffer, so the trailer lands right behind
    // the packed data where the next line reads it.
    if (!file.ReadAt(offset + kIafHeaderBytes, packedBuffer.first(info.BlockBytes()))) return std::nullopt;
    info.trailer = ReadPictureTrailer(packedBuffer.data() + info.packedSize);
    if (!SizeWordFits(info.trailer.sizeWord, info.packedSize)) return std::nullopt;
    return info;
}

}  // namespace tsumugi
