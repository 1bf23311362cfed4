// The four glyph drawings with the installed faces: where a real character's ink lands in the text
// and shadow images and the textures, the cache keys and hits (also from a cache file), the levels each
// path can produce, codes that are no character, the weight rule, the upload hold, and the pen.
#include "text/GlyphDraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "lib/FontCacheWriter.h"
#include "support/TempDir.h"
#include "text/FontFaces.h"
#include "text/FontState.h"
#include "text/GlyphCache.h"
#include "text/GlyphPen.h"

namespace tsumugi {
namespace {

// Passed as std::string_view, these arrays give the two code bytes up to their terminating NUL.
const char kA[] = "\x82\xA0";         // あ
const char kKan[] = "\x8A\xBF";       // 漢
const char kFullStop[] = "\x81\x42";  // 。

constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr uint32_t kBlack = 0;

// Alpha is the top byte of a 32-bit pixel, and coverage is read from it everywhere below.
uint32_t AlphaAt(const TextImage& image, int x, int y) {
    return image.At(x, y) >> 24;
}

// The bounds start inverted so the first inked pixel sets all four. If x1 is still negative after
// a scan, no pixel had any alpha.
struct Box {
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;  // inclusive; x1 < 0: no ink
    bool Empty() const { return x1 < 0; }
};

// Every pixel is visited row by row. The result bounds all pixels with non-zero alpha, whatever
// their colour.
Box InkBox(const TextImage& image) {
    Box b;
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            if (AlphaAt(image, x, y) == 0) continue;
            b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y), b.x1 = std::max(b.x1, x),
            b.y1 = std::max(b.y1, y);
        }
    }
    return b;
}

// The distinct alphas include 0 for the background, so a two-level path gives exactly {0, 255}.
std::set<uint32_t> AlphaValues(const TextImage& image) {
    std::set<uint32_t> values;
    for (uint32_t p : image.Pixels())
        values.insert(p >> 24);
    return values;
}

// The summed alpha measures total ink and is used to compare weights of the same character.
uint64_t TotalAlpha(const TextImage& image) {
    uint64_t sum = 0;
    for (uint32_t p : image.Pixels())
        sum += p >> 24;
    return sum;
}

// Alphas lists every pixel's alpha in row order, so two drawings compare equal whatever colours
// they used.
std::vector<uint32_t> Alphas(const TextImage& image) {
    std::vector<uint32_t> out;
    for (uint32_t p : image.Pixels())
        out.push_back(p >> 24);
    return out;
}

// SetUp asserts that both message faces can be located, so a machine without them fails once here
// rather than in every drawing.
class GlyphDrawTest : public testing::Test {
  protected:
    void SetUp() override {
        ResetGlyphDrawing();
        ASSERT_TRUE(LocateMessageFont(MessageFace::Gothic)) << "install fonts-ipafont-gothic";
        ASSERT_TRUE(LocateMessageFont(MessageFace::Mincho)) << "install fonts-ipafont-mincho";
        // The images are registered once per test. Code that calls ResetGlyphDrawing again must
        // register them again, as the ink lambda does.
        SetTextImages(&m_text, &m_shadow);
    }
    void TearDown() override { ResetGlyphDrawing(); }

    // Fresh clears both images between draws within one test but leaves the glyph cache as it is.
    void Fresh() {
        m_text.Clear();
        m_shadow.Clear();
    }

    TextImage m_text{80, 60};
    TextImage m_shadow{80, 60};
};

