// A backlog entry read back from the scenario image: the page of a message with two pages is found
// from the page end it finished at, or from its backlog mark; a choice entry lists the choice made;
// lines are cut at 60 bytes on a character boundary; an offset outside the image, or where no message
// instruction stands, gives an empty page with the reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/ScriptState.h"
#include "platform/ShiftJis.h"
#include "screens/BacklogPage.h"
#include "support/ScenarioSource.h"

namespace tsumugi::test {
namespace {

// The message at offset 4 (after the recording switch): items 0 "N0", 1 "一頁目", 2 "M", 3 "@", 4 "二頁目", 5
// "続き", 6 "M". The choice texts' first string follows the choice instruction's count word.
const char kSource[] = R"(
        backlog     1
        msg         "N0", "一頁目", "M", "@", "二頁目", "続き", "M"
    texts:
        choices     "右", "左"
        stoppoint
)";

class BacklogPageRead : public ::testing::Test {
  protected:
    void SetUp() override { g_ScenarioImage = AssembleScenario(kSource); }
    void TearDown() override { g_ScenarioImage.clear(); }

    static BacklogEntry Entry(uint32_t offset, uint8_t lines, uint8_t itemIndex) {
        BacklogEntry e{};
        e.offset = offset;
        e.lineCount = lines;
        e.itemIndex = itemIndex;
        e.voiceNumber = kBacklogNoVoice;
        return e;
    }
    static std::vector<std::string> Lines(const BacklogPage& page) {
        std::vector<std::string> out;
        for (const auto& line : page.lines)
            out.push_back(platform::SjisToUtf8(line));
        return out;
    }
    // The offset of the first choice text: after the message, the choice opcode and its count word.
    static uint32_t ChoiceTextOffset() {
        const std::string text = platform::Utf8ToSjis("右");
        const std::vector<uint8_t> first(text.begin(), text.end());
        const auto at =
            std::search(g_ScenarioImage.begin(), g_ScenarioImage.end(), first.begin(), first.end());
        return static_cast<uint32_t>(at - g_ScenarioImage.begin());
    }
};

TEST_F(BacklogPageRead, TheFirstPageEndsAtItsPageEnd) {
    const BacklogPage page = ReadBacklogPage(Entry(4, 1, 2));
    EXPECT_TRUE(page.problem.empty()) << page.problem;
    EXPECT_EQ(Lines(page), (std::vector<std::string>{"一頁目"}));
    EXPECT_FALSE(page.voice.has_value());
}

TEST_F(BacklogPageRead, TheSecondPageStartsAfterThePageEndBeforeIt) {
    EXPECT_EQ(Lines(ReadBacklogPage(Entry(4, 2, 6))), (std::vector<std::string>{"二頁目", "続き"}));
}

TEST_F(BacklogPageRead, AMarkStartsThePageAndTheLineCountHoldsIt) {
    EXPECT_EQ(Lines(ReadBacklogPage(Entry(4, 1, 3))), (std::vector<std::string>{"二頁目"}));
}

TEST_F(BacklogPageRead, AChoiceEntryListsTheChoiceMadeOrEveryTextWhileNoneIs) {
    BacklogEntry e = Entry(ChoiceTextOffset(), 2, 0);
    e.choice = 2;
    EXPECT_EQ(Lines(ReadBacklogPage(e)), (std::vector<std::string>{"左"})) << ReadBacklogPage(e).problem;
    e.choice = kBacklogChoicePending;
    EXPECT_EQ(Lines(ReadBacklogPage(e)), (std::vector<std::string>{"右", "左"}));
}

struct RefusedCase {
    const char* name;
    uint32_t offset;
    const char* why;
};

class BacklogPageRefused : public BacklogPageRead, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(BacklogPageRefused, ShowsEmptyWithTheReason) {
    const BacklogPage page = ReadBacklogPage(Entry(GetParam().offset, 1, 2));
    EXPECT_TRUE(page.empty);
    EXPECT_TRUE(page.lines.empty());
    EXPECT_NE(page.problem.find(GetParam().why), std::string::npos) << page.problem;
}

INSTANTIATE_TEST_SUITE_P(Table, BacklogPageRefused,
                         ::testing::Values(RefusedCase{"PastTheImage", 0x7FFFFF00,
                                                       "outside the scenario image"},
                                           RefusedCase{"InsideAString", 10, "no message instruction"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BacklogLine, IsCutAt60BytesWithoutSplittingACharacter) {
    std::string kanji;
    for (int i = 0; i < 31; ++i)
        kanji += platform::Utf8ToSjis("字");
    EXPECT_EQ(CutLine(kanji, 60).size(), 60u);
    EXPECT_EQ(CutLine("a" + kanji, 60).size(), 59u) << "the 30th character would end at byte 61";
    EXPECT_EQ(CutLine("short", 60), "short");
}

}  // namespace
}  // namespace tsumugi::test
