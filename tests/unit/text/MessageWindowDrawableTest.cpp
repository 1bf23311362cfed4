// The message window's drawable on a real renderer: where the frame, text layer and plate stand and how
// big their quads are, which layers a frame shows (the shadows only with FONTSHADOW), the frame's
// window-transparency alpha, the one-to-one text quad for fonts whose layer is not the texture's size,
// the click-wait animation and a reload that keeps the text.
#include <gtest/gtest.h>

#include "gfx/Blend.h"
#include "gfx/Renderer.h"
#include "support/MessagePictures.h"
#include "text/MessageLayout.h"
#include "text/MessageWindow.h"
#include "text/MessageWindowDrawable.h"
#include "text/SpeakerName.h"
#include "unit/text/MessageTextFixture.h"

namespace tsumugi::test {
namespace {

constexpr uint32_t kTextPixel = 0xFFFF0000u;    // opaque red in the text image
constexpr uint32_t kShadowPixel = 0xFF00FF00u;  // opaque green in the shadow image

struct QuadBox {
    float left, top, right, bottom;
};
QuadBox BoxOf(const Quad& q) {
    // Strip order: lower left, upper left, lower right, upper right.
    return {q[1].x, q[1].y, q[2].x, q[2].y};
}

class Drawable : public MessageTextTest {
  protected:
    MessageWindowDrawable& W() { return *MessageWindowObject(); }
};

TEST_F(Drawable, WithFontHeight24TheTextAndPlateQuadsAre1024By128AtTheirOffsets) {
    OpenMessageWindow();
    ASSERT_TRUE(W().HasFrame());
    EXPECT_EQ(W().TextWidth(), 1024);
    EXPECT_EQ(W().TextHeight(), 128);
    EXPECT_EQ(W().PlateWidth(), 1024);
    EXPECT_EQ(W().PlateHeight(), 128);
    const QuadBox text = BoxOf(W().TextQuad());
    EXPECT_FLOAT_EQ(text.left, kTextOffsetX);
    EXPECT_FLOAT_EQ(text.top, 440 + kTextOffsetY);
    EXPECT_FLOAT_EQ(text.right - text.left, 1024);
    EXPECT_FLOAT_EQ(text.bottom - text.top, 128);
    const QuadBox plate = BoxOf(W().PlateQuad());
    EXPECT_FLOAT_EQ(plate.left, kPlateOffsetX);
    EXPECT_FLOAT_EQ(plate.top, 440 + kPlateOffsetY);
    EXPECT_FLOAT_EQ(plate.right - plate.left, 1024);
    // The frame covers its whole texture (800 × 160 gives 1024 × 256).
    const QuadBox frame = BoxOf(W().FrameQuad());
    EXPECT_FLOAT_EQ(frame.left, 0);
    EXPECT_FLOAT_EQ(frame.top, 440);
    EXPECT_FLOAT_EQ(frame.right, 1024);
    EXPECT_FLOAT_EQ(frame.bottom, 440 + 256);
}

struct ShadowCase {
    const char* name;
    int fontShadow;
    bool shadowShown;
};
class ShadowLayer : public Drawable, public ::testing::WithParamInterface<ShadowCase> {};

TEST_P(ShadowLayer, TheShadowTextureIsDrawnOnlyWithFontShadowOn) {
    Set(OptionKey::FONTSHADOW, GetParam().fontShadow);
    OpenMessageWindow();
    // One text pixel and, elsewhere, one shadow pixel.
    MessageTextImage().Row(10)[10] = kTextPixel;
    MessageShadowImage().Row(30)[40] = kShadowPixel;
    W().UploadTextImages();
    EXPECT_EQ(Shown(kTextOffsetX + 10, 440 + kTextOffsetY + 10), kTextPixel);
    const uint32_t shadowSpot = Shown(kTextOffsetX + 40, 440 + kTextOffsetY + 30);
    if (GetParam().shadowShown) {
        EXPECT_EQ(shadowSpot, kShadowPixel);
    } else {
        EXPECT_NE(shadowSpot, kShadowPixel);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ShadowLayer,
                         ::testing::Values(ShadowCase{"On", 1, true}, ShadowCase{"Off", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Drawable, FrameBodyShowsTheWindowTransparencyAndItsBorderIsOpaque) {
    Set(OptionKey::WINDWPNTR, 100);
    OpenMessageWindow();
    W().UploadTextImages();
    // Over the black base: the border as it is; the body (mask byte 1) at alpha 255 − 100.
    EXPECT_EQ(Shown(1, 441), kFrameBorder);
    const uint32_t expected = blend::Over((kFrameBody & 0x00FFFFFFu) | (155u << 24), 0xFF000000u);
    EXPECT_EQ(Shown(400, 440 + 150), expected);
}

TEST_F(Drawable, ATextLayerSmallerThanItsTextureShowsTheTextureOneToOne) {
    // Height 16: the layer is 512 × 128 (27 × 18 = 486, 4 × 18 = 72) while the texture is 1024 × 128.
    SetMessageFont(0, 16, 400);
    OpenMessageWindow();
    ASSERT_EQ(W().TextWidth(), 512);
    MessageTextImage().Row(5)[300] = kTextPixel;
    W().UploadTextImages();
    EXPECT_EQ(Shown(kTextOffsetX + 300, 440 + kTextOffsetY + 5), kTextPixel);
    EXPECT_NE(Shown(kTextOffsetX + 150, 440 + kTextOffsetY + 5), kTextPixel) << "not squeezed by half";
}

TEST_F(Drawable, TheClickWaitIndicatorCyclesThroughItsTwelveFramesAtTheTextEnd) {
    OpenMessageWindow();
    W().UploadTextImages();
    // A = 27h − (3h + 6) / 2 + 52 = 661 for h = 24, B = 116; the picture stands at
    // (left + A − 13 + 110, top + B − 13 + 22).
    const auto position = W().ClickWaitPosition();
    EXPECT_EQ(position[0], 758);
    EXPECT_EQ(position[1], 440 + 125);
    std::vector<int> frames;
    for (int i = 0; i < 14; ++i) {
        ASSERT_EQ(g_Renderer->BeginFrame(), 0);
        W().AdvanceClickWait();
        g_Renderer->EndFrame();
        frames.push_back(W().ClickWaitFrame());
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 1}));
    EXPECT_EQ(Shown(position[0] + 3, position[1] + 3), ClickWaitPicture(1).At(3, 3));
    HideClickWait();
    EXPECT_EQ(W().ClickWaitFrame(), -1);
}

TEST_F(Drawable, AReloadKeepsTheTextAndTheNameAndFollowsANewWindowTransparency) {
    Set(OptionKey::WINDWPNTR, 0);
    OpenMessageWindow();
    ShowSpeakerName(1);
    MessageTextImage().Row(10)[10] = kTextPixel;
    W().UploadTextImages();
    ASSERT_TRUE(W().PlateShown());
    Set(OptionKey::WINDWPNTR, 255);
    g_Renderer->Restore(1);
    Present();
    EXPECT_EQ(Shown(kTextOffsetX + 10, 440 + kTextOffsetY + 10), kTextPixel);
    EXPECT_TRUE(W().PlateShown()) << "the name was written into the rebuilt plate";
    EXPECT_EQ(Shown(400, 440 + 150), 0xFF000000u) << "the body is fully transparent now";
}

TEST_F(Drawable, ClosingTheWindowHidesFrameTextAndPlate) {
    OpenMessageWindow();
    ShowSpeakerName(1);
    MessageTextImage().Row(10)[10] = kTextPixel;
    W().UploadTextImages();
    CloseMessageWindow();
    Present();
    EXPECT_EQ(g_WindowShown, 0);
    EXPECT_EQ(g_ShownSpeaker, 0);
    EXPECT_FALSE(W().Visible());
    EXPECT_EQ(Shown(1, 441), 0xFF000000u);
    EXPECT_EQ(Shown(kTextOffsetX + 10, 440 + kTextOffsetY + 10), 0xFF000000u);
}

}  // namespace
}  // namespace tsumugi::test
