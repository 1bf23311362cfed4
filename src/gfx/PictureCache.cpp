/*
 * Keeps entries oldest first in m_entries, each block's data starting where the previous one ends.
 * Because of that, UsedBytes is the newest entry's end, and dropping from the front is a single
 * memmove plus subtracting one shift from every offset. Put evicts from the front and then
 * appends. Take copies a block out and moves it to the back.
 */
#include "gfx/PictureCache.h"

#include <cstring>

#include "gfx/PictureBlock.h"

namespace tsumugi {

PictureCache::PictureCache() : m_store(kStoreBytes) {
    m_entries.reserve(kMaxEntries);
}

void PictureCache::Clear() {
    m_entries.clear();
}

int PictureCache::Find(std::string_view name) const {
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

void PictureCache::DropOldest(size_t count) {
    if (count == 0) return;
    // Dropping every entry needs no data move.
    if (count >= m_entries.size()) {
        m_entries.clear();
        return;
    }
    // Example: lengths 10, 20 and 30 at offsets 0, 10 and 30, with count 1, give shift 10 and keep
    // 50. The offsets become 0 and 20.
    const size_t shift = m_entries[count].offset;
    const size_t keep = UsedBytes() - shift;
    std::memmove(m_store.data(), m_store.data() + shift, keep);
    m_entries.erase(m_entries.begin(), m_entries.begin() + static_cast<ptrdiff_t>(count));
    for (auto& e : m_entries)
        e.offset -= shift;
}

bool PictureCache::Put(std::string_view name, std::span<const uint8_t> block) {
    if (block.size() < kPictureTrailerBytes || block.size() > kStoreBytes) return false;
    // With 256 entries held, this drops 256 − 256 + 1 = 1.
    if (m_entries.size() >= kMaxEntries) DropOldest(m_entries.size() - kMaxEntries + 1);
    if (UsedBytes() + block.size() > kStoreBytes) {
        // Drop the oldest entries until their lengths add up to at least the overflow.
        const size_t overflow = UsedBytes() + block.size() - kStoreBytes;
        size_t freed = 0;
        size_t count = 0;
        // Because Put has already refused blocks larger than the store, dropping every entry
        // always leaves enough room, so the loop ends with enough space.
        while (count < m_entries.size() && freed < overflow)
            freed += m_entries[count++].length;
        DropOldest(count);
    }
    // After any eviction, the new block goes right after the newest data.
    const size_t offset = UsedBytes();
    std::memcpy(m_store.data() + offset, block.data(), block.size());
    m_entries.push_back(Entry{std::string(name), offset, block.size()});
    return true;
}

std::optional<size_t> PictureCache::Take(int index, std::span<uint8_t> target) {
    if (index < 0 || static_cast<size_t>(index) >= m_entries.size()) return std::nullopt;
    const size_t i = static_cast<size_t>(index);
    const size_t length = m_entries[i].length;
    // Returning here leaves both the store and the order untouched.
    if (length > target.size()) return std::nullopt;
    std::memcpy(target.data(), m_store.data() + m_entries[i].offset, length);
    // The newest entry is already last, so only the copy is needed.
    if (i + 1 < m_entries.size()) {
        // Close the gap: the later entries and their data move down one place; the block goes last.
        const size_t from = m_entries[i + 1].offset;
        const size_t to = m_entries[i].offset;
        // This runs while entry i is still listed. UsedBytes is then the true end, because the
        // last entry has not changed.
        std::memmove(m_store.data() + to, m_store.data() + from, UsedBytes() - from);
        Entry moved = std::move(m_entries[i]);
        m_entries.erase(m_entries.begin() + index);
        for (size_t k = i; k < m_entries.size(); ++k)
            m_entries[k].offset -= length;
        // After the erase, UsedBytes has dropped by `length`, so the copy from `target` refills
        // exactly the freed tail.
        moved.offset = UsedBytes();
        std::memcpy(m_store.data() + moved.offset, target.data(), length);
        m_entries.push_back(std::move(moved));
    }
    return length;
}

}  // namespace tsumugi
