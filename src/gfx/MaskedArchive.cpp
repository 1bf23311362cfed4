/*
 * Opens an archive by reading its entry count and whole directory into memory, then builds the
 * name index and the ascending list of mask entries from that directory. Blocks are read later, on
 * demand, by offset. Open calls Close first, so a failed Open leaves the archive empty. Colour and
 * mask reads share ReadBlock; a mask read also takes the 16 picture-number bytes before the sizes.
 * Each read puts the packed data at the front of the buffer and writes the trailer right after it.
 */
#include "gfx/MaskedArchive.h"

#include <algorithm>
#include <cstring>

#include "core/PackedReader.h"
#include "gfx/LittleEndian.h"

namespace tsumugi {

bool MaskedArchive::Open(ArchiveFile file) {
    Close();
    uint8_t countBytes[4];
    if (!file.ReadAt(0, countBytes)) return false;
    const uint64_t count = le::Read32(countBytes);
    // Dividing the space after the count avoids overflowing count × 32; a 100-byte file allows
    // (100 − 4) / 32 = 3 entries, so a count of 4 fails.
    if (count > (file.Size() - 4) / kMaskedEntryBytes) return false;
    std::vector<uint8_t> directory(static_cast<size_t>(count) * kMaskedEntryBytes);
    if (!file.ReadAt(4, directory)) return false;
    // State is set only after every read has succeeded.
    m_directory = std::move(directory);
    m_count = static_cast<size_t>(count);
    m_file.emplace(std::move(file));
    // NameAt reads m_directory, so the directory must be in place before Build.
    m_names.Build(m_count, [this](size_t i) { return NameAt(i); });
    // Scanning in index order keeps m_maskEntries ascending, which the lower_bound in MaskEntryFor
    // needs.
    for (size_t i = 0; i < m_count; ++i)
        if (IsMaskEntry(i)) m_maskEntries.push_back(static_cast<uint32_t>(i));
    return true;
}

void MaskedArchive::Close() {
    m_file.reset();
    m_count = 0;
    m_directory.clear();
    m_names.Clear();
    m_maskEntries.clear();
}

std::string_view MaskedArchive::NameAt(size_t index) const {
    const char* field = reinterpret_cast<const char*>(m_directory.data() + index * kMaskedEntryBytes);
    const void* nul = std::memchr(field, 0, kMaskedNameBytes);
    return std::string_view(
        field, nul ? static_cast<size_t>(static_cast<const char*>(nul) - field) : kMaskedNameBytes);
}

bool MaskedArchive::IsMaskEntry(size_t index) const {
    return (le::Read32(m_directory.data() + index * kMaskedEntryBytes + kMaskedNameBytes) & kMaskEntryFlag) !=
           0;
}

uint32_t MaskedArchive::OffsetAt(size_t index) const {
    // With a word of 0x80001000, the offset is 0x1000 and IsMaskEntry is true.
    return le::Read32(m_directory.data() + index * kMaskedEntryBytes + kMaskedNameBytes) & ~kMaskEntryFlag;
}

int MaskedArchive::Find(std::string_view baseName) const {
    return m_names.Find(baseName);
}

size_t MaskedArchive::MaskEntryFor(size_t index) const {
    // With mask entries {0, 5, 9}, index 7 gives 5. Index 5 gives 0, so a mask entry maps to the
    // one before it, not to itself.
    const auto after = std::lower_bound(m_maskEntries.begin(), m_maskEntries.end(), index);
    return after == m_maskEntries.begin() ? 0 : *(after - 1);
}

std::optional<PackedBlockInfo> MaskedArchive::ReadColourBlock(size_t index,
                                                              std::span<uint8_t> packedBuffer) const {
    // OffsetAt reads the directory unchecked, so the index is checked here.
    if (index >= m_count) return std::nullopt;
    return ReadBlock(OffsetAt(index), false, packedBuffer);
}

std::optional<PackedBlockInfo> MaskedArchive::ReadMaskBlock(size_t index,
                                                            std::span<uint8_t> packedBuffer) const {
    if (index >= m_count) return std::nullopt;
    return ReadBlock(OffsetAt(index), true, packedBuffer);
}

std::optional<PackedBlockInfo> MaskedArchive::ReadBlock(uint64_t offset, bool withNumbers,
                                                        std::span<uint8_t> packedBuffer) const {
    if (!m_file) return std::nullopt;
    // Sized for the longer mask header.
    uint8_t header[kPictureNumbersBytes + 8];
    const size_t headerBytes = (withNumbers ? kPictureNumbersBytes : 0) + 8;
    if (!m_file->ReadAt(offset, std::span(header, headerBytes))) return std::nullopt;
    PackedBlockInfo info;
    const uint8_t* sizes = header + headerBytes - 8;
    if (withNumbers) info.trailer.numbers = ReadPictureNumbers(header);
    info.packedSize = le::Read32(sizes);
    info.trailer.sizeWord = le::Read32(sizes + 4);
    // The packed data and the trailer must both fit; the test is written as a subtraction, so
    // packedSize plus the trailer size cannot wrap.
    if (info.packedSize > packedBuffer.size() ||
        packedBuffer.size() - info.packedSize < kPictureTrailerBytes) {
        return std::nullopt;
    }
    if (!SizeWordFits(info.trailer.sizeWord, info.packedSize)) return std::nullopt;
    if (!m_file->ReadAt(offset + headerBytes, packedBuffer.first(info.packedSize))) return std::nullopt;
    WritePictureTrailer(packedBuffer.data() + info.packedSize, info.trailer);
    return info;
}

}  // namespace tsumugi
