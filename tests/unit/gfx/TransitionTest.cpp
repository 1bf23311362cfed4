// Transitions in the headless back-end's virtual time: step counts and step times by OVERLAP, the mask
// wipe's threshold image and its frames, the plain transition wait, the overlap picture of an expression
// change, and the shake's cycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "core/MessageMode.h"
#include "core/Settings.h"
#include "gfx/BmpImage.h"
#include "gfx/LayerLoad.h"
#include "gfx/LayerOperations.h"
#include "gfx/Renderer.h"
#include "gfx/TransitionRun.h"
#include "gfx/Transitions.h"
#include "lib/BmpPicture.h"
#include "lib/IafWriter.h"
#include "core/WaitState.h"
#include "unit/gfx/LayerFixture.h"

namespace tsumugi::test {
namespace {

// An 8-bit grey mask picture whose pixels (left to right, one row per entry of `rows`) have these values.
std::vector<uint8_t> GreyMask(int width, const std::vector<std::vector<uint8_t>>& rows) {
    ArgbImage image;
    image.width = width;
    image.height = static_cast<int>(rows.size());
    for (const auto& row : rows) {
        for (uint8_t v : row)
            image.pixels.push_back(MakeArgb(255, v, v, v));
    }
    // The rows go in top to bottom as grey ARGB pixels, with red, green and blue all v, and the
    // tool turns them into an 8-bit grey bitmap.
    return tool::MakeGreyBmp(image);
}

// One wipe level and the alpha expected for each of the four mask values of a one-row, four-pixel
// mask.
struct ThresholdCase {
    int level;
    std::array<uint8_t, 4> thresholds;  // for the mask values 0, 40, 200, 255
};

class WipeThreshold : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(WipeThreshold, MaskValuesBelowTheMovingThresholdShowAndABandBlends) {
    const std::vector<uint8_t> mask = GreyMask(4, {{0, 40, 200, 255}});
    std::vector<uint8_t> alpha = mask;
    // The output starts as a copy of the mask, so it has the mask's headers and size. That is why
    // the parsed mask's pixel offset is used to read the rewritten pixel bytes back.
    ComputeWipeThreshold(mask, alpha, GetParam().level, 16, 16);
    const auto image = BmpImage::Parse(mask);
    ASSERT_TRUE(image);
    const std::array<uint8_t, 4> got = {alpha[image->pixelOffset], alpha[image->pixelOffset + 1],
                                        alpha[image->pixelOffset + 2], alpha[image->pixelOffset + 3]};
    // At level 12, t = 192, so the value 200 sits 8 into the band and gets 127, just as 40 does at
    // level 2. At level 16, t = 256 passes every value, so all four read 0.
    EXPECT_EQ(got, GetParam().thresholds);
}

// Steps 16, band 16: the level spacing is 16.  A value 40 is hidden at level 1 (t = 16), half shown at
// level 2 (t = 32: 8 × 255 / 16 = 127) and fully shown from level 3 (t = 48).
INSTANTIATE_TEST_SUITE_P(
    Transitions, WipeThreshold,
    ::testing::Values(ThresholdCase{0, {0, 255, 255, 255}}, ThresholdCase{1, {0, 255, 255, 255}},
                      ThresholdCase{2, {0, 127, 255, 255}}, ThresholdCase{3, {0, 0, 255, 255}},
                      ThresholdCase{12, {0, 0, 127, 255}}, ThresholdCase{16, {0, 0, 0, 0}}));

class TransitionTest : public LayerFixture {
  protected:
    // Every test starts from CG\BG1 (red) shown without a transition. The trace is then cleared so
    // OnlyTransition sees only the transition the test itself runs.
    void SetUp() override {
        LayerFixture::SetUp();
        WriteBackground("BG1", kBgRed);
        WriteBackground("BG2", kBgGreen);
        ShowBackground("CG\\BG1", Duration(0));
        ClearTrace();
    }
    uint64_t Now() const { return m_platform->Now(); }
    // Expects exactly one transition event and returns it. When there is none it returns an empty
    // object, so callers never index an empty list.
    nlohmann::json OnlyTransition() {
        const auto events = Events("transition");
        EXPECT_EQ(events.size(), 1u);
        return events.empty() ? nlohmann::json::object() : events[0];
    }
};

struct TimingCase {
    int overlap;
    int steps;
    int stepMs;
};

class CrossFadeTiming : public TransitionTest, public ::testing::WithParamInterface<TimingCase> {};

// Each step takes 50 ms and OVERLAP sets the count: 100 gives 20 steps, 200 gives 40 and 0 gives
// none. Virtual time advances by exactly steps × 50, for example 20 × 50 = 1000 ms. Green shows at
// the end with no wait left pending.
TEST_P(CrossFadeTiming, StepsFollowOverlapAndEachStepTakesFiftyMilliseconds) {
    const TimingCase& c = GetParam();
    SetOptionValue(OptionKey::OVERLAP, c.overlap);
    const uint64_t start = Now();
    EXPECT_EQ(ShowBackground("CG\\BG2", Duration(10)), 0);
    const nlohmann::json e = OnlyTransition();
    EXPECT_EQ(e["kind"], "crossfade");
    EXPECT_EQ(e["steps"], c.steps);
    EXPECT_EQ(e["ran"], c.steps);
    EXPECT_EQ(e["stepMs"], c.stepMs);
    EXPECT_EQ(Now() - start, static_cast<uint64_t>(c.steps * c.stepMs));
    EXPECT_EQ(Pixel(400, 300), kBgGreen);
    EXPECT_EQ(g_WaitState, 0);
}

INSTANTIATE_TEST_SUITE_P(Transitions, CrossFadeTiming,
                         ::testing::Values(TimingCase{100, 20, 50}, TimingCase{200, 40, 50},
                                           TimingCase{0, 0, 50}));

class MaskWipeTiming : public TransitionTest, public ::testing::WithParamInterface<TimingCase> {};

// Unlike the cross-fade, OVERLAP scales the step time here as well as the step count. OVERLAP 200
// gives 40 steps of 100 ms, 4000 ms in all.
TEST_P(MaskWipeTiming, StepsAndStepTimeBothFollowOverlap) {
    // The left half of the mask is 0 (shown at once), the right half 255 (shown last).
    std::vector<uint8_t> row(800, 0);
    std::fill(row.begin() + 400, row.end(), 255);
    const auto record = tool::MakeIafRecord(GreyMask(800, std::vector<std::vector<uint8_t>>(600, row)),
                                            {0, 0, 0, 0}, tool::PackMethod::RunLength);
    ASSERT_TRUE(record);
    // The mask record is written as CG/MASK.IAF before the wipe names CG\MASK.
    std::ofstream("CG/MASK.IAF", std::ios::binary)
        .write(reinterpret_cast<const char*>(record->data()), static_cast<std::streamsize>(record->size()));

    const TimingCase& c = GetParam();
    SetOptionValue(OptionKey::OVERLAP, c.overlap);
    std::vector<std::pair<uint32_t, uint32_t>> firstFrames;
    // Records the pixels at x 100 (mask 0) and x 700 (mask 255) for only the first two frames
    // drawn.
    Probe([&] {
        if (firstFrames.size() < 2) firstFrames.push_back({Pixel(100, 300), Pixel(700, 300)});
    });
    const uint64_t start = Now();
    EXPECT_EQ(MaskWipe("CG\\BG2", "CG\\MASK", Duration(10), 16, 16), 0);
    const nlohmann::json e = OnlyTransition();
    EXPECT_EQ(e["kind"], "maskwipe");
    EXPECT_EQ(e["steps"], c.steps);
    EXPECT_EQ(e["stepMs"], c.stepMs);
    EXPECT_EQ(Now() - start, static_cast<uint64_t>(c.steps * c.stepMs));
    ASSERT_FALSE(firstFrames.empty());
    EXPECT_EQ(firstFrames[0].first, kBgGreen);  // mask 0: the new background from the first frame
    EXPECT_EQ(firstFrames[0].second, kBgRed);   // mask 255: still the old one
    EXPECT_EQ(Pixel(700, 300), kBgGreen);       // the final frame shows it all, opaque
    EXPECT_EQ(g_Renderer->BackgroundLayer(0).Name(), "CG\\BG2");
}

INSTANTIATE_TEST_SUITE_P(Transitions, MaskWipeTiming,
                         ::testing::Values(TimingCase{100, 20, 50}, TimingCase{200, 40, 100}));

// With a colour picture as the mask, no steps run and no virtual time passes, yet the new green
// background still ends up shown.
TEST_F(TransitionTest, AWipeWithoutAGreyMaskShowsTheNewBackgroundAtOnce) {
    const uint64_t start = Now();
    EXPECT_EQ(MaskWipe("CG\\BG2", "CG\\BG1", Duration(10), 16, 16), 0);  // BG1 is a colour picture
    EXPECT_EQ(OnlyTransition()["steps"], 0);
    EXPECT_EQ(Now(), start);
    EXPECT_EQ(Pixel(400, 300), kBgGreen);
}

struct WaitCase {
    int kind;
    int8_t kindRow;
    uint64_t waitedMs;
};

class TransitionWaitCase : public TransitionTest, public ::testing::WithParamInterface<WaitCase> {};

// Duration(10, 1) is written back as 1000 ms. Kinds 0, 5 and 2 with kindRow 0 or 1 wait that long,
// while kind 6 or a kindRow of 2 or -1 return at once. Neither leaves a wait pending.
TEST_P(TransitionWaitCase, WaitsOnlyForTheVariantsZeroToFive) {
    TransitionParams p = Duration(10, 1);
    p.kindRow = GetParam().kindRow;
    const uint64_t start = Now();
    EXPECT_EQ(TransitionWait(GetParam().kind, p), 0);
    EXPECT_EQ(Now() - start, GetParam().waitedMs);
    EXPECT_EQ(p.duration, 1000);  // the time in ms is written back
    EXPECT_EQ(g_WaitState, 0);
}

INSTANTIATE_TEST_SUITE_P(Transitions, TransitionWaitCase,
                         ::testing::Values(WaitCase{0, 0, 1000}, WaitCase{5, 0, 1000}, WaitCase{2, 1, 1000},
                                           WaitCase{6, 0, 0}, WaitCase{0, 2, 0}, WaitCase{1, -1, 0}));

// The picture loaded into layer 6 over the character on layer 2, its x, and whether an overlap
// picture should be built for the change.
struct OverlapCase {
    const char* name;
    const char* incoming;
    int32_t incomingX;
    bool built;
};

class ExpressionChange : public TransitionTest, public ::testing::WithParamInterface<OverlapCase> {};

TEST_P(ExpressionChange, AnOverlapPictureOnlyForTheSameCharacterStandingStill) {
    WriteCharacter("ST01A1", kCharA);
    WriteCharacter("ST01A2", kCharB);
    WriteCharacter("VSTB1", kCharB);
    LoadCharacterLayer(2, "CG\\ST01A1", 1, 0, 0, 1, true);
    const OverlapCase& c = GetParam();
    LoadCharacterLayer(6, std::string("CG\\") + c.incoming, 1, c.incomingX, 0, 1, false);
    // Only the StandingStill case fills overlap slot 1 and sets layer 2's overlap index to 1.
    // Moving the incoming picture to x 180, or loading VSTB1 instead, leaves the slot unnamed and
    // the index at -1.
    BuildOverlaps();
    EXPECT_EQ(!g_Renderer->OverlapSlot(1).Name().empty(), c.built);
    EXPECT_EQ(g_Renderer->CharacterLayer(2).OverlapIndex(), c.built ? 1 : -1);
    if (c.built) {
        ASSERT_TRUE(g_Renderer->OverlapSlot(1).HasTexture());
        // The overlap holds layer 2's old picture, 100 wide, with kCharA at its middle.
        EXPECT_EQ(g_Renderer->OverlapSlot(1).PictureWidth(), 100);
        EXPECT_EQ(g_Renderer->OverlapSlot(1).GetTexture()->At(50, 50), kCharA);
    }
    // After the cross-fade, layer 2 carries the name of the picture that was loaded into layer 6.
    CrossFade(Duration(2));
    EXPECT_TRUE(g_Renderer->OverlapSlot(1).Name().empty());  // the fade clears it
    EXPECT_EQ(g_Renderer->CharacterLayer(2).Name(), std::string("CG\\") + c.incoming);
}

INSTANTIATE_TEST_SUITE_P(Transitions, ExpressionChange,
                         ::testing::Values(OverlapCase{"StandingStill", "ST01A2", 0, true},
                                           OverlapCase{"AfterAMove", "ST01A2", 180, false},
                                           OverlapCase{"AnotherCharacter", "VSTB1", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ShakeCase {
    const char* name;
    int8_t kindRow;
    std::vector<std::pair<int, int>> shifts;  // of the background, frame by frame, the final frame last
};

class ShakeCycle : public TransitionTest, public ::testing::WithParamInterface<ShakeCase> {};

// The total is 300 ms (from1) with 50 ms per phase (duration), so six phases run: left, rest and
// right, twice, each shifting by the 4 in arrange. A seventh frame then puts the background back
// at rest. kindRow 0 shakes along x and 1 along y.
TEST_P(ShakeCycle, PhasesCycleLeftRestRightUntilTheTotalHasPassedAndEndAtRest) {
    std::vector<std::pair<int, int>> shifts;
    Probe([&] {
        const LayerSlot& bg = g_Renderer->BackgroundLayer(0);
        shifts.push_back({bg.ShiftX(), bg.ShiftY()});
    });
    TransitionParams p{};
    p.from1 = 300;
    p.duration = 50;
    p.arrange = 4;
    p.kindRow = GetParam().kindRow;
    const uint64_t start = Now();
    EXPECT_EQ(Shake(p), 0);
    EXPECT_EQ(shifts, GetParam().shifts);
    EXPECT_EQ(Now() - start, 300u);
}

INSTANTIATE_TEST_SUITE_P(
    Transitions, ShakeCycle,
    ::testing::Values(ShakeCase{"Horizontal", 0, {{-4, 0}, {0, 0}, {4, 0}, {-4, 0}, {0, 0}, {4, 0}, {0, 0}}},
                      ShakeCase{"Vertical", 1, {{0, -4}, {0, 0}, {0, 4}, {0, -4}, {0, 0}, {0, 4}, {0, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------

// "CG/ANIM.IAF": three backgrounds back to back, red, green and blue.
void WriteAnimation() {
    std::ofstream out("CG/ANIM.IAF", std::ios::binary);
    for (uint32_t colour : {kBgRed, kBgGreen, kBgBlue}) {
        const auto record =
            tool::MakeIafRecord(tool::MakeBmpPicture(tool::SolidArgb(800, 600, colour), false),
                                {0, 0, 400, 0}, tool::PackMethod::RunLength);
        ASSERT_TRUE(record.has_value());
        out.write(reinterpret_cast<const char*>(record->data()),
                  static_cast<std::streamsize>(record->size()));
    }
}

TEST_F(TransitionTest, AnimationFrameIIsHeldUntilStartPlusITimesTheFrameTime) {
    WriteAnimation();
    std::vector<std::pair<uint32_t, uint32_t>> frames;  // (time, colour) of each frame drawn
    // Each drawn frame records the platform time in ms and the centre pixel's colour.
    Probe([&] { frames.emplace_back(m_platform->TimeMs(), Pixel(400, 300)); });
    const uint32_t start = m_platform->TimeMs();
    PlayBackgroundAnimation("CG\\ANIM", 3, 100);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0], std::make_pair(start, kBgRed));
    // Frame 1 comes right after frame 0 (its deadline, start + 100, has not passed) and is held until
    // start + 100, when frame 2 comes.
    EXPECT_EQ(frames[1].second, kBgGreen);
    EXPECT_LT(frames[1].first, start + 100);
    EXPECT_EQ(frames[2], std::make_pair(start + 100, kBgBlue));
    // Frame 2 appears at start + 100 and is held until start + 2 × 100, so the call returns 200 ms
    // after it began.
    EXPECT_EQ(m_platform->TimeMs() - start, 200u) << "three frames of 100 ms take 200 ms";
}

// Skip mode starting during the second frame ends the animation before a third frame is drawn. The
// voice-stop hook runs exactly once.
TEST_F(TransitionTest, FastForwardEndsTheAnimationAndStopsItsVoiceAsAClickDoes) {
    WriteAnimation();
    int voiceStops = 0;
    g_TransitionSoundHooks.stopVoiceUnlessKept = [&] { ++voiceStops; };
    int drawn = 0;
    Probe([&] {
        if (++drawn == 2) g_MessageMode = 1;  // skip mode starts during frame 1
    });
    PlayBackgroundAnimation("CG\\ANIM", 3, 100);
    // The hook and message mode are reset before the checks, so no later test calls a lambda that
    // refers to this test's locals.
    g_TransitionSoundHooks.stopVoiceUnlessKept = nullptr;
    g_MessageMode = 0;
    EXPECT_EQ(drawn, 2);
    EXPECT_EQ(voiceStops, 1);
}

}  // namespace
}  // namespace tsumugi::test
