// The smaller voice features: the four per-character voice settings, the random voice's picks and file
// names, and the system voices' desktop events and file names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "core/GameDefinition.h"
#include "core/ShellServices.h"
#include "sound/CharacterVoiceSettings.h"
#include "sound/RandomVoice.h"
#include "sound/SystemVoice.h"

namespace tsumugi {
namespace {

// ---- Per-character voice settings ----

TEST(CharacterVoiceSettings, AnIndexInsideTheTableSetsOnlyItsOwnValue) {
    // Reset first so every value not yet set reads 0; the inner check then expects 10 + other for
    // indexes up to the one just set and 0 past it, e.g. after setting index 1 the table is {10,
    // 11, 0, 0}.
    ResetCharacterVoiceSettings();
    for (int32_t index = 0; index < kCharacterVoiceSettingCount; ++index) {
        ASSERT_TRUE(SetCharacterVoiceSetting(index, 10 + index));
        for (int32_t other = 0; other < kCharacterVoiceSettingCount; ++other)
            EXPECT_EQ(g_CharacterVoiceSettings[static_cast<size_t>(other)], other <= index ? 10 + other : 0)
                << "after setting " << index;
    }
}

TEST(CharacterVoiceSettings, AnIndexOutsideTheTableIsRefusedAndChangesNothing) {
    ResetCharacterVoiceSettings();
    SetCharacterVoiceSetting(3, 9);
    // -1 and 4 sit just outside the four slots, and 65535 is far outside; after each refusal the
    // table must still hold only the 9 set at index 3.
    for (int32_t index : {-1, 4, 5, 65535}) {
        EXPECT_FALSE(SetCharacterVoiceSetting(index, 1)) << index;
        EXPECT_EQ(g_CharacterVoiceSettings, (std::array<int32_t, 4>{0, 0, 0, 9})) << index;
    }
}

// ---- Random voices ----

class RandomVoiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetRandomVoice();
        // A fixed generator and a full pool, as seeding from the clock would leave them.
        SeedCRand(12345);
        for (auto& entry : g_RandomPool)
            entry = CRand();
        // RandomVoiceFileName puts this prefix into the names it builds, so the expected names
        // below begin with KV.
        g_GameDef.m_sysVoicePrefix = "KV";
    }
};

TEST_F(RandomVoiceTest, KindsOneAndTwoPickALineOfEachOfTheFourSetsWithTheirKindAsLastNumber) {
    for (int32_t kind : {1, 2}) {
        std::set<int32_t> sets;
        // 200 draws per kind give each of the four sets room to turn up at least once; the fixed
        // seed makes the outcome repeat from run to run.
        for (int i = 0; i < 200; ++i) {
            const RandomVoicePick p = PickRandomVoice(kind);
            EXPECT_GE(p.a, 1);
            EXPECT_LE(p.a, 4);
            EXPECT_EQ(p.b, 0);
            EXPECT_EQ(p.c, kind);
            sets.insert(p.a);
        }
        EXPECT_EQ(sets.size(), 4u) << "every set is chosen now and then (kind " << kind << ")";
    }
}

TEST_F(RandomVoiceTest, KindThreeMostlyPicksAWordedLineAndSometimesTheSilentOne) {
    int silent = 0, worded = 0;
    for (int i = 0; i < 700; ++i) {
        const RandomVoicePick p = PickRandomVoice(3);
        EXPECT_EQ(p.b, 1);
        if (p.c == 0) {
            EXPECT_EQ(p.a, 0) << "the silent line belongs to no set";
            ++silent;
        } else {
            EXPECT_TRUE(p.c == 2 || p.c == 3) << p.c;
            EXPECT_GE(p.a, 1);
            EXPECT_LE(p.a, 3);
            ++worded;
        }
    }
    // One in seven is silent: about 100 of 700.
    EXPECT_GT(silent, 50);
    // The bounds leave room on both sides of the expected count, so the check does not tie the
    // test to one exact number.
    EXPECT_LT(silent, 160);
    EXPECT_EQ(silent + worded, 700);
}

TEST_F(RandomVoiceTest, OtherKindsReplayTheSetOfKindsOneAndTwoWithThePreviousNumbers) {
    const RandomVoicePick kept = PickRandomVoice(2);
    // Kind 3 leaves its B and C but not its A.
    RandomVoicePick third;
    // Silent picks are drawn again until a worded one comes, so the B and C compared below come
    // from a worded kind-3 pick.
    do
        third = PickRandomVoice(3);
    while (third.c == 0);
    // 0, 4 and 9 stand for kinds other than 1 to 3: each must return the A of the last kind-2 pick
    // together with the B and C of the last worded kind-3 pick.
    for (int32_t kind : {0, 4, 9}) {
        const RandomVoicePick p = PickRandomVoice(kind);
        EXPECT_EQ(p.a, kept.a) << kind;
        EXPECT_EQ(p.b, third.b) << kind;
        EXPECT_EQ(p.c, third.c) << kind;
    }
}