TEST_F(GlyphDrawTest, OutlineGlyphLiesInItsCellWithTheShadowTwoPixelsOff) {
    SetFont(0, 24, 400, 0x00336699, 0x00102030);
    MemoryGlyphTexture textTexture(128, 64), shadowTexture(128, 64);
    // Drawn at 10,5 with a pitch of 80 and 60 rows, the full image, and with both textures so the
    // copies can be checked.
    DrawGlyph(&textTexture, &shadowTexture, kA, 10, 5, 80, 60, 0x00336699, 0x00102030);

    const Box box = InkBox(m_text);
    ASSERT_FALSE(box.Empty());
    EXPECT_GE(box.x0, 10);
    EXPECT_GE(box.y0, 5);
    // The ink must stay inside the 24-pixel cell that starts at 10,5.
    EXPECT_LT(box.x1, 10 + 24);
    EXPECT_LT(box.y1, 5 + 24);
    EXPECT_GE(box.y1 - box.y0, 12) << "a kana fills most of its cell";
    const auto values = AlphaValues(m_text);
    EXPECT_TRUE(values.count(255)) << "solid strokes";
    EXPECT_GT(values.size(), 10u) << "anti-aliased edges";

    // For each cell pixel, the shadow pixel two right and two down has the same alpha in the
    // shadow colour. Each texture holds exactly its image's pixel there.
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            const uint32_t text = m_text.At(10 + x, 5 + y), shadow = m_shadow.At(12 + x, 7 + y);
            ASSERT_EQ(text & 0xFFFFFF, 0x996633u) << "the colour 0x00BBGGRR as red, green, blue";
            ASSERT_EQ(shadow & 0xFFFFFF, 0x302010u);
            ASSERT_EQ(shadow >> 24, text >> 24) << "shadow alpha at " << x << "," << y;
            ASSERT_EQ(textTexture.At(10 + x, 5 + y), text);
            ASSERT_EQ(shadowTexture.At(12 + x, 7 + y), shadow);
        }
    }
    EXPECT_EQ(InkBox(m_shadow).x0, box.x0 + 2);
    EXPECT_EQ(InkBox(m_shadow).y0, box.y0 + 2);
    // Each texture reports exactly the 24 by 24 cell as written, the shadow's offset to 12,7.
    EXPECT_EQ(textTexture.LastWritten(), (GlyphRect{10, 5, 24, 24}));
    EXPECT_EQ(shadowTexture.LastWritten(), (GlyphRect{12, 7, 24, 24}));
}

TEST_F(GlyphDrawTest, FullStopSitsAtTheLowerLeftOfItsCell) {
    // The ideographic full stop hangs from the baseline at the left of the em: it shows where the
    // origin and the baseline are placed in the cell.
    SetFont(0, 24, 400, kWhite, kBlack);
    DrawGlyph(nullptr, nullptr, kFullStop, 0, 0, 80, 60, kWhite, kBlack);
    const Box box = InkBox(m_text);
    ASSERT_FALSE(box.Empty());
    // Within a 24-pixel cell, x1 < 12 is the left half and y0 >= 12 the lower half.
    EXPECT_LT(box.x1, 12);
    EXPECT_GE(box.y0, 12);
    EXPECT_LT(box.y1, 24);
}

TEST_F(GlyphDrawTest, CacheKeyIsCodeAndHeightNotWeightOrColour) {
    GlyphCacheSet& set0 = g_GlyphCache.sets[0];
    SetFont(0, 24, 400, kWhite, kBlack);
    DrawGlyph(nullptr, nullptr, kA, 0, 0, 80, 60, kWhite, kBlack);
    ASSERT_EQ(set0.Count(), 1);
    const std::vector<uint32_t> first = Alphas(m_text);

    // The same code at the same height with weight 900 and new colours is a hit. The count stays
    // 1, hits becomes 1 and the alphas match the first drawing.
    Fresh();
    SetFont(0, 24, 900, 0x000000FF, 0x00FF0000);
    DrawGlyph(nullptr, nullptr, kA, 0, 0, 80, 60, 0x000000FF, 0x00FF0000);
    EXPECT_EQ(set0.Count(), 1);
    EXPECT_EQ(set0.Entry(0).hits, 1);
    EXPECT_EQ(Alphas(m_text), first) << "the stored glyph is reused whatever the weight";
    EXPECT_EQ(m_text.At(InkBox(m_text).x0, InkBox(m_text).y0) & 0xFFFFFF, 0xFF0000u) << "in the new colour";

    // Fresh is skipped from here on, because only entry counts and hits are checked.
    SetFont(0, 20, 400, kWhite, kBlack);
    DrawGlyph(nullptr, nullptr, kA, 0, 0, 80, 60, kWhite, kBlack);
    EXPECT_EQ(set0.Count(), 2) << "another height is another entry";

    // Kind 1 through DrawGlyphGdi lands in set 1. Kind 2 through DrawGlyph then hits that same
    // entry, so kinds 1 and 2 share set 1 and both drawings share its entries.
    SetFont(1, 24, 400, kWhite, kBlack);
    DrawGlyphGdi(nullptr, nullptr, kA, 0, 0, 80, 60, kWhite, kBlack);
    EXPECT_EQ(set0.Count(), 2);
    EXPECT_EQ(g_GlyphCache.sets[1].Count(), 1) << "every kind but 0 goes to set 1";
    SetFont(2, 24, 400, kWhite, kBlack);
    DrawGlyph(nullptr, nullptr, kA, 0, 0, 80, 60, kWhite, kBlack);
    EXPECT_EQ(g_GlyphCache.sets[1].Count(), 1);
    EXPECT_EQ(g_GlyphCache.sets[1].Entry(0).hits, 1);
}

