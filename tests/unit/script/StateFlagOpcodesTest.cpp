// The scenario's switches for the player's commands, the menu switch, the replay caption, the end of a
// text effect, and the rewind instructions.
#include <gtest/gtest.h>

#include <string>

#include "ScriptFixture.h"
#include "app/Input.h"
#include "core/Menu.h"
#include "core/Settings.h"
#include "core/RewindHistory.h"
#include "core/ScenarioState.h"
#include "core/WaitState.h"

namespace tsumugi::test {
namespace {

// One row per assignment instruction: the mnemonic to assemble and the global that instruction
// writes.
struct FlagCase {
    const char* mnemonic;
    int32_t* flag;
};

class AssignedFlag : public ScriptFixture, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(AssignedFlag, TakesTheOperandAndCanBeClearedAgain) {
    const auto& c = GetParam();
    // e.g. "saveallow 3" then "saveallow 0"
    Load(std::string(c.mnemonic) + " 3\n.word 2\n" + c.mnemonic + " 0\n.word 2\n");
    Run();
    EXPECT_EQ(*c.flag, 3);
    Run();  // the stopped machine runs one instruction: the second assignment
    EXPECT_EQ(*c.flag, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AssignedFlag,
    ::testing::Values(FlagCase{"skipallow", &g_SkipAllowed}, FlagCase{"qsaveflag", &g_QuickSaveFlag},
                      FlagCase{"saveallow", &g_SaveAllowed}, FlagCase{"loadallow", &g_LoadAllowed},
                      FlagCase{"hideallow", &g_HideAllowed}, FlagCase{"gamestarted", &g_GameStarted},
                      FlagCase{"replaymode", &g_ReplayMode}),
    [](const auto& info) { return std::string(info.param.mnemonic); });

class StateFlagOpcodes : public ScriptFixture {};

TEST_F(StateFlagOpcodes, MenuSwitchEnablesTheMenuAndMarksQuitsAsTheScenarios) {
    Load("menu 0\nmenu 1\n");
    EnableMainMenu(true);
    // Step runs each instruction once outside the loop. menu 0 turns the menu off and sets
    // g_QuitByScript, and menu 1 reverses both.
    Step();
    EXPECT_EQ(g_MenuEnabled, 0);
    EXPECT_EQ(g_QuitByScript, 1);
    Step();
    EXPECT_EQ(g_MenuEnabled, 1);
    EXPECT_EQ(g_QuitByScript, 0);
}

TEST_F(StateFlagOpcodes, ReplayCaptionKeepsAtMost128Bytes) {
    const std::string longText(130, 'a');
    Load("caption \"short\"\ncaption \"" + longText + "\"\n");
    Step();
    EXPECT_STREQ(g_ReplayCaption.data(), "short");
    // The 130-byte caption is cut to 128 bytes, but g_Pc moves past the whole string, so the next
    // instruction is decoded from the right offset.
    Step();
    EXPECT_EQ(std::string(g_ReplayCaption.data()), std::string(128, 'a'));
    EXPECT_EQ(g_Pc, g_ScenarioImage.size()) << "the whole string is consumed";
}

TEST_F(StateFlagOpcodes, TextEffectEndResetsTheWaitingState) {
    Load("texteffectend\ntexteffectend2\n");
    g_WaitState = 5;
    // Both end instructions set g_WaitState to 0, whatever value it had.
    Step();
    EXPECT_EQ(g_WaitState, 0);
    g_WaitState = 7;
    Step();
    EXPECT_EQ(g_WaitState, 0);
}

TEST_F(StateFlagOpcodes, RewindClearEmptiesTheHistory) {
    Load("rewindclear\n");
    AppendRewindRecord(10, 98, 1);
    // Clearing drops the count and also zeroes the slots, so position 39 reads as empty
    // afterwards.
    Step();
    EXPECT_EQ(RewindRecordCount(), 0);
    EXPECT_EQ(RewindRecordAt(39).offset, 0u);
}

TEST_F(StateFlagOpcodes, RewindColoursHoldTheTextColoursWhileARewindRuns) {
    // rewindcolor text r, g, b, shadow r, g, b (low bytes count)
    Load("rewindcolor 0x101, 2, 3, 4, 5, 6\nset v1, 1\n.word 2\n");
    SetOptionValue(OptionKey::CCOLOR, 100, 0);
    SetOptionValue(OptionKey::CCOLOR, 200, 1);
    // Any g_RewindPos other than -2 here counts as a rewind in progress, so the colours replace
    // both CCOLOR options. Only the low byte of each operand counts: 0x101 gives 0x01, so the text
    // colour is 0x010203 and the shadow 0x040506.
    g_RewindPos = 20;
    Run();
    EXPECT_EQ(Option(OptionKey::CCOLOR, 0), 0x010203);
    EXPECT_EQ(Option(OptionKey::CCOLOR, 1), 0x040506);
}

TEST_F(StateFlagOpcodes, RewindColoursLeaveTheTextColoursAloneInNormalExecution) {
    Load("rewindcolor 1, 2, 3, 4, 5, 6\n.word 2\n");
    SetOptionValue(OptionKey::CCOLOR, 100, 0);
    SetOptionValue(OptionKey::CCOLOR, 200, 1);
    // Without a rewind, the CCOLOR options are left alone, but the text colour is still stored in
    // g_RewindColours[0] as 0x010203.
    Run();
    EXPECT_EQ(Option(OptionKey::CCOLOR, 0), 100);
    EXPECT_EQ(Option(OptionKey::CCOLOR, 1), 200);
    EXPECT_EQ(g_RewindColours[0], 0x010203);
}

}  // namespace
}  // namespace tsumugi::test
