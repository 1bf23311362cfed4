// The renderer on a headless engine: character order, overlays and the whole-screen panel, presenting
// in a window and in full screen, display offsets with borders, stretching, and Restore rebuilding the
// slots from their names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Menu.h"
#include "core/Settings.h"
#include "app/Shell.h"
#include "gfx/BmpImage.h"
#include "gfx/Renderer.h"
#include "platform/StateDump.h"
#include "platform/Trace.h"
#include "support/EngineFixture.h"
#include "unit/gfx/PictureFixtures.h"

namespace tsumugi::test {
namespace {

// The opaque black that the full-screen borders and margins show.
constexpr uint32_t kBlack = 0xFF000000u;

std::vector<uint8_t> PictureBytes(int width, int height, uint32_t argb, bool withMask = false) {
    const ArgbImage image = Solid(width, height, argb);
    // The buffer has room for a 24-bit picture plus an 8-bit mask of the same size, and is then
    // cut to the length WritePicture reports.
    std::vector<uint8_t> bytes(BmpFileSize(width, height, 24) + BmpFileSize(width, height, 8));
    bytes.resize(WritePicture(image, withMask, bytes).value());
    return bytes;
}

// Records the order in which overlays are drawn; optionally covers a rectangle of the game area.
struct FakeOverlay : MessageWindowOverlay {
    // Only a reference to the log is kept, so the log must outlive every overlay that writes to
    // it.
    FakeOverlay(std::string n, std::vector<std::string>& l, OverlayBounds b = {})
        : name(std::move(n)), log(l), bounds(b) {}
    // Focus and state are appended only for a non-negative focus item. For example, focus 3 with
    // state 1 logs "second:3/1", while a plain draw logs just the name.
    void Draw(int focusItem, int state) override {
        log.push_back(name +
                      (focusItem >= 0 ? ":" + std::to_string(focusItem) + "/" + std::to_string(state) : ""));
    }
    void Reload() override { log.push_back(name + " reload"); }
    OverlayBounds Bounds() const override { return bounds; }
    void AdvanceClickWait() override { log.push_back(name + " tick"); }
    bool Visible() const override { return visible; }
    void SetVisible(bool v) override { visible = v; }
    void CloseWindow() override { log.push_back(name + " close"); }
    // Overlays start visible.
    bool visible = true;
    std::string name;
    std::vector<std::string>& log;
    OverlayBounds bounds;
};

class RendererTest : public EngineFixture {
  protected:
    // Every test starts from a fresh 800 × 600 renderer with an initialised scene. An ASSERT
    // failing here stops the test before its body runs.
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(CreateRenderer(800, 600));
        g_Renderer->InitScene();
    }
    Renderer& R() { return *g_Renderer; }
    // The pixel at game-area (x, y) of the last presented frame (below the menu strip in a window).
    uint32_t Shown(int x, int y) const {
        const auto& frame = m_platform->LastFrame();
        // Game-area rows sit below the 20-pixel menu strip in a window and start at row 0 in full
        // screen. at() throws instead of reading past the frame.
        const int row = y + (g_FullScreen ? 0 : kMenuBarHeight);
        return frame.at(static_cast<size_t>(row) * m_platform->FrameWidth() + x);
    }
    void ShowBackground(uint32_t colour) {
        // Slot 0 holds the background. It is loaded without a mask and tinted opaque white, so its
        // pixels show unchanged.
        LayerSlot& bg = *R().m_layers[0];
        bg.LoadPlain(PictureBytes(800, 600, colour));
        bg.SetColour(0xFFFFFFFF);
    }
    void ShowCharacter(int layer, uint32_t colour, int priority) {
        OrderedLayerSlot& slot = R().CharacterLayer(layer);
        // Every character is a 40 × 40 masked square at (100, 100), so pixel (110, 110) lies
        // inside all of them.
        slot.Load(PictureBytes(40, 40, colour, true));
        slot.SetPosition(100, 100);
        slot.SetPriority(priority);
        slot.SetColour(0xFFFFFFFF);
    }
    void GoFullScreen(int modeWidth, int modeHeight, int stretch, int32_t num = 1, int32_t den = 1) {
        // The globals and both FULLSCREEN option values have to be set before Restore, which
        // rebuilds for the new mode. This ASSERT only leaves the helper, and the calling test goes
        // on.
        g_FullScreen = 1;
        g_FullScreenMode = platform::DisplayMode{modeWidth, modeHeight, 32, 60};
        SetOptionValue(OptionKey::FULLSCREEN, 1, 0);
        SetOptionValue(OptionKey::FULLSCREEN, stretch, 1);
        g_FullScreenScale[0] = num;
        g_FullScreenScale[1] = den;
        ASSERT_EQ(R().Restore(2), 0);
    }
};

TEST_F(RendererTest, CharactersAreDrawnByFallingPriorityAndPriorityZeroIsLeftOut) {
    ShowBackground(0xFF101010);
    ShowCharacter(1, 0xFFFF0000, 2);
    ShowCharacter(2, 0xFF00FF00, 5);
    ShowCharacter(3, 0xFF0000FF, 1);
    // Priorities 5, 2 and 1 give layers 2, 1 and 3. Drawing in that order puts the lowest non-zero
    // priority on top.
    EXPECT_EQ(R().CharacterOrder(false), (std::vector<int>{2, 1, 3}));
    R().Redraw();
    EXPECT_EQ(Shown(110, 110), 0xFF0000FFu);  // priority 1 last, on top
    // Priority 0 takes the layer out of the drawing altogether.
    R().CharacterLayer(3).SetPriority(0);
    R().Redraw();
    EXPECT_EQ(Shown(110, 110), 0xFFFF0000u);  // then priority 2 over priority 5
    R().CharacterLayer(1).SetPriority(0);
    R().CharacterLayer(2).SetPriority(0);
    R().Redraw();
    // With every character at priority 0, only the background remains, both under the characters
    // and away from them.
    EXPECT_EQ(Shown(110, 110), 0xFF101010u);
    EXPECT_EQ(Shown(5, 5), 0xFF101010u);
}

TEST_F(RendererTest, WindowFrameIsTheMenuStripAboveTheGameArea) {
    ShowBackground(0xFF336699);
    R().Redraw();
    EXPECT_EQ(m_platform->FrameWidth(), 800);
    // 620 = 600 for the game area + 20 for the strip.
    EXPECT_EQ(m_platform->FrameHeight(), 620);
    EXPECT_NE(m_platform->LastFrame()[0], 0xFF336699u);  // the plain menu strip
    EXPECT_EQ(Shown(0, 0), 0xFF336699u);
    EXPECT_EQ(Shown(799, 599), 0xFF336699u);
    int painted = 0;
    // The painter is handed only the 800 × 20 strip surface. Its row 0, column 0 is pixel 0 of the
    // whole frame.
    R().SetMenuStripPainter([&](const FrameSurface& strip) {
        painted = strip.width * strip.height;
        strip.Row(0)[0] = 0xFF123456u;
    });
    R().Redraw();
    EXPECT_EQ(painted, 800 * 20);
    EXPECT_EQ(m_platform->LastFrame()[0], 0xFF123456u);
}

TEST_F(RendererTest, OverlaysAreDrawnInTheirOrderAndOnlyWhenSet) {
    std::vector<std::string> log;
    FakeOverlay window("window", log), raised("raised", log), info("info", log), second("second", log),
        popup("popup", log), status("status", log);
    R().SetMessageWindow(&window);
    R().Redraw();
    // With no other overlay set, only the message window is drawn.
    EXPECT_EQ(log, (std::vector<std::string>{"window"}));
    log.clear();
    R().m_raisedPanel = &raised;
    R().m_secondPanel = &second;
    g_InfoTextBox = &info;
    g_PopupPanel = &popup;
    g_StatusObject = &status;
    // Focus and state reach only the overlay passed in, here "second", and every other overlay is
    // drawn plainly in the fixed order.
    R().RedrawFocused(&second, 3, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"window", "raised", "info", "second:3/1", "popup", "status"}));
    log.clear();
    // A message panel carries the window itself.
    g_MessagePanel = &raised;
    R().Redraw();
    EXPECT_EQ(log, (std::vector<std::string>{"raised", "info", "second", "popup", "status"}));
    log.clear();
    g_MessagePanel = nullptr;
    // During the redraw step, the window gets a click-wait tick after everything has been drawn.
    g_TimerStep = STEP_REDRAW;
    R().Redraw();
    EXPECT_EQ(log.back(), "window tick");
    g_TimerStep = STEP_NONE;
    // These globals point at overlays on this stack frame, so they are cleared before the test
    // ends.
    g_InfoTextBox = g_PopupPanel = g_StatusObject = nullptr;
}

