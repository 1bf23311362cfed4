// The picture instructions' own bookkeeping, run one by one from assembled source on an engine with a
// renderer (the pictures themselves are not there: every slot gets the empty picture, which is enough to
// see names, records and transitions): the background name with "SAME" and the page-text rule, the
// duration rule, the same-scene test of the fading instructions, the keep-window flag of the exits, the
// layout tables, the seen marks, and the rejected indices.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/GameDefinition.h"
#include "core/LayoutTables.h"
#include "core/MessageMode.h"
#include "core/RewindHistory.h"
#include "core/ScenarioState.h"
#include "core/Settings.h"
#include "gfx/LayerOperations.h"
#include "gfx/LayerRecord.h"
#include "gfx/Renderer.h"
#include "save/SeenPictures.h"
#include "sound/MusicChannel.h"
#include "sound/SoundEffects.h"
#include "sound/SoundSnapshot.h"
#include "sound/VoiceEffects.h"
#include "sound/VoiceEntry.h"
#include "text/PageText.h"
#include "unit/script/ScriptFixture.h"

namespace tsumugi::test {
namespace {

// Each test starts with an active window, an overlap option of 100 and an 800 × 600 renderer with
// its scene and layers set up, so picture instructions have layers to load into.
class PictureOpcodes : public ScriptFixture {
  protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        g_WindowActive = 1;
        SetOptionValue(OptionKey::OVERLAP, 100);
        ASSERT_TRUE(CreateRenderer(800, 600));
        g_Renderer->InitScene();
        InitLayers();
    }
    // Assembles `source` and runs its instructions one by one (as many as it has lines of code).
    void RunAll(std::string_view source, int count) {
        Load(source);
        for (int i = 0; i < count; ++i)
            Step();
    }
    // Writes the background record's tag directly, so a test can set the current scene without
    // running an instruction first.
    void SetBackground(std::string_view tag) { SetField(g_LayerRecords[kBackgroundRecord].tag, tag); }
    void SetPage(std::string_view line) { g_PageText.SetLine(0, line); }
    // Only the transition events of kind crossfade; other transitions the instruction records are
    // left out.
    std::vector<nlohmann::json> Crossfades() const {
        std::vector<nlohmann::json> out;
        for (auto& e : Events("transition")) {
            if (e["kind"] == "crossfade") out.push_back(e);
        }
        return out;
    }
};

// current is the tag already shown, next is the name given to bg, and cleared says whether the
// page text must be gone afterwards.
struct PageCase {
    const char* current;
    const char* next;
    bool cleared;
};

class PageTextRule : public PictureOpcodes, public ::testing::WithParamInterface<PageCase> {};

// bg NAME, x, y, width, height, duration, wait kind, result
TEST_P(PageTextRule, LeavingTheSceneClearsThePageText) {
    // The page holds one line before bg runs, and it is cleared only when the new name counts as
    // another scene.
    SetBackground(GetParam().current);
    SetPage("a line");
    RunAll("bg \"" + std::string(GetParam().next) + "\", 0, 0, 800, 600, 0, 0, v1", 1);
    EXPECT_EQ(!PageHasText(), GetParam().cleared);
    EXPECT_EQ(CurrentBackgroundTag(), GetParam().next);
}

// Each pair differs only in its last character. UA0101X/UA0101Y differ at the seventh character,
// which the first pair's comparison reaches and the second pair's does not. Identical short names
// keep the page, and different ones clear it.
INSTANTIATE_TEST_SUITE_P(PictureOpcodes, PageTextRule,
                         ::testing::Values(PageCase{"UA0101X", "UA0101Y", true},  // seven characters compared
                                           PageCase{"BA0101X", "BA0101Y", false},  // six compared
                                           PageCase{"BA01", "BA01", false},        // short names: equal
                                           PageCase{"BA01", "BA02", true}));

TEST_F(PictureOpcodes, SameStandsForTheCurrentBackgroundAndOnlyAsAWholeName) {
    SetBackground("BG07");
    RunAll(R"(
        bg "SAME", 0, 0, 800, 600, 0, 0, v1
    )",
           1);
    EXPECT_EQ(CurrentBackgroundTag(), "BG07");
    EXPECT_EQ(g_Renderer->BackgroundLayer(0).Name(), "CG\\BG07");
    RunAll(R"(
        bg "SAMEX", 0, -600, 800, 600, 0, 0, v1
    )",
           1);
    EXPECT_EQ(CurrentBackgroundTag(), "SAMEX");
    EXPECT_EQ(g_BackgroundRect.x, 0);
    EXPECT_EQ(g_BackgroundRect.y, -600);
    EXPECT_EQ(g_Renderer->BackgroundLayer(0).Y(), -600);
}

