#include "text/FontFaces.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>

#include "platform/ShiftJis.h"

namespace tsumugi {

FontFaces g_FontFaces;

namespace {

// Sizes kept per face: the heights a game uses are few (message font, names, labels, their doubles);
// past this the oldest is dropped.
constexpr size_t kMaxSizesPerFace = 16;

// Decodes UTF-8 that is known to come from iconv; nullopt unless it is exactly one character.
std::optional<char32_t> SingleCodePoint(const std::string& s) {
    if (s.empty()) return std::nullopt;
    const auto b0 = static_cast<uint8_t>(s[0]);
    size_t n = 1;
    char32_t cp = b0;
    if (b0 >= 0xF0)
        n = 4, cp = b0 & 0x07;
    else if (b0 >= 0xE0)
        n = 3, cp = b0 & 0x0F;
    else if (b0 >= 0xC0)
        n = 2, cp = b0 & 0x1F;
    else if (b0 >= 0x80)
        return std::nullopt;
    if (s.size() != n) return std::nullopt;
    for (size_t i = 1; i < n; ++i)
        cp = (cp << 6) | (static_cast<uint8_t>(s[i]) & 0x3F);
    return cp;
}

// The memo of SjisCharacterToUnicode, one slot per code: kSjisMemoUnknown not converted yet,
// kSjisMemoNone no character, else the character plus one (so that U+0000 is not taken for unknown).
constexpr uint32_t kSjisMemoUnknown = 0;
constexpr uint32_t kSjisMemoNone = 0xFFFFFFFFu;
std::array<std::atomic<uint32_t>, 0x10000> g_SjisUnicodeMemo{};

}  // namespace

std::optional<char32_t> SjisCharacterToUnicode(std::span<const uint8_t> code) {
    if (code.empty() || code.size() > 2) return std::nullopt;
    if (code.size() != (platform::IsSjisLeadByte(code[0]) ? 2u : 1u)) return std::nullopt;
    // Every glyph asks, and the converter takes a lock and a reset per call: each code's answer is kept
    // after its first conversion.  One-byte codes (below 0x100) and lead-byte pairs (0x8100 and up) do
    // not share slots.
    const size_t slot = code.size() == 1 ? code[0] : (static_cast<size_t>(code[0]) << 8) | code[1];
    std::atomic<uint32_t>& known = g_SjisUnicodeMemo[slot];
    const uint32_t memo = known.load(std::memory_order_relaxed);
    if (memo == kSjisMemoNone) return std::nullopt;
    if (memo != kSjisMemoUnknown) return static_cast<char32_t>(memo - 1);
    auto cp = SingleCodePoint(
        platform::SjisToUtf8(std::string_view(reinterpret_cast<const char*>(code.data()), code.size())));
    // The converter stands U+FFFD in for bytes that are no character; code page 932 itself has none.
    if (cp && *cp == 0xFFFD) cp.reset();
    known.store(cp ? static_cast<uint32_t>(*cp) + 1 : kSjisMemoNone, std::memory_order_relaxed);
    return cp;
}

struct FontFaces::Size {
    int cellHeight = 0;
    int ascent = 0;
    FT_Size size = nullptr;
};

struct FontFaces::Face {
    FT_Face face = nullptr;
    std::string file;
    long cellUnits = 0;    // font units of the cell height
    long ascentUnits = 0;  // font units of the ascent
    std::vector<Size> sizes;
};

FontFaces::~FontFaces() {
    Close();
}

void FontFaces::Close() {
    for (Face*& f : m_faces) {
        if (!f) continue;
        FT_Done_Face(f->face);  // also frees the face's sizes
        delete f;
        f = nullptr;
    }
    if (m_library) FT_Done_FreeType(static_cast<FT_Library>(m_library));
    m_library = nullptr;
    m_tried[0] = m_tried[1] = false;
}

std::string FontFaces::FileOf(MessageFace face) const {
    const Face* f = m_faces[face == MessageFace::Gothic ? 0 : 1];
    return f ? f->file : std::string();
}

FontFaces::Face* FontFaces::OpenFace(MessageFace which) {
    const int index = which == MessageFace::Gothic ? 0 : 1;
    if (m_faces[index] || m_tried[index]) return m_faces[index];
    m_tried[index] = true;
    if (!m_library) {
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0) return nullptr;
        m_library = library;
    }
    const auto file = LocateMessageFont(which);
    if (!file) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(static_cast<FT_Library>(m_library), file->c_str(), 0, &face) != 0) return nullptr;
    auto* f = new Face;
    f->face = face;
    f->file = *file;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        f->ascentUnits = os2->usWinAscent;
        f->cellUnits = static_cast<long>(os2->usWinAscent) + os2->usWinDescent;
    } else if (face->ascender - face->descender > 0) {
        f->ascentUnits = face->ascender;
        f->cellUnits = face->ascender - face->descender;
    } else {
        f->ascentUnits = face->units_per_EM;
        f->cellUnits = face->units_per_EM;
    }
    m_faces[index] = f;
    return f;
}