TEST_F(RendererTest, AWholeScreenPanelHidesTheSceneAndOnePixelLessDoesNot) {
    std::vector<std::string> log;
    FakeOverlay window("window", log);
    R().SetMessageWindow(&window);
    struct Case {
        OverlayBounds bounds;
        bool hides;
    };
    // Only bounds of exactly 0, 0, 800, 600 count as whole-screen. Being one pixel short in width
    // or height, or starting one pixel to the right, all leave the scene drawn.
    for (const Case c : {Case{{0, 0, 800, 600}, true}, Case{{0, 0, 799, 600}, false},
                         Case{{0, 0, 800, 599}, false}, Case{{1, 0, 800, 600}, false}}) {
        // Start each case from a black frame: frames are composed over what the last one left.
        R().Restore(2);
        ShowBackground(0xFFAA0000);
        log.clear();
        FakeOverlay panel("panel", log, c.bounds);
        R().m_raisedPanel = &panel;
        R().Redraw();
        EXPECT_EQ(Shown(400, 300) == 0xFFAA0000u, !c.hides) << c.bounds.width << "x" << c.bounds.height;
        // A whole-screen panel skips the message window as well, so the panel is the first overlay
        // drawn.
        EXPECT_EQ(log.front(), c.hides ? "panel" : "window");
        // Cleared before the loop-local panel is destroyed.
        R().m_raisedPanel = nullptr;
    }
}

