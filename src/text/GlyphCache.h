// GlyphCache: the smoothed glyphs already drawn, so that a character drawn again is a 1 KiB copy
// instead of a rasterisation.  Two sets of GLYPH_CACHE_SIZE entries: set 0 for the gothic message
// font (kind 0), set 1 for every other kind.  A glyph is keyed by its Shift-JIS bytes and the cell
// height only (weight, colours and face are not part of the key) and kept as a 32 x 32 alpha bitmap
// in the place it has in its cell.  A full set evicts the glyph with the fewest hits.
//
// The sets can be pre-filled at start-up from the font cache files "FCASH00.FNT" and "FCASH01.FNT"
// (LoadFontCache); the engine never writes them (the toolkit does).  File layout: 512 records of 16
// bytes (GlyphCacheEntry, little-endian), then 512 bitmaps of 1,024 bytes in record order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "core/ZeroedBuffer.h"

namespace tsumugi {

inline constexpr int GLYPH_CACHE_SIZE = 512;
inline constexpr int kGlyphBitmapSide = 32;
inline constexpr size_t kGlyphBitmapBytes = 32 * 32;
inline constexpr size_t kGlyphCacheEntryBytes = 16;
inline constexpr size_t kFontCacheFileBytes = GLYPH_CACHE_SIZE * (kGlyphCacheEntryBytes + kGlyphBitmapBytes);

struct GlyphCacheEntry {
    int32_t hits = 0;    // cache hits since the entry was made (or as stored in a cache file)
    int32_t height = 0;  // the cell height the glyph was drawn at
    int32_t length = 0;  // 1 or 2 code bytes; 0 in an empty record, which never matches
    std::array<uint8_t, 4> code{};

    bool operator==(const GlyphCacheEntry&) const = default;
};

using GlyphBitmap = std::array<uint8_t, kGlyphBitmapBytes>;  // row-major, bitmap (c, r) is cell pixel (c, r)

class GlyphCacheSet {
  public:
    GlyphCacheSet();

    // Entries 0 .. Count()-1 are in use (a loaded cache file counts as all 512).
    int Count() const { return m_count; }
    const GlyphCacheEntry& Entry(int i) const { return m_entries[static_cast<size_t>(i)]; }
    GlyphCacheEntry& Entry(int i) { return m_entries[static_cast<size_t>(i)]; }
    const GlyphBitmap& Bitmap(int i) const { return m_bitmaps[m_bitmapOf[static_cast<size_t>(i)]]; }
    GlyphBitmap& Bitmap(int i) {
        const uint16_t b = m_bitmapOf[static_cast<size_t>(i)];
        m_written[b / 64] |= uint64_t{1} << (b % 64);
        return m_bitmaps[b];
    }

    // The first entry in index order with these code bytes (1 or 2 of them) and this height; -1 when
    // there is none.
    int Lookup(std::span<const uint8_t> code, int32_t height) const;
    // Counts a hit on entry i (saturating: a count read from a file may already be at the maximum).
    void RecordHit(int i);
    // Makes room for a new glyph and returns its index: when the set is full it is sorted by hits
    // (SortByHits) and the last entry, the one with the fewest hits, is given up.  The new entry has
    // 0 hits, the key, and a cleared bitmap.  It stays uncounted until Commit, so a glyph that cannot
    // be drawn leaves the slot to the next reservation.
    int Reserve(std::span<const uint8_t> code, int32_t height);
    void Commit();
    // Sorts all entries by hits, most first, with their bitmaps: for each i, for each j > i, entries
    // i and j change places when hits[i] < hits[j].  Entries with equal counts end up in the order
    // this exchange leaves them, which decides which of them a full set evicts.
    void SortByHits();

    // Empties the set: entries zeroed, count 0, bitmaps cleared.
    void Clear();
    // Takes a cache file's contents (see the header comment).  A short file supplies only the entries
    // whose record and bitmap it holds whole; the others are left empty.  Bytes past the file's size
    // are ignored.  The count becomes 512, as for a whole file: empty records never match.
    void Load(std::span<const uint8_t> file);

  private:
    int32_t m_count = 0;
    std::array<GlyphCacheEntry, GLYPH_CACHE_SIZE> m_entries{};
    // Entry i owns bitmap m_bitmapOf[i]: swapping entries swaps these indices, not 1 KiB bitmaps.
    std::array<uint16_t, GLYPH_CACHE_SIZE> m_bitmapOf{};
    // Fresh zero pages from the system (ZeroedBuffer): a set's 512 KiB costs nothing until glyphs fill it.
    ZeroedBuffer<GlyphBitmap> m_bitmaps{GLYPH_CACHE_SIZE};
    // Bitmaps that may hold ink (handed out for writing since the last Clear): Clear zeroes only these,
    // so emptying a set that holds a few glyphs does not sweep its whole 512 KiB.
    std::array<uint64_t, GLYPH_CACHE_SIZE / 64> m_written{};
};

struct GlyphCache {
    std::array<GlyphCacheSet, 2> sets;

    // Set 0 for kind 0, set 1 for every other kind.
    GlyphCacheSet& SetOfKind(int32_t kind) { return sets[kind == 0 ? 0 : 1]; }
};

// Per process (the renderer clears it at teardown); about 1 MiB.
extern GlyphCache g_GlyphCache;

// "FCASH00.FNT" or "FCASH01.FNT".
std::string FontCacheFileName(int set);
// Loads both sets from the cache files in the game folder.  A missing file leaves its set empty.
void LoadFontCache();
// Empties both sets (the renderer's teardown).
void ClearGlyphCache();

}  // namespace tsumugi