FontFaces::Size* FontFaces::SizeFor(Face& f, int cellHeight) {
    for (Size& s : f.sizes) {
        if (s.cellHeight == cellHeight) {
            if (f.face->size != s.size) FT_Activate_Size(s.size);
            return &s;
        }
    }
    if (f.sizes.size() >= kMaxSizesPerFace) {
        FT_Done_Size(f.sizes.front().size);
        f.sizes.erase(f.sizes.begin());
    }
    FT_Size size = nullptr;
    if (FT_New_Size(f.face, &size) != 0) return nullptr;
    FT_Activate_Size(size);
    FT_Error error = 0;
    if (FT_IS_SCALABLE(f.face)) {
        // Em in 26.6 pixels so that the cell (ascent + descent) comes out at cellHeight pixels.
        const long upem = f.face->units_per_EM > 0 ? f.face->units_per_EM : f.cellUnits;
        const auto em =
            static_cast<FT_Long>(std::llround(64.0 * cellHeight * upem / static_cast<double>(f.cellUnits)));
        FT_Size_RequestRec request{FT_SIZE_REQUEST_TYPE_NOMINAL, em, em, 0, 0};
        error = FT_Request_Size(f.face, &request);
    } else if (f.face->num_fixed_sizes > 0) {
        // A bitmap-only face (an override may name one): the strike nearest to the cell height.
        int best = 0;
        for (int i = 1; i < f.face->num_fixed_sizes; ++i) {
            if (std::abs(f.face->available_sizes[i].height - cellHeight) <
                std::abs(f.face->available_sizes[best].height - cellHeight)) {
                best = i;
            }
        }
        error = FT_Select_Size(f.face, best);
    } else {
        error = 1;
    }
    if (error != 0) {
        FT_Done_Size(size);
        return nullptr;
    }
    Size s;
    s.cellHeight = cellHeight;
    s.size = size;
    s.ascent = static_cast<int>(std::lround(static_cast<double>(cellHeight) * f.ascentUnits / f.cellUnits));
    f.sizes.push_back(s);
    return &f.sizes.back();
}

std::optional<int> FontFaces::Ascent(MessageFace which, int cellHeight) {
    if (cellHeight <= 0) return std::nullopt;
    Face* f = OpenFace(which);
    if (!f) return std::nullopt;
    Size* s = SizeFor(*f, cellHeight);
    if (!s) return std::nullopt;
    return s->ascent;
}

bool FontFaces::Render(MessageFace which, int cellHeight, bool bold, char32_t ch, GlyphRender mode,
                       GlyphRaster& out) {
    if (cellHeight <= 0) return false;
    Face* f = OpenFace(which);
    if (!f) return false;
    Size* s = SizeFor(*f, cellHeight);
    if (!s) return false;
    FT_Face face = f->face;
    const FT_UInt index = FT_Get_Char_Index(face, ch);
    FT_Int32 flags = mode == GlyphRender::Mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL;
    // Outlines, not embedded bitmaps, so that both renderings (and bold) come from the same shapes.
    if (FT_IS_SCALABLE(face)) flags |= FT_LOAD_NO_BITMAP;
    if (FT_Load_Glyph(face, index, flags) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    if (bold && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        const FT_Pos strength = FT_MulFix(face->units_per_EM, face->size->metrics.y_scale) / 24;
        FT_Outline_Embolden(&slot->outline, strength);
    }
    if (FT_Render_Glyph(slot, mode == GlyphRender::Mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) {
        return false;
    }
    const FT_Bitmap& bm = slot->bitmap;
    out.left = slot->bitmap_left;
    out.top = s->ascent - slot->bitmap_top;
    out.width = static_cast<int>(bm.width);
    out.rows = static_cast<int>(bm.rows);
    const size_t pixels = static_cast<size_t>(out.width) * static_cast<size_t>(out.rows);
    if (pixels == 0) {
        out.levels.clear();
        return true;
    }
    // Colour and LCD bitmaps are not something these faces produce.
    if (bm.pixel_mode != FT_PIXEL_MODE_MONO && bm.pixel_mode != FT_PIXEL_MODE_GRAY) {
        out.levels.assign(pixels, 0);
        return false;
    }
    out.levels.resize(pixels);  // every byte is written below
    const int pitch = std::abs(bm.pitch);
    const int greys = bm.num_grays > 1 ? bm.num_grays - 1 : 255;
    const bool monoOut = mode == GlyphRender::Mono;
    // Coverage in 65 levels: FreeType's 0..greys scaled to 0..64, rounded to the nearest level (for a
    // mono result, 1 from level 32 on).  Kept as a table per grey count instead of a division per pixel.
    if (bm.pixel_mode == FT_PIXEL_MODE_GRAY && (m_levelGreys != greys || m_levelMono != monoOut)) {
        for (int g = 0; g < 256; ++g) {
            const int level = g * 64 + greys / 2;
            const int rounded = level / greys;
            m_levelOfGrey[static_cast<size_t>(g)] =
                static_cast<uint8_t>(monoOut ? (rounded >= 32 ? 1 : 0) : rounded);
        }
        m_levelGreys = greys;
        m_levelMono = monoOut;
    }
    for (int r = 0; r < out.rows; ++r) {
        // A negative pitch stores the rows bottom-up.
        const unsigned char* row =
            bm.buffer + static_cast<ptrdiff_t>(bm.pitch >= 0 ? r : out.rows - 1 - r) * pitch;
        uint8_t* dst = out.levels.data() + static_cast<size_t>(r) * out.width;
        if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
            for (int k = 0; k < out.width; ++k)
                dst[k] = m_levelOfGrey[row[k]];
            continue;
        }
        for (int k = 0; k < out.width; ++k) {
            const int bit = (row[k >> 3] >> (7 - (k & 7))) & 1;
            dst[k] = static_cast<uint8_t>(monoOut ? bit : bit * 64);
        }
    }
    return true;
}

}  // namespace tsumugi
