// Tone tables for tools and fixtures: "CG\NAME.AMP" (the 768-byte table) and "CG\TCP.TPF" (the
// identification, the negated count, 64 inverted name fields and the tables), and the table sources
// tsumugi-tool accepts:
//
//   identity            every value maps to itself
//   scale:R,G,B         each channel multiplied by a percentage (at most 255), e.g. scale:60,70,100
//   FILE                the first 768 bytes of a file (an AMP file, or a raw table)
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gfx/ToneTable.h"

namespace tsumugi::tool {

ToneTable IdentityToneTable();
// nullopt, with the reason in `error`, for more than 63 tables, an empty name or one over 19 bytes.
std::optional<std::vector<uint8_t>> MakeTpf(const std::vector<std::pair<std::string, ToneTable>>& tables,
                                            std::string& error);
// The names and tables of a TPF file; nullopt when it is not one the engine would use.
std::optional<std::vector<std::pair<std::string, ToneTable>>> ReadTpf(std::span<const uint8_t> bytes);
// A table from one of the sources above (files read from the host).
std::optional<ToneTable> ToneTableFromSource(std::string_view source, std::string& error);

}  // namespace tsumugi::tool