TEST_F(RendererTest, FullScreenFramesArePresentedTwice) {
    ShowBackground(0xFF0000FF);
    uint64_t before = m_platform->PresentCount();
    R().Redraw();
    // A windowed redraw presents once.
    EXPECT_EQ(m_platform->PresentCount() - before, 1u);
    GoFullScreen(800, 600, 0);
    ShowBackground(0xFF0000FF);  // a slot without a name is not rebuilt by Restore
    before = m_platform->PresentCount();
    R().Redraw();
    EXPECT_EQ(m_platform->PresentCount() - before, 2u);
    EXPECT_EQ(m_platform->FrameHeight(), 600);  // no menu strip in full screen
    EXPECT_EQ(Shown(0, 0), 0xFF0000FFu);
}

// Unstretched 1024 × 768 centres the game area: (1024 − 800) / 2 = 112 and (768 − 600) / 2 = 84.
TEST_F(RendererTest, CentredFullScreenHasDisplayOffsetsAndBlackBorders) {
    GoFullScreen(1024, 768, 0);
    EXPECT_EQ(g_DisplayOffsetX, 112);
    EXPECT_EQ(g_DisplayOffsetY, 84);
    EXPECT_EQ(g_OutputWidth, 1024);
    EXPECT_EQ(g_OutputHeight, 768);
    EXPECT_TRUE(R().BorderSlot(0).HasTexture());
    EXPECT_EQ(R().BorderSlot(0).X(), 112);
    // This border starts right below the game area: 84 + 600 = 684.
    EXPECT_EQ(R().BorderSlot(0).Y(), 684);
    // This border spans the whole output width.
    EXPECT_EQ(R().BorderSlot(1).PictureWidth(), 1024);
    ShowBackground(0xFFFFFFFF);
    // A character reaching out of the game area: the borders cover what lies outside.
    OrderedLayerSlot& c = R().CharacterLayer(1);
    // Placed at (−100, −50), the 200 × 700 character reaches past the left, top and bottom edges
    // of the game area: −50 + 700 = 650 > 600.
    c.Load(PictureBytes(200, 700, 0xFFFF0000, true));
    c.SetPosition(-100, -50);
    c.SetPriority(1);
    c.SetColour(0xFFFFFFFF);
    R().Redraw();
    ASSERT_EQ(m_platform->FrameWidth(), 1024);
    ASSERT_EQ(m_platform->FrameHeight(), 768);
    // In full screen Shown takes frame coordinates, and (112, 84) is game-area (0, 0).
    EXPECT_EQ(Shown(112, 84), 0xFFFF0000u);   // the character inside the game area
    EXPECT_EQ(Shown(111, 84), kBlack);        // left margin: border over the character
    EXPECT_EQ(Shown(112, 83), kBlack);        // top margin
    // 112 + 799 = 911 and 84 + 599 = 683.
    EXPECT_EQ(Shown(911, 683), 0xFFFFFFFFu);  // the background's last pixel
    EXPECT_EQ(Shown(912, 683), kBlack);
    EXPECT_EQ(Shown(911, 684), kBlack);
}

