// Character placement and movement: characters entering together keep their spacing, arranging puts
// the shown characters on the positions for their count, every movement ends normalised (left to right,
// priorities 1..n), entrances make room first and exits close ranks.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gfx/CharacterPlacement.h"
#include "gfx/LayerLoad.h"
#include "gfx/LayerOperations.h"
#include "gfx/Renderer.h"
#include "core/WaitState.h"
#include "unit/gfx/LayerFixture.h"

namespace tsumugi::test {
namespace {

using Names = std::array<std::string_view, 3>;

// Every test starts with BG1 shown and characters A, B and C written in one colour. The trace is
// then cleared, so Events only sees the test's own transitions.
class MovementTest : public LayerFixture {
  protected:
    void SetUp() override {
        LayerFixture::SetUp();
        WriteBackground("BG1", kBgRed);
        for (const char* name : {"A", "B", "C"})
            WriteCharacter(name, kCharA);
        ShowBackground("CG\\BG1", Duration(0));
        ClearTrace();
    }
    // Puts a character into shown layer `layer` at x.
    void Stand(int layer, const char* name, int32_t x, int32_t priority) {
        LoadCharacterLayer(layer, std::string("CG\\") + name, layer - 1, x, 0, priority, true);
    }
    // The layer (1..7) showing this picture, or 0.
    static int LayerOf(const std::string& picture) {
        // Searches layers 1 to 7 but skips layer 4.
        for (int layer = 1; layer <= 7; ++layer) {
            if (layer != 4 && g_Renderer->CharacterLayer(layer).Name() == picture) return layer;
        }
        return 0;
    }
    // The shown characters left to right: (base name, x, priority).
    static std::vector<std::tuple<std::string, int32_t, int32_t>> Shown() {
        std::vector<std::tuple<std::string, int32_t, int32_t>> out;
        for (int layer = 1; layer <= 3; ++layer) {
            const OrderedLayerSlot& slot = g_Renderer->CharacterLayer(layer);
            // substr(3) drops the "CG\\" prefix from the layer name.
            if (!slot.Name().empty()) out.emplace_back(slot.Name().substr(3), slot.X(), slot.Priority());
        }
        return out;
    }
    std::vector<std::string> TransitionKinds() const {
        std::vector<std::string> kinds;
        for (const auto& e : Events("transition"))
            kinds.push_back(e["kind"]);
        return kinds;
    }
};

// The probe only samples frames while g_WaitState is 11. The gap stays 380 throughout, which is
// 180 − (−200), the spacing of the two end positions. B starts at −100.
TEST_F(MovementTest, CharactersEnteringTogetherFromTheLeftKeepTheirSpacing) {
    std::vector<int32_t> gaps;
    std::vector<int32_t> startsOfB;
    Probe([&] {
        if (g_WaitState != 11) return;
        const int a = LayerOf("CG\\A");
        const int b = LayerOf("CG\\B");
        gaps.push_back(g_Renderer->CharacterLayer(b).X() - g_Renderer->CharacterLayer(a).X());
        startsOfB.push_back(g_Renderer->CharacterLayer(b).X());
    });
    TransitionParams p{};
    p.from1 = kPositionOffLeft;
    p.to1 = 2;
    p.from2 = kPositionOffLeft;
    p.to2 = 4;
    p.from3 = p.to3 = kPositionAbsent;
    p.duration = 5;
    MoveCharacters(Names{"CG\\A", "CG\\B", ""}, p);
    ASSERT_EQ(gaps.size(), 10u);  // 2 × duration steps
    for (int32_t gap : gaps)
        EXPECT_EQ(gap, 380);
    EXPECT_EQ(startsOfB.front(), -100);  // just off the left edge: −(width + offset)
    using S = std::tuple<std::string, int32_t, int32_t>;
    EXPECT_EQ(Shown(), (std::vector<S>{{"A", -200, 1}, {"B", 180, 2}}));
}

// A keeps the texture it had in layer 2 while it moves, and B first appears in layer 5. At the end
// B stands at −264 and A at 232.
TEST_F(MovementTest, AShownCharacterMovesFromItsSlotAndANewOneTakesTheFirstFreeIncomingSlot) {
    Stand(2, "A", 0, 1);
    const Texture* shown = g_Renderer->CharacterLayer(2).GetTexture();
    std::vector<int> layersOfB;
    Probe([&] {
        if (g_WaitState == 11) layersOfB.push_back(LayerOf("CG\\B"));
    });
    TransitionParams p{};
    p.from1 = 0;
    p.to1 = 5;
    p.from2 = kPositionOffRight;
    p.to2 = 1;
    p.from3 = p.to3 = kPositionAbsent;
    p.duration = 2;
    MoveCharacters(Names{"CG\\A", "CG\\B", ""}, p);
    ASSERT_FALSE(layersOfB.empty());
    EXPECT_EQ(layersOfB.front(), 5);
    EXPECT_EQ(g_Renderer->CharacterLayer(LayerOf("CG\\A")).GetTexture(), shown);
    using S = std::tuple<std::string, int32_t, int32_t>;
    EXPECT_EQ(Shown(), (std::vector<S>{{"B", -264, 2}, {"A", 232, 1}}));
}

struct ArrangeCase {
    const char* name;
    std::vector<std::pair<const char*, int32_t>> standing;  // name and x, priorities 1.. in this order
    std::vector<std::tuple<std::string, int32_t, int32_t>> after;
    bool moves;
};

class Arrange : public MovementTest, public ::testing::WithParamInterface<ArrangeCase> {};

// Characters are stood in layers 1, 2, … with priorities 1, 2, … in list order. One transition
// event is expected when anything moves, and none otherwise.
TEST_P(Arrange, TheShownCharactersTakeThePositionsForTheirCount) {
    const ArrangeCase& c = GetParam();
    for (size_t i = 0; i < c.standing.size(); ++i)
        Stand(static_cast<int>(i) + 1, c.standing[i].first, c.standing[i].second,
              static_cast<int32_t>(i) + 1);
    ArrangeCharacters();
    EXPECT_EQ(Shown(), c.after);
    EXPECT_EQ(TransitionKinds().size(), c.moves ? 1u : 0u);
}

// For example, in the "Two" case, A at 100 and B at −200 end with B at −200 and A at 180. When
// everyone is already in place, no transition runs.
INSTANTIATE_TEST_SUITE_P(
    Movement, Arrange,
    ::testing::Values(ArrangeCase{"OneAtTheCentre", {{"A", 0}}, {{"A", 0, 1}}, false},
                      ArrangeCase{"OneElsewhere", {{"A", -200}}, {{"A", 0, 1}}, true},
                      ArrangeCase{"Two", {{"A", 100}, {"B", -200}}, {{"B", -200, 2}, {"A", 180, 1}}, true},
                      ArrangeCase{
                          "TwoInPlace", {{"A", -200}, {"B", 180}}, {{"A", -200, 1}, {"B", 180, 2}}, false},
                      ArrangeCase{"Three",
                                  {{"A", 10}, {"B", -50}, {"C", 300}},
                                  {{"B", -264, 2}, {"A", 0, 1}, {"C", 232, 3}},
                                  true}),
    [](const auto& info) { return std::string(info.param.name); });

// The shown character first moves aside, in 4 steps. The entrance then widens over 8 steps. B ends
// at −200 with its colour fully opaque white.
TEST_F(MovementTest, AnEntranceWithArrangeFirstMovesTheShownCharacterAside) {
    Stand(2, "A", 0, 1);
    TransitionParams p{};
    p.from1 = 2;
    p.from2 = p.from3 = kPositionAbsent;
    p.duration = 4;
    p.arrange = 1;
    EnterCharacters(Names{"CG\\B", "", ""}, p);
    EXPECT_EQ(TransitionKinds(), (std::vector<std::string>{"movement", "widen"}));
    const auto moves = Events("transition");
    EXPECT_EQ(moves[0]["steps"], 4);  // half the duration
    EXPECT_EQ(moves[1]["steps"], 8);
    using S = std::tuple<std::string, int32_t, int32_t>;
    EXPECT_EQ(Shown(), (std::vector<S>{{"B", -200, 1}, {"A", 180, 2}}));
    EXPECT_EQ(g_Renderer->CharacterLayer(1).Colour(), 0xFFFFFFFFu);
}

// B narrows out first, then A and C move to −200 and 180, and layer 3 is left empty.
TEST_F(MovementTest, AnExitWithArrangeLetsTheOthersCloseRanks) {
    Stand(1, "A", -264, 1);
    Stand(2, "B", 0, 2);
    Stand(3, "C", 232, 3);
    TransitionParams p{};
    p.duration = 4;
    p.arrange = 1;
    LeaveCharacters(Names{"CG\\B", "", ""}, p);
    EXPECT_EQ(TransitionKinds(), (std::vector<std::string>{"narrow", "movement"}));
    using S = std::tuple<std::string, int32_t, int32_t>;
    EXPECT_EQ(Shown(), (std::vector<S>{{"A", -200, 1}, {"C", 180, 2}}));
    EXPECT_TRUE(g_Renderer->CharacterLayer(3).Name().empty());
}

}  // namespace
}  // namespace tsumugi::test
