// Font cache files ("FCASH00.FNT", "FCASH01.FNT") for the toolkit: the file form of a glyph cache set,
// a set built by drawing a list of characters through the engine's own glyph drawing, and a listing
// of a file as the engine reads it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/GlyphCache.h"

namespace tsumugi::tool {

// 512 records, then 512 bitmaps in record order (532,480 bytes).
std::vector<uint8_t> FontCacheFileBytes(const GlyphCacheSet& set);

struct FontCacheRequest {
    int set = 0;      // 0: the gothic message font (kind 0); 1: the mincho one (kind 1)
    int height = 24;  // cell height, 1..32
    int weight = 400;
    bool filtered = false;  // draw as widget text does (DrawGlyphGdi) instead of from the outline
};

// Draws each distinct character of `utf8Chars` once (line ends and a leading byte-order mark are
// ignored) with the engine's glyph drawing into an empty cache set and returns the cache file.  The
// engine's font, selected images and cache set are put back afterwards.  On failure `error` names the
// reason: a height outside 1..32, a set other than 0 or 1, a character that code page 932 cannot
// hold, more than 512 characters, no installed face.
bool BuildFontCache(const FontCacheRequest& request, std::string_view utf8Chars, std::vector<uint8_t>& out,
                    std::string& error);

// A listing of a cache file as the engine would take it: one line per record that holds anything
// (index, hits, height, length, code bytes, the character, the ink's bounding box), with a note when
// the file is short or long.  With `glyphs`, each glyph's cell follows as rows of characters.
std::string DescribeFontCache(std::span<const uint8_t> file, bool glyphs);

}  // namespace tsumugi::tool
