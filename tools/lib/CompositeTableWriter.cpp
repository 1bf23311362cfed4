/*
 * Serialises composite picture definitions into a table of a 4-byte little-endian entry count
 * followed by fixed-size entries, and parses the line-based source text into those definitions.
 * ParseCompositeSource's result is meant to feed MakeCompositeTable; each function stops at the
 * first problem, reports it through the error string and returns nullopt.
 */
#include "lib/CompositeTableWriter.h"

#include <cstring>
#include <sstream>

#include "gfx/CompositeTable.h"
#include "gfx/LittleEndian.h"

namespace tsumugi::tool {
namespace {

bool PutName(uint8_t* field, const std::string& name, std::string& error) {
    // The name must be shorter than the field so a NUL byte remains; that NUL comes from the
    // zero-filled output buffer, not from this copy.
    if (name.size() >= kCompositeNameBytes || name.find('\0') != std::string::npos) {
        error = "name '" + name + "' is longer than 15 bytes";
        return false;
    }
    std::memcpy(field, name.data(), name.size());
    return true;
}

}  // namespace

std::optional<std::vector<uint8_t>> MakeCompositeTable(const std::vector<CompositeDefinition>& entries,
                                                       std::string& error) {
    if (entries.size() > kMaxCompositeEntries) {
        error = "more than 3072 entries (the engine reads only the first 3072)";
        return std::nullopt;
    }
    // Zero-initialised, so unused name bytes and unused part fields stay zero.
    std::vector<uint8_t> out(4 + entries.size() * kCompositeEntryBytes);
    le::Write32(out.data(), static_cast<uint32_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const CompositeDefinition& e = entries[i];
        // Entry layout: name at 0, base at 16, parts at 32, 48 and 64, part count at 80.
        uint8_t* p = out.data() + 4 + i * kCompositeEntryBytes;
        // The part limit is checked before any part is written; on any failure the partly filled
        // buffer is discarded.
        if (e.parts.size() > static_cast<size_t>(kMaxCompositeParts)) {
            error = "composite '" + e.name + "' has more than three parts";
            return std::nullopt;
        }
        if (!PutName(p, e.name, error) || !PutName(p + 16, e.base, error)) return std::nullopt;
        for (size_t k = 0; k < e.parts.size(); ++k) {
            if (!PutName(p + 32 + 16 * k, e.parts[k], error)) return std::nullopt;
        }
        le::Write32(p + 80, static_cast<uint32_t>(e.parts.size()));
    }
    return out;
}

std::optional<std::vector<CompositeDefinition>> ParseCompositeSource(std::string_view text,
                                                                     std::string& error) {
    std::vector<CompositeDefinition> entries;
    std::istringstream in{std::string(text)};
    std::string line;
    // Line numbers count from 1 and include blank and comment-only lines, so errors match the
    // source.
    for (int number = 1; std::getline(in, line); ++number) {
        // A '#' starts a comment anywhere, even in the middle of a word.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;)
            w.push_back(s);
        if (w.empty()) continue;
        // Two to five words: name, base and zero to three parts; name lengths are checked later by
        // MakeCompositeTable.
        if (w.size() < 2 || w.size() > 5) {
            error = "line " + std::to_string(number) + ": expected NAME BASE and up to three parts";
            return std::nullopt;
        }
        entries.push_back(CompositeDefinition{w[0], w[1], std::vector<std::string>(w.begin() + 2, w.end())});
    }
    return entries;
}

}  // namespace tsumugi::tool