TEST_F(GlyphDrawTest, AGlyphFromTheCacheFileIsAHitThatContinuesItsCount) {
    // The temporary folder becomes the working folder, so LoadFontCache reads FCASH00.FNT from it
    // into set 0.
    test::TempDir dir(test::TempDir::Enter::Yes);
    auto stored = std::make_unique<GlyphCacheSet>();
    const int slot = stored->Reserve(std::vector<uint8_t>{0x82, 0xA0}, 24);
    // A 24-pixel diagonal of alpha 200 looks like no real glyph, so finding it in the image proves
    // the drawing came from the cache.
    for (int i = 0; i < 24; ++i)
        stored->Bitmap(slot)[static_cast<size_t>(i * kGlyphBitmapSide + i)] = 200;
    stored->Entry(slot).hits = 41;
    stored->Commit();
    ASSERT_TRUE(dir.WriteFile("FCASH00.FNT", tool::FontCacheFileBytes(*stored)));
    LoadFontCache();

    SetFont(0, 24, 400, kWhite, kBlack);
    DrawGlyph(nullptr, nullptr, kA, 3, 4, 80, 60, kWhite, kBlack);
    // The 41 hits stored in the file plus this hit give 42.
    EXPECT_EQ(g_GlyphCache.sets[0].Entry(0).hits, 42);
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 80; ++x) {
            // Drawn at 3,4, the diagonal covers pixels where x - 3 == y - 4 for rows 4 to 27.
            // Every other pixel must be blank.
            const bool onDiagonal = x - 3 == y - 4 && y >= 4 && y < 28;
            ASSERT_EQ(AlphaAt(m_text, x, y), onDiagonal ? 200u : 0u) << x << "," << y;
        }
    }
    DrawGlyphGdi(nullptr, nullptr, kA, 3, 4, 80, 60, kWhite, kBlack);
    EXPECT_EQ(g_GlyphCache.sets[0].Entry(0).hits, 43) << "widget text shares the cache";
}

struct PathCase {
    const char* name;
    void (*draw)(GlyphTexture*, GlyphTexture*, std::string_view, int, int, int, int, uint32_t, uint32_t);
    int32_t kind;
    // levels includes 0 because the background counts among an image's alphas.
    std::set<uint32_t> levels;  // the alpha values the path can produce
    bool cached;
};

void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

class GlyphPathTest : public GlyphDrawTest, public testing::WithParamInterface<PathCase> {};

TEST_P(GlyphPathTest, ProducesOnlyItsLevels) {
    const PathCase& c = GetParam();
    SetFont(c.kind, 24, 400, kWhite, kBlack);
    c.draw(nullptr, nullptr, kKan, 0, 0, 80, 60, kWhite, kBlack);
    const auto values = AlphaValues(m_text);
    EXPECT_TRUE(values.count(255));
    for (uint32_t v : values)
        EXPECT_TRUE(c.levels.count(v)) << "alpha " << v;
    // A path allowed more than two levels must use at least one in-between level, so an unfiltered
    // result fails here.
    if (c.levels.size() > 2) {
        EXPECT_GT(values.size(), 2u) << "the filter softens some pixels";
    }
    // One 漢 entry is expected in the kind's set for cached paths and none for uncached ones.
    EXPECT_EQ(g_GlyphCache.SetOfKind(c.kind).Count(), c.cached ? 1 : 0);
    EXPECT_EQ(AlphaValues(m_shadow), values);
}

