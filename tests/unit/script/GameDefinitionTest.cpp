// The game definition: splitting and comments, the "//SinNo" record, section numbering and counts,
// Shift-JIS texts, short and damaged files, and loading "ms.mhu" from the current directory.
#include "core/GameDefinition.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lib/PackedWriter.h"
#include "platform/ShiftJis.h"
#include "support/TempDir.h"

namespace tsumugi {
namespace {

// Tests build their texts in UTF-8 and convert them, so the parser receives the Shift-JIS bytes it
// expects.
std::string Sjis(std::string_view utf8) {
    return platform::Utf8ToSjis(utf8);
}

// A complete record: every field distinct so a shifted field shows.
const std::string kRecord =
    "//SinNo,1 ;scenario number,Title ;window title,DATA,SCENARIO.DAT,MUTEX_A,MUTEX_B,GAME.INI,SAVEID,6,2048,"
    "PRE,SYS,First Name,Second Name,10,420,780,150,790,590";

// TearDown resets the global definition so no test sees another's sections, counts or record.
class GameDefinitionTest : public testing::Test {
  protected:
    void TearDown() override { ResetGameDefinition(); }
    // Items and Count index the global tables by section number.
    static const std::vector<std::string>& Items(DefinitionSection s) {
        return g_DefTables.items[static_cast<int>(s)];
    }
    static int32_t Count(DefinitionSection s) { return g_DefTables.counts[static_cast<int>(s)]; }
};

TEST_F(GameDefinitionTest, ReadsTheTwentyRecordFieldsInFileOrder) {
    // Preset to values other than -1 to show that parsing a record resets the saved layout to all
    // -1.
    g_SavedLayout = {1, 2, 3, 4, 5, 6};
    ParseGameDefinitionText(kRecord);
    const GameDefinition& d = g_GameDef;
    // Field 1 is written "1 ;scenario number": the comment is dropped and the number read.
    EXPECT_EQ(d.m_sinNo, 1);
    EXPECT_EQ(d.m_title, "Title");
    EXPECT_EQ(d.m_dataName, "DATA");
    EXPECT_EQ(d.m_scenarioFile, "SCENARIO.DAT");
    EXPECT_EQ(d.m_mutexName, "MUTEX_A");
    EXPECT_EQ(d.m_otherMutexName, "MUTEX_B");
    EXPECT_EQ(d.m_settingsName, "GAME.INI");
    EXPECT_EQ(d.m_saveId, "SAVEID");
    EXPECT_EQ(d.m_saveIdLength, 6);
    EXPECT_EQ(d.m_saveFileSize, 2048);
    EXPECT_EQ(d.m_soundPrefix, "PRE");
    EXPECT_EQ(d.m_sysVoicePrefix, "SYS");
    EXPECT_EQ(d.m_saveName1, "First Name");
    EXPECT_EQ(d.m_saveName2, "Second Name");
    EXPECT_EQ(d.m_msgLeft, 10);
    EXPECT_EQ(d.m_msgTop, 420);
    EXPECT_EQ(d.m_msgWidth, 780);
    EXPECT_EQ(d.m_msgHeight, 150);
    EXPECT_EQ(d.m_textRight, 790);
    EXPECT_EQ(d.m_textBottom, 590);
    EXPECT_EQ(g_SavedLayout, (std::array<int32_t, 6>{-1, -1, -1, -1, -1, -1}));
}

struct TextFieldCase {
    const char* name;
    std::string element;  // field 2 (the title) as written
    std::string title;    // what the engine keeps
};

// Gives gtest the case name to print instead of a byte dump of the strings.
void PrintTo(const TextFieldCase& c, std::ostream* os) {
    *os << c.name;
}

class RecordTextField : public GameDefinitionTest, public testing::WithParamInterface<TextFieldCase> {};

TEST_P(RecordTextField, KeepsTheElementWithoutComment) {
    // The field after the element must still come out as DATA, which shows the element's comment
    // did not shift the fields.
    ParseGameDefinitionText("//SinNo,1," + GetParam().element + ",DATA");
    EXPECT_EQ(g_GameDef.m_title, GetParam().title);
    EXPECT_EQ(g_GameDef.m_dataName, "DATA");
}

// An element is cut at its first ';' along with the blanks and tabs before it; blanks are kept
// when no comment follows. Leading blanks and tabs are skipped but a CR LF is not, and a comment
// alone leaves an empty title.
INSTANTIATE_TEST_SUITE_P(
    Elements, RecordTextField,
    testing::Values(TextFieldCase{"BlankThenComment", "Title ;comment", "Title"},
                    TextFieldCase{"BlanksAndTabThenComment", "Title \t ;comment", "Title"},
                    TextFieldCase{"CommentWithoutBlank", "Title;comment", "Title"},
                    TextFieldCase{"BlankInsideKept", "Two Words ;comment", "Two Words"},
                    TextFieldCase{"TrailingBlankWithoutCommentKept", "Title  ", "Title  "},
                    TextFieldCase{"LeadingBlanksSkipped", " \t Title", "Title"},
                    TextFieldCase{"LineBreakBelongsToTheElement", "\r\nTitle", "\r\nTitle"},
                    TextFieldCase{"OnlyAComment", " ;comment", ""},
                    TextFieldCase{"ShiftJisBeforeComment", Sjis("表示タイトル ;説明"), Sjis("表示タイトル")}),
    [](const testing::TestParamInfo<TextFieldCase>& info) { return std::string(info.param.name); });

TEST_F(GameDefinitionTest, ACommaInsideACommentStartsTheNextField) {
    // The comma inside the comment ends field 1, and " then more" (its leading blank skipped)
    // becomes the title; every later field moves up by one.
    ParseGameDefinitionText("//SinNo,1 ;number, then more,Title,DATA");
    EXPECT_EQ(g_GameDef.m_sinNo, 1);
    EXPECT_EQ(g_GameDef.m_title, "then more");
    EXPECT_EQ(g_GameDef.m_dataName, "Title");
    EXPECT_EQ(g_GameDef.m_scenarioFile, "DATA");
}

// The element lands in field 9, the save id length, after the eight elements before it. Unlike
// text fields, numbers skip a leading CR LF; out-of-range numbers saturate at the int32 limits,
// and a sign followed by a blank reads as 0.
TEST_F(GameDefinitionTest, ReadsNumbersLikeAtoi) {
    const struct {
        const char* element;
        int32_t value;
    } cases[] = {
        {"42", 42},
        {"-7", -7},
        {"+8", 8},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"\r\n99", 99},
        {"- 5", 0},
        {"99999999999", INT32_MAX},
        {"-99999999999", INT32_MIN},
        {"2048 ;bytes", 2048},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        ParseGameDefinitionText(std::string("//SinNo,0,T,D,S,M,O,G,I,") + c.element);
        EXPECT_EQ(g_GameDef.m_saveIdLength, c.value);
    }
}

// Fields the text does not reach stay empty or 0, and even the bare marker resets the saved
// layout.
TEST_F(GameDefinitionTest, AShortRecordLeavesTheMissingFieldsEmpty) {
    const struct {
        const char* text;
        int32_t sinNo;
        const char* title;
    } cases[] = {{"//SinNo", 0, ""},
                 {"//SinNo,7", 7, ""},
                 {"//SinNo,7,Title", 7, "Title"},
                 {"//SinNo,7,Title,", 7, "Title"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ParseGameDefinitionText(c.text);
        EXPECT_EQ(g_GameDef.m_sinNo, c.sinNo);
        EXPECT_EQ(g_GameDef.m_title, c.title);
        EXPECT_EQ(g_GameDef.m_dataName, "");
        EXPECT_EQ(g_GameDef.m_textBottom, 0);
        EXPECT_EQ(g_SavedLayout[0], -1);
    }
}

// The record takes the next twenty elements even when they look like markers, so no Name section
// starts here.
TEST_F(GameDefinitionTest, TheRecordTakesTheNextTwentyElementsWhateverTheyAre) {
    ParseGameDefinitionText("//SinNo,1,//NameStr,Alice,//END");
    EXPECT_EQ(g_GameDef.m_title, "//NameStr");
    EXPECT_EQ(g_GameDef.m_dataName, "Alice");
    EXPECT_EQ(g_GameDef.m_scenarioFile, "//END");
    EXPECT_EQ(Items(DefinitionSection::Name)[0], "");
    EXPECT_EQ(Count(DefinitionSection::Name), 0);
}

// After //END the next section's items start at index 0; the count is the number of items stored.
TEST_F(GameDefinitionTest, ASectionAfterAnEndStartsAtItemZero) {
    ParseGameDefinitionText(kRecord + ",//END,//NameStr,Alice,Bob,//END");
    EXPECT_EQ(Items(DefinitionSection::Name)[0], "Alice");
    EXPECT_EQ(Items(DefinitionSection::Name)[1], "Bob");
    EXPECT_EQ(Count(DefinitionSection::Name), 2);
}

// Straight after the record the first item is stored at index 1 and slot 0 stays empty, yet the
// count of 3 takes in that slot.
TEST_F(GameDefinitionTest, ASectionRightAfterTheRecordStartsAtItemOne) {
    ParseGameDefinitionText(kRecord + ",//NameStr,Alice,Bob,//END");
    EXPECT_EQ(Items(DefinitionSection::Name)[0], "");
    EXPECT_EQ(Items(DefinitionSection::Name)[1], "Alice");
    EXPECT_EQ(Items(DefinitionSection::Name)[2], "Bob");
    EXPECT_EQ(Count(DefinitionSection::Name), 3);
}

TEST_F(GameDefinitionTest, AMarkerWithABlankBeforeTheCommaIsAnItem) {
    // "//ChkNameStr " with a trailing blank is not taken as a marker and is stored as an item; the
    // text also opens with an empty element.
    ParseGameDefinitionText(",//END,//NameStr,//ChkNameStr ,Bob,//END");
    EXPECT_EQ(Items(DefinitionSection::Name)[0], "//ChkNameStr ");
    EXPECT_EQ(Items(DefinitionSection::Name)[1], "Bob");
    EXPECT_EQ(Count(DefinitionSection::Name), 2);
    EXPECT_EQ(Count(DefinitionSection::ChkName), 0);
}

TEST_F(GameDefinitionTest, ElementsBetweenAnEndAndTheNextMarkerAreDroppedButCounted) {
    // The stray element between the first section's //END and the next marker is stored nowhere.
    ParseGameDefinitionText("//END,//NameStr,Alice,//END,stray,//ChkNameStr,EV01,//END");
    EXPECT_EQ(Items(DefinitionSection::Name)[0], "Alice");
    EXPECT_EQ(Items(DefinitionSection::Name)[1], "");
    EXPECT_EQ(Count(DefinitionSection::Name), 1);
    // The stray element still advanced the numbering, so the picture list starts at item 1.
    EXPECT_EQ(Items(DefinitionSection::ChkName)[0], "");
    EXPECT_EQ(Items(DefinitionSection::ChkName)[1], "EV01");
    EXPECT_EQ(Count(DefinitionSection::ChkName), 2);
    // The event picture count follows the ChkName count.
    EXPECT_EQ(g_EventPictureCount, 2);
}

TEST_F(GameDefinitionTest, EveryCountedSectionGetsItsCountAndOnlyTheEndingSetsTheFlagLength) {
    // Index i holds the marker of section i; index 0 is unused so the loop can run from 1 to 8.
    const char* const markers[] = {"",
                                   "//OmakeMenuStr",
                                   "//HSinMenuStr",
                                   "//EndingStr",
                                   "//BGMMenuStr",
                                   "//VCharMenuStr",
                                   "//VoiceMenuStr",
                                   "//NameStr",
                                   "//ChkNameStr"};
    // No reset runs between rounds, so parsing itself must clear the counts left by the previous
    // section; every section except the current one must read 0.
    for (int s = 1; s <= 8; ++s) {
        SCOPED_TRACE(markers[s]);
        ParseGameDefinitionText(std::string("//END,") + markers[s] + ",a,b,c,//END");
        for (int other = 1; other <= kDefinitionSectionCount; ++other) {
            EXPECT_EQ(g_DefTables.counts[other], other == s ? 3 : 0) << "section " << other;
        }
        EXPECT_EQ(g_DefTables.items[s][2], "c");
        // Only the Ending section sets the flag length, and only ChkName sets the event picture
        // count.
        EXPECT_EQ(g_GlobalFlagPart2Length, s == static_cast<int>(DefinitionSection::Ending) ? 86 : 0);
        EXPECT_EQ(g_EventPictureCount, s == static_cast<int>(DefinitionSection::ChkName) ? 3 : 0);
    }
}

TEST_F(GameDefinitionTest, TheSaveLoadSectionGetsNoCount) {
    // SaveLoad items are stored, but the section keeps a count of 0.
    ParseGameDefinitionText("//END,//SaveLoadStr,Save,Load,//END");
    EXPECT_EQ(Items(DefinitionSection::SaveLoad)[0], "Save");
    EXPECT_EQ(Items(DefinitionSection::SaveLoad)[1], "Load");
    EXPECT_EQ(Count(DefinitionSection::SaveLoad), 0);
}

// Each section has a fixed room: OmakeMenu holds 6 of the 8 items given and ChkName 465 of 470;
// the extra items are dropped and the count stops at the room.
TEST_F(GameDefinitionTest, ItemsBeyondTheRoomAreDroppedAndTheCountStaysWithinTheTable) {
    std::string text = "//END,//OmakeMenuStr";
    for (int k = 0; k < 8; ++k)
        text += ",item" + std::to_string(k);
    text += ",//END,//ChkNameStr";
    for (int k = 0; k < 470; ++k)
        text += ",EV" + std::to_string(k);
    text += ",//END";
    ParseGameDefinitionText(text);
    ASSERT_EQ(Items(DefinitionSection::OmakeMenu).size(), 6u);
    EXPECT_EQ(Items(DefinitionSection::OmakeMenu)[5], "item5");
    EXPECT_EQ(Count(DefinitionSection::OmakeMenu), 6);
    ASSERT_EQ(Items(DefinitionSection::ChkName).size(), 465u);
    EXPECT_EQ(Items(DefinitionSection::ChkName)[464], "EV464");
    EXPECT_EQ(g_EventPictureCount, 465);
}

// With no items between the two //END markers the count stays 0 and never goes negative.
TEST_F(GameDefinitionTest, AnEndRightAfterAnEndGivesCountZeroNotNegative) {
    ParseGameDefinitionText("//END,//NameStr,Alice,//END,//END");
    EXPECT_EQ(Count(DefinitionSection::Name), 0);
}

TEST_F(GameDefinitionTest, SplitsShiftJisTextOnlyAtRealCommas) {
    // ソ and 表 end in 0x5C; a stray lead byte before a comma does not swallow it.
    const std::string items = Sjis("ソ表") + ",\x82,abc," + Sjis("ァ、　名前");
    ParseGameDefinitionText("//END,//NameStr," + items + ",//END");
    EXPECT_EQ(Items(DefinitionSection::Name)[0], Sjis("ソ表"));
    EXPECT_EQ(Items(DefinitionSection::Name)[1], "\x82");
    EXPECT_EQ(Items(DefinitionSection::Name)[2], "abc");
    EXPECT_EQ(Items(DefinitionSection::Name)[3], Sjis("ァ、　名前"));
    EXPECT_EQ(Count(DefinitionSection::Name), 4);
}

TEST_F(GameDefinitionTest, TheTextEndsAtItsFirstNulByte) {
    // The length 32 takes in the embedded NUL. Parsing stops there, so Alice is stored but
    // ",Bob,//END" is never read, and the unclosed section keeps a count of 0.
    ParseGameDefinitionText(std::string("//END,//NameStr,Alice\0,Bob,//END", 32));
    EXPECT_EQ(Items(DefinitionSection::Name)[0], "Alice");
    EXPECT_EQ(Items(DefinitionSection::Name)[1], "");
    EXPECT_EQ(Count(DefinitionSection::Name), 0);
}

TEST_F(GameDefinitionTest, SaveNamesFitTheirBufferWithoutSplittingACharacter) {
    const std::string fits = std::string(257, 'x') + Sjis("表");  // 259 bytes
    const std::string over = std::string(258, 'x') + Sjis("表");  // 260 bytes
    // The two long texts land in fields 13 and 14, the two save names.
    ParseGameDefinitionText("//SinNo,1,T,D,S,M,O,G,I,6,2048,P,V," + fits + "," + over);
    EXPECT_EQ(g_GameDef.m_saveName1, fits);
    // At most 259 bytes fit: the 260-byte name loses its whole two-byte character rather than
    // keeping a lone lead byte, which leaves 258 bytes.
    EXPECT_EQ(g_GameDef.m_saveName2, std::string(258, 'x'));
}

TEST_F(GameDefinitionTest, ResetClearsEverything) {
    ParseGameDefinitionText(kRecord + ",//EndingStr,E1,//END,//ChkNameStr,EV,//END");
    ASSERT_EQ(g_GlobalFlagPart2Length, 86);
    ResetGameDefinition();
    EXPECT_EQ(g_GameDef.m_title, "");
    EXPECT_EQ(g_GameDef.m_textBottom, 0);
    for (int s = 0; s <= kDefinitionSectionCount; ++s) {
        // Each section is back to its room of empty strings.
        EXPECT_EQ(g_DefTables.items[s], std::vector<std::string>(kDefinitionSectionRoom[s]))
            << "section " << s;
        EXPECT_EQ(g_DefTables.counts[s], 0);
    }
    EXPECT_EQ(g_EventPictureCount, 0);
    EXPECT_EQ(g_GlobalFlagPart2Length, 0);
    EXPECT_EQ(g_SavedLayout, (std::array<int32_t, 6>{-1, -1, -1, -1, -1, -1}));
}

TEST_F(GameDefinitionTest, TheOpenFailureMessageIsShiftJis) {
    // The constant holds Shift-JIS bytes, so it is converted before the comparison.
    EXPECT_EQ(platform::SjisToUtf8(kGameDefinitionOpenFailedMessage),
              "メニュー用ファイルのオープンに失敗しました！");
}

// Wraps the text in the packed file format with the given method; the result is dereferenced
// without a check, so packing must succeed.
std::vector<uint8_t> PackedFile(std::string_view text, tool::PackMethod method = tool::PackMethod::Lzss) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    return *tool::MakePackedFile(std::span<const uint8_t>(bytes, text.size()), method);
}

// Both cases of the name and all three pack methods must load.
TEST_F(GameDefinitionTest, LoadsTheFileFromTheCurrentDirectoryInAnyCase) {
    for (const char* name : {"ms.mhu", "MS.MHU"}) {
        for (const auto method :
             {tool::PackMethod::Lzss, tool::PackMethod::RunLength, tool::PackMethod::Stored}) {
            SCOPED_TRACE(std::string(name) + " " + tool::PackMethodName(method));
            // Enter::Yes makes the temporary directory the current one, which is where
            // LoadGameDefinition looks.
            test::TempDir dir(test::TempDir::Enter::Yes);
            ASSERT_TRUE(dir.WriteFile(name, PackedFile(kRecord + ",//END,//NameStr,Alice,//END", method)));
            ASSERT_EQ(LoadGameDefinition(), GameDefinitionResult::Ok);
            EXPECT_EQ(g_GameDef.m_title, "Title");
            EXPECT_EQ(g_GameDef.m_textBottom, 590);
            EXPECT_EQ(Items(DefinitionSection::Name)[0], "Alice");
        }
    }
}

TEST_F(GameDefinitionTest, ReportsAMissingFile) {
    test::TempDir dir(test::TempDir::Enter::Yes);
    // A missing file is reported apart from a damaged one.
    EXPECT_EQ(LoadGameDefinition(), GameDefinitionResult::Missing);
    EXPECT_EQ(g_GameDef.m_title, "");
}

TEST_F(GameDefinitionTest, ReportsADamagedFileAndLeavesTheDefinitionEmpty) {
    const std::vector<uint8_t> good = PackedFile(kRecord);
    // The good file with its first four bytes, the size word, replaced by a size its packed bytes
    // cannot produce.
    std::vector<uint8_t> absurd = {0xFF, 0xFF, 0xFF, 0x3F};
    absurd.insert(absurd.end(), good.begin() + 4, good.end());
    const struct {
        const char* name;
        std::vector<uint8_t> file;
    } cases[] = {
        {"empty", {}},
        {"shorter than its size word", {0x10, 0x00, 0x00}},
        {"size word the packed bytes cannot produce", absurd},
        {"packed text cut off", std::vector<uint8_t>(good.begin(), good.end() - 6)},
        {"over the size limit", std::vector<uint8_t>(kMaxGameDefinitionFileBytes + 1, 0)},
        // Size words that announce no text at all, by LZSS and by run length.
        {"size word 0", {0x00, 0x00, 0x00, 0x00}},
        {"run-length size word 0", {0x00, 0x00, 0x00, 0x80}},
        {"text without its record", PackedFile("//NameStr,Alice,//END")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir(test::TempDir::Enter::Yes);
        // A full record is parsed first, so the empty title and number checked afterwards show
        // that the failed load cleared the definition rather than leaving the earlier one in
        // place.
        ParseGameDefinitionText(kRecord);
        ASSERT_TRUE(dir.WriteFile("ms.mhu", c.file));
        EXPECT_EQ(LoadGameDefinition(), GameDefinitionResult::Damaged);
        EXPECT_EQ(g_GameDef.m_title, "");
        EXPECT_EQ(g_GameDef.m_sinNo, 0);
    }
}

}  // namespace
}  // namespace tsumugi
