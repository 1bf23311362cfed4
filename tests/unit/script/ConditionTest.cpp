// Conditions and comparisons, as tables of condition words over set variables.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "script/Condition.h"
#include "script/ScriptMachine.h"

namespace tsumugi {
namespace {

std::vector<uint8_t> TermBytes(const std::vector<uint16_t>& words) {
    std::vector<uint8_t> bytes;
    for (uint16_t w : words) {
        bytes.push_back(static_cast<uint8_t>(w));
        bytes.push_back(static_cast<uint8_t>(w >> 8));
    }
    return bytes;
}

struct CompareCase {
    uint16_t a, op, b;
    uint16_t expected;
};

class CompareValuesTest : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareValuesTest, ComparesFifteenBitValuesByTheLowNibbleOfTheOperator) {
    const auto& c = GetParam();
    EXPECT_EQ(CompareValues(c.a, c.op, c.b), c.expected) << c.a << " op " << c.op << " " << c.b;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CompareValuesTest,
    ::testing::Values(CompareCase{3, 2, 3, 1}, CompareCase{3, 2, 4, 0},  // equal
                      CompareCase{5, 3, 4, 1}, CompareCase{4, 3, 4, 0},  // greater
                      CompareCase{4, 4, 5, 1}, CompareCase{5, 4, 5, 0},  // less
                      CompareCase{5, 5, 5, 1}, CompareCase{4, 5, 5, 0},  // greater or equal
                      CompareCase{5, 6, 5, 1}, CompareCase{6, 6, 5, 0},  // less or equal
                      CompareCase{1, 7, 2, 1}, CompareCase{2, 7, 2, 0},  // not equal
                      CompareCase{2, 0, 2, 0}, CompareCase{2, 1, 2, 0},  // unknown codes give 0
                      CompareCase{2, 8, 2, 0}, CompareCase{2, 15, 2, 0},
                      CompareCase{3, 0x12, 3, 1},           // only the low nibble counts: 0x12 is "equal"
                      CompareCase{0x8003, 2, 3, 1},         // bit 15 is not part of the value
                      CompareCase{0x8000, 4, 1, 1},         // 0x8000 is 0, not a large number
                      CompareCase{0x7FFF, 3, 0xFFFE, 1}));  // 0xFFFE is 0x7FFE

struct ConditionCase {
    const char* name;
    std::vector<uint16_t> words;
    std::vector<std::pair<int, uint16_t>> vars;  // set before evaluating; all others are 0
    uint16_t expected;
};

class EvalConditionTest : public ::testing::TestWithParam<ConditionCase> {
  protected:
    void SetUp() override { g_Vars.fill(0); }
    void TearDown() override { g_Vars.fill(0); }
};

TEST_P(EvalConditionTest, CombinesItsTermsFromLeftToRight) {
    const auto& c = GetParam();
    for (const auto& [index, value] : c.vars)
        g_Vars[index] = value;
    const auto bytes = TermBytes(c.words);
    const ConditionResult r = EvalCondition(bytes);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.value, c.expected);
}

