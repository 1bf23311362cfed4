/*
 * Maps names to entry indexes. emplace ignores later duplicates, so the first index stays, and the
 * transparent hash lets Find take a string_view without copying.
 */
#include "gfx/ArchiveNameIndex.h"

namespace tsumugi {

void ArchiveNameIndex::Build(size_t count, const std::function<std::string_view(size_t)>& nameAt) {
    m_first.clear();
    m_first.reserve(count);
    for (size_t i = 0; i < count; ++i)
        m_first.emplace(std::string(nameAt(i)), static_cast<uint32_t>(i));
}

int ArchiveNameIndex::Find(std::string_view name) const {
    const auto it = m_first.find(name);
    return it == m_first.end() ? -1 : static_cast<int>(it->second);
}

}  // namespace tsumugi
