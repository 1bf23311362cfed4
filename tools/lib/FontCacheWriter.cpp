/*
 * Builds, writes out and lists font cache files. BuildFontCache checks the request, turns the
 * UTF-8 text into distinct code page 932 codes, empties the chosen global cache set and draws each
 * code through the engine's glyph drawing. It then requires the set to hold exactly one entry per
 * code, and FontCacheFileBytes lays that set out as the file. GlyphStateGuard records the global
 * font, the selected text and shadow images and the chosen cache set before anything changes, and
 * restores them on every return after that point. DescribeFontCache loads a file into a fresh set
 * and prints each record that is in use, with its ink bounding box and, optionally, a character
 * drawing of the glyph.
 */
#include "lib/FontCacheWriter.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>

#include "gfx/LittleEndian.h"
#include "platform/ShiftJis.h"
#include "text/FontFaces.h"
#include "text/FontState.h"
#include "text/GlyphDraw.h"
#include "text/TextImage.h"

namespace tsumugi::tool {
namespace {

// Splits UTF-8 into characters; a damaged sequence is one byte on its own (and will not convert).
std::vector<std::string_view> Characters(std::string_view text) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<uint8_t>(text[i]);
        // The lead byte alone sets the length: below 0x80 one byte, 0xC0–0xDF two, 0xE0–0xEF
        // three, 0xF0 and up four, and a stray continuation byte (0x80–0xBF) one. Continuation
        // bytes are not examined, so "\xC3A" becomes a single two-byte piece.
        size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        // A sequence cut off by the end of the text shrinks to its lead byte, so substr never
        // reaches past the end; a last byte 0xE3 with nothing after it becomes a one-byte piece.
        if (i + n > text.size()) n = 1;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

// Puts the engine's glyph state back when the build ends, however it ends.
class GlyphStateGuard {
  public:
    // Everything is captured in the member initialisers, so the guard must be built before the
    // cache set, images or font are touched. The whole cache set is copied, not referenced.
    explicit GlyphStateGuard(int set)
        : m_set(set),
          m_text(SelectedTextImage()),
          m_shadow(SelectedShadowImage()),
          m_cache(std::make_unique<GlyphCacheSet>(g_GlyphCache.sets[static_cast<size_t>(set)])) {
        GetFont(m_font);
    }
    // Restores in the order cache set, then images, then font. That order matters only if these
    // setters affect one another.
    ~GlyphStateGuard() {
        g_GlyphCache.sets[static_cast<size_t>(m_set)] = *m_cache;
        SetTextImages(m_text, m_shadow);
        g_FontState = m_font;
    }
    GlyphStateGuard(const GlyphStateGuard&) = delete;
    GlyphStateGuard& operator=(const GlyphStateGuard&) = delete;