struct DurationCase {
    const char* name;
    int overlap;
    // In these cases 1 is fast-forward, while −1 is auto with read-skip, which keeps the duration.
    int32_t messageMode;
    int duration;         // the operand
    const char* shownIn;  // "shown": layer 0 at once; "waiting": layer 4, hidden; "faded": a cross-fade
};

class DurationRuleCase : public PictureOpcodes, public ::testing::WithParamInterface<DurationCase> {};

// The cases give the rule. A duration of 10 fades in 20 steps at overlap 100 in normal mode.
// Fast-forward or an overlap of 0 turn it into 0, and the picture shows at once. 255 loads the
// picture hidden in layer 4 when overlap is 0, but fast-forward drops even that and shows it.
TEST_P(DurationRuleCase, TheDurationOperandBecomesZeroPrepareOrATransition) {
    const DurationCase& c = GetParam();
    SetOptionValue(OptionKey::OVERLAP, c.overlap);
    g_MessageMode = c.messageMode;
    RunAll("bg \"BG2\", 0, 0, 800, 600, " + std::to_string(c.duration) + ", 0, v1", 1);
    const std::string shown = g_Renderer->BackgroundLayer(0).Name();
    const std::string incoming = g_Renderer->BackgroundLayer(4).Name();
    const auto fades = Crossfades();
    // A waiting picture must leave layer 0 on its old picture and record no cross-fade.
    if (std::string(c.shownIn) == "waiting") {
        EXPECT_EQ(incoming, "CG\\BG2");
        EXPECT_NE(shown, "CG\\BG2");
        EXPECT_TRUE(fades.empty());
    } else {
        EXPECT_EQ(shown, "CG\\BG2");
        EXPECT_EQ(fades.size(), std::string(c.shownIn) == "faded" ? 1u : 0u);
        if (!fades.empty()) {
            EXPECT_EQ(fades[0]["steps"], 20);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    PictureOpcodes, DurationRuleCase,
    ::testing::Values(DurationCase{"Normal", 100, 0, 10, "faded"},
                      DurationCase{"FastForwardGivesZero", 100, 1, 10, "shown"},
                      DurationCase{"AutoWithReadSkipIsNotFastForward", 100, -1, 10, "faded"},
                      DurationCase{"OverlapZeroGivesZero", 0, 0, 10, "shown"},
                      DurationCase{"PrepareKeptWhenOverlapIsZero", 0, 0, 255, "waiting"},
                      DurationCase{"PrepareDroppedWhenFastForwarding", 100, 1, 255, "shown"}),
    [](const auto& info) { return std::string(info.param.name); });

// bgfade NAME, duration, wait kind, result
TEST_F(PictureOpcodes, TheSameBackgroundAloneChangesNothingUnlessItIsDimmed) {
    // With the same tag and no dimming, bgfade neither loads a layer nor writes its result
    // variable. After bgdim the same name counts: the dim is lifted in both the global and the
    // renderer, the picture is loaded, and 0 goes to the result.
    SetBackground("BG1");
    g_Vars[1] = 7;
    RunAll(R"(
        bgfade "BG1", 0, 0, v1
    )",
           1);
    EXPECT_EQ(g_Vars[1], 7);  // not written
    EXPECT_TRUE(g_Renderer->BackgroundLayer(0).Name().empty());

    RunAll(R"(
        bgdim "BG1", 0, 0, 800, 600, 0, 0, v2
        bgfade "BG1", 0, 0, v1
    )",
           2);
    EXPECT_EQ(g_Vars[1], 0);
    EXPECT_EQ(g_BackgroundDimmed, 0);
    EXPECT_EQ(g_Renderer->m_backgroundDimmed, 0);
    EXPECT_EQ(g_Renderer->BackgroundLayer(0).Name(), "CG\\BG1");
}

struct KeepCase {
    const char* source;
    uint8_t keep;
};

class ExitKeepsWindow : public PictureOpcodes, public ::testing::WithParamInterface<KeepCase> {};

// Leave and move exits with one or two names set g_KeepWindow to 1. Only the three-name leave3 and
// leavefade3 set it to 0.
TEST_P(ExitKeepsWindow, OnlyTheThreeNameExitsLetTheWindowClose) {
    RunAll(GetParam().source, 1);
    EXPECT_EQ(g_KeepWindow, GetParam().keep);
}

