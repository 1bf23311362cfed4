/*
 * Collects named IAF records in memory through Add, and Build lays them out as a 4-byte entry
 * count, a directory of fixed-size name and offset entries, and the records back to back in the
 * order they were added. Build leaves the entries in place, so it can be called more than once.
 */
#include "lib/IafArchiveWriter.h"

#include <cstring>

#include "gfx/IafArchive.h"
#include "gfx/LittleEndian.h"

namespace tsumugi::tool {

bool IafArchiveWriter::Add(std::string_view baseName, std::span<const uint8_t> iafRecord,
                           std::string& error) {
    const std::string name = std::string(baseName) + ".IAF";
    // The full name must be shorter than kIafNameBytes, so at least one zero byte follows it in
    // its field. A zero byte inside the base name is refused because the field is zero-padded.
    if (baseName.empty() || name.size() >= kIafNameBytes || baseName.find('\0') != std::string_view::npos) {
        error = "entry name '" + name + "' must be 5 to 15 bytes";
        return false;
    }
    m_entries.push_back(Entry{name, std::vector<uint8_t>(iafRecord.begin(), iafRecord.end())});
    return true;
}

std::vector<uint8_t> IafArchiveWriter::Build() const {
    size_t size = 4 + m_entries.size() * kIafEntryBytes;
    for (const auto& e : m_entries)
        size += e.record.size();
    if (size > 0xFFFFFFFFu) return {};
    std::vector<uint8_t> out(size);
    le::Write32(out.data(), static_cast<uint32_t>(m_entries.size()));
    size_t offset = 4 + m_entries.size() * kIafEntryBytes;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        // The output vector starts zero-filled, so the name bytes after the name stay zero. Each
        // offset counts from the start of the archive.
        uint8_t* dir = out.data() + 4 + i * kIafEntryBytes;
        std::memcpy(dir, m_entries[i].name.data(), m_entries[i].name.size());
        le::Write32(dir + kIafNameBytes, static_cast<uint32_t>(offset));
        std::memcpy(out.data() + offset, m_entries[i].record.data(), m_entries[i].record.size());
        offset += m_entries[i].record.size();
    }
    return out;
}

}  // namespace tsumugi::tool
