/*
 * Opens the picture archive by reading its entry count and the whole directory into memory. Name
 * lookups and offsets are then answered from that copy, and single records are read from the kept
 * file only when asked. Open has to succeed before ReadRecord returns anything, and both Close and
 * a failed Open leave the archive empty.
 */
#include "gfx/IafArchive.h"

#include <cstring>

#include "gfx/LittleEndian.h"

namespace tsumugi {

bool IafArchive::Open(ArchiveFile file) {
    Close();
    uint8_t countBytes[4];
    if (!file.ReadAt(0, countBytes)) return false;
    const uint64_t count = le::Read32(countBytes);
    // The check divides instead of multiplying, so a huge count cannot overflow before any
    // allocation; e.g. a 104-byte file allows at most (104 − 4) / 20 = 5 entries.
    if (count > (file.Size() - 4) / kIafEntryBytes) return false;
    std::vector<uint8_t> directory(static_cast<size_t>(count) * kIafEntryBytes);
    if (!file.ReadAt(4, directory)) return false;
    m_directory = std::move(directory);
    m_count = static_cast<size_t>(count);
    // The file is stored only once the directory has been read whole, so IsOpen is true only for a
    // complete directory. The name index is built last because NameAt reads m_directory.
    m_file.emplace(std::move(file));
    m_names.Build(m_count, [this](size_t i) { return NameAt(i); });
    return true;
}

void IafArchive::Close() {
    m_file.reset();
    m_count = 0;
    m_directory.clear();
    m_names.Clear();
}

std::string_view IafArchive::NameAt(size_t index) const {
    const char* field = reinterpret_cast<const char*>(m_directory.data() + index * kIafEntryBytes);
    // A name field need not hold a NUL, so a full 16-byte name is taken whole.
    const void* nul = std::memchr(field, 0, kIafNameBytes);
    return std::string_view(field,
                            nul ? static_cast<size_t>(static_cast<const char*>(nul) - field) : kIafNameBytes);
}

uint32_t IafArchive::OffsetAt(size_t index) const {
    return le::Read32(m_directory.data() + index * kIafEntryBytes + kIafNameBytes);
}

int IafArchive::Find(std::string_view entryName) const {
    return m_names.Find(entryName);
}

std::optional<PackedBlockInfo> IafArchive::ReadRecord(size_t index, std::span<uint8_t> packedBuffer) const {
    // Without an open file or with an index past Count, no read is attempted.
    if (!m_file || index >= m_count) return std::nullopt;
    return ReadIafRecord(*m_file, OffsetAt(index), packedBuffer);
}

}  // namespace tsumugi
