// The layer model: which character the scene draws on top, where ShowScene puts characters and what it
// reloads, what ShowBackground does with a background already shown, preparing a scene in the incoming
// half, writing the records back from the slots, rebuilding from the records, half brightness kept
// through Restore, and the cut-in.
#include <gtest/gtest.h>

#include "core/Settings.h"
#include "gfx/LayerLoad.h"
#include "gfx/LayerOperations.h"
#include "gfx/LayerRecord.h"
#include "gfx/Renderer.h"
#include "gfx/SceneSnapshot.h"
#include "unit/gfx/LayerFixture.h"

namespace tsumugi::test {
namespace {

using Names = std::array<std::string_view, 3>;

// Every test here starts with two backgrounds written: BG1 in red and BG2 in green.
class LayerTest : public LayerFixture {
  protected:
    void SetUp() override {
        LayerFixture::SetUp();
        WriteBackground("BG1", kBgRed);
        WriteBackground("BG2", kBgGreen);
    }
    // Sets the priorities of records 0 to 2 only. Record 3, the background, keeps its own
    // priority.
    void SetPriorities(int8_t p0, int8_t p1, int8_t p2) {
        g_LayerRecords[0].priority = p0;
        g_LayerRecords[1].priority = p1;
        g_LayerRecords[2].priority = p2;
    }
};

struct OrderCase {
    std::array<int8_t, 3> priorities;
    uint32_t onTop;
};

class LayerDrawOrder : public LayerTest, public ::testing::WithParamInterface<OrderCase> {};

// For example, priorities {3, 1, 2} put record 1 (B) lowest, so B covers column 300.
TEST_P(LayerDrawOrder, TheCharacterWithTheLowestPriorityIsDrawnOnTop) {
    // Three wide characters at positions 1, 3 and 5 (x −264, 0, 232) all cover the column 300.
    WriteCharacter("A", kCharA, 700);
    WriteCharacter("B", kCharB, 700);
    WriteCharacter("C", kCharC, 700);
    const auto& p = GetParam().priorities;
    SetPriorities(p[0], p[1], p[2]);
    ShowScene(Names{"A", "B", "C"}, "BG1", 0, 0);
    EXPECT_EQ(Pixel(300, 100), GetParam().onTop);
    // The characters are 200 pixels tall, so row 300 shows only the background.
    EXPECT_EQ(Pixel(300, 300), kBgRed);  // below the 200-pixel characters
}

INSTANTIATE_TEST_SUITE_P(Layers, LayerDrawOrder,
                         ::testing::Values(OrderCase{{1, 2, 3}, kCharA}, OrderCase{{3, 1, 2}, kCharB},
                                           OrderCase{{2, 3, 1}, kCharC}, OrderCase{{2, 1, 3}, kCharB}));

struct PositionCase {
    const char* name;
    Names names;
    std::array<int32_t, 3> sceneX;  // of the named records
};

class ShowScenePositions : public LayerTest, public ::testing::WithParamInterface<PositionCase> {};

// Record k is shown in character layer k + 1. The layer's X is sceneX − 400, so a sceneX of 136
// gives X −264, and the layer name gains the "CG\\" prefix.
TEST_P(ShowScenePositions, NamesStandOnThePositionsTheirCountGives) {
    for (const char* name : {"A", "B", "C"})
        WriteCharacter(name, kCharA);
    const PositionCase& c = GetParam();
    SetPriorities(1, 2, 3);
    ShowScene(c.names, "BG1", 0, 0);
    for (int k = 0; k < 3; ++k) {
        if (c.names[static_cast<size_t>(k)] == "NULL") {
            EXPECT_TRUE(g_Renderer->CharacterLayer(k + 1).Name().empty()) << k;
            continue;
        }
        EXPECT_EQ(g_LayerRecords[static_cast<size_t>(k)].sceneX, c.sceneX[static_cast<size_t>(k)]) << k;
        EXPECT_EQ(g_Renderer->CharacterLayer(k + 1).X(), c.sceneX[static_cast<size_t>(k)] - 400) << k;
        EXPECT_EQ(g_Renderer->CharacterLayer(k + 1).Name(),
                  "CG\\" + std::string(c.names[static_cast<size_t>(k)]));
    }
}

// Two characters land at 200 and 580 (layer X −200 and 180) whichever records hold them, and three
// land at 136, 400 and 632 (X −264, 0 and 232).
INSTANTIATE_TEST_SUITE_P(Layers, ShowScenePositions,
                         ::testing::Values(PositionCase{"One", {"A", "NULL", "NULL"}, {136, 0, 0}},
                                           PositionCase{"TwoFirstEmpty", {"NULL", "A", "B"}, {0, 200, 580}},
                                           PositionCase{"TwoMiddleEmpty", {"A", "NULL", "B"}, {200, 0, 580}},
                                           PositionCase{"TwoLastEmpty", {"A", "B", "NULL"}, {200, 580, 0}},
                                           PositionCase{"Three", {"A", "B", "C"}, {136, 400, 632}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Changing only priorities with kind 0 keeps the same texture and leaves the layer's priority at
// 1. Kind 1 loads a new texture, which then takes the new priority 2.
TEST_F(LayerTest, ShowSceneAtOnceLeavesACharacterInPlaceAndATransitionReloadsIt) {
    WriteCharacter("A", kCharA, 400);
    SetPriorities(1, 2, 3);
    ShowScene(Names{"A", "NULL", "NULL"}, "BG1", 0, 0);
    const Texture* first = g_Renderer->CharacterLayer(1).GetTexture();
    ASSERT_NE(first, nullptr);

    SetPriorities(2, 1, 3);
    ShowScene(Names{"A", "NULL", "NULL"}, "BG1", 0, 0);
    EXPECT_EQ(g_Renderer->CharacterLayer(1).GetTexture(), first);
    EXPECT_EQ(g_Renderer->CharacterLayer(1).Priority(), 1);

    ShowScene(Names{"A", "NULL", "NULL"}, "BG1", 1, 0);  // kind 1: through the incoming half
    EXPECT_NE(g_Renderer->CharacterLayer(1).GetTexture(), first);
    EXPECT_EQ(g_Renderer->CharacterLayer(1).Priority(), 2);
    EXPECT_EQ(Pixel(50, 100), kCharA);
}

// With "NULL" as the background and as a name, the existing background and record 0 (A) are kept.
// Only record 1 is replaced, by C.
TEST_F(LayerTest, ShowSceneWithoutABackgroundKeepsTheCharactersNotNamed) {
    WriteCharacter("A", kCharA);
    WriteCharacter("B", kCharB);
    WriteCharacter("C", kCharC);
    SetPriorities(1, 2, 3);
    ShowScene(Names{"A", "B", "NULL"}, "BG1", 0, 0);
    ShowScene(Names{"NULL", "C", "NULL"}, "NULL", 0, 0);
    EXPECT_EQ(FieldText(g_LayerRecords[0].tag), "A");
    EXPECT_EQ(FieldText(g_LayerRecords[1].tag), "C");
    EXPECT_EQ(FieldText(g_LayerRecords[3].tag), "BG1");
    EXPECT_EQ(g_Renderer->BackgroundLayer(0).Name(), "CG\\BG1");
    EXPECT_EQ(g_Renderer->CharacterLayer(1).Name(), "CG\\A");
    EXPECT_EQ(g_Renderer->CharacterLayer(2).Name(), "CG\\C");
}

// Showing the same background again keeps its texture, removes the centre character from layer 2
// and presents exactly one frame.
TEST_F(LayerTest, TheShownBackgroundIsNotLoadedAgainButTheCharactersGo) {
    WriteCharacter("A", kCharA);
    ShowBackground("CG\\BG1", Duration(0));
    TransitionParams centre = Duration(0);
    ShowCentreCharacter("CG\\A", centre);
    ASSERT_EQ(Pixel(50, 50), kCharA);
    const Texture* background = g_Renderer->BackgroundLayer(0).GetTexture();
    const uint64_t frames = g_Renderer->FramesPresented();

    ShowBackground("CG\\BG1", Duration(0));
    EXPECT_EQ(g_Renderer->BackgroundLayer(0).GetTexture(), background);
    EXPECT_TRUE(g_Renderer->CharacterLayer(2).Name().empty());
    EXPECT_EQ(Pixel(50, 50), kBgRed);
    EXPECT_EQ(g_Renderer->FramesPresented(), frames + 1);
}

// Dimming halves each channel (0xC0 >> 1 = 0x60). The flag survives Restore and Redraw, and
// because the flag then differs, a plain ShowBackground reloads the picture at full brightness.
TEST_F(LayerTest, HalfBrightnessReloadsTheShownBackgroundAndSurvivesRestore) {
    ShowBackground("CG\\BG1", Duration(0));
    ShowBackgroundDimmed("CG\\BG1", Duration(0));
    EXPECT_EQ(Pixel(10, 10), 0xFF600000u);  // 0xC0 >> 1
    EXPECT_EQ(g_Renderer->m_backgroundDimmed, 1);
    ASSERT_EQ(g_Renderer->Restore(1), 0);
    g_Renderer->Redraw();
    EXPECT_EQ(Pixel(10, 10), 0xFF600000u);
    ShowBackground("CG\\BG1", Duration(0));  // the flag differs again: loaded at full brightness
    EXPECT_EQ(Pixel(10, 10), kBgRed);
}

// PrepareScene puts BG2 in background layer 4, which is not drawn yet. RunCrossFade makes it
// background layer 0.
TEST_F(LayerTest, APreparedSceneWaitsHiddenUntilACrossFadeShowsIt) {
    ShowBackground("CG\\BG1", Duration(0));
    TransitionParams params = Duration(0);
    EXPECT_EQ(PrepareScene(0, "CG\\BG2", "", params), 0);
    g_Renderer->Redraw();
    EXPECT_EQ(Pixel(400, 300), kBgRed);
    EXPECT_EQ(g_Renderer->BackgroundLayer(4).Name(), "CG\\BG2");
    RunCrossFade(0);
    EXPECT_EQ(Pixel(400, 300), kBgGreen);
    EXPECT_EQ(g_Renderer->BackgroundLayer(0).Name(), "CG\\BG2");
}

// The centre character occupies layer 2, so it is written into record 1. Its applied filter comes
// from record 0, because record 0 was tagged A. Record 0 then becomes NULL, and the empty records
// take priorities 3 and 2.
TEST_F(LayerTest, SyncWritesTheShownCharactersIntoTheRecords) {
    WriteCharacter("A", kCharA);
    ShowBackground("CG\\BG1", Duration(0));
    SetField(g_LayerRecords[0].tag, "A");
    SetField(g_LayerRecords[0].appliedFilter, "SEPIA");
    ShowCentreCharacter("CG\\A", Duration(0));  // layer 2, priority 1
    SyncLayerRecords();
    EXPECT_EQ(FieldText(g_LayerRecords[1].tag), "A");
    EXPECT_EQ(FieldText(g_LayerRecords[1].picture), "CG\\A");
    EXPECT_EQ(FieldText(g_LayerRecords[1].appliedFilter), "SEPIA");  // taken from the record tagged A
    EXPECT_EQ(g_LayerRecords[1].priority, 1);
    EXPECT_EQ(FieldText(g_LayerRecords[0].tag), "NULL");
    EXPECT_EQ(FieldText(g_LayerRecords[0].appliedFilter), "NULL");
    EXPECT_EQ(g_LayerRecords[0].priority, 3);  // empty records count down 3, 2
    EXPECT_EQ(g_LayerRecords[2].priority, 2);
}

// Records 0 and 2 hold characters and record 1 is NULL, so A and B are placed at −200 and 180. The
// background is taken from record 3's picture.
TEST_F(LayerTest, RebuildPutsTwoRecordedCharactersOnPositionsTwoAndFour) {
    WriteCharacter("A", kCharA);
    WriteCharacter("B", kCharB);
    SetField(g_LayerRecords[3].picture, "CG\\BG2");
    SetField(g_LayerRecords[0].tag, "A");
    SetField(g_LayerRecords[0].picture, "CG\\A");
    SetField(g_LayerRecords[1].tag, "NULL");
    SetField(g_LayerRecords[2].tag, "B");
    SetField(g_LayerRecords[2].picture, "CG\\B");
    SetPriorities(1, 3, 2);
    RebuildScene(Duration(0));
    EXPECT_EQ(g_LayerRecords[0].x, -200);
    EXPECT_EQ(g_LayerRecords[2].x, 180);
    EXPECT_EQ(g_Renderer->CharacterLayer(1).X(), -200);
    EXPECT_EQ(g_Renderer->CharacterLayer(3).X(), 180);
    // B starts at 180 and its column 0 is transparent, so x 230 lies inside its colour.
    EXPECT_EQ(Pixel(180 + 50, 100), kCharB);
    EXPECT_EQ(Pixel(400, 500), kBgGreen);
}

// The 800-pixel-wide cut-in slides over 100 steps, which is 8 pixels per step. Over 0.2 s that is
// 2 ms per step. With OVERLAP set to 0, the transition event reports ran 0, yet the cut-in is
// still shown at once.
TEST_F(LayerTest, ACutInSlidesInStepsOfEightPixelsOrAppearsAtOnceWhenEffectsAreOff) {
    WriteCharacter("CUT", kCharC, 800, 300);
    ShowBackground("CG\\BG1", Duration(0));
    ShowCutIn(0, "CG\\CUT", 150, 300);
    auto slides = Events("transition");
    ASSERT_EQ(slides.size(), 1u);
    EXPECT_EQ(slides[0]["steps"], 100);
    EXPECT_EQ(slides[0]["stepMs"], 2);  // 0.2 s over 100 steps
    EXPECT_EQ(g_Renderer->EventSlot().X(), 0);
    EXPECT_EQ(Pixel(400, 200), kCharC);

    ClearCutIn();
    // Clearing the cut-in sets its y position back to −1.
    EXPECT_EQ(g_CutInY, -1);
    SetOptionValue(OptionKey::OVERLAP, 0);
    ClearTrace();
    ShowCutIn(1, "CG\\CUT", 150, 300);
    slides = Events("transition");
    ASSERT_EQ(slides.size(), 1u);
    EXPECT_EQ(slides[0]["ran"], 0);
    EXPECT_EQ(Pixel(400, 200), kCharC);
    EXPECT_EQ(CutInName(), "CG\\CUT");
}

// The snapshot has to carry the dimming flag, each character layer's name, X and priority, and the
// cut-in's name and y. Restoring it must undo the later background change and the cut-in clear.
TEST_F(LayerTest, ARewindSnapshotShowsItsSceneAgain) {
    WriteCharacter("A", kCharA);
    WriteCharacter("B", kCharB);
    WriteCharacter("CUT", kCharC, 800, 100);
    ShowBackgroundDimmed("CG\\BG1", Duration(0));
    LoadCharacterLayer(1, "CG\\A", 0, -200, 0, 2, true);
    LoadCharacterLayer(2, "CG\\B", 1, 180, 0, 1, true);
    ShowCutIn(2, "CG\\CUT", 50, 100);
    uint8_t block[kSceneSnapshotBytes];
    SnapshotScene(block);

    ShowBackground("CG\\BG2", Duration(0));
    ClearCutIn();
    ASSERT_EQ(Pixel(400, 500), kBgGreen);
    RestoreSceneSnapshot(block);
    EXPECT_EQ(g_Renderer->BackgroundLayer(0).Name(), "CG\\BG1");
    EXPECT_EQ(Pixel(400, 500), 0xFF600000u);  // at half brightness again
    EXPECT_EQ(g_Renderer->CharacterLayer(1).X(), -200);
    EXPECT_EQ(g_Renderer->CharacterLayer(1).Priority(), 2);
    EXPECT_EQ(g_Renderer->CharacterLayer(2).Name(), "CG\\B");
    EXPECT_EQ(g_Renderer->CharacterLayer(2).X(), 180);
    EXPECT_TRUE(g_Renderer->CharacterLayer(3).Name().empty());
    EXPECT_EQ(FieldText(g_LayerRecords[0].tag), "A");
    EXPECT_EQ(FieldText(g_LayerRecords[2].tag), "NULL");
    EXPECT_EQ(CutInName(), "CG\\CUT");
    EXPECT_EQ(g_CutInY, 50);
    // Row 60 lies inside the 100-pixel-tall cut-in placed at y 50.
    EXPECT_EQ(Pixel(400, 60), kCharC);
}

// A block filled with 0xFF is still read within each field's size. The tag holds 15 characters,
// the layer name is "CG\\" plus 16, the priority reads as −1 (0xFF as a signed byte) and the
// cut-in name is "CG\\" plus 22.
TEST_F(LayerTest, ASnapshotOfAnyBytesRestoresWithinItsFields) {
    uint8_t block[kSceneSnapshotBytes];
    std::fill(std::begin(block), std::end(block), 0xFF);
    RestoreSceneSnapshot(block);
    EXPECT_EQ(FieldText(g_LayerRecords[0].tag).size(), 15u);
    EXPECT_EQ(g_Renderer->CharacterLayer(1).Name().size(), 3u + 16u);
    EXPECT_EQ(g_LayerRecords[0].priority, -1);
    EXPECT_EQ(CutInName().size(), 3u + 22u);
}

}  // namespace
}  // namespace tsumugi::test
