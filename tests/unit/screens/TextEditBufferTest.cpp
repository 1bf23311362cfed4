// The text field's editing: typing byte by byte, caret and selection keys, the composition, and the byte
// limit that never cuts a two-byte Shift-JIS character.
#include "screens/TextEditBuffer.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Keys.h"
#include "platform/ShiftJis.h"

namespace tsumugi {
namespace {

namespace vk = platform::vk;
using Result = TextEditBuffer::Result;

// The buffer holds Shift-JIS bytes, so the UTF-8 literals are converted before they are typed or
// compared.
std::string Sjis(const char* utf8) {
    return platform::Utf8ToSjis(utf8);
}

// Types Shift-JIS bytes one at a time, as character messages bring them.
void Type(TextEditBuffer& edit, const std::string& sjis) {
    // Each byte is a separate Char call, so a two-byte character reaches the buffer as a lead byte
    // and then its trail.
    for (const char c : sjis)
        edit.Char(static_cast<uint8_t>(c));
}

TEST(TextEditBufferTest, TypingInsertsAtTheCaretAndTwoByteCharactersMoveAsOne) {
    // "A" and "B" take one byte each and "あ" takes two, so the caret after typing stands at 4.
    // Arrows act on KeyDown, while Home and End act on KeyUp.
    TextEditBuffer edit(23, 23);
    Type(edit, Sjis("AあB"));
    EXPECT_EQ(edit.Text(), Sjis("AあB"));
    EXPECT_EQ(edit.Caret(), 4u);
    EXPECT_EQ(edit.KeyDown(vk::Left, false), Result::Changed);
    EXPECT_EQ(edit.Caret(), 3u);
    EXPECT_EQ(edit.KeyDown(vk::Left, false), Result::Changed);
    EXPECT_EQ(edit.Caret(), 1u) << "one step passes both bytes of あ";
    // "い" is inserted at byte 1, before "あ", and the caret moves past its two bytes to 3.
    Type(edit, Sjis("い"));
    EXPECT_EQ(edit.Text(), Sjis("AいあB"));
    EXPECT_EQ(edit.Caret(), 3u);
    EXPECT_EQ(edit.KeyUp(vk::Home), Result::Changed);
    EXPECT_EQ(edit.Caret(), 0u);
    EXPECT_EQ(edit.KeyDown(vk::Left, false), Result::None) << "nothing before the start";
    EXPECT_EQ(edit.KeyUp(vk::End), Result::Changed);
    EXPECT_EQ(edit.Caret(), edit.Text().size());
    EXPECT_EQ(edit.KeyDown(vk::Right, false), Result::None) << "nothing after the end";
}

TEST(TextEditBufferTest, BackspaceAndDeleteRemoveWholeCharacters) {
    TextEditBuffer edit(23, 23);
    edit.SetText(Sjis("AあB"));
    // Byte 8 is Backspace. SetText leaves the caret at the end, so the first Backspace takes "B".
    EXPECT_EQ(edit.Char(8), Result::Changed);  // B
    EXPECT_EQ(edit.Char(8), Result::Changed);  // both bytes of あ
    EXPECT_EQ(edit.Text(), "A");
    EXPECT_EQ(edit.Caret(), 1u);
    edit.SetText(Sjis("あいA"));
    edit.KeyUp(vk::Home);
    // Delete removes the whole character after the caret, and the caret stays at 0.
    EXPECT_EQ(edit.KeyDown(vk::Delete, false), Result::Changed);
    EXPECT_EQ(edit.Text(), Sjis("いA"));
    EXPECT_EQ(edit.Caret(), 0u);
    EXPECT_EQ(edit.Char(8), Result::None) << "Backspace at the start";
}

TEST(TextEditBufferTest, ShiftExtendsAndShrinksTheSelectionWhichTypingReplaces) {
    TextEditBuffer edit(23, 23);
    edit.SetText(Sjis("ABあC"));
    edit.KeyUp(vk::Home);
    edit.KeyDown(vk::Right, false);  // caret after A
    // The anchor stays at 1 and the length counts bytes from it. The length is signed: +3 forward
    // here, and -1 below, where the caret is at 0.
    edit.KeyDown(vk::Right, true);
    edit.KeyDown(vk::Right, true);
    EXPECT_EQ(edit.SelectionStart(), 1);
    EXPECT_EQ(edit.SelectionLength(), 3) << "B and both bytes of あ";
    edit.KeyDown(vk::Left, true);
    EXPECT_EQ(edit.SelectionLength(), 1) << "the selection shrinks by the character";
    edit.KeyDown(vk::Left, true);
    EXPECT_FALSE(edit.HasSelection()) << "back at its start nothing is selected";
    EXPECT_EQ(edit.SelectionStart(), -1);
    edit.KeyDown(vk::Left, true);  // a selection to the left of its start
    EXPECT_EQ(edit.SelectionStart(), 1);
    EXPECT_EQ(edit.SelectionLength(), -1);
    // The backward selection covers byte 0 ("A"), so "う" replaces it.
    Type(edit, Sjis("う"));
    EXPECT_EQ(edit.Text(), Sjis("うBあC"));
    EXPECT_FALSE(edit.HasSelection());

    edit.SetText(Sjis("ABC"));
    // The caret ends at 3 after SetText, so two Shift+Left presses select "BC" with a length of
    // -2.
    edit.KeyDown(vk::Left, true);
    edit.KeyDown(vk::Left, true);
    EXPECT_EQ(edit.Char(8), Result::Changed);
    EXPECT_EQ(edit.Text(), "A") << "Backspace removes the selection";
    EXPECT_EQ(edit.Caret(), 1u);
    edit.SetText(Sjis("ABC"));
    edit.KeyDown(vk::Left, true);
    EXPECT_EQ(edit.KeyUp(vk::Home), Result::Changed);
    EXPECT_FALSE(edit.HasSelection()) << "Home drops the selection";
}

TEST(TextEditBufferTest, EnterAndEscapeEndTheEditingWithoutChangingTheText) {
    TextEditBuffer edit(23, 23);
    edit.SetText("AB");
    // Bytes 13 and 27, and the Return and Escape KeyUps, end the editing, and none of them touches
    // the text.
    EXPECT_EQ(edit.Char(13), Result::Accept);
    EXPECT_EQ(edit.Char(27), Result::Cancel);
    EXPECT_EQ(edit.Char(9), Result::None) << "Tab is ignored";
    EXPECT_EQ(edit.Char(1), Result::None) << "control bytes are no text";
    EXPECT_EQ(edit.KeyUp(vk::Return), Result::Accept);
    EXPECT_EQ(edit.KeyUp(vk::Escape), Result::Cancel);
    EXPECT_EQ(edit.Text(), "AB");
}

// The limit, with the text before and what is typed: the result never holds half a character.
struct LimitCase {
    const char* name;
    const char* startUtf8;
    const char* typedUtf8;
    size_t expectBytes;
};

class TextEditLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(TextEditLimitTest, TypingStopsAtTheLimitOnACharacterBoundary) {
    const LimitCase& c = GetParam();
    TextEditBuffer edit(23, 23);
    edit.SetText(Sjis(c.startUtf8));
    Type(edit, Sjis(c.typedUtf8));
    // BoundaryAtOrBefore returns the size itself only if the text ends on a character boundary.
    // The round trip through UTF-8 would alter a split character.
    EXPECT_EQ(edit.Text().size(), c.expectBytes);
    EXPECT_LE(edit.Text().size(), 23u);
    EXPECT_EQ(TextEditBuffer::BoundaryAtOrBefore(edit.Text(), edit.Text().size()), edit.Text().size())
        << "the text ends on a character boundary";
    EXPECT_EQ(platform::Utf8ToSjis(platform::SjisToUtf8(edit.Text())), edit.Text()) << "no broken character";
}

// Thirteen double-byte characters are 26 bytes, but only eleven fit (22 bytes). With 22 bytes set,
// "あ" is refused and "Z" fills byte 23. With 21 bytes set, "あ" fills bytes 22 and 23, and "い" is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Table, TextEditLimitTest,
    ::testing::Values(LimitCase{"SingleBytesFillAll", "", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 23},
                      LimitCase{"DoubleBytesStopAt22", "", "あいうえおかきくけこさしす", 22},
                      LimitCase{"OneByteLeftRefusesADoubleByte", "ABCDEFGHIJKLMNOPQRSTUV", "あ", 22},
                      LimitCase{"OneByteLeftTakesASingleByte", "ABCDEFGHIJKLMNOPQRSTUV", "あZ", 23},
                      LimitCase{"TwoBytesLeftTakeADoubleByte", "ABCDEFGHIJKLMNOPQRSTU", "あい", 23},
                      LimitCase{"FullRefusesEverything", "ABCDEFGHIJKLMNOPQRSTUVW", "Aあ", 23}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return info.param.name; });

TEST(TextEditBufferTest, PrefilledTextIsCutOnACharacterBoundary) {
    TextEditBuffer edit(23, 23);
    // 11 double-byte characters and one more: the twelfth would end at byte 24.
    edit.SetText(Sjis("あいうえおかきくけこさし"));
    EXPECT_EQ(edit.Text(), Sjis("あいうえおかきくけこさ"));
    // 0x82 here is a lead byte with no trail after it.
    edit.SetText(std::string("AB\x82", 3));
    EXPECT_EQ(edit.Text(), "AB") << "a lead byte without its trail goes";
    edit.SetText(std::string("AB\0CD", 5));
    EXPECT_EQ(edit.Text(), "AB") << "the text ends at its NUL";
}

TEST(TextEditBufferTest, ALeadByteWithoutItsTrailIsDropped) {
    TextEditBuffer edit(23, 23);
    edit.Char(0x82);
    edit.Char(8);  // not a trail byte: the lead byte goes, the Backspace acts on nothing
    // Only "A" remains: the lone lead byte was discarded when byte 8 arrived.
    edit.Char('A');
    EXPECT_EQ(edit.Text(), "A");
}

TEST(TextEditBufferTest, CompositionIsShownAtTheCaretAndBlocksTyping) {
    TextEditBuffer edit(23, 23);
    edit.SetText("AB");
    edit.KeyDown(vk::Left, false);
    // The second argument is a character position in the composition. SetComposition returns false
    // because nothing had to be cut (the next test shows true when it cuts).
    EXPECT_FALSE(edit.SetComposition(Sjis("かな"), 1));
    EXPECT_TRUE(edit.Composing());
    EXPECT_EQ(edit.Composition(), Sjis("かな"));
    EXPECT_EQ(edit.CompositionCaret(), 2u) << "one character into the composition is two bytes";
    // While composing, typed bytes, Backspace and the arrows all give None.
    EXPECT_EQ(edit.Char('X'), Result::None);
    EXPECT_EQ(edit.Char(8), Result::None);
    EXPECT_EQ(edit.KeyDown(vk::Left, false), Result::None);
    EXPECT_EQ(edit.Text(), "AB") << "the composition is not yet text";
    // The commit: the composition ends, then its characters arrive.
    edit.SetComposition({}, 0);
    // The committed bytes go in at the caret (byte 1), so the caret ends at 1 + 4 = 5.
    Type(edit, Sjis("仮名"));
    EXPECT_EQ(edit.Text(), Sjis("A仮名B"));
    EXPECT_EQ(edit.Caret(), 5u);
}

TEST(TextEditBufferTest, ACompositionNearTheLimitIsCutToWhatFits) {
    TextEditBuffer edit(23, 23);
    edit.SetText("ABCDEFGHIJKLMNOPQR");  // 18 bytes: 5 left
    // With 5 bytes free, "あい" (4 bytes) fits, while "う" would end at byte 24. The cut makes the
    // call return true, and the cursor at character 4 is held to byte 4.
    EXPECT_TRUE(edit.SetComposition(Sjis("あいうえ"), 4));
    EXPECT_EQ(edit.Composition(), Sjis("あい")) << "the third character would end at byte 24";
    EXPECT_EQ(edit.CompositionCaret(), 4u) << "the cursor stays inside what is kept";
    // Selected bytes make room: they are replaced by the commit.
    edit.SetComposition({}, 0);
    // Selecting "QR" frees 2 more bytes, 7 in all, so the 6 bytes of "あいう" fit uncut.
    edit.KeyDown(vk::Left, true);
    edit.KeyDown(vk::Left, true);
    EXPECT_FALSE(edit.SetComposition(Sjis("あいう"), 3));
    EXPECT_EQ(edit.Composition(), Sjis("あいう"));
}

TEST(TextEditBufferTest, PlacingTheCaretSnapsToACharacterBoundaryAndDragSelects) {
    TextEditBuffer edit(23, 23);
    edit.SetText(Sjis("AあB"));
    // Byte 2 lies inside "あ", so the caret snaps back to byte 1.
    edit.PlaceCaret(2);  // inside あ
    EXPECT_EQ(edit.Caret(), 1u);
    // 100 lies past the end, so the selection stops at byte 4 and covers 3 bytes from the anchor
    // at 1.
    edit.SelectTo(100);
    EXPECT_EQ(edit.SelectionStart(), 1);
    EXPECT_EQ(edit.SelectionLength(), 3);
    EXPECT_EQ(edit.KeyDown(vk::Delete, false), Result::Changed);
    EXPECT_EQ(edit.Text(), "A");
}

}  // namespace
}  // namespace tsumugi
