// Glyph drawing at the message font's size (cell height 24): each path rasterising a glyph that is not
// cached, beside FreeType's own load-and-render of the same glyph at the same size in the same run; a
// cached glyph; a miss in a full cache set (the eviction sort); and a whole four-line page of story
// text drawn into the message window's 792 x 120 images and 1024 x 128 textures.  The outline path and
// FreeType are also timed back to back in one loop, with their ratio as a counter.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <chrono>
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

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Every draw misses: the glyph's set is emptied before each, outside the timing.  The draws are timed
// by hand (manual time) rather than with PauseTiming, whose own clock reads, several microseconds on
// this machine's virtual clock, would be counted against the glyph; the FreeType peers are timed the
// same way.
void Uncached(benchmark::State& state, DrawFn draw, int32_t kind) {
    Prepare(kind);
    MessageImages& m = Images();
    for (auto _ : state) {
        ClearGlyphCache();
        const auto t0 = Clock::now();
        draw(&m.textTexture, &m.shadowTexture, kKan, 0, 0, 792, 120, kWhite, 0);
        state.SetIterationTime(SecondsSince(t0));
    }
    benchmark::DoNotOptimize(m.text.At(5, 5));
}

void FreeTypeAlone(benchmark::State& state, MessageFace face, int height, bool mono) {
    PlainFreeType ft(face, height);
    if (!ft.Ok()) return state.SkipWithError("no face");
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(ft.Render(kKanUnicode, mono));
        state.SetIterationTime(SecondsSince(t0));
    }
}

void BM_DrawGlyph_Outline_Uncached(benchmark::State& state) {
    Uncached(state, DrawGlyph, 0);
}
BENCHMARK(BM_DrawGlyph_Outline_Uncached)->UseManualTime();

void BM_FreeType_Grey_SameGlyph(benchmark::State& state) {
    FreeTypeAlone(state, MessageFace::Gothic, kHeight, false);
}
BENCHMARK(BM_FreeType_Grey_SameGlyph)->UseManualTime();

// The two above back to back in one loop, alternating which goes first; the counter is our time /
// FreeType's (the goal: at most 1.2).
void BM_DrawGlyph_Outline_Ratio(benchmark::State& state) {
    Prepare(0);
    MessageImages& m = Images();
    PlainFreeType ft(MessageFace::Gothic, kHeight);
    if (!ft.Ok()) return state.SkipWithError("no gothic face");
    double ours = 0, theirs = 0;
    uint64_t round = 0;
    for (auto _ : state) {
        ClearGlyphCache();
        const bool oursFirst = (++round & 1) != 0;
        for (int turn = 0; turn < 2; ++turn) {
            const auto t0 = Clock::now();
            if ((turn == 0) == oursFirst) {
                DrawGlyph(&m.textTexture, &m.shadowTexture, kKan, 0, 0, 792, 120, kWhite, 0);
                ours += SecondsSince(t0);
            } else {
                benchmark::DoNotOptimize(ft.Render(kKanUnicode, false));
                theirs += SecondsSince(t0);
            }
        }
    }
    state.counters["ours/freetype"] = theirs > 0 ? ours / theirs : 0;
}
BENCHMARK(BM_DrawGlyph_Outline_Ratio);

void BM_DrawGlyphGdi_BoxFilter_Uncached(benchmark::State& state) {
    Uncached(state, DrawGlyphGdi, 0);
}
BENCHMARK(BM_DrawGlyphGdi_BoxFilter_Uncached)->UseManualTime();

void BM_FreeType_Mono_DoubleSize(benchmark::State& state) {
    FreeTypeAlone(state, MessageFace::Gothic, 2 * kHeight, true);
}
BENCHMARK(BM_FreeType_Mono_DoubleSize)->UseManualTime();

void BM_DrawGlyphGdi_EdgeFilter_Uncached(benchmark::State& state) {
    Uncached(state, DrawGlyphGdi, 1);
}
BENCHMARK(BM_DrawGlyphGdi_EdgeFilter_Uncached)->UseManualTime();

void BM_DrawGlyphPlain(benchmark::State& state) {
    Uncached(state, DrawGlyphPlain, 1);
}
BENCHMARK(BM_DrawGlyphPlain)->UseManualTime();

void BM_FreeType_Mono_SameSize(benchmark::State& state) {
    FreeTypeAlone(state, MessageFace::Mincho, kHeight, true);
}
BENCHMARK(BM_FreeType_Mono_SameSize)->UseManualTime();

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
        ClearGlyphCache();
        const auto t0 = Clock::now();
        PrintPage(lines, m);
        state.SetIterationTime(SecondsSince(t0));
    }
    state.SetItemsProcessed(state.iterations() * 4 * 26);
}
BENCHMARK(BM_PrintPage_ColdCache)->UseManualTime();

}  // namespace
