// The speaker-name plate: which name a speaker index and the alternative-name flags give (and the code
// the backlog keeps for it), that a named speaker fills the plate in white on a black shadow and
// speaker 0 hides it, and that a name waiting for a plate that did not exist yet is written when the
// window is first drawn.
#include <gtest/gtest.h>

#include "core/GameDefinition.h"
#include "text/MessageWindow.h"
#include "text/MessageWindowDrawable.h"
#include "text/SpeakerName.h"
#include "unit/text/MessageTextFixture.h"

namespace tsumugi::test {
namespace {

struct CodeCase {
    const char* name;
    int32_t index;
    uint8_t flags;
    uint8_t code;
};
class SpeakerCode : public ::testing::TestWithParam<CodeCase> {};

TEST_P(SpeakerCode, FollowsTheIndexAndTheAlternativeNameFlags) {
    const CodeCase& c = GetParam();
    EXPECT_EQ(SpeakerNameCode(c.index, c.flags), c.code);
}

INSTANTIATE_TEST_SUITE_P(Table, SpeakerCode,
                         ::testing::Values(CodeCase{"Narration", 0, 0, 0}, CodeCase{"Plain", 2, 0, 2},
                                           CodeCase{"FirstSet", 3, SPEAKER_ALT_FIRST, 53},
                                           CodeCase{"SecondSet", 1, SPEAKER_ALT_SECOND, 126},
                                           CodeCase{"Special49", 1, SPEAKER_SPECIAL_49, 49},
                                           CodeCase{"Special50", 1, SPEAKER_SPECIAL_50 | SPEAKER_ALT_FIRST,
                                                    50},
                                           CodeCase{"SpecialOnlyForSpeaker1", 2, SPEAKER_SPECIAL_49, 2},
                                           CodeCase{"FourAndAboveKeepTheirIndex", 4, SPEAKER_ALT_FIRST, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

class Plate : public MessageTextTest {
  protected:
    MessageWindowDrawable& W() { return *MessageWindowObject(); }
    // Texels of the plate texture with some alpha, and whether all of them are white.
    std::pair<int, bool> Ink() {
        const Texture* plate = W().PlateTexture();
        int count = 0;
        bool white = true;
        for (int y = 0; y < plate->Height(); ++y) {
            for (int x = 0; x < plate->Width(); ++x) {
                const uint32_t p = plate->At(x, y);
                if ((p >> 24) == 0) continue;
                ++count;
                white = white && (p & 0xFFFFFF) == 0xFFFFFF;
            }
        }
        return {count, white};
    }
};

TEST_F(Plate, ANamedSpeakerFillsThePlateAndSpeakerZeroHidesIt) {
    OpenMessageWindow();
    ShowSpeakerName(1);
    EXPECT_EQ(g_ShownSpeaker, 1);
    EXPECT_TRUE(W().PlateShown());
    const auto [count, white] = Ink();
    EXPECT_GT(count, 20) << "the name's glyph has ink";
    EXPECT_TRUE(white);
    ShowSpeakerName(0);
    EXPECT_EQ(g_ShownSpeaker, 0);
    EXPECT_FALSE(W().PlateShown());
}

TEST_F(Plate, AnAlternativeNameIsUsedWhenTheDefinitionHoldsOne) {
    auto& names = g_DefTables.items[static_cast<int>(DefinitionSection::Name)];
    names.resize(52);
    names[51] = Sjis("別名");
    EXPECT_EQ(SpeakerNameText(1, SPEAKER_ALT_FIRST), Sjis("別名"));
    EXPECT_EQ(SpeakerNameText(1, 0), Sjis("葵"));
    EXPECT_EQ(SpeakerNameText(1, SPEAKER_ALT_SECOND), Sjis("葵")) << "no name 126: the speaker's own";
}

TEST_F(Plate, ANameGivenBeforeTheWindowOpensIsWrittenWhenItIsFirstDrawn) {
    ShowSpeakerName(1);
    EXPECT_EQ(g_ShownSpeaker, 1);
    OpenMessageWindow();  // builds an empty plate
    EXPECT_FALSE(W().PlateShown());
    Present();
    EXPECT_TRUE(W().PlateShown());
    EXPECT_GT(Ink().first, 20);
}

}  // namespace
}  // namespace tsumugi::test