// The plain paths give only 0 and 255 and cache nothing. The filtered gothic path steps by
// quarters (63, 127, 191) and the filtered mincho path by thirds (85, 170).
INSTANTIATE_TEST_SUITE_P(
    Paths, GlyphPathTest,
    testing::Values(PathCase{"PlainGothic", DrawGlyphPlain, 0, {0, 255}, false},
                    PathCase{"PlainMincho", DrawGlyphPlain, 1, {0, 255}, false},
                    PathCase{"FilteredGothicBoxFilter", DrawGlyphGdi, 0, {0, 63, 127, 191, 255}, true},
                    PathCase{"FilteredMinchoEdgeFilter", DrawGlyphGdi, 1, {0, 85, 170, 255}, true}));

struct BadCode {
    const char* name;
    std::string code;
    // At height 24, a two-byte code moves the pen 26 and a one-byte code 13.
    int advance;  // at height 24, as the caller moves the pen over the bytes it has
};

void PrintTo(const BadCode& c, std::ostream* os) {
    *os << c.name;
}

class BadCodeTest : public GlyphDrawTest, public testing::WithParamInterface<BadCode> {};

TEST_P(BadCodeTest, DrawsNothingAndAdvancesByItsBytes) {
    const BadCode& c = GetParam();
    SetFont(0, 24, 400, kWhite, kBlack);
    using Draw =
        void (*)(GlyphTexture*, GlyphTexture*, std::string_view, int, int, int, int, uint32_t, uint32_t);
    // None of the four drawings may ink either image or the texture. Only the image of the first
    // argument is checked as a texture.
    for (Draw draw : {Draw{DrawGlyph}, Draw{DrawGlyphGdi}, Draw{DrawGlyphPlain}, Draw{DrawNameGlyph}}) {
        Fresh();
        MemoryGlyphTexture texture(80, 60);
        draw(&texture, nullptr, c.code, 4, 4, 80, 60, kWhite, kBlack);
        EXPECT_TRUE(InkBox(m_text).Empty());
        EXPECT_TRUE(InkBox(m_shadow).Empty());
        for (uint32_t p : texture.Pixels())
            ASSERT_EQ(p >> 24, 0u);
    }
    // The length comes from the first byte, capped at the string's size. The lone lead byte 0x82
    // therefore counts 1, not 2, and advances 13.
    const size_t bytes =
        std::min<size_t>(static_cast<size_t>(CodeLength(static_cast<uint8_t>(c.code[0]))), c.code.size());
    EXPECT_EQ(PenAdvance(static_cast<int>(bytes), 24), c.advance);
    // The outline path found no outline and left the code to the filtered path, cached under its key
    // (a lead byte at the end is keyed with a 0 after it).
    std::vector<uint8_t> key(c.code.begin(), c.code.end());
    if (key.size() == 1 && platform::IsSjisLeadByte(key[0])) key.push_back(0);
    EXPECT_GE(g_GlyphCache.sets[0].Lookup(key, 24), 0);
}

// Traced: each single byte, including the lone lead 0x82, advances 13. The pairs 0x81 0x39 and
// 0x85 0x40 advance 26.
INSTANTIATE_TEST_SUITE_P(
    Codes, BadCodeTest,
    testing::Values(BadCode{"UnassignedByte80", "\x80", 13}, BadCode{"UnassignedByteA0", "\xA0", 13},
                    BadCode{"UnassignedByteFD", "\xFD", 13}, BadCode{"ByteFF", "\xFF", 13},
                    BadCode{"LeadWithBadTrail", std::string("\x81\x39", 2), 26},
                    BadCode{"UnassignedPair", "\x85\x40", 26}, BadCode{"LeadAtTheEnd", "\x82", 13}));

