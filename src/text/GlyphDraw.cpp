#include "text/GlyphDraw.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/FontFaces.h"
#include "text/FontState.h"
#include "text/GlyphCache.h"
#include "text/GlyphFilters.h"
#include "text/GlyphPen.h"

namespace tsumugi {
namespace {

TextImage* g_SelectedText = nullptr;
TextImage* g_SelectedShadow = nullptr;
GlyphUploadHold g_UploadHold = nullptr;

// Scratch state reused by every glyph (all text drawing runs on one thread).
GlyphScratch g_Scratch;
GlyphRaster g_Raster;
std::vector<uint8_t> g_CellAlpha;
std::vector<uint8_t> g_RowAlpha;  // one raster row of an outline glyph as alpha

constexpr uint32_t RgbOf(uint32_t colorref) {
    return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}

// The character's code bytes as the cache keys them: one byte, or a lead byte and the byte after it
// (0 when the string ends there).
struct Code {
    std::array<uint8_t, 2> bytes{};
    size_t length = 0;
    std::span<const uint8_t> Span() const { return {bytes.data(), length}; }
};

Code CodeOf(std::string_view text) {
    Code code;
    if (text.empty()) return code;
    code.bytes[0] = static_cast<uint8_t>(text[0]);
    code.length = static_cast<size_t>(CodeLength(code.bytes[0]));
    if (code.length == 2 && text.size() >= 2) code.bytes[1] = static_cast<uint8_t>(text[1]);
    return code;
}

// Pens come from callers' arithmetic; far-off positions are refused so that the cell's coordinates
// cannot overflow.
constexpr int kMaxPen = 1 << 24;

bool Drawable(int h, int x, int y) {
    return h > 0 && h <= kMaxGlyphHeight && x > -kMaxPen && x < kMaxPen && y > -kMaxPen && y < kMaxPen;
}

#if defined(__SSE2__)
// Four alpha bytes as the alpha byte of four pixels (0xAA000000 each).
inline __m128i GlyphAlphaLanes(const uint8_t* alpha) {
    uint32_t four;
    std::memcpy(&four, alpha, 4);
    const __m128i zero = _mm_setzero_si128();
    const __m128i a = _mm_unpacklo_epi8(zero, _mm_cvtsi32_si128(static_cast<int>(four)));
    return _mm_unpacklo_epi16(zero, a);
}
#endif

// One row of a cell: `rgb` with the alpha of each byte of `alpha`, or with alpha 0 when it is null; the
// same pixels also go to `copy` when it is not null (the texture's row).  Every cached glyph writes
// 2 x h of these rows, so sixteen pixels go at a time, each computed once for both places.
inline void GlyphRowFill(uint32_t* to, uint32_t* copy, const uint8_t* alpha, int n, uint32_t rgb) {
    int c = 0;
#if defined(__SSE2__)
    const __m128i colour = _mm_set1_epi32(static_cast<int>(rgb));
    auto put = [&](int at, __m128i v) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), v);
        if (copy) _mm_storeu_si128(reinterpret_cast<__m128i*>(copy + at), v);
    };
    if (!alpha) {
        for (; c + 4 <= n; c += 4)
            put(c, colour);
    } else {
        const __m128i zero = _mm_setzero_si128();
        for (; c + 16 <= n; c += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(alpha + c));
            const __m128i lo = _mm_unpacklo_epi8(zero, a), hi = _mm_unpackhi_epi8(zero, a);
            put(c, _mm_or_si128(colour, _mm_unpacklo_epi16(zero, lo)));
            put(c + 4, _mm_or_si128(colour, _mm_unpackhi_epi16(zero, lo)));
            put(c + 8, _mm_or_si128(colour, _mm_unpacklo_epi16(zero, hi)));
            put(c + 12, _mm_or_si128(colour, _mm_unpackhi_epi16(zero, hi)));
        }
        for (; c + 4 <= n; c += 4)
            put(c, _mm_or_si128(colour, GlyphAlphaLanes(alpha + c)));
    }
#endif
    for (; c < n; ++c) {
        to[c] = rgb | (alpha ? static_cast<uint32_t>(alpha[c]) << 24 : 0u);
        if (copy) copy[c] = to[c];
    }
}

// Copies a row of a cell just written (a few dozen pixels: inline, without a library call per row).
inline void GlyphRowCopy(uint32_t* to, const uint32_t* from, int n) {
    int c = 0;
#if defined(__SSE2__)
    for (; c + 4 <= n; c += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + c),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + c)));
