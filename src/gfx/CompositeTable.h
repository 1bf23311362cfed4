// "CG\EVINFO.BIN", the table of composite pictures: an entry count (4 bytes), then entries of 84 bytes —
// name (16), base (16), three parts (3 × 16), part count (4) — each name a NUL-terminated base name.
// A composite picture is its base picture with up to three part pictures composed onto it.
//
// At most 3,072 entries are read (258,048 bytes after the count); a larger count reads only those, a
// count beyond the file only the entries the file holds, a negative count none.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/ArchiveFile.h"

namespace tsumugi {

constexpr size_t kCompositeEntryBytes = 84;
constexpr size_t kCompositeNameBytes = 16;
constexpr size_t kMaxCompositeEntries = 3072;
constexpr int kMaxCompositeParts = 3;

struct CompositeEntry {
    std::string name;
    std::string base;
    std::array<std::string, kMaxCompositeParts> parts;
    int partCount = 0;  // as stored, limited to 0..3
};

class CompositeTable {
  public:
    // Reads the table from the file; the table is empty when the file has not even a count.  Returns
    // what is wrong with the file ("" when nothing is): a count the file cannot hold or the reader does
    // not take, a negative count, a part count outside 0..3.  Whatever can be read is used all the same.
    std::string Load(const ArchiveFile& file);
    // The same from the file's bytes.
    std::string Parse(std::span<const uint8_t> bytes);
    void Clear() { m_entries.clear(); }

    size_t Count() const { return m_entries.size(); }
    const CompositeEntry& At(size_t index) const { return m_entries[index]; }
    // The first entry whose name equals `baseName` exactly; nullptr when there is none.
    const CompositeEntry* Find(std::string_view baseName) const;

  private:
    std::vector<CompositeEntry> m_entries;
};

}  // namespace tsumugi
