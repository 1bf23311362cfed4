// Font cache files made by the toolkit: BuildFontCache draws through the engine's glyph drawing (a
// glyph read back from the file is what the engine draws itself) and leaves the engine's state as it
// was; the built tsumugi-tool's mkfontcache and dumpfontcache as a user runs them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "lib/FontCacheWriter.h"
#include "platform/ShiftJis.h"
#include "support/TempDir.h"
#include "support/ToolRunner.h"
#include "text/FontState.h"
#include "text/GlyphCache.h"
#include "text/GlyphDraw.h"

namespace tsumugi::tool {
namespace {

using test::RunTool;
using test::ToolRun;

// The first test changes the font, the text images and cache set 0, so the glyph-drawing state is
// reset around every test.
class FontCacheToolTest : public testing::Test {
  protected:
    void SetUp() override { ResetGlyphDrawing(); }
    void TearDown() override { ResetGlyphDrawing(); }
};

TEST_F(FontCacheToolTest, BuiltGlyphsAreWhatTheEngineDrawsAndTheEngineStateIsKept) {
    TextImage text(40, 40), shadow(40, 40);
    SetTextImages(&text, &shadow);
    // This font, these images and a committed 0x41 entry at height 18 in set 0 are the engine
    // state that the build must leave as it found it.
    SetFont(1, 18, 700, 0x00123456, 0x00654321);
    g_GlyphCache.sets[0].Reserve(std::vector<uint8_t>{0x41}, 18);
    g_GlyphCache.sets[0].Commit();

    std::vector<uint8_t> file;
    std::string error;
    // The character text starts with a UTF-8 byte order mark, mixes CRLF and LF line ends and
    // lists あ twice. Only あ, 漢 and A become entries, in order of first appearance.
    ASSERT_TRUE(BuildFontCache({0, 24, 400, false}, "\xEF\xBB\xBFあ漢\r\nあA\n", file, error)) << error;
    // The output always has the full layout size, whatever the number of glyphs in it.
    ASSERT_EQ(file.size(), kFontCacheFileBytes);
    FontState font;
    GetFont(font);
    EXPECT_EQ(font, (FontState{1, 18, 700, 0x00123456, 0x00654321}));
    EXPECT_EQ(SelectedTextImage(), &text);
    EXPECT_EQ(SelectedShadowImage(), &shadow);
    // Set 0 still holds only its 0x41 entry at height 18, at index 0, so building a kind 0 font
    // did not write into the engine's own set.
    ASSERT_EQ(g_GlyphCache.sets[0].Count(), 1);
    EXPECT_EQ(g_GlyphCache.sets[0].Lookup(std::vector<uint8_t>{0x41}, 18), 0);

    auto built = std::make_unique<GlyphCacheSet>();
    built->Load(file);
    // Keys are the Shift JIS bytes at the requested height 24: 0x82A0 for あ, 0x8ABF for 漢 and the
    // single byte 0x41 for A. Index 3 stays an empty entry.
    EXPECT_EQ(built->Lookup(std::vector<uint8_t>{0x82, 0xA0}, 24), 0);
    EXPECT_EQ(built->Lookup(std::vector<uint8_t>{0x8A, 0xBF}, 24), 1);
    EXPECT_EQ(built->Lookup(std::vector<uint8_t>{0x41}, 24), 2) << "a character listed twice is drawn once";
    EXPECT_EQ(built->Entry(3), GlyphCacheEntry{});

    // The engine's own drawing of 漢 gives the stored bitmap.
    ResetGlyphDrawing();
    // The engine is set to the request's kind 0, height 24 and weight 400. That lets its drawing
    // of 漢 at 0,0 be compared pixel by pixel with bitmap 1.
    SetTextImages(&text, &shadow);
    SetFont(0, 24, 400, 0x00FFFFFF, 0);
    DrawGlyph(nullptr, nullptr, "\x8A\xBF", 0, 0, 40, 40, 0x00FFFFFF, 0);
    int inked = 0;
    for (int r = 0; r < 24; ++r) {
        for (int c = 0; c < 24; ++c) {
            // Bitmap rows have stride kGlyphBitmapSide, so pixel (c, r) is at r * kGlyphBitmapSide
            // + c, and only the 24 by 24 cell is compared.
            const uint8_t alpha = built->Bitmap(1)[static_cast<size_t>(r * kGlyphBitmapSide + c)];
            ASSERT_EQ(text.At(c, r) >> 24, alpha) << c << "," << r;
            inked += alpha != 0;
        }
    }
    // Requiring more than 50 inked pixels rules out a match between two blank drawings.
    EXPECT_GT(inked, 50);
}

TEST_F(FontCacheToolTest, RefusesWhatACacheFileCannotHold) {
    struct Case {
        FontCacheRequest request;
        std::string chars;
        const char* reason;
    };
    std::string sjis;  // 564 kanji: three full rows of the first level
    // Leads 0x89 to 0x8B with trails 0x40 to 0xFC, leaving out 0x7F, give 188 codes each. Three
    // leads make 564 distinct characters, past the 512 records a file holds.
    for (int lead = 0x89; lead <= 0x8B; ++lead) {
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail != 0x7F) sjis += {static_cast<char>(lead), static_cast<char>(trail)};
        }
    }
    const std::string tooMany = platform::SjisToUtf8(sjis);
    // Each case names a fragment the error must contain. Heights 33 and 0 fall outside 1 to 32,
    // set 2 is refused, and a four-byte UTF-8 sequence and a stray 0xFF byte have no code page 932
    // form.
    const Case cases[] = {
        {{0, 33, 400, false}, "あ", "height"},
        {{0, 0, 400, false}, "あ", "height"},
        {{2, 24, 400, false}, "あ", "set"},
        {{0, 24, 400, false}, "\xF0\x9F\x98\x80", "code page 932"},
        {{0, 24, 400, false}, "a\xFFz", "code page 932"},
        {{1, 24, 400, false}, tooMany, "at most 512"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file;
        std::string error;
        EXPECT_FALSE(BuildFontCache(c.request, c.chars, file, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // A refused build leaves the output vector empty, so a caller cannot write half a file.
        EXPECT_TRUE(file.empty());
    }
}

TEST(FontCacheCommandsTest, MakesListsAndReportsDamage) {
    test::TempDir dir;
    ASSERT_TRUE(dir.WriteFile("chars.txt", std::string_view("あい\n")));
    const std::string fnt = dir.PathOf("FCASH01.FNT");
    // The arguments are set 1, height 20, the character list, the output path and --filtered.
    const ToolRun made = RunTool(dir, {"mkfontcache", "1", "20", dir.PathOf("chars.txt"), fnt, "--filtered"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_EQ(test::ReadWholeFile(fnt).size(), kFontCacheFileBytes);

    const ToolRun listed = RunTool(dir, {"dumpfontcache", "--glyphs", fnt});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    // Each glyph line starts with the code in hex, two spaces and the character.
    EXPECT_NE(listed.out.find("82A0  あ"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("82A2  い"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("2 of 512 records in use"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find('@'), std::string::npos) << "the glyphs are drawn";

    const std::string whole = test::ReadWholeFile(fnt);
    // 8192 + 1024 + 10 = 9226 bytes keeps the 512 records of 16 bytes and the first 1024-byte
    // bitmap whole, plus 10 bytes of the second. The full layout is 8192 + 512 × 1024 = 532480.
    ASSERT_TRUE(dir.WriteFile("short.fnt", std::string_view(whole).substr(0, 8192 + 1024 + 10)));
    const ToolRun shortList = RunTool(dir, {"dumpfontcache", dir.PathOf("short.fnt")});
    ASSERT_EQ(shortList.exitCode, 0) << shortList.err;
    // A short file is listed rather than refused: exit code 0, with the bytes read out of the
    // expected total.
    EXPECT_NE(shortList.out.find("short file: 9226 of 532480 bytes"), std::string::npos) << shortList.out;
    // Both records are whole; the second glyph's bitmap is cut off, so it is listed without ink.
    EXPECT_NE(shortList.out.find("2 of 512 records in use"), std::string::npos) << shortList.out;
    EXPECT_NE(shortList.out.find("82A2  い  none"), std::string::npos) << shortList.out;

    for (const char* command : {"mkfontcache", "dumpfontcache"}) {
        // Both commands answer --help with exit code 0, a usage line naming the command and an
        // example.
        const ToolRun help = RunTool(dir, {command, "--help"});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_NE(help.out.find("usage: tsumugi-tool " + std::string(command)), std::string::npos);
        EXPECT_NE(help.out.find("example:"), std::string::npos);
    }
    const ToolRun bad =
        RunTool(dir, {"mkfontcache", "0", "99", dir.PathOf("chars.txt"), dir.PathOf("x.fnt")});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("tsumugi-tool mkfontcache: HEIGHT: '99' is not a number from 1 to 32"),
              std::string::npos)
        << bad.err;
}

}  // namespace
}  // namespace tsumugi::tool
