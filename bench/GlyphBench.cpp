// Glyph drawing at the message font's size (cell height 24): each path rasterising a glyph that is not
// cached, beside FreeType's own load-and-render of the same glyph at the same size in the same run; a
// cached glyph; a miss in a full cache set (the eviction sort); and a whole four-line page of story
// text drawn into the message window's 792 x 120 images and 1024 x 128 textures.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <string>
#include <vector>

#include "platform/ShiftJis.h"
#include "text/FontLocator.h"
#include "text/FontState.h"
#include "text/GlyphCache.h"
#include "text/GlyphDraw.h"
#include "text/GlyphPen.h"

namespace {

using namespace tsumugi;

constexpr int kHeight = 24;
constexpr uint32_t kWhite = 0x00FFFFFF;
const char kKan[] = "\x8A\xBF";  // 漢
constexpr char32_t kKanUnicode = 0x6F22;

struct MessageImages {
    TextImage text{792, 120};
    TextImage shadow{792, 120};
    MemoryGlyphTexture textTexture{1024, 128};
    MemoryGlyphTexture shadowTexture{1024, 128};
};

MessageImages& Images() {
    static MessageImages images;
    return images;
}

void Prepare(int32_t kind) {
    ResetGlyphDrawing();
    SetTextImages(&Images().text, &Images().shadow);
    SetFont(kind, kHeight, 400, kWhite, 0);
}

// FreeType on its own: the face file the engine uses, at the engine's em size for the cell height.
class PlainFreeType {
  public:
    PlainFreeType(MessageFace which, int cellHeight) {
        FT_Init_FreeType(&m_library);
        const auto file = LocateMessageFont(which);
        if (!file || FT_New_Face(m_library, file->c_str(), 0, &m_face) != 0) return;
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(m_face, FT_SFNT_OS2));
        const double cell = os2 ? os2->usWinAscent + os2->usWinDescent : m_face->units_per_EM;
        const auto em = static_cast<FT_F26Dot6>(std::lround(64.0 * cellHeight * m_face->units_per_EM / cell));
        FT_Set_Char_Size(m_face, 0, em, 72, 72);
    }
    ~PlainFreeType() {
        if (m_face) FT_Done_Face(m_face);
        FT_Done_FreeType(m_library);
    }
    bool Ok() const { return m_face != nullptr; }
    int Render(char32_t ch, bool mono) {
        FT_Load_Char(m_face, ch, mono ? FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP : FT_LOAD_NO_BITMAP);
        FT_Render_Glyph(m_face->glyph, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL);
        return static_cast<int>(m_face->glyph->bitmap.rows);
    }

