// Builds "CG\EVINFO.BIN", the table of composite pictures (entry count, then 84-byte entries: name,
// base, three parts, part count), and reads its source text:
//
//   # comment
//   NAME BASE [PART1 [PART2 [PART3]]]
//
// Every name is a base name of at most 15 bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tsumugi::tool {

struct CompositeDefinition {
    std::string name;
    std::string base;
    std::vector<std::string> parts;  // at most 3
};

// nullopt, with the reason in `error`, for a name over 15 bytes or more than three parts.
std::optional<std::vector<uint8_t>> MakeCompositeTable(const std::vector<CompositeDefinition>& entries,
                                                       std::string& error);
// nullopt, with "line N: reason" in `error`, for a line that is not an entry.
std::optional<std::vector<CompositeDefinition>> ParseCompositeSource(std::string_view text,
                                                                     std::string& error);

}  // namespace tsumugi::tool