INSTANTIATE_TEST_SUITE_P(PictureOpcodes, ExitKeepsWindow,
                         ::testing::Values(KeepCase{R"(leave1 "A", 0, 0)", 1},
                                           KeepCase{R"(leave2 "A", "B", 0, 0)", 1},
                                           KeepCase{R"(leave3 "A", "B", "C", 0, 0)", 0},
                                           KeepCase{R"(leavefade2 "A", "B", 0, 0)", 1},
                                           KeepCase{R"(leavefade3 "A", "B", "C", 0, 0)", 0},
                                           KeepCase{R"(move1 "A", 0, 3, 0, 0)", 1}));

// endpicture stores the name with .IAF appended, plus both its seconds. endcue stores its time of
// 12 as 1200 ms and leaves −1 in the next slot as the end of the list. barbutton4 fills slot 3 of
// g_BarButtons with its six operands.
TEST_F(PictureOpcodes, LayoutInstructionsFillTheirTables) {
    RunAll(R"(
        stdpos 3, 400
        galleryrows 1, 5, 5, 5, 5
        endpicture 0, "ROLL", 3, 9
        endcue 0, 12, 2, 70000
        barbutton4 1, 2, 3, 4, 5, 6
    )",
           5);
    EXPECT_EQ(g_StandardX[2], 0);
    EXPECT_EQ(g_GalleryPageStart, (std::array<uint8_t, 4>{0, 20, 20, 20}));
    EXPECT_STREQ(g_EndingPictures[0].name, "ROLL.IAF");
    EXPECT_EQ(g_EndingPictures[0].startSecond, 3);
    EXPECT_EQ(g_EndingPictures[0].endSecond, 9);
    EXPECT_EQ(g_EndingPictureCount, 1);
    EXPECT_EQ(g_EndingCues[0].timeMs, 1200);
    EXPECT_EQ(g_EndingCues[0].offset, 70000);
    EXPECT_EQ(g_EndingCues[1].timeMs, -1);
    EXPECT_EQ(g_EndingCueCount, 1);
    EXPECT_EQ(g_BarButtons[3], (BarButton{1, 2, 3, 4, 5, 6}));

    // Index 255 resets the ending list: the count drops to 0 and the first start second becomes
    // 9999.
    RunAll(R"(
        endpicture 255, "", 0
    )",
           1);
    EXPECT_EQ(g_EndingPictureCount, 0);
    EXPECT_EQ(g_EndingPictures[0].startSecond, 9999);
    EXPECT_STREQ(g_EndingPictures[0].name, "ROLL.IAF");  // the names stay
}

struct RejectCase {
    const char* source;
    const char* message;
};

class RejectedIndex : public PictureOpcodes, public ::testing::WithParamInterface<RejectCase> {};

// A bad index or name must stop the script with a reason naming it. g_StandardX, copied before the
// run, must come out unchanged.
TEST_P(RejectedIndex, StopsTheMachineWithoutWritingBeyondTheTable) {
    const auto standardX = g_StandardX;
    RunAll(GetParam().source, 1);
    EXPECT_EQ(g_ScriptStopped, 1);
    EXPECT_NE(g_StopReason.find(GetParam().message), std::string::npos) << g_StopReason;
    EXPECT_EQ(g_StandardX, standardX);
}

// Standard positions 0 and 6 are both refused. A 28-character name does not fit the ending picture
// field, and bganim refuses a frame rate of 0.
INSTANTIATE_TEST_SUITE_P(PictureOpcodes, RejectedIndex,
                         ::testing::Values(RejectCase{"stdpos 6, 100", "standard position 6"},
                                           RejectCase{"stdpos 0, 100", "standard position 0"},
                                           RejectCase{"galleryrows 4, 1, 1, 1, 1", "gallery page 4"},
                                           RejectCase{"endpicture 10, \"X\", 1, 2", "ending picture 10"},
                                           RejectCase{"endpicture 1, \"ABCDEFGHIJKLMNOPQRSTUVWXYZ01\", 1, 2",
                                                      "does not fit"},
                                           RejectCase{"endcue 16, 1, 1, 1", "ending cue 16"},
                                           RejectCase{"bganim \"ANIM\", 3, 0", "frame rate of 0"}));

