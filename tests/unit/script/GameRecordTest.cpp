// The save record of the game in progress: each field lands at the offset and width the record layout
// gives (offsets written out here, not taken from the layout table), fields the engine does not keep
// pass through a load and the next save unchanged, and records that do not fit the scenario are refused.
#include "script/GameRecord.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/AppState.h"
#include "core/GameDefinition.h"
#include "core/RewindHistory.h"
#include "core/ScriptState.h"
#include "core/Settings.h"
#include "gfx/LayerRecord.h"
#include "platform/ShiftJis.h"
#include "sound/MusicChannel.h"
#include "sound/SoundEffects.h"
#include "sound/VoiceEffects.h"
#include "support/EngineFixture.h"
#include "text/BacklogRing.h"
#include "text/MessageItems.h"
#include "text/PageText.h"

namespace tsumugi {
namespace {

uint32_t At(const std::vector<uint8_t>& r, size_t offset, size_t width) {
    uint32_t v = 0;
    for (size_t i = 0; i < width; ++i)
        v |= static_cast<uint32_t>(r.at(offset + i)) << (8 * i);
    return v;
}

std::string TextAt(const std::vector<uint8_t>& r, size_t offset, size_t width) {
    const char* p = reinterpret_cast<const char*>(r.data() + offset);
    return std::string(p, strnlen(p, width));
}

class GameRecord : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        g_ScenarioImage.assign(4000, 0);
    }
};

TEST_F(GameRecord, EveryKeptFieldLandsAtItsOffset) {
    g_GameDef.m_saveName1 = "FIRSTNAME-IS-LONGER";
    g_Vars[0] = 0x1234;
    g_Vars[1023] = 0xBEEF;
    g_CallStack[0] = 0x0100;
    g_CallStack[127] = 0x0ABC;
    g_CallDepth = 2;
    g_Pc = 0x0222;
    g_MessageOffset = 0x0200;
    g_PendingOpcode = 70;
    g_PendingItemCount = 5;
    g_PendingItemIndex = 3;
    g_CurrentMessage = 4711;
    SetAppState(APPSTATE_SCRIPT_STOP);
    g_SeCurrent = 12;
    g_MusicTrack = 7;
    g_SeLoops = 255;
    g_MusicLoops = 1;
    g_VseCurrent = 3;
    g_VseLoops = 2;
    g_PageText.SetLine(0, "first line");
    g_PageText.SetLine(3, "last line");
    g_SpeakerIndex = 9;
    SetField(g_LayerRecords[kBackgroundRecord].tag, "BG01");
    g_BackgroundDimmed = 1;
    AppendRewindRecord(0x0300, REWIND_CONDITION, 1);
    g_RewindPos = -2;
    g_BacklogRing[0].offset = 0x0400;
    g_BacklogWriteIndex = 1;
    g_VisitCounts[2047] = 0x01020304;
    SetCutInName("CG\\CUT01");
    g_CutInY = 40;
    g_CutInHeight = 200;
    g_StandardX = {-1, -2, 3, 4, 5};

    // A comment ending in two-byte characters is cut to leave its NUL, between two characters.
    const std::string comment = "ABCDEFGHIJKLMNOPQRSTU" + platform::Utf8ToSjis("あいう");
    const std::vector<uint8_t> thumb(kThumbnailBytes, 0x5A);
    const auto r = BuildGameRecord({2026, 12, 14, 5, 7}, comment, thumb);
    ASSERT_EQ(r.size(), 156243u);

    EXPECT_EQ(r[0], 0x5A);
    EXPECT_EQ(r[69119], 0x5A);
    struct Field {
        const char* name;
        size_t offset, width;
        uint32_t expected;
    };
    const Field fields[] = {
        {"year", 69120, 2, 2026},
        {"month", 69122, 2, 12},
        {"day", 69124, 2, 14},
        {"hour", 69126, 2, 5},
        {"minute", 69128, 2, 7},
        {"variable 0", 69320, 2, 0x1234},
        {"variable 1023", 69320 + 2046, 2, 0xBEEF},
        {"call stack 0", 71368, 4, 0x0100},
        {"call stack 127", 71368 + 508, 4, 0x0ABC},
        {"call depth", 71884, 1, 2},
        {"resume position", 71885, 4, 0x0222},
        {"message start", 71889, 4, 0x0200},
        {"pending opcode", 71893, 4, 70},
        {"item count", 71897, 4, 5},
        {"item index", 71901, 4, 3},
        {"message number", 71905, 4, 4711},
        {"AppState", 71909, 1, APPSTATE_SCRIPT_STOP},
        {"sound effect", 71919, 4, 12},
        {"music track", 71923, 4, 7},
        {"sound effect loops", 71927, 4, 255},
        {"music loops", 71931, 4, 1},
        {"voice effect", 71935, 4, 3},
        {"voice effect loops", 71939, 4, 2},
        {"speaker", 72368, 1, 9},
        {"layer value", 73891, 4, 1},
        {"first rewind record's offset", 73895 + 39 * 1692, 4, 0x0300},
        {"first rewind record's kind", 73895 + 39 * 1692 + 4, 1, static_cast<uint32_t>(REWIND_CONDITION)},
        {"rewind position", 141575, 4, static_cast<uint32_t>(-2)},
        {"backlog entry 0", 141583, 4, 0x0400},
        {"backlog write index", 141583 + 4000, 4, 1},
        {"last visit counter", 145799 + 8188, 4, 0x01020304},
        {"overlay y", 154251, 4, 40},
        {"overlay height", 154255, 4, 200},
        {"standard position 1", 155827, 4, static_cast<uint32_t>(-1)},
        {"standard position 5", 155827 + 16, 4, 5},
    };
    for (const Field& f : fields)
        EXPECT_EQ(At(r, f.offset, f.width), f.expected) << f.name;
    // 21 bytes and one character fit with the NUL; one byte more and that character is left out whole.
    EXPECT_EQ(TextAt(r, 69130, 24), "ABCDEFGHIJKLMNOPQRSTU" + platform::Utf8ToSjis("あ"));
    const auto longer = BuildGameRecord({}, "ABCDEFGHIJKLMNOPQRSTUV" + platform::Utf8ToSjis("あいう"), thumb);
    EXPECT_EQ(TextAt(longer, 69130, 24), "ABCDEFGHIJKLMNOPQRSTUV");
    EXPECT_EQ(TextAt(r, 69286, 17), "FIRSTNAME-IS-LON");
    EXPECT_EQ(TextAt(r, 71980, 96), "first line");
    EXPECT_EQ(TextAt(r, 71980 + 3 * 96, 96), "last line");
    EXPECT_EQ(TextAt(r, 72371 + 3 * 380 + 4, 16), "BG01");
    EXPECT_EQ(TextAt(r, 153991, 260), "CG\\CUT01");
}

