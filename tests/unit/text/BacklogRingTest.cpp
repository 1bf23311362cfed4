// The backlog ring as the message window fills it: one entry per page that printed text with its lines,
// voice, mark, speaker and face; the wrap after 200 pages; the entry of a list of choice texts and the
// choice made; and nothing recorded while recording is off or a rewind runs.
#include "text/BacklogRing.h"

#include <gtest/gtest.h>

#include "script/ScriptMachine.h"

namespace tsumugi {
namespace {

class Backlog : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetBacklog();
        g_RewindPos = -2;
        g_BacklogRecording = 1;
    }
    void TearDown() override {
        ResetBacklog();
        g_RewindPos = -2;
    }
    void Page(uint32_t offset, int lines) {
        RecordPageStart(offset);
        for (int i = 0; i < lines; ++i)
            RecordLine();
        RecordSpeaker(1, 1);
        RecordPageEnd(lines + 1);
    }
};

TEST_F(Backlog, APageFillsOneEntryAndTheRingAdvances) {
    RecordPageStart(0x120);
    RecordVoice("VA02", 3, 0x4000);  // the character code is the third and fourth characters
    RecordMark(2);
    RecordLine();
    RecordLine();
    RecordSpeaker(51, 1);
    RecordPageEnd(5);
    EXPECT_EQ(g_BacklogWriteIndex, 1);
    const BacklogEntry* e = LastBacklogEntry();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->offset, 0x120u);
    EXPECT_EQ(e->voiceClip, 0x4000u);
    EXPECT_EQ(e->voiceCode[0], '0');
    EXPECT_EQ(e->voiceCode[1], '2');
    EXPECT_EQ(e->voiceNumber, 3);
    EXPECT_EQ(e->lineCount, 2);
    EXPECT_EQ(e->itemIndex, 2) << "the mark, not the page end";
    EXPECT_EQ(e->speakerCode, 51);
    EXPECT_EQ(e->fontKind, 1);
    EXPECT_EQ(g_BacklogRing[1].voiceNumber, kBacklogNoVoice) << "the next entry is cleared";
}

TEST_F(Backlog, WithoutAMarkThePageStartsAtItsPageEnd) {
    Page(0x200, 1);
    EXPECT_EQ(LastBacklogEntry()->itemIndex, 2);
    EXPECT_EQ(LastBacklogEntry()->voiceNumber, kBacklogNoVoice);
}

TEST_F(Backlog, After200PagesTheRingWraps) {
    for (int i = 0; i < 199; ++i)
        Page(0x100 + i, 1);
    EXPECT_EQ(g_BacklogWrapped, 0);
    Page(0x999, 1);
    EXPECT_EQ(g_BacklogWriteIndex, 0);
    EXPECT_EQ(g_BacklogWrapped, 1);
    ASSERT_NE(LastBacklogEntry(), nullptr);
    EXPECT_EQ(LastBacklogEntry()->offset, 0x999u);
}

TEST_F(Backlog, ChoiceTextsGetAnEntryThatTheSameListReusesAndTheChoiceIsStored) {
    Page(0x300, 2);
    RecordChoiceTexts(0x340, 3);
    EXPECT_EQ(g_BacklogWriteIndex, 2);
    RecordChoiceTexts(0x340, 3);
    EXPECT_EQ(g_BacklogWriteIndex, 2) << "the same list again";
    const BacklogEntry* e = LastBacklogEntry();
    EXPECT_EQ(e->offset, 0x340u);
    EXPECT_EQ(e->lineCount, 3);
    EXPECT_EQ(e->choice, kBacklogChoicePending);
    RecordChoice(2);
    EXPECT_EQ(LastBacklogEntry()->choice, 2);
}

TEST_F(Backlog, NothingIsRecordedWhileRecordingIsOffOrARewindRuns) {
    g_BacklogRecording = 0;
    Page(0x400, 1);
    EXPECT_EQ(LastBacklogEntry(), nullptr);
    g_BacklogRecording = 1;
    g_RewindPos = 3;
    Page(0x400, 1);
    EXPECT_EQ(LastBacklogEntry(), nullptr);
    EXPECT_EQ(g_BacklogWriteIndex, 0);
}

TEST_F(Backlog, AMessageWithoutPageEndKeepsItsEntryOpenForTheNextMessage) {
    RecordPageStart(0x500);
    RecordLine();
    RecordPageStart(0x520);  // the next message: the entry goes on
    RecordLine();
    RecordPageEnd(3);
    EXPECT_EQ(LastBacklogEntry()->offset, 0x520u);
    EXPECT_EQ(LastBacklogEntry()->lineCount, 2);
}

}  // namespace
}  // namespace tsumugi
