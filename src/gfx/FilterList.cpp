/*
 * Keeps the colour-filter list (g_FilterList, g_FilterCount) and carries out filter texts. In
 * SetFilters, '/' starts selecting layer records and ':' starts naming them. A name sets the
 * filter field of each selected record, then adds an "ALL" or "CHn" list entry or clears the list.
 * A "KEY:NAME" pair starting with C, E, T or U renames, removes or appends a list entry.
 * FindListFilter picks a picture's entry, and every path goes through Count, which clamps
 * g_FilterCount to the array.
 */
#include "gfx/FilterList.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "gfx/LayerRecord.h"
#include "gfx/PictureStore.h"
#include "platform/Trace.h"

namespace tsumugi {

FilterList g_FilterList{};
int32_t g_FilterCount = 0;

namespace {

// The longest filter name kept: what a record's 33-byte field holds with its NUL.
constexpr size_t kMaxFilterName = sizeof(LayerRecord::filter) - 1;
constexpr size_t kMaxKey = sizeof(FilterListEntry::key);

// strncmp over the first n characters of two texts, each ending at its size or its first NUL.
bool PrefixEquals(std::string_view a, std::string_view b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const char ca = i < a.size() ? a[i] : '\0';
        const char cb = i < b.size() ? b[i] : '\0';
        if (ca != cb) return false;
        if (ca == '\0') return true;
    }
    return true;
}

std::string_view EntryKey(const FilterListEntry& e) {
    return FieldText(e.key);
}

size_t EntryKeyLength(const FilterListEntry& e) {
    // Clamping keeps a stray stored length inside the key array.
    return static_cast<size_t>(std::clamp<int32_t>(e.keyLength, 0, static_cast<int32_t>(kMaxKey)));
}

bool IsClearingName(std::string_view name) {
    return name == "NULL" || name == "NONE";
}

int Count() {
    return std::clamp<int32_t>(g_FilterCount, 0, kFilterListRoom);
}

FilterListEntry MakeEntry(std::string_view key, std::string_view name) {
    FilterListEntry e{};
    // Longer keys are cut to kMaxKey characters, so two keys that differ only beyond that count as
    // the same key.
    const std::string_view k = key.substr(0, kMaxKey);
    std::memcpy(e.key, k.data(), k.size());
    SetField(e.name, name);
    e.keyLength = static_cast<int32_t>(k.size());
    return e;
}

bool SameKey(const FilterListEntry& e, std::string_view key) {
    const size_t length = std::min(key.size(), kMaxKey);
    // The lengths must match too, so "CH1" is not the same key as "CH12".
    return EntryKeyLength(e) == length && PrefixEquals(EntryKey(e), key, length);
}

// Appends an entry; a full list takes it in place of the last entry with the same key, or drops it.
void Append(std::string_view key, std::string_view name) {
    const int count = Count();
    if (count < kFilterListRoom) {
        g_FilterList[static_cast<size_t>(count)] = MakeEntry(key, name);
        g_FilterCount = count + 1;
        return;
    }
    // The search runs backwards, so the last entry with this key is the one replaced.
    for (int i = count - 1; i >= 0; --i) {
        if (SameKey(g_FilterList[static_cast<size_t>(i)], key)) {
            g_FilterList[static_cast<size_t>(i)] = MakeEntry(key, name);
            return;
        }
    }
    platform::trace::Emit("warning", {{"what", "the colour filter list is full; an entry is dropped"},
                                      {"key", std::string(key)}});
}

// One entry of the filter text: renames, removes or appends.
void SetListEntry(std::string_view key, std::string_view name) {
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        if (!SameKey(g_FilterList[static_cast<size_t>(i)], key)) continue;
        if (IsClearingName(name)) {
            // Later entries shift down one place, keeping their order, and the freed last slot is
            // zeroed.
            std::copy(g_FilterList.begin() + i + 1, g_FilterList.begin() + count, g_FilterList.begin() + i);
            g_FilterList[static_cast<size_t>(count - 1)] = FilterListEntry{};
            g_FilterCount = count - 1;
        } else {
            SetField(g_FilterList[static_cast<size_t>(i)].name, name);
        }
        return;
    }
    // A key that is not yet listed is appended even when the name is "NULL" or "NONE".
    Append(key, name);
}

enum class State { Start, Selecting, Naming };

}  // namespace

