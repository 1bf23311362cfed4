// The battle in a saved game: the statistics and damage table written into a save record's two battle
// fields and read back (nothing else of the record touched), the fight in progress as its own block,
// and damaged fields of either refused with a message while the battle stays as it was.  A fight taken
// back from the block goes on exactly as the one that was saved.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

#include "battle/BattleProgress.h"
#include "battle/BattleSaveFields.h"
#include "gfx/LittleEndian.h"
#include "save/SaveRecordLayout.h"

namespace tsumugi {
namespace {

// A state with a distinct value in every saved counter and damage value.
BattleState Marked() {
    // i * 2654435761u wraps in 32 bits and spreads the counters over the whole range. The damage
    // values are style * 10 + 1..3, so style 2 gets 21, 22 and 23.
    BattleState state;
    for (size_t i = 0; i < state.moveStatistics.size(); ++i)
        state.moveStatistics[i] = static_cast<uint32_t>(i * 2654435761u);
    for (int32_t style = 1; style <= kBattleStyles; ++style)
        SetDamageValues(state, style, style * 10 + 1, style * 10 + 2, style * 10 + 3);
    return state;
}

TEST(BattleSaveFields, RoundTripThroughARecordTouchingOnlyTheBattleFields) {
    // Every byte starts as 0xAB, so any write outside the two battle fields shows as a changed
    // byte.
    std::vector<uint8_t> record(kSaveRecordBytes, 0xAB);
    const BattleState saved = Marked();
    ASSERT_TRUE(WriteBattleFields(record, saved));
    const size_t first = SaveFieldOffset(SaveField::BattleStatistics);
    // The span runs from the statistics field to the end of the damage field, and every byte
    // before or after it is checked.
    const size_t end = SaveFieldOffset(SaveField::BattleDamage) + SaveFieldWidth(SaveField::BattleDamage);
    for (size_t i = 0; i < record.size(); ++i) {
        if (i < first || i >= end) {
            ASSERT_EQ(record[i], 0xAB) << "byte " << i << " outside the battle fields";
        }
    }
    // Style 2's d1 sits at the fifth value of the damage field.
    EXPECT_EQ(le::ReadS32(record.data() + SaveFieldOffset(SaveField::BattleDamage) + 16), 22);
    BattleState loaded;
    // Set beforehand to show that reading the fields leaves the step alone.
    loaded.step = 3;
    ASSERT_EQ(ReadBattleFields(record, loaded), "");
    EXPECT_EQ(loaded.moveStatistics, saved.moveStatistics);
    EXPECT_EQ(loaded.damageTable, saved.damageTable);
    EXPECT_EQ(loaded.step, 3) << "the record carries only the statistics and the damage table";
}

TEST(BattleSaveFields, DamagedFieldsAreRefusedAndChangeNothing) {
    struct Case {
        size_t size;
        int damageIndex;  // the damage value made negative, -1 none
        const char* message;
    };
    // A record one byte short, or empty, is refused by its size. A negative damage value is
    // refused by its style and slot: index 0 is d0 of style 1, and index 8 = (3 - 1) * 3 + 2 is d2
    // of style 3.
    for (const Case& c : {Case{kSaveRecordBytes - 1, -1, "not 156243"}, Case{0, -1, "holds 0 bytes"},
                          Case{kSaveRecordBytes, 0, "d0 of style 1 is negative"},
                          Case{kSaveRecordBytes, 8, "d2 of style 3 is negative"}}) {
        std::vector<uint8_t> record(kSaveRecordBytes, 0);
        BattleState other = Marked();
        // The record holds statistics of 7 everywhere, unlike Marked, so a partly applied read
        // would show in the comparisons below.
        other.moveStatistics.fill(7);
        WriteBattleFields(record, other);
        if (c.damageIndex >= 0)
            le::Write32(record.data() + SaveFieldOffset(SaveField::BattleDamage) + 4 * c.damageIndex,
                        static_cast<uint32_t>(-4));
        // Cut after writing, so the short cases still hold the written bytes up to their size.
        record.resize(c.size);
        BattleState state = Marked();
        const std::string error = ReadBattleFields(record, state);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(state.moveStatistics, Marked().moveStatistics);
        EXPECT_EQ(state.damageTable, Marked().damageTable);
    }
    // Writing into a 100-byte buffer is refused and leaves every byte 0.
    std::vector<uint8_t> shortRecord(100, 0);
    EXPECT_FALSE(WriteBattleFields(shortRecord, Marked()));
    EXPECT_EQ(shortRecord, std::vector<uint8_t>(100, 0));
}

// Like Fixed, but the caller owns the queue; once it is empty every draw is 0.
BattleRandom Sequence(std::shared_ptr<std::deque<int32_t>> values) {
    return [values](int32_t n) {
        const int32_t v = values->empty() ? 0 : values->front();
        if (!values->empty()) values->pop_front();
        return v % n;
    };
}

// Runs a fight to its end from `state`, answering each hint with `actions` in turn; the reports.
std::vector<std::array<int32_t, 5>> FightOn(BattleState& state, std::vector<int32_t> draws,
                                            std::vector<int32_t> actions) {
    BattleEffects none;
    BattleRules rules;
    rules.random = Sequence(std::make_shared<std::deque<int32_t>>(draws.begin(), draws.end()));
    std::vector<std::array<int32_t, 5>> reports;
    size_t next = 0;
    // Stops when the battle goes inactive, or after 200 steps if it never does.
    for (int i = 0; i < 200 && state.battleActive; ++i) {
        const BattleStepReport r = BattleStep(state, rules, none);
        EXPECT_EQ(r.error, "");
        reports.push_back({r.stepCode, r.enemyMove, r.result, state.hitPoints, state.stage});
        // The actions are reused in a cycle when the hints outnumber them.
        if (r.stepCode == 4) state.playerAction = actions[next++ % actions.size()];
    }
    return reports;
}

TEST(BattleProgress, AFightTakenBackFromItsBlockGoesOnAsTheSavedOne) {
    BattleState state = Marked();
    BattleEffects none;
    ASSERT_EQ(BattleBegin(state, 2, 2, none), "");
    // Seven steps in: the first exchange decided and lost (style 2, move 1, action 3).
    BattleRules rules;
    rules.random = Sequence(std::make_shared<std::deque<int32_t>>(std::deque<int32_t>{0}));
    // Draw 0 is style 2's move 1. Action 3 beats only 2, 8 and 9, so the exchange is lost for d0 +
    // stage = 21, leaving 79.
    for (int i = 0; i < 7; ++i) {
        BattleStep(state, rules, none);
        // The action is given when state.step is 5, before the exchange is decided.
        if (state.step == 5) state.playerAction = 3;
    }
    ASSERT_EQ(state.step, 15);
    ASSERT_EQ(state.hitPoints, 100 - 21);
    // The block carries the fight in progress and the record carries the statistics and damage
    // table; loaded needs both to match state.
    const std::vector<uint8_t> block = EncodeBattleProgress(state);
    std::vector<uint8_t> record(kSaveRecordBytes, 0);
    ASSERT_TRUE(WriteBattleFields(record, state));

    BattleState loaded;
    ASSERT_EQ(ReadBattleFields(record, loaded), "");
    ASSERT_EQ(DecodeBattleProgress(block, loaded), "");
    const std::vector<int32_t> draws = {70, 5, 99, 40, 0, 62, 30, 77, 12, 88, 50, 95, 3, 64};
    const std::vector<int32_t> actions = {1, 2, 3, 1, 1, 4, 2};
    // Both fights get the same draws and actions, so any field the block or record failed to carry
    // shows as a differing report.
    const auto expected = FightOn(state, draws, actions);
    const auto resumed = FightOn(loaded, draws, actions);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(resumed, expected);
    EXPECT_EQ(loaded.moveStatistics, state.moveStatistics);
    EXPECT_NE(expected.back()[2], 0) << "the fight ran to its end";
}

struct DamagedCase {
    size_t value;  // index of the value made bad (step 0, style 1, ... active 14)
    int32_t bad;
    const char* message;
};

class DamagedProgress : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedProgress, IsRefusedAndChangesNothing) {
    const DamagedCase& c = GetParam();
    BattleState running;
    BattleEffects none;
    ASSERT_EQ(BattleBegin(running, 1, 3, none), "");
    running.step = 3;
    running.stage = 1;
    running.hitPoints = 40;
    std::vector<uint8_t> block = EncodeBattleProgress(running);
    // The block's values start at byte 8, four bytes each, so value c.value is overwritten in
    // place with the bad number.
    le::Write32(block.data() + 8 + 4 * c.value, static_cast<uint32_t>(c.bad));
    BattleState state = Marked();
    // Copied first, so each field can be compared after the refused decode.
    const BattleState before = state;
    const std::string error = DecodeBattleProgress(block, state);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_EQ(state.step, before.step);
    EXPECT_EQ(state.style, before.style);
    EXPECT_EQ(state.stage, before.stage);
    EXPECT_EQ(state.hitPoints, before.hitPoints);
    EXPECT_EQ(state.battleActive, before.battleActive);
}

// Besides the ranges, the fields are checked against each other: an active battle may not sit at
// step 16, and an inactive one may not sit at step 3.
INSTANTIATE_TEST_SUITE_P(
    EachValue, DamagedProgress,
    ::testing::Values(DamagedCase{0, 17, "step 17 is outside 0..16"},
                      DamagedCase{0, 16, "running at step 16"}, DamagedCase{1, 0, "style 0 is outside 1..3"},
                      DamagedCase{1, 4, "style 4"}, DamagedCase{2, 4, "stage 4 is outside 0..3"},
                      DamagedCase{2, -1, "stage -1"}, DamagedCase{3, 10, "charge 10"},
                      DamagedCase{4, -5, "hit points -5 is outside 0..100"},
                      DamagedCase{4, 101, "hit points 101"}, DamagedCase{5, 0, "maximum hit points 0"},
                      DamagedCase{6, -1, "damage -1"}, DamagedCase{7, 11, "opponent move 11"},
                      DamagedCase{8, 5, "player action 5"}, DamagedCase{9, -1, "stages to win -1"},
                      DamagedCase{10, 6, "hint move 1 6"}, DamagedCase{13, 101, "hint percent 2 101"},
                      DamagedCase{14, 2, "active 2"}, DamagedCase{14, 0, "over at step 3"}));

TEST(BattleProgress, AShortOrForeignBlockIsRefused) {
    const std::vector<uint8_t> good = EncodeBattleProgress(BattleState{});
    std::vector<uint8_t> shortBlock(good.begin(), good.end() - 1);
    std::vector<uint8_t> foreign = good;
    foreign[0] = 'X';
    std::vector<uint8_t> newer = good;
    newer[4] = 2;
    BattleState state;
    // A block cut by one byte, a changed first tag byte and version 2 in byte 4 are each refused
    // with a message naming the size, tag or version.
    EXPECT_NE(DecodeBattleProgress(shortBlock, state).find("67 bytes"), std::string::npos);
    EXPECT_NE(DecodeBattleProgress(foreign, state).find("BATL"), std::string::npos);
    EXPECT_NE(DecodeBattleProgress(newer, state).find("version 2"), std::string::npos);
    EXPECT_EQ(DecodeBattleProgress(good, state), "") << "an idle battle is a valid block";
}

}  // namespace
}  // namespace tsumugi