TEST_F(GameRecord, RecordsThatDoNotFitTheScenarioAreRefused) {
    g_CurrentMessage = 5;
    g_Pc = 100;
    const auto good = BuildGameRecord({2026, 1, 1, 0, 0}, "", {});
    std::string problem;
    ASSERT_TRUE(CheckGameRecord(good, problem)) << problem;

    struct Case {
        const char* label;
        size_t offset, width;
        uint32_t value;
        const char* says;
    };
    const Case cases[] = {
        {"empty slot", 69122, 2, 0, "empty"},
        {"call depth past the stack", 71884, 1, 129, "call depth"},
        {"return position outside", 71884, 1, 1, "return position"},
        {"resume outside the scenario", 71885, 4, 4000, "resume position"},
        {"pending opcode that never waits", 71893, 4, 1, "pending opcode"},
        {"pending opcode past the table", 71893, 4, 70000, "pending opcode"},
        {"message number", 71905, 4, 0x10000, "message number"},
        {"rewind position", 141575, 4, 40, "rewind position"},
        {"backlog write index", 141583 + 4000, 4, 200, "backlog"},
    };
    for (const Case& c : cases) {
        auto bad = good;
        for (size_t i = 0; i < c.width; ++i)
            bad[c.offset + i] = static_cast<uint8_t>(c.value >> (8 * i));
        // The return position refused is the first entry, which the scenario image does not reach.
        if (std::string(c.label) == "return position outside") bad[71368 + 1] = 0x40;
        problem.clear();
        EXPECT_FALSE(CheckGameRecord(bad, problem)) << c.label;
        EXPECT_NE(problem.find(c.says), std::string::npos) << c.label << ": " << problem;
    }
    EXPECT_FALSE(CheckGameRecord(std::span(good).first(1000), problem));
}

