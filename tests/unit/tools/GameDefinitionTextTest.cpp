// The game definition's UTF-8 source: byte-exact round trips, characters Shift-JIS cannot hold
// reported with their line, warnings for files the source cannot reproduce, near-miss markers, and
// the annotated field listing.
#include "lib/GameDefinitionText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ShiftJis.h"
#include "core/GameDefinition.h"
#include "core/PackedReader.h"

namespace tsumugi::tool {
namespace {

// A source as an author writes it: Japanese text, comments, CR LF and LF line ends, blanks.  Line
// breaks stand only where a comment swallows them; beside a marker they would make it an item.
const std::string kSource =
    "//SinNo,1 ;シナリオ番号\n"
    ",紬の物語 ;ウィンドウのタイトル\r\n"
    ",TSUMUGI,SCENARIO.DAT,TSUMUGI_MUTEX,OTHER_MUTEX,TSUMUGI.INI,TSMG,4,8192,TS,SV,紬, セーブ ;名前\r\n"
    ",10,420,780,150,790,590,//END,//NameStr,ソフィー,表示名,//END,//ChkNameStr,EV001,EV002,//END";

// Converting the whole source must give the same bytes as a plain UTF-8 to Shift-JIS conversion,
// so comments, blanks and both kinds of line end pass through unchanged. Converting back must give
// the exact source, with no warnings.
TEST(GameDefinitionText, SourceToTextToSourceIsByteExact) {
    std::vector<DefinitionSourceProblem> errors;
    const auto text = DefinitionSourceToText(kSource, errors);
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(*text, platform::Utf8ToSjis(kSource));
    std::vector<std::string> warnings;
    EXPECT_EQ(DefinitionTextToSource(*text, warnings), kSource);
    EXPECT_TRUE(warnings.empty());
}

// The built file is a packed file. It is unpacked within the engine's text limit and parsed into
// the global definition, then checked against the source.
TEST(GameDefinitionText, TheBuiltFileLoadsAsTheSourceSays) {
    std::vector<DefinitionSourceProblem> errors;
    const auto file = BuildDefinitionFile(kSource, errors);
    ASSERT_TRUE(file.has_value());
    std::vector<uint8_t> text;
    ASSERT_EQ(UnpackPackedFile(*file, text, kMaxGameDefinitionTextBytes), PackedFileStatus::Ok);
    ParseGameDefinitionText(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
    EXPECT_EQ(g_GameDef.m_title, platform::Utf8ToSjis("紬の物語"));
    EXPECT_EQ(g_GameDef.m_saveFileSize, 8192);
    // The item is written " セーブ ;名前" but loads as "セーブ": neither the leading space nor the comment
    // reaches the field.
    EXPECT_EQ(g_GameDef.m_saveName2, platform::Utf8ToSjis("セーブ"));
    EXPECT_EQ(g_GameDef.m_textBottom, 590);
    // Item 0 of the name section is ソフィー, so index 1 is 表示名.
    EXPECT_EQ(g_DefTables.items[static_cast<int>(DefinitionSection::Name)][1],
              platform::Utf8ToSjis("表示名"));
    // The two items of //ChkNameStr, EV001 and EV002, give the count of 2.
    EXPECT_EQ(g_EventPictureCount, 2);
    // The parse fills shared globals, so they are reset here. A failed ASSERT above would skip
    // this reset.
    ResetGameDefinition();
}

TEST(GameDefinitionText, ReportsEveryCharacterThatCannotBeStoredWithItsLine) {
    const std::string source =
        "//SinNo,1\n,タイトル😀\n,ok\n,波〜線\n,bad\xFF\n,nul" + std::string(1, '\0') + "\n";
    std::vector<DefinitionSourceProblem> errors;
    EXPECT_FALSE(DefinitionSourceToText(source, errors).has_value());
    const struct {
        int line;
        const char* mentions;
    } expected[] = {{2, "U+1F600"}, {4, "U+301C"}, {5, "0xFF"}, {6, "NUL"}};
    ASSERT_EQ(errors.size(), std::size(expected));
    for (size_t k = 0; k < errors.size(); ++k) {
        SCOPED_TRACE(errors[k].message);
        EXPECT_EQ(errors[k].line, expected[k].line);
        EXPECT_NE(errors[k].message.find(expected[k].mentions), std::string::npos);
    }
    // The wave dash message names the character to write instead.
    EXPECT_NE(errors[1].message.find("U+FF5E"), std::string::npos);
}

// Each text must give exactly one warning, naming the byte or bytes that the UTF-8 source cannot
// bring back.
TEST(GameDefinitionText, WarnsWhereADefinitionCannotBeReproducedFromItsSource) {
    const struct {
        const char* name;
        std::string text;
        const char* mentions;
    } cases[] = {
        {"second code of a character", "//NameStr,\x87\x90", "87 90"},
        {"byte that is no character", "abc,\xFF,def", "FF"},
        {"NUL byte", std::string("abc\0def", 7), "NUL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> warnings;
        DefinitionTextToSource(c.text, warnings);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(c.mentions), std::string::npos) << warnings[0];
    }
}

TEST(GameDefinitionText, FindsMarkersThatAreItemsBecauseOfWhiteSpace) {
    const std::string text = "//SinNo,1,T\r\n,//END\r\n,\r\n//NameStr,A,//END ,\t//END,//ChkNameStr\r\n";
    const auto found = FindNearMissMarkers(text);
    const struct {
        int line;
        const char* marker;
    } expected[] = {{2, "\"//END\""}, {4, "\"//NameStr\""}, {4, "\"//END\""}, {4, "\"//ChkNameStr\""}};
    ASSERT_EQ(found.size(), std::size(expected));
    for (size_t k = 0; k < found.size(); ++k) {
        SCOPED_TRACE(found[k].message);
        EXPECT_EQ(found[k].line, expected[k].line);
        // rfind with position 0 checks that the message begins with the quoted marker.
        EXPECT_EQ(found[k].message.rfind(expected[k].marker, 0), 0u);
    }
}

// The listing numbers the fields from 1; the 20th is m_textBottom. The name section's item 1 keeps
// its CR LF, written escaped, because the break lies inside the item.
TEST(GameDefinitionText, DescribesTheFieldsAndSectionsTheEngineReads) {
    const std::string text = platform::Utf8ToSjis(
        "//SinNo,3,題名 ;c,D,S,M,O,G,I,4,8192,P,V,N1,N2,1,2,3,4,5,6,//END,//NameStr,甲,\r\n乙,//END,"
        "//SaveLoadStr,Save,//END");
    const std::string listing = DescribeDefinitionText(text);
    for (const char* line :
         {"   1 m_sinNo           3\n", "   2 m_title           \"題名\"\n", "  20 m_textBottom      6\n",
          "section 7 //NameStr: count 2, room 49\n", "    1 \"\\r\\n乙\"\n",
          "section 9 //SaveLoadStr: no count, room 8\n", "event pictures (g_EventPictureCount): 0\n"}) {
        EXPECT_NE(listing.find(line), std::string::npos) << "missing: " << line << "\nin:\n" << listing;
    }
    // The shared definition state is reset, as in the load test.
    ResetGameDefinition();
}

}  // namespace
}  // namespace tsumugi::tool