TEST_F(RandomVoiceTest, TheFileNameHasOneDigitForTheSetAndTwoForEachNumber) {
    // Set 2, B 1 and C 3 become 2, 01 and 03 after the prefix, giving KV20103.
    EXPECT_EQ(RandomVoiceFileName({2, 1, 3}), "VoiceS\\KV20103.wav");
    EXPECT_EQ(RandomVoiceFileName({4, 0, 1}), "VoiceS\\KV40001.wav");
    EXPECT_EQ(RandomVoiceFileName({0, 1, 0}), "VoiceS\\KV00100.wav");
}

// ---- System voices ----

struct SystemVoiceEventCase {
    int32_t group;
    int32_t number;
    std::vector<std::string> events;
};

TEST(SystemVoice, EachGroupAndNumberSoundsForItsDesktopEvent) {
    const SystemVoiceEventCase cases[] = {
        {0, 1, {"SystemStart"}},
        {0, 6, {"Close"}},
        {1, 1, {"SystemHand"}},
        {1, 5, {".Default"}},
        // The restore voice sounds for both directions.
        {1, 6, {"RestoreUp", "RestoreDown"}},
        {2, 2, {"Maximize"}},
        {2, 3, {"EmptyRecycleBin"}},
        // The rest of group 2 has no event: the voice is only copied.
        {2, 4, {}},
        {2, 6, {}},
        // Outside the table: nothing, never a read past it.
        {3, 1, {}},
        {-1, 1, {}},
        {0, 0, {}},
        {0, 7, {}},
    };
    // Events are compared as ordered lists, so the restore voice must give RestoreUp before
    // RestoreDown.
    for (const auto& c : cases)
        EXPECT_EQ(SystemVoiceEvents(c.group, c.number), c.events) << c.group << "/" << c.number;
}

TEST(SystemVoice, TheFileLiesInTheDataFolderAndIsNumberedAcrossTheGroups) {
    g_GameDef.m_dataName = "GAME";
    g_GameDef.m_sysVoicePrefix = "KV";
    // The three cases fit a file number of group × 6 + number after a fixed 02, with the first
    // argument as the digit after the prefix: group 1, number 2 gives 08, and group 2, number 6
    // gives 18.
    EXPECT_EQ(SystemVoiceFileName(0, 0, 1), "GAME\\SYSVOICE\\KV00201.wav");
    EXPECT_EQ(SystemVoiceFileName(3, 1, 2), "GAME\\SYSVOICE\\KV30208.wav");
    EXPECT_EQ(SystemVoiceFileName(9, 2, 6), "GAME\\SYSVOICE\\KV90218.wav");
}

TEST(SystemVoice, TheUserSoundFolderFollowsTheEnvironment) {
    // Both variables are saved first because the test changes the process environment that later
    // tests share.
    const char* home = std::getenv("HOME");
    const char* data = std::getenv("XDG_DATA_HOME");
    const std::string keptHome = home ? home : "", keptData = data ? data : "";
    ::setenv("TSUMUGI_SOUND_DIR", "/tmp/own-sounds", 1);
    // Three sources are tried in order: TSUMUGI_SOUND_DIR as it stands, then XDG_DATA_HOME with
    // /sounds added, then HOME with /.local/share/sounds added; each step unsets the source before
    // it so the next one is reached.
    EXPECT_EQ(UserSoundFolder(), "/tmp/own-sounds");
    ::unsetenv("TSUMUGI_SOUND_DIR");
    ::setenv("XDG_DATA_HOME", "/tmp/data-home", 1);
    EXPECT_EQ(UserSoundFolder(), "/tmp/data-home/sounds");
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", "/tmp/home", 1);
    EXPECT_EQ(UserSoundFolder(), "/tmp/home/.local/share/sounds");
    ::setenv("HOME", keptHome.c_str(), 1);
    // HOME has just been set back to its saved value; XDG_DATA_HOME is set again only if it was
    // set before the test.
    if (data) ::setenv("XDG_DATA_HOME", keptData.c_str(), 1);
}

}  // namespace
}  // namespace tsumugi