// 0x8008 is the AND connector with the negation bit, which applies to the operand before it.
// 0x8012 is the operator "equal" (bit 4, code 2); 0x8016 "less or equal"; 0xC007 the value word naming v7.
// 0x8001 as a connector is OR, 0x8000 AND.
INSTANTIATE_TEST_SUITE_P(
    Table, EvalConditionTest,
    ::testing::Values(
        ConditionCase{"EmptyIsFalse", {}, {}, 0}, ConditionCase{"SingleOperandZero", {0x8005}, {}, 0},
        ConditionCase{"SingleOperandNonZero", {0x8005}, {{5, 9}}, 1},
        ConditionCase{"NegatedFirstAndSecond_5Clear6Set", {0x8005, 0x8008, 0x8006}, {{6, 1}}, 1},
        ConditionCase{"NegatedFirstAndSecond_5Set6Set", {0x8005, 0x8008, 0x8006}, {{5, 1}, {6, 1}}, 0},
        ConditionCase{"NegatedFirstAndSecond_BothClear", {0x8005, 0x8008, 0x8006}, {}, 0},
        ConditionCase{"EqualsConstantTrue", {0x8005, 0x8012, 0x8003}, {{5, 3}}, 1},
        ConditionCase{"EqualsConstantFalse", {0x8005, 0x8012, 0x8003}, {{5, 4}}, 0},
        ConditionCase{"FifteenBitCompare", {0x8005, 0x8012, 0x8003}, {{5, 0x8003}}, 1},
        ConditionCase{"LessOrEqualVariableTrue", {0x8005, 0x8016, 0xC007}, {{5, 7}, {7, 7}}, 1},
        ConditionCase{"LessOrEqualVariableFalse", {0x8005, 0x8016, 0xC007}, {{5, 8}, {7, 7}}, 0},
        // A OR B AND C is (A OR B) AND C: with A set and C clear a precedence evaluation would say 1.
        ConditionCase{"LeftToRight_ASetCClear", {0x8001, 0x8001, 0x8002, 0x8000, 0x8003}, {{1, 1}}, 0},
        ConditionCase{"LeftToRight_ASetCSet", {0x8001, 0x8001, 0x8002, 0x8000, 0x8003}, {{1, 1}, {3, 1}}, 1},
        ConditionCase{"LeftToRight_BSetCSet", {0x8001, 0x8001, 0x8002, 0x8000, 0x8003}, {{2, 1}, {3, 1}}, 1},
        // A comparison result feeds the connector after it, negation included.
        ConditionCase{
            "ComparisonThenNegatedAnd", {0x8005, 0x8012, 0x8003, 0x8008, 0x8006}, {{5, 3}, {6, 1}}, 0},
        ConditionCase{"ComparisonThenOr", {0x8005, 0x8013, 0x8003, 0x8001, 0x8006}, {{5, 3}, {6, 1}}, 1},
        // Connector codes other than AND and OR combine nothing: the result stays that of the left side.
        ConditionCase{"UnknownConnectorKeepsLeft", {0x8005, 0x8002, 0x8006}, {{5, 1}}, 1},
        ConditionCase{"UnknownConnectorKeepsLeftFalse", {0x8005, 0x8002, 0x8006}, {{6, 1}}, 0},
        // Unknown comparison codes give 0.
        ConditionCase{"UnknownComparisonCode", {0x8005, 0x8019, 0x8003}, {{5, 3}}, 0},
        // A comparison that lacks its value word at the end compares as false.
        ConditionCase{"ComparisonWithoutValue", {0x8005, 0x8012}, {{5, 0}}, 0},
        // A connector at the end connects nothing (its negation still applies to the operand before it).
        ConditionCase{"TrailingConnector", {0x8005, 0x8001}, {{5, 1}}, 1},
        ConditionCase{"TrailingNegatingConnector", {0x8005, 0x8009}, {{5, 1}}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadVariableCase {
    const char* name;
    std::vector<uint16_t> words;
    uint32_t badVariable;
};

class EvalConditionBadVariable : public ::testing::TestWithParam<BadVariableCase> {};

TEST_P(EvalConditionBadVariable, ReportsTheIndexInsteadOfReadingIt) {
    const auto& c = GetParam();
    const auto bytes = TermBytes(c.words);
    const ConditionResult r = EvalCondition(bytes);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.badVariable, c.badVariable);
    EXPECT_EQ(r.value, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, EvalConditionBadVariable,
                         ::testing::Values(BadVariableCase{"Operand", {0x8000 | 1024}, 1024},
                                           BadVariableCase{"LaterOperand", {0x8001, 0x8000, 0xFFFF}, 0x7FFF},
                                           BadVariableCase{
                                               "ValueWordVariable", {0x8001, 0x8012, 0xC000 | 2000}, 2000}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tsumugi