TEST_F(GameRecord, FieldsTheEngineDoesNotKeepPassThroughUnchanged) {
    g_Pc = 10;
    auto loaded = BuildGameRecord({2026, 1, 1, 0, 0}, "", {});
    // Scene title, second position and the opaque blocks.
    for (const size_t offset : {69158u, 71880u, 72364u, 145783u})
        loaded[offset] = 0xA5;
    RestoreGameRecord(loaded);
    const auto saved = BuildGameRecord({2026, 1, 1, 0, 0}, "", {});
    for (const size_t offset : {69158u, 71880u, 72364u, 145783u})
        EXPECT_EQ(saved[offset], 0xA5) << offset;
    ResetGameRecord();
    const auto fresh = BuildGameRecord({2026, 1, 1, 0, 0}, "", {});
    EXPECT_EQ(fresh[69158], 0);
}

// A load stops the voice effect of the game left behind when the record has none.
TEST_F(GameRecord, ALoadStopsTheVoiceEffectOfTheGameLeftBehind) {
    const auto record = BuildGameRecord({2026, 1, 1, 0, 0}, "", {});  // no voice effect in it
    g_VseCurrent = g_VseRequested = 7;
    g_VseLoops = g_VseRequestedLoops = 255;
    RestoreGameRecord(record);
    EXPECT_EQ(g_VseCurrent, 0);
    EXPECT_EQ(g_VseLoops, 0);
    EXPECT_EQ(g_VseRequested, 0);
}

// The installation variant decides whether an unset music switch comes back on after a load.
struct MusicRuleCase {
    int option, bgm, voice, expectBgm;
};

class GameRecordMusicRule : public GameRecord, public ::testing::WithParamInterface<MusicRuleCase> {};

TEST_P(GameRecordMusicRule, AnUnsetMusicSwitchIsTurnedOnByTheVariant) {
    const MusicRuleCase& c = GetParam();
    const auto record = BuildGameRecord({2026, 1, 1, 0, 0}, "", {});
    SetOptionValue(OptionKey::OPTION, c.option);
    SetOptionValue(OptionKey::BGM, c.bgm);
    SetOptionValue(OptionKey::VOICE, c.voice);
    RestoreGameRecord(record);
    EXPECT_EQ(Option(OptionKey::BGM), c.expectBgm);
}

INSTANTIATE_TEST_SUITE_P(Table, GameRecordMusicRule,
                         ::testing::Values(MusicRuleCase{1, 0, 1, 1}, MusicRuleCase{1, 2, 0, 2},
                                           MusicRuleCase{2, 0, 0, 1}, MusicRuleCase{2, 0, 1, 0},
                                           MusicRuleCase{0, 0, 0, 0}, MusicRuleCase{3, 0, 0, 0}));

// The battle's statistics (from 155847) and damage table (from 156207) come back through the battle; a
// negative damage value refuses the whole record before anything changes.
TEST_F(GameRecord, BattleFieldsComeBackThroughTheBattleAndANegativeDamageIsRefused) {
    g_Pc = 10;
    auto loaded = BuildGameRecord({2026, 1, 1, 0, 0}, "", {});
    loaded[155847] = 0xA5;
    loaded[156207 + 4] = 7;
    std::string problem;
    ASSERT_TRUE(CheckGameRecord(loaded, problem)) << problem;
    RestoreGameRecord(loaded);
    const auto saved = BuildGameRecord({2026, 1, 1, 0, 0}, "", {});
    EXPECT_EQ(saved[155847], 0xA5);
    EXPECT_EQ(saved[156207 + 4], 7);

    auto bad = loaded;
    bad[156242] = 0x80;  // the last damage value's top byte: negative
    EXPECT_FALSE(CheckGameRecord(bad, problem));
    EXPECT_NE(problem.find("battle"), std::string::npos) << problem;
}

}  // namespace
}  // namespace tsumugi
