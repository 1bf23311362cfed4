// Builds "CG\EVB.CGF": a directory of 20-byte entries (the base name followed by ".IAF", and the
// offset) and one IAF record per entry.  The engine's IafArchive reads what this writes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tsumugi::tool {

class IafArchiveWriter {
  public:
    // `baseName` gets ".IAF" appended; false with the reason in `error` when that is longer than 15 bytes.
    bool Add(std::string_view baseName, std::span<const uint8_t> iafRecord, std::string& error);

    size_t Count() const { return m_entries.size(); }
    // The archive; empty when it would pass 4 GiB (offsets have 32 bits).
    std::vector<uint8_t> Build() const;

  private:
    struct Entry {
        std::string name;
        std::vector<uint8_t> record;
    };
    std::vector<Entry> m_entries;
};

}  // namespace tsumugi::tool
