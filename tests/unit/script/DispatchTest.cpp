// The dispatcher: an instruction whose subsystem is not built consumes exactly the operands the opcode
// table gives it (both parts) and the script goes on; the instructions without effect consume theirs.
// The assembler, which encodes from its own operand syntax, measures how long each instruction is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptFixture.h"
#include "core/OpcodeTable.h"
#include "script/OpcodeDispatch.h"

namespace tsumugi::test {
namespace {

// Source operands for every layout letter: a word, a dword, a string, a raw condition, a variable, a
// value, a target; the compound letters with two items each (a voice item among the message items).
std::string SampleOperand(char letter) {
    switch (letter) {
        case 'w':
            return "1";
        case 'd':
            return "0x01020304";
        case 's':
            return "\"ab\"";
        case 'c':
            return "[0x8001]";
        case 'v':
            return "v3";
        case 'x':
            return "v4";
        case 't':
            return "0";
        case 'T':
            return "0, 0";
        case 'L':
            return "\"a\", \"b\"";
        case 'M':
            return "\"V1\"(3, 100), \"M\"";
        case 'E':
            return "\"n\", 2, 3";
        default:
            return "?";
    }
}

std::string SampleInstruction(const OpcodeInfo& info) {
    std::string line(info.mnemonic);
    for (size_t i = 0; i < info.LetterCount(); ++i)
        line += (i == 0 ? " " : ", ") + SampleOperand(info.Letter(i));
    return line;
}

std::vector<uint16_t> UnhandledOpcodes() {
    std::vector<uint16_t> opcodes;
    for (uint16_t n = kFirstOpcode; n <= kLastOpcode; ++n) {
        if (IsDefinedOpcode(n) && !HasOpcodeHandler(n)) opcodes.push_back(n);
    }
    return opcodes;
}

class UnhandledOpcode : public ScriptFixture, public ::testing::WithParamInterface<uint16_t> {};

TEST_P(UnhandledOpcode, ConsumesExactlyItsOperandsAndGoesOn) {
    const std::string instruction = SampleInstruction(GetOpcodeInfo(GetParam()));
    SCOPED_TRACE(instruction);
    const size_t length = AssembleScenario(instruction).size();
    Load(instruction + "\n.word 2\n");
    Run();
    const auto unhandled = Events("unhandled");
    ASSERT_EQ(unhandled.size(), 1u);
    EXPECT_EQ(unhandled[0]["opcode"], GetParam());
    EXPECT_EQ(unhandled[0]["offset"], 0);
    const auto stops = Events("stop");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0]["reason"], "undefined opcode 2");
    EXPECT_EQ(stops[0]["offset"], length);
    EXPECT_EQ(g_PendingOpcode, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryOpcodeWithoutAHandler, UnhandledOpcode, ::testing::ValuesIn(UnhandledOpcodes()),
                         [](const auto& info) {
                             return std::string(GetOpcodeInfo(info.param).mnemonic) + "_" +
                                    std::to_string(info.param);
                         });

TEST(OpcodeHandlers, TheUnbuiltSubsystemsLeaveTheirOpcodesUnhandled) {
    // A handler only where its subsystem exists: the help file has none yet; the control, variable,
    // picture, sound (with the voice settings, system and random voices), settings and extras
    // instructions do.
    for (uint16_t opcode : {228})
        EXPECT_FALSE(HasOpcodeHandler(opcode)) << opcode;
    for (uint16_t opcode :
         {42, 66, 93, 157, 161, 44, 22, 171, 179, 95, 163, 166, 12, 15, 103, 104, 105, 109, 141})
        EXPECT_TRUE(HasOpcodeHandler(opcode)) << opcode;
}

class NoEffectOpcode : public ScriptFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(NoEffectOpcode, ConsumesItsOperandsAndChangesNothing) {
    const std::string instruction = GetParam();
    const size_t length = AssembleScenario(instruction).size();
    Load(instruction + "\n.word 2\n");
    const auto varsBefore = g_Vars;
    Run();
    EXPECT_TRUE(Events("unhandled").empty());
    ASSERT_EQ(Events("stop").size(), 1u);
    EXPECT_EQ(Events("stop")[0]["offset"], length);
    EXPECT_EQ(g_Vars, varsBefore);
}

INSTANTIATE_TEST_SUITE_P(Table, NoEffectOpcode,
                         ::testing::Values("nop92", "nop96", "nop100", "nop108", "nop111", "nop114", "nop116",
                                           "nop117", "nop118", "nop149", "nop153", "nop8 1, 2, 3", "nop10 10",
                                           "nop21 21", "nop142 142", "nop36 1, 2, 3, 4, 5, 6", "nop73 7, 3",
                                           "anim 1"));

}  // namespace
}  // namespace tsumugi::test