#endif
    for (; c < n; ++c)
        to[c] = from[c];
}

// Sets the alpha of `n` pixels, keeping their colour.
inline void GlyphRowAlpha(uint32_t* to, const uint8_t* alpha, int n) {
    int c = 0;
#if defined(__SSE2__)
    const __m128i keep = _mm_set1_epi32(0x00FFFFFF);
    for (; c + 4 <= n; c += 4) {
        const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + c));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + c),
                         _mm_or_si128(_mm_and_si128(old, keep), GlyphAlphaLanes(alpha + c)));
    }
#endif
    for (; c < n; ++c)
        to[c] = (to[c] & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha[c]) << 24);
}

// Coverage levels 0..64 to alpha (LevelToAlpha), sixteen at a time.
inline void GlyphLevelsToAlpha(const uint8_t* levels, uint8_t* alpha, int n) {
    int c = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    for (; c + 16 <= n; c += 16) {
        const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(levels + c));
        const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(l, zero), full), 6);
        const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(l, zero), full), 6);
        // Masked to the low byte before packing: the same truncation as LevelToAlpha for any byte.
        const __m128i low = _mm_set1_epi16(0xFF);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(alpha + c),
                         _mm_packus_epi16(_mm_and_si128(lo, low), _mm_and_si128(hi, low)));
    }
#endif
    for (; c < n; ++c)
        alpha[c] = LevelToAlpha(levels[c]);
}

// One image of the selected pair with the part of it a glyph may write: never more than the image,
// and for the text image no more than the caller's pitch and rows either.
struct Target {
    TextImage* image = nullptr;
    int width = 0;
    int height = 0;

    Target(TextImage* img, int pitch, int rows) : image(img) {
        if (!image) return;
        width = std::clamp(pitch, 0, image->Width());
        height = std::clamp(rows, 0, image->Height());
    }
    // Sets the alpha of `n` pixels from (x, y) on, keeping their colour; what lies outside is skipped.
    void SetAlphaRow(int x, int y, const uint8_t* alpha, int n) const {
        if (!image || y < 0 || y >= height) return;
        const int k0 = std::max(0, -x), k1 = std::min(n, width - x);
        if (k1 > k0) GlyphRowAlpha(image->Row(y) + x + k0, alpha + k0, k1 - k0);
    }
    // Writes the h x h cell at (x, y): the colour with alpha[r * stride + c] for cell pixel (c, r), or
    // with alpha 0 everywhere when `alpha` is null.  Clipped to the target.  With a texture, the same
    // pixels also go to the texture at the same place (clipped to it too), between one Lock and one
    // Unlock, as copying the cell from the image afterwards would.
    void FillCell(int x, int y, int h, uint32_t rgb, const uint8_t* alpha, int stride,
                  GlyphTexture* texture) const {
        if (!image) return;
        const int c0 = std::max(0, -x), c1 = std::min(h, width - x);
        const int r0 = std::max(0, -y), r1 = std::min(h, height - y);
        TextureRows rows;
        if (texture) rows = texture->Lock();
        // The part of the clipped cell the texture takes.
        const int tc1 = rows.pixels ? std::min(c1, rows.width - x) : c0;
        const int tr1 = rows.pixels ? std::min(r1, rows.height - y) : r0;
        for (int r = r0; r < r1 && c1 > c0; ++r) {
            uint32_t* row = image->Row(y + r) + (x + c0);  // pixel of cell column c0
            const uint8_t* a = alpha ? alpha + static_cast<ptrdiff_t>(r) * stride + c0 : nullptr;
            uint32_t* textureRow = r < tr1 && tc1 > c0
                                       ? rows.pixels + static_cast<ptrdiff_t>(y + r) * rows.pitch + (x + c0)
                                       : nullptr;
            if (textureRow && tc1 == c1) {
                GlyphRowFill(row, textureRow, a, c1 - c0, rgb);
            } else {
                GlyphRowFill(row, nullptr, a, c1 - c0, rgb);
                if (textureRow) GlyphRowCopy(textureRow, row, tc1 - c0);
            }
        }
        if (!texture) return;
        GlyphRect written;
        if (tc1 > c0 && tr1 > r0) written = GlyphRect{x + c0, y + r0, tc1 - c0, tr1 - r0};
        texture->Unlock(written);
    }
};