TEST_F(RendererTest, StretchedFullScreenScalesTheGameAreaIntoTheMiddle) {
    // 1920 × 1200 is wider than 4:3, so the height limits the scale: 1200 / 600 = 2.
    GoFullScreen(1920, 1200, 1, 2, 1);
    // With stretching, the display offsets stay 0 and the placement comes from Geometry instead:
    // 1600 = 800 × 2 and 160 = (1920 − 1600) / 2.
    EXPECT_EQ(g_DisplayOffsetX, 0);
    EXPECT_EQ(g_DisplayOffsetY, 0);
    EXPECT_EQ(R().Geometry().gameX, 160);
    EXPECT_EQ(R().Geometry().gameWidth, 1600);
    ShowBackground(0xFF00FF00);
    OrderedLayerSlot& dot = R().CharacterLayer(1);
    // The 1 × 1 dot at (10, 20) maps to 160 + 2 × 10 = 180 and 2 × 20 = 40, and covers 2 × 2
    // output pixels.
    dot.Load(PictureBytes(1, 1, 0xFFFF0000, true));
    dot.SetPosition(10, 20);
    dot.SetPriority(1);
    dot.SetColour(0xFFFFFFFF);
    R().Redraw();
    ASSERT_EQ(m_platform->FrameWidth(), 1920);
    for (auto [x, y] : {std::pair{180, 40}, std::pair{181, 40}, std::pair{180, 41}, std::pair{181, 41}}) {
        EXPECT_EQ(Shown(x, y), 0xFFFF0000u) << x << "," << y;
    }
    EXPECT_EQ(Shown(182, 40), 0xFF00FF00u);
    EXPECT_EQ(Shown(180, 42), 0xFF00FF00u);
    EXPECT_EQ(Shown(160, 0), 0xFF00FF00u);
    EXPECT_EQ(Shown(159, 0), kBlack);
    // The last column of the game area is 160 + 1600 − 1 = 1759. The column after it is border.
    EXPECT_EQ(Shown(1759, 1199), 0xFF00FF00u);
    EXPECT_EQ(Shown(1760, 1199), kBlack);
}

