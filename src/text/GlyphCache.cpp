/*
 * A miss goes through Reserve, then drawing into Bitmap, then Commit, and a hit goes through
 * Lookup and RecordHit. SortByHits reorders entries together with their bitmap indices, so an
 * index is not kept across a Reserve. Load fills a set from a cache file's bytes, and Clear zeroes
 * only the bitmaps marked as written.
 */
#include "text/GlyphCache.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "gfx/LittleEndian.h"
#include "platform/FileSystem.h"

namespace tsumugi {

GlyphCache g_GlyphCache;

// Entry i starts out owning bitmap i; SortByHits then permutes this mapping.
GlyphCacheSet::GlyphCacheSet() {
    for (size_t i = 0; i < m_bitmapOf.size(); ++i)
        m_bitmapOf[i] = static_cast<uint16_t>(i);
}

int GlyphCacheSet::Lookup(std::span<const uint8_t> code, int32_t height) const {
    // A key longer than the four stored bytes can never match.
    if (code.size() > GlyphCacheEntry{}.code.size()) return -1;
    const auto length = static_cast<int32_t>(code.size());
    // The code bytes compared one by one (at most two of them in practice) rather than through memcmp.
    for (int i = 0; i < m_count; ++i) {
        const GlyphCacheEntry& e = m_entries[static_cast<size_t>(i)];
        if (e.length != length || e.height != height) continue;
        size_t k = 0;
        while (k < code.size() && code[k] == e.code[k])
            ++k;
        // k reaching the size means every byte matched, and with the lengths equal this is an
        // exact match.
        if (k == code.size()) return i;
    }
    return -1;
}

void GlyphCacheSet::RecordHit(int i) {
    int32_t& hits = m_entries[static_cast<size_t>(i)].hits;
    if (hits < std::numeric_limits<int32_t>::max()) ++hits;
}

int GlyphCacheSet::Reserve(std::span<const uint8_t> code, int32_t height) {
    // When the set is full, sorting puts the fewest-hit entry last and lowering the count hands
    // its slot over: at 512 entries the new one takes index 511.
    if (m_count >= GLYPH_CACHE_SIZE) {
        SortByHits();
        --m_count;
    }
    const auto i = static_cast<size_t>(m_count);
    GlyphCacheEntry& e = m_entries[i];
    e = GlyphCacheEntry{};
    e.height = height;
    e.length = static_cast<int32_t>(std::min<size_t>(code.size(), e.code.size()));
    std::copy_n(code.begin(), static_cast<size_t>(e.length), e.code.begin());
    // Going through Bitmap marks this bitmap as written, so a later Clear zeroes it.
    Bitmap(m_count).fill(0);
    return m_count;
}

void GlyphCacheSet::Commit() {
    // After a Reserve on a full set lowered the count to 511, this puts it back to 512; the cap
    // keeps a Commit without a Reserve from going past the set.
    if (m_count < GLYPH_CACHE_SIZE) ++m_count;
}

void GlyphCacheSet::SortByHits() {
    for (size_t i = 0; i < m_entries.size(); ++i) {
        for (size_t j = i + 1; j < m_entries.size(); ++j) {
            if (m_entries[i].hits < m_entries[j].hits) {
                std::swap(m_entries[i], m_entries[j]);
                std::swap(m_bitmapOf[i], m_bitmapOf[j]);
            }
        }
    }
}

void GlyphCacheSet::Clear() {
    m_count = 0;
    m_entries.fill(GlyphCacheEntry{});
    // Each step clears the lowest set bit: bits 0b1010 in word 1 zero bitmaps 65 and 67.
    for (size_t word = 0; word < m_written.size(); ++word) {
        for (uint64_t bits = m_written[word]; bits != 0; bits &= bits - 1)
            m_bitmaps[word * 64 + static_cast<size_t>(std::countr_zero(bits))].fill(0);
        m_written[word] = 0;
    }
}

void GlyphCacheSet::Load(std::span<const uint8_t> file) {
    Clear();
    // The whole layout is read over zeros, so a short file leaves its unread part zero: a record cut off
    // before its code bytes never matches, and a whole record whose bitmap is cut off draws blank.
    std::vector<uint8_t> whole(kFontCacheFileBytes, 0);
    std::memcpy(whole.data(), file.data(), std::min(file.size(), whole.size()));
    // The bitmaps begin after 512 records of 16 bytes, at byte 8,192.
    const size_t tableBytes = GLYPH_CACHE_SIZE * kGlyphCacheEntryBytes;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const uint8_t* p = whole.data() + i * kGlyphCacheEntryBytes;
        GlyphCacheEntry& e = m_entries[i];
        e.hits = le::ReadS32(p);
        e.height = le::ReadS32(p + 4);
        e.length = le::ReadS32(p + 8);
        std::memcpy(e.code.data(), p + 12, 4);
        std::memcpy(Bitmap(static_cast<int>(i)).data(), whole.data() + tableBytes + i * kGlyphBitmapBytes,
                    kGlyphBitmapBytes);
    }
    m_count = GLYPH_CACHE_SIZE;
}

std::string FontCacheFileName(int set) {
    char name[16];
    std::snprintf(name, sizeof name, "FCASH%02d.FNT", set);
    return name;
}

void LoadFontCache() {
    for (int set = 0; set < 2; ++set) {
        GlyphCacheSet& s = g_GlyphCache.sets[static_cast<size_t>(set)];
        s.Clear();
        const auto path = platform::fs::Resolve(FontCacheFileName(set));
        if (!path) continue;
        std::FILE* f = std::fopen(path->c_str(), "rb");
        if (!f) continue;
        // Only the file's first 532,480 bytes are read; anything after them is not part of the layout.
        std::vector<uint8_t> bytes(kFontCacheFileBytes);
        const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        // A short read shrinks the span, so Load's zero fill covers the rest.
        bytes.resize(got);
        s.Load(bytes);
    }
}

void ClearGlyphCache() {
    for (GlyphCacheSet& s : g_GlyphCache.sets)
        s.Clear();
}

}  // namespace tsumugi