  private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

using DrawFn = void (*)(GlyphTexture*, GlyphTexture*, std::string_view, int, int, int, int, uint32_t,
                        uint32_t);

// Every draw misses: the cache is emptied (outside the timing) before each.
void Uncached(benchmark::State& state, DrawFn draw, int32_t kind) {
    Prepare(kind);
    MessageImages& m = Images();
    for (auto _ : state) {
        state.PauseTiming();
        ClearGlyphCache();
        state.ResumeTiming();
        draw(&m.textTexture, &m.shadowTexture, kKan, 0, 0, 792, 120, kWhite, 0);
    }
    benchmark::DoNotOptimize(m.text.At(5, 5));
}

void BM_DrawGlyph_Outline_Uncached(benchmark::State& state) {
    Uncached(state, DrawGlyph, 0);
}
BENCHMARK(BM_DrawGlyph_Outline_Uncached);

void BM_FreeType_Grey_SameGlyph(benchmark::State& state) {
    PlainFreeType ft(MessageFace::Gothic, kHeight);
    if (!ft.Ok()) return state.SkipWithError("no gothic face");
    for (auto _ : state)
        benchmark::DoNotOptimize(ft.Render(kKanUnicode, false));
}
BENCHMARK(BM_FreeType_Grey_SameGlyph);

void BM_DrawGlyphGdi_BoxFilter_Uncached(benchmark::State& state) {
    Uncached(state, DrawGlyphGdi, 0);
}
BENCHMARK(BM_DrawGlyphGdi_BoxFilter_Uncached);

void BM_FreeType_Mono_DoubleSize(benchmark::State& state) {
    PlainFreeType ft(MessageFace::Gothic, 2 * kHeight);
    if (!ft.Ok()) return state.SkipWithError("no gothic face");
    for (auto _ : state)
        benchmark::DoNotOptimize(ft.Render(kKanUnicode, true));
}
BENCHMARK(BM_FreeType_Mono_DoubleSize);

void BM_DrawGlyphGdi_EdgeFilter_Uncached(benchmark::State& state) {
    Uncached(state, DrawGlyphGdi, 1);
}
BENCHMARK(BM_DrawGlyphGdi_EdgeFilter_Uncached);

void BM_DrawGlyphPlain(benchmark::State& state) {
    Uncached(state, DrawGlyphPlain, 1);
}
BENCHMARK(BM_DrawGlyphPlain);

void BM_FreeType_Mono_SameSize(benchmark::State& state) {
    PlainFreeType ft(MessageFace::Mincho, kHeight);
    if (!ft.Ok()) return state.SkipWithError("no mincho face");
    for (auto _ : state)
        benchmark::DoNotOptimize(ft.Render(kKanUnicode, true));
}
BENCHMARK(BM_FreeType_Mono_SameSize);

void BM_DrawGlyph_Cached(benchmark::State& state) {
    Prepare(0);
    MessageImages& m = Images();
    DrawGlyph(nullptr, nullptr, kKan, 0, 0, 792, 120, kWhite, 0);
    for (auto _ : state)
        DrawGlyph(&m.textTexture, &m.shadowTexture, kKan, 26, 0, 792, 120, kWhite, 0);
    benchmark::DoNotOptimize(m.text.At(30, 5));
}
BENCHMARK(BM_DrawGlyph_Cached);

// A full set of 512 glyphs with 10 hits each; two characters drawn in turn each miss, sort the set
// and evict the other (which has 0 hits).
void BM_DrawGlyph_MissInAFullSet(benchmark::State& state) {
    Prepare(0);
    GlyphCacheSet& set = g_GlyphCache.sets[0];
    for (int i = 0; i < GLYPH_CACHE_SIZE; ++i) {
        const uint8_t code[2] = {static_cast<uint8_t>(0x89 + i / 188), static_cast<uint8_t>(0x40 + i % 188)};
        set.Entry(set.Reserve(code, kHeight)).hits = 10;
        set.Commit();
    }
    MessageImages& m = Images();
    const char* codes[2] = {"\x82\xA0", "\x82\xA2"};
    int turn = 0;
    for (auto _ : state)
        DrawGlyph(&m.textTexture, &m.shadowTexture, codes[turn ^= 1], 0, 0, 792, 120, kWhite, 0);
}
BENCHMARK(BM_DrawGlyph_MissInAFullSet);

// The page as the message window prints it: line n at y = n x (h + 2), the pen moved per character.
void PrintPage(const std::vector<std::string>& lines, MessageImages& m) {
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        int pen = 0;
        for (size_t i = 0; i < line.size();) {
            const int length =
                std::min<int>(CodeLength(static_cast<uint8_t>(line[i])), static_cast<int>(line.size() - i));
            if (line[i] == '\t') {
                pen = TabStop(pen, kHeight);
            } else {
                DrawGlyph(&m.textTexture, &m.shadowTexture, std::string_view(line).substr(i), pen,
                          static_cast<int>(n) * (kHeight + 2), 792, 120, kWhite, 0);
                pen += PenAdvance(length, kHeight);
            }
            i += static_cast<size_t>(length);
        }
    }
}

std::vector<std::string> PageLines() {
    const char* utf8[4] = {
        "「おはよう。今日は朝から雨が降っているね」と、彼女は窓の外を見ながら言った。",
        "傘を持ってこなかったことを思い出して、僕は小さくため息をついた。",
        "駅までの道は遠くないけれど、この雨では濡れずに帰るのは難しいだろう。",
        "「よかったら、一緒に入っていく？」――その一言に、僕は思わず顔を上げた。",
    };
    std::vector<std::string> lines;
    for (const char* line : utf8) {
        std::string sjis = platform::Utf8ToSjis(line);
        // A line holds what fits in 27 x (h + 2) pixels: 26 full-width characters.
        lines.push_back(sjis.substr(0, 52));
    }
    return lines;
}

void BM_PrintPage_WarmCache(benchmark::State& state) {
    Prepare(0);
    const auto lines = PageLines();
    MessageImages& m = Images();
    PrintPage(lines, m);
    for (auto _ : state)
        PrintPage(lines, m);
    state.SetItemsProcessed(state.iterations() * 4 * 26);
}
BENCHMARK(BM_PrintPage_WarmCache);

void BM_PrintPage_ColdCache(benchmark::State& state) {
    Prepare(0);
    const auto lines = PageLines();
    MessageImages& m = Images();
    for (auto _ : state) {
        state.PauseTiming();
        ClearGlyphCache();
        state.ResumeTiming();
        PrintPage(lines, m);
    }
    state.SetItemsProcessed(state.iterations() * 4 * 26);
}
BENCHMARK(BM_PrintPage_ColdCache);

}  // namespace
