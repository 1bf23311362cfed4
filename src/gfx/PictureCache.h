// The cache of recently read packed pictures: a 6,291,456-byte store holding up to 256 blocks back to
// back, the least recently used first.  A block is the packed data exactly as read, followed by its
// 20-byte trailer (the picture numbers and the size word).
//
// Put appends a block as the newest entry, first dropping the oldest when 256 are held and then as
// many of the oldest as the new block needs room for; Take copies a block out and makes it the newest.
// Pictures shown again (expressions, repeated backgrounds) are then unpacked without file access.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/ZeroedBuffer.h"

namespace tsumugi {

class PictureCache {
  public:
    static constexpr size_t kStoreBytes = 6291456;
    static constexpr size_t kMaxEntries = 256;

    PictureCache();

    void Clear();
    // Index of the entry named exactly `name` (the oldest when several are); -1 when absent.
    int Find(std::string_view name) const;
    // Adds `block` (packed data and trailer) under `name` as the newest entry.  False, leaving the cache
    // as it was, when the block is shorter than a trailer or larger than the whole store.
    bool Put(std::string_view name, std::span<const uint8_t> block);
    // Copies entry `index`'s block to the front of `target` and makes it the newest entry.  The block's
    // length, or nullopt (nothing changed) when there is no such entry or the target is too small.
    std::optional<size_t> Take(int index, std::span<uint8_t> target);

    size_t Count() const { return m_entries.size(); }
    std::string_view NameAt(size_t index) const { return m_entries[index].name; }
    size_t OffsetAt(size_t index) const { return m_entries[index].offset; }
    size_t LengthAt(size_t index) const { return m_entries[index].length; }
    // End of the newest entry's data: the bytes in use.
    size_t UsedBytes() const {
        return m_entries.empty() ? 0 : m_entries.back().offset + m_entries.back().length;
    }

  private:
    struct Entry {
        std::string name;
        size_t offset = 0;
        size_t length = 0;
    };
    // Removes the `count` oldest entries and moves the rest of the data to the front of the store.
    void DropOldest(size_t count);

    ZeroedBuffer<uint8_t> m_store;
    std::vector<Entry> m_entries;
};

}  // namespace tsumugi
