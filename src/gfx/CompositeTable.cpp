/*
 * Reads the composite-picture table into a vector of CompositeEntry and answers lookups by name.
 * Load reads no more bytes than the largest table accepted and passes them to Parse. Parse clamps
 * the entry count and each part count, keeps every entry it can read, and gathers each
 * irregularity into one "; "-joined message. Find then searches the parsed entries.
 */
#include "gfx/CompositeTable.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "gfx/LittleEndian.h"

namespace tsumugi {
namespace {

// A field with no NUL in its 16 bytes keeps all 16 characters.
std::string NameField(const uint8_t* field) {
    const void* nul = std::memchr(field, 0, kCompositeNameBytes);
    const size_t n =
        nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - field) : kCompositeNameBytes;
    return std::string(reinterpret_cast<const char*>(field), n);
}

}  // namespace

std::string CompositeTable::Load(const ArchiveFile& file) {
    m_entries.clear();
    // Caps the read at 4 + 3072 × 84 = 258,052 bytes, so a larger file is never read whole.
    const uint64_t readable =
        std::min<uint64_t>(file.Size(), 4 + kMaxCompositeEntries * kCompositeEntryBytes);
    std::vector<uint8_t> bytes(static_cast<size_t>(readable));
    // m_entries was already cleared, so a failed read leaves the table empty.
    if (!file.ReadAt(0, bytes)) return "the file cannot be read; no composite picture is used";
    return Parse(bytes);
}

std::string CompositeTable::Parse(std::span<const uint8_t> bytes) {
    m_entries.clear();
    if (bytes.size() < 4) return "shorter than its entry count; no composite picture is used";
    const int32_t declared = le::ReadS32(bytes.data());
    if (declared < 0)
        return "a negative entry count (" + std::to_string(declared) + "); no composite picture is used";
    if (declared == 0) return "";
    // A trailing partial entry is not counted: 4 + 2 × 84 + 10 bytes gives 2 entries.
    const size_t present = (bytes.size() - 4) / kCompositeEntryBytes;
    const size_t count = std::min({static_cast<size_t>(declared), kMaxCompositeEntries, present});
    std::string problem;
    auto note = [&problem](const std::string& what) { problem += (problem.empty() ? "" : "; ") + what; };
    // With a declared count of 5000 and a full 3072 entries present, the first message applies;
    // with 5000 declared and 100 present, or 10 declared and 4 present, the second applies.
    if (static_cast<size_t>(declared) > count) {
        note(static_cast<size_t>(declared) > kMaxCompositeEntries && count == kMaxCompositeEntries
                 ? "only the first " + std::to_string(kMaxCompositeEntries) + " of " +
                       std::to_string(declared) + " entries are used"
                 : "the count says " + std::to_string(declared) + " entries, the file holds " +
                       std::to_string(present) + "; only those are used");
    }
    m_entries.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        // Field offsets inside an entry are: name 0, base 16, parts 32, 48 and 64, part count 80.
        const uint8_t* e = bytes.data() + 4 + i * kCompositeEntryBytes;
        CompositeEntry entry;
        entry.name = NameField(e);
        entry.base = NameField(e + 16);
        for (int k = 0; k < kMaxCompositeParts; ++k)
            entry.parts[static_cast<size_t>(k)] = NameField(e + 32 + 16 * k);
        const int32_t parts = le::ReadS32(e + 80);
        if (parts < 0 || parts > kMaxCompositeParts) {
            note("entry " + std::to_string(i) + " has " + std::to_string(parts) + " parts; " +
                 std::to_string(std::clamp(parts, 0, kMaxCompositeParts)) + " are used");
        }
        entry.partCount = std::clamp(parts, 0, kMaxCompositeParts);
        m_entries.push_back(std::move(entry));
    }
    return problem;
}

// When names repeat, the earliest entry wins.
const CompositeEntry* CompositeTable::Find(std::string_view baseName) const {
    for (const auto& entry : m_entries) {
        if (entry.name == baseName) return &entry;
    }
    return nullptr;
}

}  // namespace tsumugi