TEST_F(GlyphDrawTest, WeightRuleDecidesBoldness) {
    struct Case {
        GlyphPath path;
        int32_t kind, height, weight, expected;
    };
    // Every changed weight becomes 0.6 of the given one: 900 → 540, 700 → 420, 1000 → 600. All
    // changed rows are kind 0; the one kind 0 row kept is the outline path at height 20, while the
    // name path at 20 is lowered.
    const Case cases[] = {
        {GlyphPath::Outline, 0, 24, 900, 540},  {GlyphPath::Outline, 0, 20, 900, 900},
        {GlyphPath::Filtered, 0, 21, 700, 420}, {GlyphPath::Filtered, 1, 30, 700, 700},
        {GlyphPath::Plain, 0, 12, 1000, 600},   {GlyphPath::Name, 1, 20, 900, 900},
        {GlyphPath::Name, 0, 20, 900, 540},     {GlyphPath::Outline, 2, 24, 700, 700},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EffectiveWeight(c.path, c.kind, c.height, c.weight), c.expected)
            << static_cast<int>(c.path) << " kind " << c.kind << " height " << c.height;
    }
    // The cache key ignores weight, as the test above shows. Each measurement therefore resets the
    // drawing state and re-registers the images, so the second weight is drawn rather than reused.
    auto ink = [&](int32_t kind, int32_t weight) {
        ResetGlyphDrawing();
        SetTextImages(&m_text, &m_shadow);
        Fresh();
        SetFont(kind, 24, weight, kWhite, kBlack);
        DrawGlyph(nullptr, nullptr, kKan, 0, 0, 80, 60, kWhite, kBlack);
        return TotalAlpha(m_text);
    };
    // Mincho at 700 must carry over 10% more alpha than at 400, computed in integers as × 11 / 10.
    EXPECT_GT(ink(1, 700), ink(1, 400) * 11 / 10) << "bold mincho has more ink";
    // Equal totals mean kind 0 at height 24 draws 900 the same as 400. That agrees with 900 being
    // lowered to 540 in the table.
    EXPECT_EQ(ink(0, 900), ink(0, 400)) << "large gothic text is lightened below bold";
}

// The upload-hold callback reads this flag, so the test can switch the hold on and off between
// draws.
bool g_Hold = false;

TEST_F(GlyphDrawTest, UploadHoldSparesTheTexturesButNotAFreshOutline) {
    SetGlyphUploadHold([] { return g_Hold; });
    g_Hold = true;
    SetFont(0, 24, 400, kWhite, kBlack);
    MemoryGlyphTexture texture(128, 64);
    DrawGlyph(&texture, nullptr, kA, 0, 0, 80, 60, kWhite, kBlack);
    // Even with the hold on, the first drawing of あ, a miss rasterised from the outline, is copied
    // into the texture once.
    EXPECT_EQ(texture.Unlocks(), 1) << "rasterised from the outline: copied regardless";
    DrawGlyph(&texture, nullptr, kA, 30, 0, 80, 60, kWhite, kBlack);
    DrawGlyphGdi(&texture, nullptr, kKan, 0, 30, 80, 60, kWhite, kBlack);
    DrawGlyphPlain(&texture, nullptr, kKan, 30, 30, 80, 60, kWhite, kBlack);
    // A cache hit of あ at 30,0, a filtered 漢 and a plain 漢 under the hold add no unlock.
    EXPECT_EQ(texture.Unlocks(), 1);
    g_Hold = false;
    DrawGlyph(&texture, nullptr, kA, 30, 0, 80, 60, kWhite, kBlack);
    EXPECT_EQ(texture.Unlocks(), 2);
    // After the hold is lifted, a hit is uploaded and reports its 24 by 24 cell at 30,0.
    EXPECT_EQ(texture.LastWritten(), (GlyphRect{30, 0, 24, 24}));
}

// The cell goes into the image and the texture in one pass: the texture must end up holding exactly the
// image's pixels of the cell's block (clipped to the caller's pitch and rows, the image and the
// texture) and nothing else, and report that block as written.  Cell heights that are no multiple of
// the four- and sixteen-pixel steps and placements cut at every side are tried, from a miss and from
// the cache.
struct PlacementCase {
    const char* name;
    // height is both the font height and the cell side. pitch and rows are the drawing area passed
    // to the draw call, and the texture may be smaller than the 80 by 60 image.
    int height, x, y, pitch, rows;
    int textureWidth, textureHeight;
};

void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.name;
}

class GlyphPlacementTest : public GlyphDrawTest, public testing::WithParamInterface<PlacementCase> {};

