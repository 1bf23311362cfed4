// The authors' source of the game definition file "ms.mhu", and its way back.
//
// The source IS the definition text, written in UTF-8: comma-separated elements, "//SinNo" and its
// 20 fields with optional ";" comments, section markers, items and "//END", exactly as the engine
// reads them.  Nothing is added, dropped or reformatted — line breaks are kept as written (CR LF or
// LF) and belong to the element they stand in, as they do in the engine — so `mkdef` followed by
// `dumpdef` gives back the source byte for byte.  The only change is the encoding: mkdef converts to
// Shift-JIS (code page 932) and refuses a character that has no Shift-JIS form or that would not read
// back as itself (U+301C WAVE DASH becomes 0x8160, which reads back as U+FF5E), naming its line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tsumugi::tool {

struct DefinitionSourceProblem {
    int line = 0;         // 1-based line of the source
    std::string message;  // UTF-8, without the line number
};

// UTF-8 source -> Shift-JIS definition text; nullopt with one problem per offending character
// (invalid UTF-8, no Shift-JIS form, no exact round trip, a NUL that would end the text early).
std::optional<std::string> DefinitionSourceToText(std::string_view source,
                                                  std::vector<DefinitionSourceProblem>& errors);

// Shift-JIS definition text -> UTF-8 source.  `warnings` gets a line for every spot whose bytes the
// source cannot reproduce (bytes that are no character, characters with two codes, a NUL).
std::string DefinitionTextToSource(std::string_view text, std::vector<std::string>& warnings);

// Elements that are a marker apart from white space or a line break around them ("\r\n//END"): the
// engine takes them as ordinary items, which is rarely what an author meant.
std::vector<DefinitionSourceProblem> FindNearMissMarkers(std::string_view text);

// What mkdef writes: the converted text, LZSS-packed behind its size word.
std::optional<std::vector<uint8_t>> BuildDefinitionFile(std::string_view source,
                                                        std::vector<DefinitionSourceProblem>& errors);

// A readable listing (UTF-8) of what the engine takes from the text: the record's fields by name, the
// sections with their counts and items, the event-picture count and the flag-file length.  Parses with
// the engine's ParseGameDefinitionText, so it replaces the engine's game-definition globals.
std::string DescribeDefinitionText(std::string_view text);

}  // namespace tsumugi::tool