  private:
    int m_set;
    FontState m_font;
    TextImage* m_text;
    TextImage* m_shadow;
    std::unique_ptr<GlyphCacheSet> m_cache;
};

// Two uppercase hex digits per byte with no separators, so {0x82, 0xA0} gives "82A0". The 4-byte
// buffer holds two digits and the terminator.
std::string BytesHex(std::span<const uint8_t> bytes) {
    std::string s;
    char buf[4];
    for (uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        s += buf;
    }
    return s;
}

}  // namespace

std::vector<uint8_t> FontCacheFileBytes(const GlyphCacheSet& set) {
    // Starts zero-filled, so any code bytes past those copied from an entry stay zero in the file.
    std::vector<uint8_t> out(kFontCacheFileBytes, 0);
    const size_t tableBytes = GLYPH_CACHE_SIZE * kGlyphCacheEntryBytes;
    // Record i starts at i * kGlyphCacheEntryBytes and holds hits, height and length as
    // little-endian 32-bit words at +0, +4 and +8, followed by the code bytes from +12. Bitmap i
    // lies after the whole record table, at tableBytes + i * kGlyphBitmapBytes.
    for (int i = 0; i < GLYPH_CACHE_SIZE; ++i) {
        const GlyphCacheEntry& e = set.Entry(i);
        uint8_t* p = out.data() + static_cast<size_t>(i) * kGlyphCacheEntryBytes;
        le::Write32(p, static_cast<uint32_t>(e.hits));
        le::Write32(p + 4, static_cast<uint32_t>(e.height));
        le::Write32(p + 8, static_cast<uint32_t>(e.length));
        std::copy(e.code.begin(), e.code.end(), p + 12);
        const GlyphBitmap& bitmap = set.Bitmap(i);
        std::copy(bitmap.begin(), bitmap.end(),
                  out.data() + tableBytes + static_cast<size_t>(i) * kGlyphBitmapBytes);
    }
    return out;
}

bool BuildFontCache(const FontCacheRequest& request, std::string_view utf8Chars, std::vector<uint8_t>& out,
                    std::string& error) {
    if (request.set != 0 && request.set != 1) {
        error = "the set must be 0 (gothic) or 1 (mincho)";
        return false;
    }
    if (request.height < 1 || request.height > kMaxCachedGlyphHeight) {
        error = "the height must lie within 1.." + std::to_string(kMaxCachedGlyphHeight);
        return false;
    }
    // A UTF-8 byte-order mark is dropped only at the very start. One anywhere else fails
    // conversion like any other character.
    if (utf8Chars.starts_with("\xEF\xBB\xBF")) utf8Chars.remove_prefix(3);
    std::vector<std::string> codes;
    std::set<std::string> seen;
    for (std::string_view ch : Characters(utf8Chars)) {
        // Line ends are skipped, so a file with one character per line yields just those
        // characters.
        if (ch == "\n" || ch == "\r") continue;
        const auto sjis = platform::Utf8ToSjisStrict(ch);
        if (!sjis || sjis->empty()) {
            error = "'" + std::string(ch) + "' (bytes " +
                    BytesHex({reinterpret_cast<const uint8_t*>(ch.data()), ch.size()}) +
                    ") is no character of code page 932";
            return false;
        }
        // The first occurrence keeps its place and repeats are dropped, so "ああい" yields two codes
        // in that order.
        if (seen.insert(*sjis).second) codes.push_back(*sjis);
    }
    // The limit applies after duplicates are removed, so repeated characters never count against
    // the 512 slots.
    if (codes.size() > static_cast<size_t>(GLYPH_CACHE_SIZE)) {
        error = std::to_string(codes.size()) + " characters; a cache file holds at most 512";
        return false;
    }
    const MessageFace face = request.set == 0 ? MessageFace::Gothic : MessageFace::Mincho;
    // This check happens before the guard exists, so a failure here leaves the engine state
    // untouched.
    if (!g_FontFaces.Ascent(face, request.height)) {
        error =
            std::string("no ") + (face == MessageFace::Gothic ? "gothic" : "mincho") + " face is installed";
        return false;
    }

    // Declared before Clear, SetTextImages and SetFont, so the failure return below still puts
    // everything back.
    const GlyphStateGuard guard(request.set);
    GlyphCacheSet& set = g_GlyphCache.sets[static_cast<size_t>(request.set)];
    set.Clear();
    // Scratch images two pixels larger than the cell each way (height 24 gives 26×26). They are
    // destroyed at the end of the function, and the guard then reselects the previous images.
    TextImage text(request.height + 2, request.height + 2), shadow(request.height + 2, request.height + 2);
    SetTextImages(&text, &shadow);
    SetFont(request.set, request.height, request.weight, 0x00FFFFFF, 0);
    // Only the side effect on the cache set is used; the pixels drawn into the scratch images are
    // discarded.
    for (const std::string& code : codes) {
        if (request.filtered) {
            DrawGlyphGdi(nullptr, nullptr, code, 0, 0, text.Width(), text.Height(), 0x00FFFFFF, 0);
        } else {
            DrawGlyph(nullptr, nullptr, code, 0, 0, text.Width(), text.Height(), 0x00FFFFFF, 0);
        }
    }
    // Every code must have produced its own entry. Any other count fails the build, and the guard
    // restores the original set.
    if (set.Count() != static_cast<int>(codes.size())) {
        error = "the glyph drawing failed for some characters";
        return false;
    }
    out = FontCacheFileBytes(set);
    return true;
}

std::string DescribeFontCache(std::span<const uint8_t> file, bool glyphs) {
    auto set = std::make_unique<GlyphCacheSet>();
    set->Load(file);
    std::string s;
    char line[160];
    // The notes only describe what Load is taken to do with a short or long file. The listing
    // itself always covers all GLYPH_CACHE_SIZE records.
    if (file.size() < kFontCacheFileBytes) {
        std::snprintf(line, sizeof line,
                      "short file: %zu of %zu bytes; the unread part is read as zeros, so a cut-off bitmap "
                      "draws blank\n",
                      file.size(), kFontCacheFileBytes);
        s += line;
    } else if (file.size() > kFontCacheFileBytes) {
        std::snprintf(line, sizeof line, "long file: %zu bytes; only the first %zu are read\n", file.size(),
                      kFontCacheFileBytes);
        s += line;
    }
    s += "index     hits height len code  char  ink (x0,y0)-(x1,y1)\n";
    int listed = 0;
    for (int i = 0; i < GLYPH_CACHE_SIZE; ++i) {
        const GlyphCacheEntry& e = set->Entry(i);
        // Records equal to a default-constructed entry count as unused and are not listed.
        if (e == GlyphCacheEntry{}) continue;
        ++listed;
        // Only lengths 1 and 2 make a usable code. Any other stored length is shown as "(never
        // matches)", and its hex column shows just the first code byte (the max with 1).
        const size_t length = e.length == 1 || e.length == 2 ? static_cast<size_t>(e.length) : 0;
        const std::span<const uint8_t> code(e.code.data(), length);
        std::string shown =
            length ? platform::SjisToUtf8({reinterpret_cast<const char*>(code.data()), length}) : "";
        if (!length) shown = "(never matches)";
        const GlyphBitmap& bitmap = set->Bitmap(i);
        // The box starts inverted (x0, y0 at the side length, x1, y1 at −1), so a bitmap with no
        // nonzero byte leaves x1 at −1 and prints "none".
        int x0 = kGlyphBitmapSide, y0 = kGlyphBitmapSide, x1 = -1, y1 = -1;
        for (int r = 0; r < kGlyphBitmapSide; ++r) {
            for (int c = 0; c < kGlyphBitmapSide; ++c) {
                if (bitmap[static_cast<size_t>(r * kGlyphBitmapSide + c)] == 0) continue;
                x0 = std::min(x0, c), y0 = std::min(y0, r), x1 = std::max(x1, c), y1 = std::max(y1, r);
            }
        }
        char ink[40] = "none";
        if (x1 >= 0) std::snprintf(ink, sizeof ink, "(%d,%d)-(%d,%d)", x0, y0, x1, y1);
        std::snprintf(line, sizeof line, "%5d %8d %6d %3d %-5s %s  %s\n", i, e.hits, e.height, e.length,
                      BytesHex(std::span<const uint8_t>(e.code.data(), std::max<size_t>(length, 1))).c_str(),
                      shown.c_str(), ink);
        s += line;
        if (!glyphs) continue;
        // Ten shades. Each byte 0..255 maps through value * 9 / 255, so 0 gives ' ', 255 gives
        // '@', and 128 gives 1152 / 255 = 4, which is '='.
        static const char kRamp[] = " .:-=+*#%@";
        // The height comes from the file, so it is clamped: a negative height draws no rows, and
        // one above the bitmap side cannot index past a row.
        const int side = std::clamp(e.height, 0, kGlyphBitmapSide);
        for (int r = 0; r < side; ++r) {
            s += "      |";
            for (int c = 0; c < side; ++c)
                s += kRamp[bitmap[static_cast<size_t>(r * kGlyphBitmapSide + c)] * 9 / 255];
            s += "|\n";
        }
    }
    std::snprintf(line, sizeof line, "%d of %d records in use\n", listed, GLYPH_CACHE_SIZE);
    s += line;
    return s;
}

}  // namespace tsumugi::tool