TEST_P(GlyphPlacementTest, TextureGetsTheImagesClippedCell) {
    const PlacementCase& c = GetParam();
    using Draw =
        void (*)(GlyphTexture*, GlyphTexture*, std::string_view, int, int, int, int, uint32_t, uint32_t);
    for (Draw draw : {Draw{DrawGlyph}, Draw{DrawGlyphGdi}, Draw{DrawGlyphPlain}}) {
        for (int pass = 0; pass < 2; ++pass) {  // the second pass of the cached paths is a hit
            SCOPED_TRACE(pass);
            Fresh();
            // Kind 1 sends every cached result to set 1, so the second pass of DrawGlyph and
            // DrawGlyphGdi finds the glyph there.
            SetFont(1, c.height, 400, 0x00336699, 0x00010203);
            MemoryGlyphTexture text(c.textureWidth, c.textureHeight), shadow(c.textureWidth, c.textureHeight);
            draw(&text, &shadow, kKan, c.x, c.y, c.pitch, c.rows, 0x00336699, 0x00010203);
            auto check = [&](const MemoryGlyphTexture& texture, const TextImage& image, int x, int y,
                             int width, int height) {
                // The expected block is the cell clipped at 0 and at the nearest of cell end, area
                // limit and texture size. A clip with no width or height expects a default
                // GlyphRect.
                const int x0 = std::max(x, 0), y0 = std::max(y, 0);
                const int x1 = std::min({x + c.height, width, texture.Width()});
                const int y1 = std::min({y + c.height, height, texture.Height()});
                const GlyphRect block =
                    x1 > x0 && y1 > y0 ? GlyphRect{x0, y0, x1 - x0, y1 - y0} : GlyphRect{};
                EXPECT_EQ(texture.Unlocks(), 1);
                EXPECT_EQ(texture.LastWritten(), block);
                for (int ty = 0; ty < texture.Height(); ++ty) {
                    for (int tx = 0; tx < texture.Width(); ++tx) {
                        const bool inBlock = tx >= x0 && tx < x1 && ty >= y0 && ty < y1;
                        ASSERT_EQ(texture.At(tx, ty), inBlock ? image.At(tx, ty) : 0u) << tx << "," << ty;
                    }
                }
            };
            // The text is clipped by pitch and rows capped at the image's size. The shadow, two
            // pixels off, is clipped only by the image and the texture.
            check(text, m_text, c.x, c.y, std::min(c.pitch, m_text.Width()),
                  std::min(c.rows, m_text.Height()));
            check(shadow, m_shadow, c.x + 2, c.y + 2, m_shadow.Width(), m_shadow.Height());
            EXPECT_FALSE(InkBox(m_text).Empty());
        }
    }
}

// Traced for CutByPitchAndRows: the text block is {50, 30, 11, 13}, from pitch 61 and 43 rows. The
// shadow block is {52, 32, 24, 24}, since 76 and 56 stay within 80 by 60. CutByASmallTexture gives
// the text {10, 8, 19, 11}.
INSTANTIATE_TEST_SUITE_P(Placements, GlyphPlacementTest,
                         testing::Values(PlacementCase{"Inside24", 24, 5, 3, 80, 60, 128, 64},
                                         PlacementCase{"Inside13", 13, 7, 9, 80, 60, 128, 64},
                                         PlacementCase{"Inside31", 31, 1, 1, 80, 60, 128, 64},
                                         PlacementCase{"CutLeftAndTop", 24, -5, -7, 80, 60, 128, 64},
                                         PlacementCase{"CutByPitchAndRows", 24, 50, 30, 61, 43, 128, 64},
                                         PlacementCase{"CutByTheImage", 22, 66, 45, 500, 500, 128, 64},
                                         PlacementCase{"CutByASmallTexture", 24, 10, 8, 80, 60, 29, 19}));

// A 40-pixel cell does not fit the cache bitmap's 32 rows, so nothing is stored. Both draws
// rasterise anew and must give identical alphas.
TEST_F(GlyphDrawTest, CellsTallerThanTheCacheBitmapAreDrawnWholeEveryTime) {
    SetFont(0, 40, 400, kWhite, kBlack);
    DrawGlyph(nullptr, nullptr, kKan, 0, 0, 80, 60, kWhite, kBlack);
    const std::vector<uint32_t> first = Alphas(m_text);
    EXPECT_GT(InkBox(m_text).y1, 32) << "ink below the cache bitmap's 32 rows";
    Fresh();
    DrawGlyph(nullptr, nullptr, kKan, 0, 0, 80, 60, kWhite, kBlack);
    EXPECT_EQ(Alphas(m_text), first);
    EXPECT_EQ(g_GlyphCache.sets[0].Count(), 0);
}

