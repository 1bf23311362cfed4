// The choice instructions in the script machine: a choice made is appended to the rewind history, and
// a rewind that replays the instruction takes the recorded choice without raising the panel.
#include <gtest/gtest.h>

#include <vector>

#include "ScriptFixture.h"
#include "core/AppState.h"
#include "core/LayoutTables.h"
#include "core/MessageMode.h"
#include "core/RewindHistory.h"
#include "core/ScenarioState.h"
#include "core/Settings.h"
#include "screens/ChoicePanel.h"
#include "text/BacklogRing.h"
#include "text/ChoiceTexts.h"
#include "text/MessageLayout.h"
#include "text/PageText.h"

namespace tsumugi::test {
namespace {

class ChoiceOpcodes : public ScriptFixture {};

constexpr const char* kChoiceScenario = R"(
        choices     "a", "b", "c"
        choose      1, 1, 1, 0, 0, 0, v40
        add         v41, 1
        .word       2
)";

TEST_F(ChoiceOpcodes, AChoiceMadeIsReplayedByARewindWithoutAPanel) {
    Load(kChoiceScenario);
    ClearRewindHistory();
    Run();
    ASSERT_EQ(g_AppState, APPSTATE_CHOICE);
    ASSERT_NE(ActiveChoicePanel(), nullptr);
    EXPECT_EQ(ActiveChoicePanel()->ItemCount(), 3);
    const uint32_t resume = g_Pc;

    // The player picks the third item; the pending instruction completes.
    g_ScreenResult = 3;
    Run();
    EXPECT_EQ(g_Vars[40], 3);
    EXPECT_EQ(g_Vars[41], 1);
    EXPECT_EQ(ActiveChoicePanel(), nullptr);
    ASSERT_EQ(RewindRecordCount(), 1);
    const RewindRecord& record = RewindRecordAt(kRewindRecordCount - 1);
    EXPECT_EQ(record.kind, 3);
    EXPECT_EQ(record.offset, resume + 2) << "the record continues after the instruction";

    // Replayed: the same instruction takes the record's choice and goes straight on.
    // The undefined opcode at the end stopped the machine; it starts again from the top.
    ClearTrace();
    g_ScriptStopped = 0;
    g_Vars[40] = 0;
    g_Pc = 0;
    g_RewindPos = kRewindRecordCount - 2;
    Run();
    EXPECT_EQ(g_Vars[40], 3);
    EXPECT_EQ(g_RewindPos, kRewindRecordCount - 1) << "the choice record was taken";
    EXPECT_EQ(OpOffsets(), (std::vector<uint32_t>{0, 10, 26, 32})) << "straight on past the choice";
    EXPECT_EQ(ActiveChoicePanel(), nullptr);
    EXPECT_TRUE(Events("screen").empty()) << "no panel while replaying";
    const auto replayed = Events("choice");
    ASSERT_EQ(replayed.size(), 1u);
    EXPECT_EQ(replayed[0]["what"], "replayed");
}

TEST_F(ChoiceOpcodes, TheItemWordsOf113DecideWhichItemsTheDigitKeysMayPick) {
    Load(R"(
        choices     "a", "b", "c", "d"
        choosekeys  1, 0, 0x101, 0, 1, 0, v40
        .word       2
    )");
    Run();
    ASSERT_EQ(g_AppState, APPSTATE_CHOICE_KEYS);
    // Only the low byte of each word counts: items 0 and 2 (0x101) are enabled, and item 4 beyond the
    // texts.
    EXPECT_EQ(g_ChoiceEnabled[0], 1);
    EXPECT_EQ(g_ChoiceEnabled[1], 0);
    EXPECT_EQ(g_ChoiceEnabled[2], 1);
    EXPECT_EQ(g_ChoiceEnabled[3], 0);
    EXPECT_EQ(g_ChoiceEnabled[4], 1);
    EXPECT_TRUE(ChoiceKey('2'));
    EXPECT_EQ(g_ScreenResult, 3);
    TakeDownChoicePanel();
}

TEST_F(ChoiceOpcodes, ThePickIsKeptInTheBacklogsChoiceEntry) {
    Load(R"(
        backlog     1
        choices     "a", "b"
        chooseall   v40
        .word       2
    )");
    Run();
    ASSERT_EQ(g_AppState, APPSTATE_CHOICE_KEYS);
    const BacklogEntry* entry = LastBacklogEntry();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->choice, kBacklogChoicePending);
    EXPECT_EQ(entry->lineCount, 2);
    EXPECT_TRUE(ChoiceKey('2'));
    EXPECT_EQ(LastBacklogEntry()->choice, 2);
    Run();
    EXPECT_EQ(g_Vars[40], 2);
}

TEST_F(ChoiceOpcodes, Opcode206BuildsItsPanelInTheChoiceFontAndEmptiesThePageText) {
    // The choice font of the layout table is 24 × 900 by default; the message font is set apart from it.
    Load(R"(
        font        1, 20, 400
        msg         "N0", "ページの文", "M"
        choices     "a", "b"
        choosefont  0, v40
        .word       2
    )");
    SetOptionValue(OptionKey::CCOLOR, 0x123456, 0);
    SetOptionValue(OptionKey::CCOLOR, 0x000001, 1);
    g_MessageRead = 1;
    Run();
    // The message waits for a click; the choice instructions follow it.
    Run();
    ASSERT_EQ(g_AppState, APPSTATE_CHOICE_KEYS);
    ChoicePanel* panel = ActiveChoicePanel();
    ASSERT_NE(panel, nullptr);
    const FontState& font = panel->Item(0).label.Font();
    EXPECT_EQ(font.kind, 0);
    EXPECT_EQ(font.height, g_ChoiceLayout[6]);
    EXPECT_EQ(font.weight, g_ChoiceLayout[7]);
    EXPECT_EQ(font.textColour, 0xFFFFFFu);
    EXPECT_EQ(font.shadowColour, 0x010101u);
    // Once the panel is up, the message font, the colour pair and the read state are as they were.
    EXPECT_EQ(g_MessageFont.kind, 1);
    EXPECT_EQ(g_MessageFont.height, 20);
    EXPECT_EQ(g_MessageFont.weight, 400);
    EXPECT_EQ(Option(OptionKey::CCOLOR, 0), 0x123456);
    EXPECT_EQ(Option(OptionKey::CCOLOR, 1), 0x000001);

    // The completion empties the page text and keeps the choice texts.
    g_PageText.SetLine(0, "ページの文");
    g_ScreenResult = 2;
    Run();
    EXPECT_EQ(g_Vars[40], 2);
    EXPECT_EQ(ActiveChoicePanel(), nullptr);
    EXPECT_TRUE(g_PageText.Empty());
    EXPECT_STREQ(g_ChoiceTexts[1].data(), "b");
}

}  // namespace
}  // namespace tsumugi::test