// Everything one glyph of DrawGlyph, DrawGlyphGdi or DrawGlyphPlain writes to.
struct Cell {
    Target text;
    Target shadow;
    int x, y, h;
    uint32_t textRgb, shadowRgb;

    void Clear() const { Fill(nullptr, 0, nullptr, nullptr); }
    // The whole cell from an alpha array (null: alpha 0), in both images, and copied into the textures
    // given (null: none).
    void Fill(const uint8_t* alpha, int stride, GlyphTexture* textTexture,
              GlyphTexture* shadowTexture) const {
        text.FillCell(x, y, h, textRgb, alpha, stride, textTexture);
        shadow.FillCell(x + 2, y + 2, h, shadowRgb, alpha, stride, shadowTexture);
    }
    // Alpha of the `n` cell pixels from (c, r) on, which may lie outside the cell (outline glyphs).
    void PutRow(int c, int r, const uint8_t* alpha, int n) const {
        text.SetAlphaRow(x + c, y + r, alpha, n);
        shadow.SetAlphaRow(x + 2 + c, y + 2 + r, alpha, n);
    }
};

Cell MakeCell(int x, int y, int pitch, int rows, uint32_t textColour, uint32_t shadowColour) {
    // The pitch and rows describe the text image; the shadow image, which may be larger by the shadow's
    // offset, is bounded by its own size.
    return Cell{Target(g_SelectedText, pitch, rows),
                Target(g_SelectedShadow, INT32_MAX, INT32_MAX),
                x,
                y,
                g_FontState.height,
                RgbOf(textColour),
                RgbOf(shadowColour)};
}

bool UploadHeld() {
    return g_UploadHold && g_UploadHold();
}

// The cell from an alpha array, copied into the textures unless the upload hold says otherwise.
void FillAndUpload(const Cell& cell, const uint8_t* alpha, int stride, GlyphTexture* textTexture,
                   GlyphTexture* shadowTexture) {
    if (UploadHeld()) textTexture = shadowTexture = nullptr;
    cell.Fill(alpha, stride, textTexture, shadowTexture);
}

// Looks the character up in the kind's set; on a hit counts it and draws the stored glyph (and
// uploads it unless held).
bool DrawFromCache(const Cell& cell, const Code& code, GlyphTexture* textTexture,
                   GlyphTexture* shadowTexture) {
    if (cell.h > kMaxCachedGlyphHeight) return false;
    GlyphCacheSet& set = g_GlyphCache.SetOfKind(g_FontState.kind);
    const int i = set.Lookup(code.Span(), cell.h);
    if (i < 0) return false;
    set.RecordHit(i);
    const GlyphCacheSet& stored = set;
    FillAndUpload(cell, stored.Bitmap(i).data(), kGlyphBitmapSide, textTexture, shadowTexture);
    return true;
}

// The reserved cache bitmap of a miss, or null when the glyph is not to be cached.
GlyphBitmap* ReserveCache(const Code& code, int h) {
    if (h > kMaxCachedGlyphHeight) return nullptr;
    GlyphCacheSet& set = g_GlyphCache.SetOfKind(g_FontState.kind);
    return &set.Bitmap(set.Reserve(code.Span(), h));
}

void CommitCache(const GlyphBitmap* bitmap) {
    if (bitmap) g_GlyphCache.SetOfKind(g_FontState.kind).Commit();
}

// Stores `n` alpha values of cell row r from column c on; what lies outside the bitmap is dropped.
void StoreRowInCache(GlyphBitmap* bitmap, int c, int r, const uint8_t* alpha, int n) {
    if (!bitmap || r < 0 || r >= kGlyphBitmapSide) return;
    const int k0 = std::max(0, -c), k1 = std::min(n, kGlyphBitmapSide - c);
    if (k1 > k0) {
        std::memcpy(bitmap->data() + static_cast<size_t>(r * kGlyphBitmapSide + c + k0), alpha + k0,
                    static_cast<size_t>(k1 - k0));
    }
}

bool IsBold(GlyphPath path) {
    return EffectiveWeight(path, g_FontState.kind, g_FontState.height, g_FontState.weight) >= kBoldWeight;
}