TEST_F(GlyphDrawTest, NameGlyphGoesStraightIntoTheNameTextures) {
    SetFont(0, 20, 900, kWhite, kBlack);
    MemoryGlyphTexture text(64, 32), shadow(64, 32);
    // With a pitch of 0, not even the texture is unlocked.
    DrawNameGlyph(&text, &shadow, kA, 0, 0, 0, 32, kWhite, kBlack);
    EXPECT_EQ(text.Unlocks(), 0) << "a plate of width 0 is not drawn on";
    // The name glyph goes into the textures only; the registered text image stays blank.
    DrawNameGlyph(&text, &shadow, kA, 20, 0, 64, 32, kWhite, kBlack);
    EXPECT_TRUE(InkBox(m_text).Empty()) << "no text image is touched";
    int inked = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            const uint32_t a = text.At(x, y) >> 24;
            if (a == 0) continue;
            ++inked;
            // Ink must stay in the 20-pixel cell at x 20 to 39 and rows 0 to 19.
            EXPECT_TRUE(x >= 20 && x < 40 && y < 20) << x << "," << y;
            EXPECT_EQ(text.At(x, y) & 0xFFFFFF, 0xFFFFFFu);
            // With shadow colour 0, a shadow pixel is only its alpha shifted into the top byte.
            EXPECT_EQ(shadow.At(x + 2, y + 2), a << 24) << "black shadow, two pixels off";
            EXPECT_TRUE(a == 63 || a == 127 || a == 191 || a == 255) << "box-filtered: " << a;
        }
    }
    EXPECT_GT(inked, 20);
    EXPECT_EQ(g_GlyphCache.sets[0].Count(), 0) << "names are not cached";
}

// The character of a code is remembered after its first conversion: asking twice gives the same answer,
// for characters and for codes that are none alike (a remembered "none" must not become a character,
// nor U+0000 a "not asked yet").
TEST(SjisCharacterTest, RepeatedLookupsGiveTheSameAnswer) {
    struct Case {
        std::string code;
        std::optional<char32_t> expected;
    };
    const Case cases[] = {
        {"\x82\xA0", U'\u3042'},                     // hiragana a
        {"\x8A\xBF", U'\u6F22'},                     // kan
        {"A", U'A'},                                 // ASCII
        {"\xB1", U'\uFF71'},                         // half-width katakana a
        {std::string(1, '\0'), char32_t{0}},         // NUL
        {"\x85\x40", std::nullopt},                  // an unassigned pair
        {"\xA0", std::nullopt},                      // an unassigned single byte
        {"\x82", std::nullopt},                      // a lead byte alone
        {std::string("\x81\x39", 2), std::nullopt},  // a lead byte with a bad trail byte
    };
    // The second round is answered from what the first remembered, so both rounds must agree for
    // characters, NUL and codes that are none.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(c.code.data()),
                                                 c.code.size());
            EXPECT_EQ(SjisCharacterToUnicode(bytes), c.expected)
                << "round " << round << ", " << c.code.size() << " bytes from " << int(uint8_t(c.code[0]));
        }
    }
}

TEST(GlyphPenTest, AdvancesAndTabStops) {
    // 0x82 and 0xE0 take a second byte; 0x41 and 0xA0 stand alone.
    EXPECT_EQ(CodeLength(0x82), 2);
    EXPECT_EQ(CodeLength(0xE0), 2);
    EXPECT_EQ(CodeLength(0x41), 1);
    EXPECT_EQ(CodeLength(0xA0), 1);
    EXPECT_EQ(PenAdvance(2, 24), 26);
    EXPECT_EQ(PenAdvance(1, 24), 13);
    // Two bytes at height 24 advance 26 and one byte 13, while one byte at height 23 advances 12.
    EXPECT_EQ(PenAdvance(1, 23), 12);
    struct Tab {
        int pen, height, next;
    };
    // At height 24, stops fall every 104 pixels: pens 0 and 103 go to 104, and 104 and 105 go to
    // 208, so a pen already on a stop moves on. Height 20 puts the first stop at 88. Negative pens
    // go to 0, and height -2 leaves the pen at 50.
    const Tab tabs[] = {{0, 24, 104}, {103, 24, 104}, {104, 24, 208}, {105, 24, 208},
                        {0, 20, 88},  {-1, 24, 0},    {-104, 24, 0},  {50, -2, 50}};
    for (const Tab& t : tabs)
        EXPECT_EQ(TabStop(t.pen, t.height), t.next) << t.pen << " at height " << t.height;
}

}  // namespace
}  // namespace tsumugi
