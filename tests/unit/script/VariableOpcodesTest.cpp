// The variable instructions run by the machine: arithmetic, the largest of a range, random numbers,
// visit counters, global flags and the start mode.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ScriptFixture.h"
#include "core/ShellServices.h"
#include "save/GlobalFlags.h"
#include "core/RewindHistory.h"
#include "core/ScenarioState.h"

namespace tsumugi::test {
namespace {

using VarList = std::vector<std::pair<int, uint16_t>>;

// One table row: an instruction, the variables written before the run and the variables checked
// after it. A variable not listed in after is not checked.
struct ArithmeticCase {
    const char* name;
    const char* source;  // one instruction; the scenario stops on the undefined opcode after it
    VarList before;
    VarList after;
};

// The name lambda given to INSTANTIATE_TEST_SUITE_P turns each row into a test named after its
// name field.
class Arithmetic : public ScriptFixture, public ::testing::WithParamInterface<ArithmeticCase> {};

TEST_P(Arithmetic, LeavesTheVariablesAsExpected) {
    const auto& c = GetParam();
    Load(std::string(c.source) + "\n.word 2\n");
    for (const auto& [index, value] : c.before)
        g_Vars[index] = value;
    Run();
    // Exactly one stop, for opcode 2, shows the instruction neither stopped the machine itself nor
    // skipped past the word that follows it.
    ASSERT_EQ(Events("stop").size(), 1u);
    EXPECT_EQ(Events("stop")[0].value("reason", ""), "undefined opcode 2");
    // For MaxOf, v10..v13 hold 3, 7, 7, 2, so v30 gets 2, the 1-based position of the first 7, and
    // v31 gets 7. TopTwoTies on the same values gives best 2 and second 3, the later 7.
    // TopTwoOfOne writes 0 into v31 although it held 8.
    for (const auto& [index, value] : c.after)
        EXPECT_EQ(g_Vars[index], value) << "v" << index;
}

// Results are 16-bit unsigned: 0x8002 + 0x7FFF = 0x10001 keeps 1, 300 * 300 = 90000 = 0x15F90
// keeps 0x5F90, and 0xFFFF mod 10 = 5. A subtraction below zero stops at 0 instead of wrapping,
// and a zero divisor leaves the value.
INSTANTIATE_TEST_SUITE_P(
    Table, Arithmetic,
    ::testing::Values(
        ArithmeticCase{"SetConstant", "set v1, 300", {{1, 7}}, {{1, 300}}},
        ArithmeticCase{"SetVariable", "set v1, v2", {{2, 0xBEEF}}, {{1, 0xBEEF}, {2, 0xBEEF}}},
        ArithmeticCase{"AddVariable", "add v1, v2", {{1, 10}, {2, 32}}, {{1, 42}}},
        ArithmeticCase{"AddWrapsAround", "add v1, 1", {{1, 0xFFFF}}, {{1, 0}}},
        ArithmeticCase{"AddLargestConstant", "add v1, 0x7FFF", {{1, 0x8002}}, {{1, 1}}},
        ArithmeticCase{"SubtractFloorsAtZero", "sub v1, 7", {{1, 5}}, {{1, 0}}},
        ArithmeticCase{"SubtractToZero", "sub v1, 5", {{1, 5}}, {{1, 0}}},
        ArithmeticCase{"Subtract", "sub v1, 2", {{1, 5}}, {{1, 3}}},
        ArithmeticCase{"SubtractIsUnsigned", "sub v1, 1", {{1, 0x8000}}, {{1, 0x7FFF}}},
        ArithmeticCase{"MultiplyWrapsAround", "mul v1, 2", {{1, 0x8001}}, {{1, 2}}},
        ArithmeticCase{"MultiplyVariable", "mul v1, v2", {{1, 300}, {2, 300}}, {{1, 0x5F90}}},
        ArithmeticCase{"Divide", "div v1, 7", {{1, 100}}, {{1, 14}}},
        ArithmeticCase{"DivideIsUnsigned", "div v1, 2", {{1, 0xFFFF}}, {{1, 0x7FFF}}},
        ArithmeticCase{"DivideByZeroKeepsTheValue", "div v1, v2", {{1, 100}}, {{1, 100}}},
        ArithmeticCase{"Remainder", "mod v1, 7", {{1, 100}}, {{1, 2}}},
        ArithmeticCase{"RemainderIsUnsigned", "mod v1, 10", {{1, 0xFFFF}}, {{1, 5}}},
        ArithmeticCase{"RemainderByZeroKeepsTheValue", "mod v1, 0", {{1, 100}}, {{1, 100}}},
        // maxof first, n, index, max: the first of equal values wins.
        ArithmeticCase{
            "MaxOf", "maxof v10, 4, v30, v31", {{10, 3}, {11, 7}, {12, 7}, {13, 2}}, {{30, 2}, {31, 7}}},
        ArithmeticCase{
            "MaxOfAllEqual", "maxof v10, 3, v30, v31", {{10, 5}, {11, 5}, {12, 5}}, {{30, 1}, {31, 5}}},
        ArithmeticCase{"MaxOfIsUnsigned",
                       "maxof v10, 2, v30, v31",
                       {{10, 0x7FFF}, {11, 0x8000}},
                       {{30, 2}, {31, 0x8000}}},
        ArithmeticCase{
            "MaxOfNothing", "maxof v10, 0, v30, v31", {{10, 9}, {30, 4}, {31, 4}}, {{30, 0}, {31, 0}}},
        ArithmeticCase{
            "MaxOfLastVariable", "maxof v1022, 2, v30, v31", {{1022, 1}, {1023, 2}}, {{30, 2}, {31, 2}}},
        // top2 first, n, best, second: positions, ties keep the earlier.
        ArithmeticCase{
            "TopTwoTies", "top2 v10, 4, v30, v31", {{10, 3}, {11, 7}, {12, 7}, {13, 2}}, {{30, 2}, {31, 3}}},
        ArithmeticCase{
            "TopTwoFirstTwoEqual", "top2 v10, 2, v30, v31", {{10, 4}, {11, 4}}, {{30, 1}, {31, 2}}},
        ArithmeticCase{
            "TopTwoPushesBestDown", "top2 v10, 3, v30, v31", {{10, 1}, {11, 2}, {12, 9}}, {{30, 3}, {31, 2}}},
        ArithmeticCase{"TopTwoLaterSecond",
                       "top2 v10, 4, v30, v31",
                       {{10, 9}, {11, 1}, {12, 2}, {13, 5}},
                       {{30, 1}, {31, 4}}},
        ArithmeticCase{"TopTwoOfOne", "top2 v10, 1, v30, v31", {{10, 6}, {31, 8}}, {{30, 1}, {31, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

class VariableOpcodes : public ScriptFixture {};

TEST_F(VariableOpcodes, DivisionByZeroIsTracedAndChangesNothing) {
    // div v1, v2 with v2 = 0, then mod v3, 0
    Load("div v1, v2\nmod v3, 0\n.word 2\n");
    // Non-zero starting values show that neither zero division writes its target.
    g_Vars[1] = 100;
    g_Vars[3] = 9;
    Run();
    const auto events = Events("divzero");
    ASSERT_EQ(events.size(), 2u);
    // Each event names its instruction's opcode (154 for div, 156 for mod), its offset and the
    // variable it would have written. The div comes first, at offset 0.
    EXPECT_EQ(events[0]["opcode"], 154);
    EXPECT_EQ(events[0]["offset"], 0);
    EXPECT_EQ(events[0]["var"], 1);
    EXPECT_EQ(events[1]["opcode"], 156);
    EXPECT_EQ(events[1]["var"], 3);
    EXPECT_EQ(g_Vars[1], 100);
    EXPECT_EQ(g_Vars[3], 9);
    // The run goes on past both divisions to the undefined opcode, so a zero divisor is traced but
    // does not stop the machine.
    EXPECT_FALSE(Events("stop").empty());
}

TEST_F(VariableOpcodes, WhileRewindingOnlyAssignmentChangesVariables) {
    // Each instruction would change v1 (= 10) or v2 in normal execution.
    Load(R"(
        add v1, 5
        sub v1, 5
        mul v1, 3
        div v1, 2
        mod v1, 3
        set v2, 77
        .word 2
    )");
    g_Vars[1] = 10;
    // With g_RewindPos set the run replays: set still writes v2, while the other five instructions
    // leave v1 alone.
    g_RewindPos = 0;
    Run();
    // In normal execution v1 would go 10, 15, 10, 30, 15 and end at 0, so 10 here shows none of
    // the five instructions wrote it.
    EXPECT_EQ(g_Vars[1], 10);
    EXPECT_EQ(g_Vars[2], 77);
}

// Every entry of the random pool holds the same value, so whichever entry a draw takes, Random(n) is
// that value mod n.
void FillRandomPool(int32_t value) {
    g_RandomPool.fill(value);
    // A fixed seed for the C library generator keeps anything it draws the same from run to run.
    SeedCRand(12345);
}

// chance goes into v1 before the run, and expected is v2 after it.
struct ChanceCase {
    uint16_t chance;
    uint16_t expected;
};

class ChanceTest : public ScriptFixture, public ::testing::WithParamInterface<ChanceCase> {};

TEST_P(ChanceTest, IsOneWhenTheDrawIsBelowTheChance) {
    // chance v1, v2: v2 = 1 when Random(100) (37 here) < v1
    Load("chance v1, v2\n.word 2\n");
    // 137 mod 100 is 37, the draw every case compares against.
    FillRandomPool(137);
    g_Vars[1] = GetParam().chance;
    // v2 starts at 5 so that an expected 0 is a value the instruction wrote.
    g_Vars[2] = 5;
    Run();
    EXPECT_EQ(g_Vars[2], GetParam().expected);
}

// 37 is not below 37, so it gives 0, and 38 gives 1. 0xFFFF also gives 1, so the chance is
// compared unsigned; a signed -1 would give 0.
INSTANTIATE_TEST_SUITE_P(Table, ChanceTest,
                         ::testing::Values(ChanceCase{0, 0}, ChanceCase{37, 0}, ChanceCase{38, 1},
                                           ChanceCase{100, 1}, ChanceCase{0xFFFF, 1}));

TEST_F(VariableOpcodes, RandomIsOneToNAndKeptInTheRewindRecord) {
    // random 10, v5: Random(10) + 1 = 37 mod 10 + 1
    Load("random 10, v5\n.word 2\n");
    // With every entry 37, the result is 37 mod 10 + 1 = 8.
    FillRandomPool(37);
    Run();
    EXPECT_EQ(g_Vars[5], 8);
    ASSERT_EQ(RewindRecordCount(), 1);
    // The record's kind holds the drawn result, 8, the value a replay gives back.
    EXPECT_EQ(RewindRecordAt(39).kind, 8);
    EXPECT_EQ(RewindRecordAt(39).offset, 6u);  // after the instruction
}

TEST_F(VariableOpcodes, RandomWhileRewindingTakesTheRecordsKindAsASignedByte) {
    Load("random 10, v5\nrandom 10, v6\n.word 2\n");
    // Records for the two instructions, at offsets 6 and 12, with kinds 3 and -2.
    AppendRewindRecord(6, 3);
    AppendRewindRecord(12, -2);
    g_RewindPos = 37;
    Run();
    EXPECT_EQ(g_Vars[5], 3);
    // The kind -2 is sign-extended, giving 0xFFFE rather than 254.
    EXPECT_EQ(g_Vars[6], 0xFFFE);
    // Each replayed draw moves g_RewindPos on by one, so 37 becomes 39.
    EXPECT_EQ(g_RewindPos, 39);
    EXPECT_EQ(RewindRecordCount(), 2) << "a replay writes no records";
}

struct RandomOfFourCase {
    const char* name;
    // previous is put into g_PrevRandom before the run.
    int32_t previous;
    bool flag85;
    int expected;  // 0: any value but the previous one
};

class RandomOfFour : public ScriptFixture, public ::testing::WithParamInterface<RandomOfFourCase> {};

TEST_P(RandomOfFour, FollowsThePreviousResultAndFlag85) {
    const auto& c = GetParam();
    // random4 v3; Random(4) + 1 = 37 mod 4 + 1 = 2 while the pool is untouched
    Load("random4 v3\n.word 2\n");
    // With every entry 37, a draw gives 37 mod 4 + 1 = 2.
    FillRandomPool(37);
    g_PrevRandom = c.previous;
    if (c.flag85) SetGlobalFlag(85);
    // A copy of the pool, compared after the run to show whether any draw touched it.
    const auto poolBefore = g_RandomPool;
    Run();
    if (c.expected != 0) {
        EXPECT_EQ(g_Vars[3], c.expected);
    } else {
        // A redraw from a pool of equal entries would repeat 2, so only the range and the
        // difference from previous are checked.
        EXPECT_NE(g_Vars[3], c.previous);
        EXPECT_GE(g_Vars[3], 1);
        EXPECT_LE(g_Vars[3], 4);
    }
    // The result is also kept as the previous value for the next call.
    EXPECT_EQ(g_PrevRandom, g_Vars[3]);
    if (c.previous == 0 && !c.flag85) {
        EXPECT_EQ(g_RandomPool, poolBefore) << "the first result is not drawn";
    }
}

// FirstIsOne gives 1 without a draw. A previous of 1 keeps the drawn 2. A previous of 2 with flag
// 85 clear forces another value. With flag 85 set, the draw of 2 stays even when it repeats, and
// even the first call draws.
INSTANTIATE_TEST_SUITE_P(Table, RandomOfFour,
                         ::testing::Values(RandomOfFourCase{"FirstIsOne", 0, false, 1},
                                           RandomOfFourCase{"DrawDiffersFromPrevious", 1, false, 2},
                                           RandomOfFourCase{"RedrawsTheSameValue", 2, false, 0},
                                           RandomOfFourCase{"Flag85AllowsARepeat", 2, true, 2},
                                           RandomOfFourCase{"Flag85DrawsEvenTheFirst", 0, true, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VariableOpcodes, RandomOfFourNeverRepeatsItself) {
    // A loop of 300 draws: v3 is compared with the previous result kept in v4.
    Load(R"(
    again:
        set v4, v3
        random4 v3
        if v3 == v4
        jump differs
        .word 2                 ; the same value twice: stop here
    differs:
        add v5, 1
        if v5 < 300
        jump done
        jump again
    done:
        .word 2
    )");
    Run();
    // v5 reaches 300 only if every pass reaches differs, so each of the 300 results differed from
    // the one before it.
    EXPECT_EQ(g_Vars[5], 300);
}

// message is the counter's number, and expectedKind is the rewind record's kind, stored as a
// signed byte.
struct VisitCase {
    uint16_t message;
    uint32_t count;
    uint16_t expectedVar;
    int8_t expectedKind;
};

class VisitCount : public ScriptFixture, public ::testing::WithParamInterface<VisitCase> {};

TEST_P(VisitCount, ReadsTheCounterAndRecordsItsLowBytePlus100) {
    const auto& c = GetParam();
    Load("visits " + std::to_string(c.message) + ", v7\n.word 2\n");
    g_VisitCounts[c.message] = c.count;
    // A second counter, 2047, set to 5 to see whether the instruction clears it.
    g_VisitCounts[2047] = 5;
    Run();
    EXPECT_EQ(g_Vars[7], c.expectedVar);
    ASSERT_EQ(RewindRecordCount(), 1);
    EXPECT_EQ(RewindRecordAt(39).kind, c.expectedKind);
    // Message 0 clears every counter.
    EXPECT_EQ(g_VisitCounts[2047], c.message == 0 ? 0u : 5u);
}

// The kind is the counter's low byte plus 100, as a signed byte: 3 gives 103, 28 gives 128, which
// wraps to -128, and 0x12345 gives 0x45 + 100 = 169, which wraps to -87. For 0x12345, v7 keeps the
// low 16 bits, 0x2345. Message 0 reads 0 and records 100.
INSTANTIATE_TEST_SUITE_P(Table, VisitCount,
                         ::testing::Values(VisitCase{12, 3, 3, 103}, VisitCase{12, 27, 27, 127},
                                           VisitCase{12, 28, 28, -128},  // the kind byte wraps
                                           VisitCase{12, 0x12345, 0x2345, static_cast<int8_t>(0x45 + 100)},
                                           VisitCase{2047, 5, 5, 105}, VisitCase{0, 9, 0, 100}));

TEST_F(VariableOpcodes, VisitCountWhileRewindingIsTheRecordsKindLess100) {
    Load("visits 12, v7\n.word 2\n");
    g_VisitCounts[12] = 50;
    AppendRewindRecord(6, 127);
    g_RewindPos = 38;
    Run();
    // The record's kind 127 less 100 gives 27; the live counter of 50 is not read.
    EXPECT_EQ(g_Vars[7], 27);
}

TEST_F(VariableOpcodes, GlobalFlagsAreReadAndSet) {
    // getflag 40 before and after setflag 40; flag 41 stays clear
    Load("getflag 40, v1\nsetflag 40\ngetflag 40, v2\ngetflag 41, v3\n.word 2\n");
    // Starting at 9, v1 and v3 show that getflag writes 0 for a clear flag.
    g_Vars[1] = g_Vars[3] = 9;
    Run();
    EXPECT_EQ(g_Vars[1], 0);
    EXPECT_EQ(g_Vars[2], 1);
    EXPECT_EQ(g_Vars[3], 0);
    // Flag 40 lands in element 39, which holds exactly the bit GlobalFlagBit(40) gives, since no
    // other flag was set.
    EXPECT_EQ(g_GlobalFlags[39], GlobalFlagBit(40));
    EXPECT_TRUE(IsGlobalFlagSet(40));
}

TEST_F(VariableOpcodes, EscapeAndStartModeAndSelection) {
    // getesc v1; startmode 0, v2 (mode 2: v9 = selection); startmode 1, v3 (clears); startmode 0, v4
    Load("getesc v1\nstartmode 0, v2\nstartmode 1, v3\nstartmode 0, v4\ngetselection v5\n.word 2\n");
    g_EscapePressed = 2;
    // Both v9 and v5 come out as 7, the low 16 bits of 0x10007.
    g_ReturnSelection = 0x10007;
    Run();
    EXPECT_EQ(g_Vars[1], 2);
    EXPECT_EQ(g_Vars[2], 2);
    EXPECT_EQ(g_Vars[9], 7);
    // startmode 1, v3 still reads 2. Only startmode 0, v4, which runs after it, sees the cleared
    // 0.
    EXPECT_EQ(g_Vars[3], 2);
    EXPECT_EQ(g_Vars[4], 0);
    EXPECT_EQ(g_Vars[5], 7);
    EXPECT_EQ(g_StartMode, 0);
    // The run leaves both the start mode and the escape flag at 0.
    EXPECT_EQ(g_EscapePressed, 0);
}

TEST_F(VariableOpcodes, StartModeIsSignExtended) {
    Load("startmode 0, v2\n.word 2\n");
    // 0xFF read as a signed byte is -1, stored as 0xFFFF.
    g_StartMode = 0xFF;
    g_Vars[9] = 4;
    Run();
    EXPECT_EQ(g_Vars[2], 0xFFFF);
    EXPECT_EQ(g_Vars[9], 4) << "only modes 2 and 3 restore the gallery page";
}

TEST_F(VariableOpcodes, PollClickStoresThePollsAnswer) {
    // The machine's pump has dispatched the queued button message before the poll looks, so the poll
    // finds no new button message and says 0.
    Load("pollclick v1\n.word 2\n");
    // v1 starts at 9, so the 0 is the poll's answer.
    g_Vars[1] = 9;
    m_platform->Post(platform::msg::RButtonDown, 0, 0);
    Run();
    EXPECT_EQ(g_Vars[1], 0);
}

}  // namespace
}  // namespace tsumugi::test
