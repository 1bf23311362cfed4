// The coloured fade-in of the title menu's items and the extras menu's cells on the headless back-end,
// on the virtual clock: with OVERLAP 100 a step lasts 100 × 3 / 5 = 60 ms, step k (0..7) showing every
// face modulated by the k-th colour of the fade table, the last one opaque white (the faces as the
// sheet draws them).  Frames are taken in the middle of each step; a click during the fade ends it with
// the faces whole; with OVERLAP 0 no step is shown.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "core/Settings.h"
#include "gfx/Blend.h"
#include "gfx/PngPicture.h"
#include "screens/FaceFadeIn.h"
#include "support/FrameCheck.h"
#include "support/GameFolder.h"
#include "support/HeadlessRun.h"
#include "support/MenuPictures.h"
#include "support/ScenarioSource.h"
#include "support/ScreenPictures.h"
#include "support/ToolRunner.h"

namespace tsumugi::test {
namespace {

constexpr const char* kTitleScenario = R"(
        title       v40
        stoppoint
)";

// The title backing "TITLE" and item 1's normal face in "TITLEBTN" (support/ScreenPictures.cpp), at a
// point of item 1 (240, 300, 320 × 60) away from its light bar.
constexpr uint32_t kTitleBacking = MakeArgb(255, 70, 90, 120);
constexpr uint32_t kFirstFace = MakeArgb(255, 50, 110, 60);
constexpr int kFaceX = 250, kFaceY = 305;

struct FadeRun {
    GameFolder game;
    RunResult run;

