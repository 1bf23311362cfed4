// The colour filters the scenario asks for: the per-picture filter list (up to 32 entries that give a
// filter to pictures by a prefix of their base name, or to every picture "ALL", or to every picture of a
// position "CH0".."CH3"), the filter each layer record requests, and the scenario's filter
// text that sets both (SetFilters).  Which filter a loaded picture finally gets is decided by
// LayerLoad.h from these; the pixel formulas are ColourFilter.h's.
//
// Filter texts, read character by character:
//   "/"          start a group: the digits after it select records ("1".."3" the characters at
//                positions 0..2, "0" the background, "4" or "A" all four)
//   ":"          the name part: digits and "A" are skipped, the next other character starts the filter
//                name, which runs to the next "/" or ":" or the end; it goes to every selected record and
//                adds list entries ("ALL" when all four took it, else "CH" + record for every record
//                named so far; "NULL"/"NONE" given to all four empties the list)
//   "C" "E" "T" "U" outside a name part: a list entry "KEY:NAME" for pictures whose base name begins
//                with KEY; an existing entry with the same key is renamed, or removed for "NULL"/"NONE"
// e.g. "/1:SEPIA", "/A:NULL", "/0:EVENING/2:MONO", "EV01:NEGA".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace tsumugi {

struct FilterListEntry {
    char key[8];        // a prefix of picture base names, or "ALL", "CH0".."CH3"
    char name[36];      // the filter name
    int32_t keyLength;  // characters of the key that are compared
};
static_assert(sizeof(FilterListEntry) == 48 && std::is_trivially_copyable_v<FilterListEntry>);

constexpr int kFilterListRoom = 32;
using FilterList = std::array<FilterListEntry, kFilterListRoom>;
static_assert(sizeof(FilterList) == 1536, "the filter list is one 1536-byte block of a save");

// ---- Per-game filter state (reset by ResetFilterList; saved with a game) ----
extern FilterList g_FilterList;
extern int32_t g_FilterCount;  // entries in use, 0..32

// The index of the list entry that gives a picture its filter, or −1.  layer is 0..2 for the character
// positions and 3 for the background.  The first entry whose key is a prefix of the picture's base name
// wins; without one, the last "CH" entry for the layer, then the last "ALL" entry.
int FindListFilter(std::string_view pictureName, int layer);

// Applies a filter text to the records' requested filters and to the list.  Any bytes are accepted;
// a list that is full takes a new entry in place of the last one with the same key, or drops it.
void SetFilters(std::string_view text);

// Empties the list (count 0, every entry zero).
void ResetFilterList();

}  // namespace tsumugi