// ChkName entries 0 and 1 make up the event picture list. The first bg marks BG02 and bgch0 marks
// EV01, each calling g_SeenPicturesChanged once. The second bg finds BG02 already marked and makes
// no call, so writes ends at 2. In replay mode, with the marks cleared first, bg marks nothing.
TEST_F(PictureOpcodes, ShownPicturesOnTheEventListAreMarkedSeenOnce) {
    auto& list = g_DefTables.items[static_cast<size_t>(DefinitionSection::ChkName)];
    list[0] = "EV01";
    list[1] = "BG02";
    g_EventPictureCount = 2;
    int writes = 0;
    g_SeenPicturesChanged = [&] { ++writes; };
    RunAll(R"(
        bg "BG02", 0, 0, 800, 600, 0, 0, v1
        bgch0 "EV01", "ST01", 0
        bg "BG02", 0, 0, 800, 600, 0, 0, v1
    )",
           3);
    EXPECT_TRUE(IsPictureSeen(0));
    EXPECT_TRUE(IsPictureSeen(1));
    EXPECT_EQ(writes, 2);
    g_ReplayMode = 1;
    g_SeenPictures.fill(0);
    RunAll(R"(
        bg "BG02", 0, 0, 800, 600, 0, 0, v1
    )",
           1);
    EXPECT_FALSE(IsPictureSeen(1));
}

struct SceneRecordCase {
    const char* name;
    const char* instruction;  // run after the scene is shown; it appends the newest rewind record
    // The rewind record kind each instruction produces: 0 for a page state, REWIND_CONDITION,
    // REWIND_VISIT_BASE, or 1 for random.
    int8_t kind;
};

void PrintTo(const SceneRecordCase& c, std::ostream* os) {
    *os << c.name;
}

class SceneRecords : public PictureOpcodes, public testing::WithParamInterface<SceneRecordCase> {};

// Page states and branch records alike carry the scene and the sound they were taken over, so a rewind
// that stops at any of them brings them back.
TEST_P(SceneRecords, TheNewestRecordCarriesTheSceneShown) {
    // The sound globals are set before the scene is shown, so the record must copy them as they
    // stand.
    const SceneRecordCase& c = GetParam();
    g_MusicTrack = 7;
    g_MusicResumeLoops = 1;
    g_SeCurrent = 3;
    g_SeLoops = 2;
    g_VseCurrent = 5;
    g_VseLoops = 0;
    g_VoiceCharacter = "AB";
    // Two steps run bgchshow and then the first line of the instruction text. In the Condition
    // case the jump, the label and the set are assembled but never run.
    RunAll(std::string("bgchshow \"BG1\", \"CH1\", 0, 0, v1\n") + c.instruction + "\n", 2);
    // Slot 39 is read as the newest record.
    const RewindRecord& record = RewindRecordAt(39);
    ASSERT_EQ(record.kind, c.kind);
    // strnlen stops at 16, so a field without a NUL is still read within its own bytes.
    auto field = [&](size_t at) {
        const char* p = reinterpret_cast<const char*>(record.scene + at);
        return std::string(p, strnlen(p, 16));
    };
    EXPECT_EQ(field(0), "BG1");
    EXPECT_EQ(field(16) + field(32) + field(48), std::string("NULL") + "CH1" + "NULL")
        << "the character stands in the centre record";
    // The expected snapshot maps g_MusicTrack and g_MusicResumeLoops to music, g_SeCurrent and
    // g_SeLoops to se, g_VseCurrent to vse, and the two letters of g_VoiceCharacter to
    // voiceCharacter.
    SoundSnapshot sound;
    sound.musicTrack = 7;
    sound.musicLoops = 1;
    sound.seNumber = 3;
    sound.seLoops = 2;
    sound.vseNumber = 5;
    sound.voiceCharacter[0] = 'A';
    sound.voiceCharacter[1] = 'B';
    EXPECT_EQ(ReadSoundSnapshot(record.sound), sound) << "the sound playing is kept beside the scene";
}

INSTANTIATE_TEST_SUITE_P(
    Records, SceneRecords,
    testing::Values(SceneRecordCase{"PageState", "msg \"N0\", \"一\", \"M\"", 0},
                    SceneRecordCase{"Condition", "if v20 == 0\njump after\nafter:\nset v2, 1",
                                    REWIND_CONDITION},
                    SceneRecordCase{"VisitCounter", "visits 3, v13", static_cast<int8_t>(REWIND_VISIT_BASE)},
                    SceneRecordCase{"Random", "random 1, v12", 1}),
    [](const testing::TestParamInfo<SceneRecordCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tsumugi::test