// Draws the character monochrome into the scratch bitmap so that its cell ends at the bottom row.
// Returns false when the face cannot draw at all; a code that is no character leaves the scratch empty
// (true), as drawing nothing is what such a code looks like.
bool DrawToScratch(const Code& code, MessageFace face, int drawHeight, bool bold) {
    g_Scratch.Clear();
    const auto ch = SjisCharacterToUnicode(code.Span());
    if (!ch) return true;
    if (!g_FontFaces.Render(face, drawHeight, bold, *ch, GlyphRender::Mono, g_Raster)) return false;
    g_Scratch.Draw(g_Raster, kGlyphScratchSide - drawHeight);
    return true;
}

// The filtered alpha of the cell in g_CellAlpha: the gothic kind 0 drawn at twice the height and
// box-filtered, the other kinds drawn at the height and edge-filtered.
bool FilteredCell(const Code& code, int h, bool bold) {
    const int32_t kind = g_FontState.kind;
    const bool doubled = kind == 0;
    const MessageFace face = doubled ? MessageFace::Gothic : FaceOfKind(kind);
    if (!DrawToScratch(code, face, doubled ? 2 * h : h, bold)) return false;
    if (doubled) {
        BoxFilter(g_Scratch, h, g_CellAlpha);
    } else {
        EdgeFilter(g_Scratch, h, g_CellAlpha);
    }
    return true;
}

}  // namespace

void SetTextImages(TextImage* textImage, TextImage* shadowImage) {
    g_SelectedText = textImage;
    g_SelectedShadow = shadowImage;
}

TextImage* SelectedTextImage() {
    return g_SelectedText;
}

TextImage* SelectedShadowImage() {
    return g_SelectedShadow;
}

void SetGlyphUploadHold(GlyphUploadHold hold) {
    g_UploadHold = hold;
}

int32_t EffectiveWeight(GlyphPath path, int32_t kind, int32_t height, int32_t weight) {
    const bool smoothed = path == GlyphPath::Outline || path == GlyphPath::Filtered;
    const bool lighten = kind == 0 && (!smoothed || height > 20);
    // In 64 bits: the weight is the script's, capped at 900 there but not here.
    return lighten ? static_cast<int32_t>(int64_t{weight} * 3 / 5) : weight;
}

void DrawGlyph(GlyphTexture* textTexture, GlyphTexture* shadowTexture, std::string_view code, int x, int y,
               int pitch, int rows, uint32_t textColour, uint32_t shadowColour) {
    const Code key = CodeOf(code);
    if (key.length == 0 || !Drawable(g_FontState.height, x, y)) return;
    const Cell cell = MakeCell(x, y, pitch, rows, textColour, shadowColour);
    if (DrawFromCache(cell, key, textTexture, shadowTexture)) return;
    GlyphBitmap* cached = ReserveCache(key, cell.h);
    const auto ch = SjisCharacterToUnicode(key.Span());
    if (!ch || !g_FontFaces.Render(FaceOfKind(g_FontState.kind), cell.h, IsBold(GlyphPath::Outline), *ch,
                                   GlyphRender::Grey65, g_Raster)) {
        // No outline for this code: the filtered path draws it and takes over the reservation (the
        // slot is still uncounted, so its own reservation lands on the same one).
        DrawGlyphGdi(textTexture, shadowTexture, code, x, y, pitch, rows, textColour, shadowColour);
        return;
    }
    // The cell's alpha is gathered first and written with its colour (and into the textures) in one
    // pass; ink outside the cell only sets the alpha of the pixels it falls on.
    const int h = cell.h;
    g_CellAlpha.assign(static_cast<size_t>(h) * static_cast<size_t>(h), 0);
    g_RowAlpha.resize(static_cast<size_t>(g_Raster.width));
    const int left = g_Raster.left, width = g_Raster.width;
    const int inside0 = std::clamp(-left, 0, width), inside1 = std::clamp(h - left, inside0, width);
    for (int r = 0; r < g_Raster.rows; ++r) {
        const int cy = g_Raster.top + r;
        const uint8_t* alpha = g_RowAlpha.data();
        GlyphLevelsToAlpha(g_Raster.levels.data() + static_cast<size_t>(r) * width, g_RowAlpha.data(), width);
        StoreRowInCache(cached, left, cy, alpha, width);
        if (cy < 0 || cy >= h) {
            cell.PutRow(left, cy, alpha, width);
            continue;
        }
        if (inside1 > inside0) {
            std::memcpy(g_CellAlpha.data() + static_cast<size_t>(cy) * h + (left + inside0), alpha + inside0,
                        static_cast<size_t>(inside1 - inside0));
        }
        if (inside0 > 0) cell.PutRow(left, cy, alpha, inside0);
        if (width > inside1) cell.PutRow(left + inside1, cy, alpha + inside1, width - inside1);
    }
    CommitCache(cached);
    cell.Fill(g_CellAlpha.data(), h, textTexture, shadowTexture);  // a fresh glyph is uploaded even if held
}