    std::optional<ArgbImage> Frame(const std::string& name) const {
        const std::string bytes = ReadWholeFile(game.PathOf(name));
        return DecodePng(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 4096);
    }
    // The virtual time the named screen opened, -1 when it did not.
    long OpenedAt(const std::string& screen) const {
        for (const auto& e : run.Events("screen"))
            if (e.value("what", "") == "open" && e.value("screen", "") == screen) return e["t"].get<long>();
        return -1;
    }
    nlohmann::json FadedIn() const {
        for (const auto& e : run.Events("screen"))
            if (e.value("what", "") == "faded in") return e;
        return nullptr;
    }
};

// The extras menu of a game whose definition names two extras items; cell 1 at (100, 100), 200 × 50,
// its normal face one colour of "MENUEXB" over the backing "MENUEX00" (support/MenuPictures.cpp).
constexpr uint32_t kExtrasBacking = MakeArgb(255, 70, 30, 50);
constexpr uint32_t kExtrasFace = MakeArgb(255, 60, 60, 120);

std::unique_ptr<FadeRun> RunExtras(const std::string& input) {
    auto r = std::make_unique<FadeRun>();
    r->game.Setting(OptionKey::OVERLAP, 100);
    r->game.Definition(r->game.StandardDefinition() + "//OmakeMenuStr,絵,思い出,//END,");
    r->game.Scenario(
        AssembleScenario("extrasgrid 100, 100, 200, 50, 250, 80, 0, 0\nextras v43\nstoppoint\n"));
    r->game.Write();
    WriteMenuPictures(r->game.Path());
    RunOptions options;
    options.inputScript = input;
    r->run = RunHeadless(r->game.Path(), options);
    return r;
}

std::unique_ptr<FadeRun> RunTitle(long overlap, const std::string& input) {
    auto r = std::make_unique<FadeRun>();
    r->game.Setting(OptionKey::OVERLAP, overlap);
    r->game.Scenario(AssembleScenario(std::string(kTitleLayoutSource) + kTitleScenario));
    r->game.Write();
    WriteScreenPictures(r->game.Path());
    RunOptions options;
    options.inputScript = input;
    r->run = RunHeadless(r->game.Path(), options);
    return r;
}

TEST(MenuFadeIn, TheTableRisesToOpaqueWhite) {
    EXPECT_EQ(kFaceFadeColours.front(), 0x204040A0u);
    EXPECT_EQ(kFaceFadeColours.back(), 0xFFFFFFFFu);
    for (size_t k = 1; k < kFaceFadeColours.size(); ++k) {
        for (int shift = 0; shift < 32; shift += 8)
            EXPECT_GT((kFaceFadeColours[k] >> shift) & 0xFF, (kFaceFadeColours[k - 1] >> shift) & 0xFF)
                << "step " << k << " channel " << shift;
    }
    EXPECT_EQ(FaceFadeStepMs(100), 60u);
    EXPECT_EQ(FaceFadeStepMs(7), 4u);
    EXPECT_EQ(FaceFadeStepMs(0), 0u);
}

TEST(MenuFadeIn, EachStepOfTheTitleMenuShowsItsColourForSixtyMilliseconds) {
    // Where the menu opens on the virtual clock (the same data gives the same times).
    const auto first = RunTitle(100, "wait idle\n");
    ASSERT_EQ(first->run.exitCode, 0) << first->run.failure;
    const long opened = first->OpenedAt("title");
    ASSERT_GE(opened, 0);
    const nlohmann::json faded = first->FadedIn();
    ASSERT_TRUE(faded.is_object());
    EXPECT_EQ(faded["steps"], kFaceFadeSteps);
    EXPECT_EQ(faded["stepMs"], 60);
    EXPECT_EQ(faded["t"].get<long>(), opened + kFaceFadeSteps * 60) << "the last step lasts its 60 ms too";

    std::string input = "wait " + std::to_string(opened + 30) + "\nframe step0.png\n";
    for (int k = 1; k < kFaceFadeSteps; ++k)
        input += "wait 60\nframe step" + std::to_string(k) + ".png\n";
    input += "wait idle\nframe done.png\n";
    const auto r = RunTitle(100, input);
    ASSERT_EQ(r->run.exitCode, 0) << r->run.failure;
    ASSERT_EQ(r->OpenedAt("title"), opened);
    for (int k = 0; k < kFaceFadeSteps; ++k) {
        const auto frame = r->Frame("step" + std::to_string(k) + ".png");
        ASSERT_TRUE(frame) << k;
        const uint32_t colour = kFaceFadeColours[static_cast<size_t>(k)];
        EXPECT_EQ(GameAreaPixel(*frame, kFaceX, kFaceY),
                  blend::Over(blend::Modulate(kFirstFace, colour), kTitleBacking))
            << "step " << k;
        EXPECT_EQ(GameAreaPixel(*frame, 100, 100), kTitleBacking) << "the backing is not faded";
    }
    const auto done = r->Frame("done.png");
    ASSERT_TRUE(done);
    EXPECT_EQ(GameAreaPixel(*done, kFaceX, kFaceY), kFirstFace);
}

TEST(MenuFadeIn, TheExtrasCellsFadeInTheSameSteps) {
    const auto first = RunExtras("wait idle\n");
    ASSERT_EQ(first->run.exitCode, 0) << first->run.failure;
    const long opened = first->OpenedAt("extras");
    ASSERT_GE(opened, 0);
    const nlohmann::json faded = first->FadedIn();
    ASSERT_TRUE(faded.is_object());
    EXPECT_EQ(faded["screen"], "extras");
    EXPECT_EQ(faded["steps"], kFaceFadeSteps);

    // Steps 0, 3 and 7 in the middle of their 60 ms.
    const auto r =
        RunExtras("wait " + std::to_string(opened + 30) + "\nframe s0.png\nwait 180\nframe s3.png\n" +
                  "wait 240\nframe s7.png\nwait idle\n");
    ASSERT_EQ(r->run.exitCode, 0) << r->run.failure;
    for (const int k : {0, 3, 7}) {
        const auto frame = r->Frame("s" + std::to_string(k) + ".png");
        ASSERT_TRUE(frame) << k;
        EXPECT_EQ(GameAreaPixel(*frame, 103, 102),
                  blend::Over(blend::Modulate(kExtrasFace, kFaceFadeColours[static_cast<size_t>(k)]),
                              kExtrasBacking))
            << "step " << k;
    }
}

TEST(MenuFadeIn, AClickDuringTheFadeShowsTheFacesWholeAtOnce) {
    const auto first = RunTitle(100, "wait idle\n");
    const long opened = first->OpenedAt("title");
    ASSERT_GE(opened, 0);
    // Pressed in step 1 (60..119 ms after the opening), away from the items.
    const auto r =
        RunTitle(100, "wait " + std::to_string(opened + 90) +
                          "\npress 20 20 left\nwait 5\nframe cut.png\nrelease 20 20 left\nwait idle\n");
    ASSERT_EQ(r->run.exitCode, 0) << r->run.failure;
    const nlohmann::json faded = r->FadedIn();
    ASSERT_TRUE(faded.is_object());
    EXPECT_EQ(faded["steps"], 2) << "steps 0 and 1 were shown";
    EXPECT_EQ(faded["t"].get<long>(), opened + 90) << "the press ends the step's wait";
    const auto cut = r->Frame("cut.png");
    ASSERT_TRUE(cut);
    EXPECT_EQ(GameAreaPixel(*cut, kFaceX, kFaceY), kFirstFace);
}

TEST(MenuFadeIn, WithoutTransitionTimeTheFacesAreWholeAtOnce) {
    const auto r = RunTitle(0, "wait idle\nframe title.png\n");
    ASSERT_EQ(r->run.exitCode, 0) << r->run.failure;
    const nlohmann::json faded = r->FadedIn();
    ASSERT_TRUE(faded.is_object());
    EXPECT_EQ(faded["steps"], 0);
    EXPECT_EQ(faded["t"].get<long>(), r->OpenedAt("title"));
    const auto frame = r->Frame("title.png");
    ASSERT_TRUE(frame);
    EXPECT_EQ(GameAreaPixel(*frame, kFaceX, kFaceY), kFirstFace);
}

}  // namespace
}  // namespace tsumugi::test
