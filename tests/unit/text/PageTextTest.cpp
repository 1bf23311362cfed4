// Printing story text on the page: the colour pair each character takes (CCOLOR, KCOLOR for read text
// under its conditions, RCOLOR while rewinding), the face by speaker, a page at speed 0 that takes no
// time, the page text kept for a redraw and the rebuild from it without effects, free-position text,
// and one step of the wipe's reveal.
#include <gtest/gtest.h>

#include <set>

#include "core/AppState.h"
#include "core/MessageMode.h"
#include "core/ScenarioState.h"
#include "core/WaitState.h"
#include "gfx/Renderer.h"
#include "script/ScriptMachine.h"
#include "text/FontState.h"
#include "text/GlyphCache.h"
#include "text/GlyphDraw.h"
#include "text/MessageLayout.h"
#include "text/MessageWindow.h"
#include "text/MessageWindowDrawable.h"
#include "text/PageText.h"
#include "text/WipeLine.h"
#include "unit/text/MessageTextFixture.h"

namespace tsumugi::test {
namespace {

// These are COLORREF values (0x00BBGGRR); InkColours reports 0xRRGGBB, so expectations go through
// RgbOf.
constexpr int32_t kNormal = 0xFFFFFF, kRewound = 0xC0C0C0, kRead = 0x99CCFF;

// The text colours (0xRRGGBB) found among the inked pixels of the text image.
std::set<uint32_t> InkColours(const TextImage& image) {
    // Only the text image is scanned, so the shadow colour 0x010101 never appears in the result.
    std::set<uint32_t> colours;
    for (uint32_t p : image.Pixels()) {
        // A pixel counts as ink when its top byte (alpha) is non-zero; the alpha is stripped
        // before the colour is stored.
        if ((p >> 24) != 0) colours.insert(p & 0xFFFFFF);
    }
    return colours;
}

// The red and blue bytes are swapped: kRead 0x99CCFF gives 0xFFCC99.
uint32_t RgbOf(int32_t colorref) {
    const auto c = static_cast<uint32_t>(colorref);
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

class PageTextTest : public MessageTextTest {
  protected:
    // Speed 0 makes each PrintLine finish at once. The three pairs have distinct text colours, so
    // the one colour found tells which pair was chosen.
    void SetUp() override {
        MessageTextTest::SetUp();
        Set(OptionKey::SPEED, 0);
        Set(OptionKey::CCOLOR, kNormal, 0x010101);
        Set(OptionKey::RCOLOR, kRewound, 0x010101);
        Set(OptionKey::KCOLOR, kRead, 0x010101);
    }
};

// rewindPos −2 stands for not rewinding in the table, and extrasMode 3 is the scene-replay mode.
// expected is the text colour of the pair that should win.
struct ColourCase {
    const char* name;
    int kcolchg;
    bool read;
    uint8_t appState;
    int32_t rewindPos;
    int32_t extrasMode;
    int32_t expected;
};
class TextColour : public PageTextTest, public ::testing::WithParamInterface<ColourCase> {};

// A set of exactly one colour proves every character of the string took the same pair.
TEST_P(TextColour, EachCharacterTakesThePairItsConditionsChoose) {
    const ColourCase& c = GetParam();
    Set(OptionKey::KCOLCHG, c.kcolchg);
    g_MessageRead = c.read ? 1 : 0;
    SetAppState(c.appState);
    g_RewindPos = c.rewindPos;
    g_ExtrasMode = c.extrasMode;
    PrintLine(Sjis("色の確認"), 0);
    EXPECT_EQ(InkColours(MessageTextImage()), std::set<uint32_t>{RgbOf(c.expected)});
}

// The read colour appears only when KCOLCHG is on, the text is read, the state is idle, extrasMode
// is 0 and rewindPos is −2. A rewind position of 5 picks RCOLOR even for read text.
INSTANTIATE_TEST_SUITE_P(
    Table, TextColour,
    ::testing::Values(ColourCase{"Unread", 1, false, APPSTATE_IDLE, -2, 0, kNormal},
                      ColourCase{"ReadWithKcolchg", 1, true, APPSTATE_IDLE, -2, 0, kRead},
                      ColourCase{"ReadWithoutKcolchg", 0, true, APPSTATE_IDLE, -2, 0, kNormal},
                      ColourCase{"ReadInAnotherState", 1, true, APPSTATE_CHOICE, -2, 0, kNormal},
                      ColourCase{"ReadInASceneReplay", 1, true, APPSTATE_IDLE, -2, 3, kNormal},
                      ColourCase{"RewindingWinsOverRead", 1, true, APPSTATE_IDLE, 5, 0, kRewound}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageTextTest, NarrationIsGothicAndANamedSpeakerMincho) {
    const std::string line = Sjis("漢字の顔");
    // What each face draws for the line, drawn straight with the glyph rasteriser.
    auto reference = [&](int32_t kind) {
        TextImage text(kTextImageWidth, kTextImageHeight), shadow(kTextImageWidth, kTextImageHeight);
        ClearGlyphCache();
        SetTextImages(&text, &shadow);
        SetFont(kind, 24, 400, kNormal, 0x010101);
        // Each character is two Shift-JIS bytes drawn 26 pixels apart on row 0, so the four
        // characters land at x = 0, 26, 52 and 78.
        for (size_t i = 0; i < line.size(); i += 2)
            DrawGlyph(nullptr, nullptr, std::string_view(line).substr(i, 2), static_cast<int>(i / 2 * 26), 0,
                      kTextImageWidth, kTextImageHeight, kNormal, 0x010101);
        return std::vector<uint32_t>(text.Pixels().begin(), text.Pixels().end());
    };
    const auto gothic = reference(0);
    const auto mincho = reference(1);
    // The faces must differ, or matching one of them would prove nothing.
    ASSERT_NE(gothic, mincho);
    for (const auto& [speaker, expected] : {std::pair{0, &gothic}, std::pair{1, &mincho}}) {
        g_SpeakerIndex = static_cast<uint8_t>(speaker);
        // The cache is cleared between speakers so the second print cannot reuse the first face's
        // glyphs.
        ClearGlyphCache();
        PrintLine(line, 0);
        const auto& drawn = MessageTextImage().Pixels();
        EXPECT_TRUE(std::equal(drawn.begin(), drawn.end(), expected->begin())) << "speaker " << speaker;
        EXPECT_EQ(g_FontState.kind, 0) << "the kind returns to gothic after the string";
    }
}

TEST_F(PageTextTest, AtSpeedZeroAPageTakesNoTimeAndIsKeptForARedraw) {
    // An unchanged clock shows the page waited for nothing. g_FreeTextPos[0] of −1 shows no
    // free-position text was recorded.
    const uint64_t before = m_platform->Now();
    PrintLine(Sjis("一行目の文章です"), 0);
    PrintLine(Sjis("二行目"), 1);
    EXPECT_EQ(m_platform->Now(), before);
    EXPECT_EQ(g_WaitState, 1);
    EXPECT_EQ(g_WindowShown, 1) << "the first non-empty line opens the window";
    EXPECT_EQ(g_PageText.Line(0), Sjis("一行目の文章です"));
    EXPECT_EQ(g_PageText.Line(1), Sjis("二行目"));
    EXPECT_EQ(g_FreeTextPos[0], -1);
}

TEST_F(PageTextTest, ALineIsKeptCutTo95Bytes) {
    // A 120-byte line is kept as its first 95 bytes.
    PrintLine(std::string(120, 'a'), 0);
    EXPECT_EQ(g_PageText.Line(0), std::string(95, 'a'));
}

TEST_F(PageTextTest, RedrawPageRebuildsEveryLineAtOnceWithoutWaiting) {
    // At speed 30 the first line is wiped in steps; the copy taken after both prints is the
    // finished page the rebuild must match.
    Set(OptionKey::SPEED, 30);
    PrintLine(Sjis("再描画する一行目"), 0);  // wiped in steps
    PrintLine(Sjis("二行目"), 1);
    g_WaitState = 0;  // the page end
    const std::vector<uint32_t> printed(MessageTextImage().Pixels().begin(),
                                        MessageTextImage().Pixels().end());
    MessageTextImage().Clear();
    MessageShadowImage().Clear();
    // Clearing the cache makes the rebuild rasterise every glyph again, as the first print did.
    ClearGlyphCache();  // drawn afresh, as the first time
    const uint64_t before = m_platform->Now();
    RedrawPage();
    EXPECT_EQ(m_platform->Now(), before) << "no effect and no wait";
    const auto& rebuilt = MessageTextImage().Pixels();
    EXPECT_TRUE(std::equal(rebuilt.begin(), rebuilt.end(), printed.begin()));
    // RedrawPage draws without the page's speed and then gives SPEED back its value of 30.
    EXPECT_EQ(Option(OptionKey::SPEED), 30) << "the speed is back";
    EXPECT_EQ(g_RedrawMarker, -1);
}

TEST_F(PageTextTest, AHeldRedrawWaitsForTheHoldToEndAndThenDrawsInThePagesOwnColours) {
    PrintLine(Sjis("選択肢の前の頁"), 0);
    g_WaitState = 0;
    MessageTextImage().Clear();
    // Holds count: two holds need two releases. A RedrawPage made while held is only recorded and
    // runs on the last release.
    HoldPageRedraws();
    HoldPageRedraws();  // holds nest
    // What a choice panel in the choice colours does meanwhile: another pair in force.
    Set(OptionKey::CCOLOR, 0x0000FF, 0x010101);
    RedrawPage();
    EXPECT_TRUE(InkColours(MessageTextImage()).empty()) << "nothing is drawn while held";
    // CCOLOR is set back to the page's pair before the releases, so the deferred redraw is checked
    // in kNormal.
    Set(OptionKey::CCOLOR, kNormal, 0x010101);
    ReleasePageRedraws();
    EXPECT_TRUE(PageRedrawsHeld());
    EXPECT_TRUE(InkColours(MessageTextImage()).empty()) << "the outer hold still stands";
    ReleasePageRedraws();
    EXPECT_FALSE(PageRedrawsHeld());
    EXPECT_EQ(InkColours(MessageTextImage()), std::set<uint32_t>{RgbOf(kNormal)})
        << "the redraw asked for runs once, in the page's pair";
    MessageTextImage().Clear();
    // A release with no hold standing is ignored. After it, a hold and release with no redraw
    // requested leave the image empty.
    ReleasePageRedraws();  // one release too many changes nothing
    HoldPageRedraws();
    ReleasePageRedraws();
    EXPECT_TRUE(InkColours(MessageTextImage()).empty()) << "a hold without a redraw asked draws nothing";
}

TEST_F(PageTextTest, FreePositionTextIsRememberedAndRedrawnAtItsPlace) {
    g_WaitState = 0;
    // The position and string are recorded so RedrawPage can draw the text again in the same
    // place. The result must be pixel for pixel the same as the first drawing.
    DrawText(Sjis("自由"), 100, 50, true);
    EXPECT_EQ(g_FreeTextPos, (std::array<int32_t, 2>{100, 50}));
    EXPECT_EQ(g_FreeText, Sjis("自由"));
    RestoreSavedSpeed();
    const std::vector<uint32_t> drawn(MessageTextImage().Pixels().begin(), MessageTextImage().Pixels().end());
    MessageTextImage().Clear();
    ClearGlyphCache();
    RedrawPage();
    const auto& rebuilt = MessageTextImage().Pixels();
    EXPECT_TRUE(std::equal(rebuilt.begin(), rebuilt.end(), drawn.begin()));
}

struct WipeCase {
    const char* name;
    int revealed;
    // The column is counted from the line's left edge at x = 10.
    int column;  // of the line
    // A factor of −1 means the texel is never written and stays 0.
    int factor;  // the profile value the pixel's alpha is multiplied by, −1: untouched
};
class WipeStep : public ::testing::TestWithParam<WipeCase> {};

TEST_P(WipeStep, RevealsUpToTheLeadingEdgeAndFadesItsLast96Pixels) {
    const WipeCase& c = GetParam();
    // A line of 200 opaque pixels (alpha 200) at x = 10, y = 4, h = 3; profile P[i] = 2 i.
    // The image holds more than the line (a row below it, pixels past its end): they must stay out.
    TextImage image(792, 120);
    // The pixels 0xC8123456 have alpha 200 and colour 0x123456. They fill rows 4–7 and x = 10–259,
    // while the line is rows 4–6 and 200 wide (x = 10–209).
    for (int y = 4; y < 8; ++y) {
        for (int x = 10; x < 260; ++x)
            image.Row(y)[x] = 0xC8123456u;
    }
    WipeProfile profile;
    for (int i = 0; i < kWipeProfileLength; ++i)
        profile[static_cast<size_t>(i)] = static_cast<uint8_t>(2 * i);
    auto texture = Texture::Create(792, 120);
    ASSERT_TRUE(texture);
    // Arguments: line x 10, y 4, height 3, pixels revealed so far, line width 200 and the profile.
    RevealWipeStep(*texture, image, 10, 4, 3, c.revealed, 200, profile);
    const uint32_t texel = texture->At(10 + c.column, 5);
    if (c.factor < 0) {
        EXPECT_EQ(texel, 0u);
    } else {
        // The alpha is scaled with integer division and the colour bits are kept: factor 190 gives
        // 200 × 190 / 255 = 149.
        EXPECT_EQ(texel, (0x123456u | (static_cast<uint32_t>(200 * c.factor / 255) << 24)));
    }
    EXPECT_EQ(texture->At(10 + c.column, 7), 0u) << "only the line's h rows";
}

// The pixel at column c takes P[95 − (revealed − 1 − c)]. With 52 revealed, column 51 takes P[95]
// = 190 and column 0 takes P[44] = 88. With 150 revealed, column 54 takes P[0] = 0 and column 10
// is more than 96 behind, so it stays whole. With 260 revealed, column 199 takes P[35] = 70, and
// column 205 is past the width, so it is untouched.
INSTANTIATE_TEST_SUITE_P(
    Table, WipeStep,
    ::testing::Values(WipeCase{"LeadingEdge", 52, 51, 2 * 95},
                      WipeCase{"BehindTheEdge", 52, 0, 2 * (95 - 51)}, WipeCase{"NotYetRevealed", 52, 52, -1},
                      WipeCase{"FarBehindIsWhole", 150, 10, 255},
                      WipeCase{"LastFadedPixel", 150, 150 - 96, 2 * 0},
                      WipeCase{"PastTheLineEndUntouched", 260, 205, -1},
                      WipeCase{"LineEndWhileTheEdgeIsBeyondIt", 260, 199, 2 * (95 - 60)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tsumugi::test
