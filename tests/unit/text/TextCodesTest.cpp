// The codes of a message line: "@d" and "@e" with the battle's numbers and names, the "@" before any
// other character dropped, and Shift-JIS characters whose second byte is "@" copied untouched.
#include "text/TextCodes.h"

#include <gtest/gtest.h>

#include "platform/ShiftJis.h"

namespace tsumugi {
namespace {

BattleTextValues Battle() {
    return BattleTextValues{37, 2};
}

struct CodeCase {
    const char* name;
    std::string line;  // Shift-JIS
    std::string expanded;
};
class TextCodeExpansion : public ::testing::TestWithParam<CodeCase> {
  protected:
    void SetUp() override {
        ResetTextCodes();
        g_TechniqueNames = {"one", "two", "three"};
        SetBattleTextSource(Battle);
    }
    void TearDown() override { ResetTextCodes(); }
};

TEST_P(TextCodeExpansion, ExpandsTheLine) {
    EXPECT_EQ(ExpandTextCodes(GetParam().line), GetParam().expanded);
}

const std::string kIdeographicSpace = "\x81\x40";  // its second byte is "@"

INSTANTIATE_TEST_SUITE_P(
    Table, TextCodeExpansion,
    ::testing::Values(
        CodeCase{"Plain", platform::Utf8ToSjis("こんにちは"), platform::Utf8ToSjis("こんにちは")},
        CodeCase{"Damage", "hit @d!", "hit 37!"}, CodeCase{"DamageUpper", "@D", "37"},
        CodeCase{"Technique", "@e", "two"}, CodeCase{"TechniqueUpper", "<@E>", "<two>"},
        CodeCase{"OtherCodeKeepsTheCharacter", "a@xb", "axb"},
        CodeCase{"AtBeforeATwoByteCharacter", "@" + platform::Utf8ToSjis("字"), platform::Utf8ToSjis("字")},
        CodeCase{"DoubledAt", "@@", "@"}, CodeCase{"LoneAtAtTheEnd", "ab@", "ab"},
        CodeCase{"TrailByteAtIsNoCode", kIdeographicSpace + "d", kIdeographicSpace + "d"},
        CodeCase{"CutLeadByteAtTheEnd", "a\x82", "a\x82"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextCodes, WithoutABattleDamageIsZeroAndThereIsNoTechniqueName) {
    ResetTextCodes();
    EXPECT_EQ(ExpandTextCodes("@d/@e/"), "0//");
}

}  // namespace
}  // namespace tsumugi
