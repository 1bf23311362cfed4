// The drawn dialog's choices that need no renderer: which picture a text gets and where the buttons of
// each button set stand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MessageDialogPanel.h"
#include "core/ShellServices.h"

namespace tsumugi {
namespace {

// One table row: the name becomes the test's suffix, the text is what the dialog shows, and the
// picture is the name DialogPictureName must return for it.
struct PictureCase {
    const char* name;
    std::string text;
    const char* picture;
};
class DialogPicture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(DialogPicture, TheLongestLineInBytesChoosesThePicture) {
    EXPECT_EQ(DialogPictureName(GetParam().text), GetParam().picture);
}

// Boundary rows: 34 bytes give (34 / 2) · 16 = 272, past 256, so the wide picture. ManyShortLines
// holds 15 bytes in all but 3 per line, so only the longest line counts. A 40-byte line between
// short ones gives 320.
INSTANTIATE_TEST_SUITE_P(Table, DialogPicture,
                         ::testing::Values(PictureCase{"Empty", "", "MSGDLG"},
                                           // (33 / 2) · 16 = 256: not more than 256.
                                           PictureCase{"ThirtyThreeBytes", std::string(33, 'a'), "MSGDLG"},
                                           PictureCase{"ThirtyFourBytes", std::string(34, 'a'), "MSGDLG512"},
                                           PictureCase{"LongLineAmongShortOnes",
                                                       "ab\n" + std::string(40, 'x') + "\ncd", "MSGDLG512"},
                                           PictureCase{"ManyShortLines", "abc\ndef\nghi\njkl", "MSGDLG"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A leading LF and two LFs in a row each give an empty line; text without LF gives one line.
TEST(DialogLines, SplitsAtLineFeedsKeepingEmptyLines) {
    EXPECT_EQ(DialogLines("\na\n\nb"), (std::vector<std::string>{"", "a", "", "b"}));
    EXPECT_EQ(DialogLines("one"), (std::vector<std::string>{"one"}));
}

// The buttons list the expected answer and top-left corner of each button, from left to right.
struct LayoutCase {
    const char* name;
    int buttonSet;
    std::vector<DialogButton> buttons;
};
class DialogLayout : public ::testing::TestWithParam<LayoutCase> {};

// A 320 × 120 picture at (240, 240): the row stands at 240 + 120 − 20 − 8 = 332.
TEST_P(DialogLayout, ButtonsStandOnOneRowEightPixelsAboveTheBottom) {
    const auto buttons = DialogButtonLayout(GetParam().buttonSet, 240, 240, 320, 120);
    // Checked with ASSERT first, so the loop below never indexes past the shorter vector.
    ASSERT_EQ(buttons.size(), GetParam().buttons.size());
    for (size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i].answer, GetParam().buttons[i].answer) << i;
        EXPECT_EQ(buttons[i].x, GetParam().buttons[i].x) << i;
        EXPECT_EQ(buttons[i].y, GetParam().buttons[i].y) << i;
    }
}

// Adjacent buttons stand 72 pixels apart and every row of two or three ends at x 488. The lone OK
// stands at 368.
INSTANTIATE_TEST_SUITE_P(
    Table, DialogLayout,
    ::testing::Values(LayoutCase{"Ok", MB_SET_OK, {{DIALOG_OK, 240 + 128, 332}}},
                      LayoutCase{"YesNo", MB_SET_YESNO, {{DIALOG_YES, 416, 332}, {DIALOG_NO, 488, 332}}},
                      LayoutCase{
                          "OkCancel", MB_SET_OKCANCEL, {{DIALOG_OK, 416, 332}, {DIALOG_CANCEL, 488, 332}}},
                      LayoutCase{"YesNoCancel",
                                 MB_SET_YESNOCANCEL,
                                 {{DIALOG_YES, 344, 332}, {DIALOG_NO, 416, 332}, {DIALOG_CANCEL, 488, 332}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tsumugi
