// "CG\EV.CGF" (event pictures) and "CG\ST.CGF" (standing pictures): archives whose colour pictures
// share masks.  Layout (little-endian):
//
//   entry count (4) | count × 32-byte directory entries: name (28, NUL-terminated base name) and a
//   32-bit offset whose top bit marks a mask entry (the offset is the low 31 bits)
//   at a plain entry's offset:  packed size (4) | size word (4) | packed colour image
//   at a mask entry's offset:   picture numbers (16) | packed size (4) | size word (4) | packed mask
//
// A plain entry takes its mask and numbers from the nearest mask entry before it in the directory,
// or from entry 0 when there is none.  The directory stays in memory; blocks are read on demand.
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

constexpr size_t kMaskedEntryBytes = 32;
constexpr size_t kMaskedNameBytes = 28;
constexpr uint32_t kMaskEntryFlag = 0x80000000u;

class MaskedArchive {
  public:
    // Reads the count and the directory.  False, leaving the archive empty, when the directory does not
    // fit in the file (a count beyond the file counts as a damaged archive, not as a shorter one).
    bool Open(ArchiveFile file);
    void Close();

    bool IsOpen() const { return m_file.has_value(); }
    size_t Count() const { return m_count; }
    // The entry's name: its field up to the first NUL (all 28 bytes when there is none).
    std::string_view NameAt(size_t index) const;
    bool IsMaskEntry(size_t index) const;
    uint32_t OffsetAt(size_t index) const;  // without the mask bit

    // Index of the entry whose name equals `baseName` exactly, the first when several do; -1 if none.
    int Find(std::string_view baseName) const;
    // The mask entry a picture belongs to: the nearest mask entry before `index`, or 0 when there is none.
    size_t MaskEntryFor(size_t index) const;

    // Reads a plain entry's block (packed size, size word, packed data) into `packedBuffer` and puts the
    // trailer behind it (numbers 0 and the size word read).
    std::optional<PackedBlockInfo> ReadColourBlock(size_t index, std::span<uint8_t> packedBuffer) const;
    // Reads a mask entry's block (numbers, packed size, size word, packed data) the same way.
    std::optional<PackedBlockInfo> ReadMaskBlock(size_t index, std::span<uint8_t> packedBuffer) const;

  private:
    std::optional<PackedBlockInfo> ReadBlock(uint64_t offset, bool withNumbers,
                                             std::span<uint8_t> packedBuffer) const;

    std::optional<ArchiveFile> m_file;
    size_t m_count = 0;
    ArchiveNameIndex m_names;
    std::vector<uint32_t> m_maskEntries;  // indexes of the mask entries, ascending
    std::vector<uint8_t> m_directory;     // m_count × 32 bytes, as in the file
};

}  // namespace tsumugi