TEST_F(RendererTest, RestoreRebuildsTheSceneFromTheNamesKept) {
    std::filesystem::create_directories(m_dir->PathOf("CG"));
    auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(m_dir->PathOf(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    write("CG/BG1.IAF", IafOf(Solid(800, 600, 0xFF445566), {0, 0, 0, 0}, true));
    write("CG/CH1.IAF", IafOf(Solid(50, 60, 0xFFCC0000), {30, 40, kMaskMarker, 0}));
    write("CG/EV1.IAF", IafOf(Solid(20, 20, 0xFF00CC00), {0, 0, kMaskMarker, 0}));
    std::vector<int> filtered;
    // Records every number the filter is called with while Restore runs.
    R().SetReloadFilter([&](int record) { filtered.push_back(record); });
    ASSERT_TRUE(R().LoadIntoSlot(*R().m_layers[0], "CG\\BG1", false));
    R().m_layers[0]->SetColour(0xFFFFFFFF);
    OrderedLayerSlot& ch = R().CharacterLayer(2);
    ASSERT_TRUE(R().LoadIntoSlot(ch, "CG\\CH1", true));
    // The character's offsets come from the numbers of the picture just loaded (30, 40), and they
    // shift where it is shown.
    ch.SetOffsets(R().LastPictureNumbers().offsetX, R().LastPictureNumbers().offsetY);
    ch.SetPosition(5, 6);
    ch.SetPriority(1);
    ch.SetColour(0xFFFFFFFF);
    ASSERT_TRUE(R().LoadIntoSlot(R().EventSlot(), "CG\\EV1", true));
    R().EventSlot().SetPosition(300, 300);
    R().EventSlot().SetColour(0xFFFFFFFF);

    // Releasing drops every texture but keeps the slot names, which Restore uses to load the
    // pictures again.
    R().ReleaseDeviceResources();
    EXPECT_FALSE(R().m_layers[0]->HasTexture());
    EXPECT_FALSE(ch.HasTexture());
    EXPECT_FALSE(R().EventSlot().HasTexture());
    ASSERT_EQ(R().Restore(2), 0);
    // Restore called the filter twice, with 3 first and then 1.
    EXPECT_EQ(filtered, (std::vector<int>{3, 1}));
    EXPECT_TRUE(R().m_layers[0]->HasTexture());
    EXPECT_EQ(ch.PictureWidth(), 50);
    R().Redraw();
    EXPECT_EQ(Shown(0, 0), 0xFF445566u);
    EXPECT_EQ(Shown(35, 46), 0xFFCC0000u);  // 5 + 30, 6 + 40
    // The 20 × 20 event picture at (300, 300) covers (310, 310).
    EXPECT_EQ(Shown(310, 310), 0xFF00CC00u);
}

TEST_F(RendererTest, LayerExchangesKeepBackgroundsAndCharactersApart) {
    LayerSlot* shown = R().m_layers[0];
    LayerSlot* incoming = R().m_layers[4];
    // Both are background slots, so the two pointers are swapped.
    R().ExchangeLayers(0, 4);
    EXPECT_EQ(R().m_layers[0], incoming);
    EXPECT_EQ(R().m_layers[4], shown);
    LayerSlot* character = R().m_layers[1];
    // m_layers[0] now holds the slot that came from 4, and a background cannot be swapped with
    // character slot 1.
    R().ExchangeLayers(0, 1);  // refused: a background and a character
    EXPECT_EQ(R().m_layers[1], character);
    // Two character slots swap, so the character moves to index 7.
    R().ExchangeLayers(1, 7);
    EXPECT_EQ(R().m_layers[7], character);
}

TEST_F(RendererTest, StateDumpNamesTheSlotsAndTheOutput) {
    // The picture does not exist, but the slot still keeps the name, as the dump below shows.
    R().LoadIntoSlot(*R().m_layers[0], "CG\\NOWHERE", false);
    const auto state = platform::state::Collect();
    ASSERT_TRUE(state.contains("renderer"));
    const auto& r = state["renderer"];
    EXPECT_EQ(r["output"], nlohmann::ordered_json::array({800, 600}));
    EXPECT_EQ(r["layers"][0]["name"], "CG\\NOWHERE");
    // The dump lists eight slots, and a character slot that was never set has priority 0.
    EXPECT_EQ(r["layers"].size(), 8u);
    EXPECT_EQ(r["layers"][1]["priority"], 0);
}

TEST_F(RendererTest, WithoutAnyPresentationThePlayerIsToldAndNothingIsBuilt) {
    DestroyRenderer();
    // Without the main window there is nothing to present to, so CreateRenderer fails.
    m_platform->DestroyMainWindow();
    EXPECT_FALSE(CreateRenderer(800, 600));
    EXPECT_FALSE(HasRenderer());
    bool told = false;
    // The player is told through a message box, which shows up in the trace as a line naming
    // "msgbox".
    for (const auto& line : platform::trace::Lines())
        told = told || line.find("\"msgbox\"") != std::string::npos;
    EXPECT_TRUE(told);
}

}  // namespace
}  // namespace tsumugi::test
