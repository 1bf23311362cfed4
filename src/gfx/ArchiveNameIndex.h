// The names of an archive's directory, hashed once when the archive opens, so that finding a picture
// takes the same time in an archive of ten entries as in one of ten thousand.  A name that appears
// several times finds its first entry, as a walk from the front would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tsumugi {

class ArchiveNameIndex {
  public:
    // Indexes entries 0..count-1 by nameAt(i).
    void Build(size_t count, const std::function<std::string_view(size_t)>& nameAt);
    void Clear() { m_first.clear(); }
    // The first entry named `name`, or -1.
    int Find(std::string_view name) const;

  private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, uint32_t, Hash, std::equal_to<>> m_first;
};

}  // namespace tsumugi