int FindListFilter(std::string_view pictureName, int layer) {
    const std::string_view base = PictureBaseName(pictureName);
    // The layer is clamped, so layer 5 looks for "CH3".
    const std::string digit = "CH" + std::to_string(std::clamp(layer, 0, 3));
    int lastAll = -1;
    int lastCh = -1;
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        const FilterListEntry& e = g_FilterList[static_cast<size_t>(i)];
        const size_t n = EntryKeyLength(e);
        const std::string_view key = EntryKey(e);
        // A key matches when it is a prefix of the base name, e.g. "EV01" matches "EV01A"; an
        // entry with an empty key matches every picture.
        if (n <= base.size() && PrefixEquals(base, key, n)) return i;
        if (PrefixEquals(key, "ALL", n)) lastAll = i;
        if (PrefixEquals(key, digit, n)) lastCh = i;
    }
    // A CHn entry beats an ALL entry, and among several of either kind the last one wins.
    return lastCh >= 0 ? lastCh : lastAll;
}

void SetFilters(std::string_view text) {
    // marked holds records selected and waiting for a name; applied holds records already named in
    // this text, and mark never marks those again.
    std::array<bool, 4> marked{};
    std::array<bool, 4> applied{};
    auto mark = [&](int record) {
        if (!applied[static_cast<size_t>(record)]) marked[static_cast<size_t>(record)] = true;
    };
    State state = State::Start;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '/') {
            state = State::Selecting;
            ++i;
            continue;
        }
        if (c == ':') {
            state = State::Naming;
            ++i;
            continue;
        }
        if (state == State::Naming) {
            // Layer digits and 'A' after a ':' are skipped; the name starts at the first other
            // character.
            if ((c >= '0' && c <= '4') || c == 'A') {
                ++i;
                continue;
            }
            // The filter name, up to the next '/' or ':' or the end.
            const size_t end = std::min(text.find_first_of("/:", i), text.size());
            // The name is cut to 32 characters, so it fits a record's 33-byte field with its NUL.
            const std::string_view name = text.substr(i, std::min(end - i, kMaxFilterName));
            i = end;
            bool all = true;
            for (size_t k = 0; k < 4; ++k) {
                if (marked[k]) {
                    SetField(g_LayerRecords[k].filter, name);
                    applied[k] = true;
                } else {
                    all = false;
                }
            }
            marked = {};
            // Only when all four records were selected does the name become an "ALL" entry, or
            // clear the whole list when it is "NULL" or "NONE".
            if (all) {
                if (IsClearingName(name)) {
                    ResetFilterList();
                } else {
                    Append("ALL", name);
                }
            } else {
                // Otherwise each record named so far in this text, including by an earlier name,
                // gets a "CH" entry with its current filter.
                for (size_t k = 0; k < 4; ++k) {
                    if (applied[k]) {
                        Append("CH" + std::to_string(k), FieldText(g_LayerRecords[k].filter));
                    }
                }
            }
            continue;
        }
        // This test is reached only outside naming, so these letters start a list entry while
        // selecting or at the start.
        if (c == 'C' || c == 'E' || c == 'T' || c == 'U') {
            // A list entry "KEY:NAME"; without its ':' it is no entry and is passed over.
            const size_t colon = text.find_first_of(":/", i);
            if (colon == std::string_view::npos || text[colon] != ':') {
                i = colon == std::string_view::npos ? text.size() : colon;
                continue;
            }
            const std::string_view key = text.substr(i, colon - i);
            const size_t nameStart = colon + 1;
            // An entry's name runs to the next '/' only, so it may contain ':'.
            const size_t end = std::min(text.find('/', nameStart), text.size());
            const std::string_view name = text.substr(nameStart, std::min(end - nameStart, kMaxFilterName));
            SetListEntry(key, name);
            i = end;
            continue;
        }
        if (state == State::Selecting) {
            // '1' to '3' select records 0 to 2, '0' selects kBackgroundRecord, and '4' or 'A'
            // selects all four; other characters are passed over.
            if (c >= '1' && c <= '3') mark(c - '1');
            if (c == '0') mark(kBackgroundRecord);
            if (c == '4' || c == 'A') {
                for (int k = 0; k < 4; ++k)
                    mark(k);
            }
        }
        ++i;
    }
    // Records still without a filter after the text get kNullName, so no record is left with an
    // empty filter field.
    for (auto& record : g_LayerRecords) {
        if (FieldText(record.filter).empty()) SetField(record.filter, kNullName);
    }
}

void ResetFilterList() {
    g_FilterList.fill(FilterListEntry{});
    g_FilterCount = 0;
}

}  // namespace tsumugi