void DrawGlyphGdi(GlyphTexture* textTexture, GlyphTexture* shadowTexture, std::string_view code, int x, int y,
                  int pitch, int rows, uint32_t textColour, uint32_t shadowColour) {
    const Code key = CodeOf(code);
    if (key.length == 0 || !Drawable(g_FontState.height, x, y)) return;
    const Cell cell = MakeCell(x, y, pitch, rows, textColour, shadowColour);
    if (DrawFromCache(cell, key, textTexture, shadowTexture)) return;
    GlyphBitmap* cached = ReserveCache(key, cell.h);
    if (FilteredCell(key, cell.h, IsBold(GlyphPath::Filtered))) {
        FillAndUpload(cell, g_CellAlpha.data(), cell.h, textTexture, shadowTexture);
        for (int r = 0; r < cell.h; ++r)
            StoreRowInCache(cached, 0, r, g_CellAlpha.data() + static_cast<size_t>(r) * cell.h, cell.h);
        CommitCache(cached);
    } else {
        FillAndUpload(cell, nullptr, 0, textTexture, shadowTexture);
    }
}

void DrawGlyphPlain(GlyphTexture* textTexture, GlyphTexture* shadowTexture, std::string_view code, int x,
                    int y, int pitch, int rows, uint32_t textColour, uint32_t shadowColour) {
    const Code key = CodeOf(code);
    if (key.length == 0 || !Drawable(g_FontState.height, x, y)) return;
    const Cell cell = MakeCell(x, y, pitch, rows, textColour, shadowColour);
    const bool drawn = DrawToScratch(key, FaceOfKind(g_FontState.kind), cell.h, IsBold(GlyphPath::Plain));
    g_CellAlpha.assign(static_cast<size_t>(cell.h) * cell.h, 0);
    if (drawn) {
        const int top = kGlyphScratchSide - cell.h;
        for (int r = 0; r < cell.h; ++r) {
            for (int c = 0; c < cell.h; ++c) {
                if (g_Scratch.Ink(c, top + r)) g_CellAlpha[static_cast<size_t>(r) * cell.h + c] = 255;
            }
        }
    }
    FillAndUpload(cell, g_CellAlpha.data(), cell.h, textTexture, shadowTexture);
}

void DrawNameGlyph(GlyphTexture* textTexture, GlyphTexture* shadowTexture, std::string_view code, int x,
                   int y, int width, int height, uint32_t textColour, uint32_t shadowColour) {
    const Code key = CodeOf(code);
    const int h = g_FontState.height;
    if (width <= 0 || height <= 0 || key.length == 0 || !Drawable(h, x, y)) return;
    if (!FilteredCell(key, h, IsBold(GlyphPath::Name))) return;
    auto write = [&](GlyphTexture* texture, int left, int top, uint32_t rgb) {
        if (!texture) return;
        const TextureRows t = texture->Lock();
        GlyphRect written;
        if (t.pixels) {
            const int w = std::min(width, t.width), hh = std::min(height, t.height);
            const int x0 = std::max(left, 0), y0 = std::max(top, 0);
            const int x1 = std::min(left + h, w), y1 = std::min(top + h, hh);
            for (int py = y0; py < y1; ++py) {
                for (int px = x0; px < x1; ++px) {
                    const uint8_t alpha = g_CellAlpha[static_cast<size_t>(py - top) * h + (px - left)];
                    t.pixels[static_cast<ptrdiff_t>(py) * t.pitch + px] =
                        rgb | (static_cast<uint32_t>(alpha) << 24);
                }
            }
            if (x1 > x0 && y1 > y0) written = GlyphRect{x0, y0, x1 - x0, y1 - y0};
        }
        texture->Unlock(written);
    };
    write(textTexture, x, y, RgbOf(textColour));
    write(shadowTexture, x + 2, y + 2, RgbOf(shadowColour));
}

void ResetGlyphDrawing() {
    ClearGlyphCache();
    g_FontState = FontState{};
    g_SelectedText = g_SelectedShadow = nullptr;
    g_UploadHold = nullptr;
    g_FontFaces.Close();
}

}  // namespace tsumugi
