// "CG\EVB.CGF": an archive of IAF records.  Layout (little-endian): entry count (4), then count ×
// 20-byte directory entries — name (16, NUL-terminated: the base name followed by ".IAF") and a 32-bit
// offset — and at each offset one IAF record.  The directory stays in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "gfx/ArchiveFile.h"
#include "gfx/ArchiveNameIndex.h"
#include "gfx/IafRecord.h"

namespace tsumugi {

constexpr size_t kIafEntryBytes = 20;
constexpr size_t kIafNameBytes = 16;

class IafArchive {
  public:
    // Reads the count and the directory; false, leaving the archive empty, when they do not fit the file.
    bool Open(ArchiveFile file);
    void Close();

    bool IsOpen() const { return m_file.has_value(); }
    size_t Count() const { return m_count; }
    // The entry's name field up to the first NUL (all 16 bytes when there is none).
    std::string_view NameAt(size_t index) const;
    uint32_t OffsetAt(size_t index) const;
    // Index of the first entry named exactly `entryName` (base name + ".IAF"); -1 if none.
    int Find(std::string_view entryName) const;

    // Reads the entry's record into `packedBuffer` (packed data, then the trailer).
    std::optional<PackedBlockInfo> ReadRecord(size_t index, std::span<uint8_t> packedBuffer) const;

  private:
    std::optional<ArchiveFile> m_file;
    size_t m_count = 0;
    ArchiveNameIndex m_names;
    std::vector<uint8_t> m_directory;  // m_count × 20 bytes, as in the file
};

}  // namespace tsumugi
