/*
 * Builds the four-button panel and keeps its one instance in g_FourButtons. Unlike the other
 * screens here, a click does not write g_ScreenResult: FourButtonClick returns the button index to
 * its caller. FourButtonCentre gives scripted input the button centres.
 */
#include "screens/FourButtonPanel.h"

#include <array>
#include <memory>

#include "gfx/Renderer.h"
#include "platform/Trace.h"
#include "screens/ScreenRegistry.h"

namespace tsumugi {
namespace {

constexpr int kButtonWidth = 64;
constexpr int kButtonHeight = 20;
// Index 2 sits lowest, at 64, and index 3 at 44; each sheet row is its button's top minus 4.
constexpr std::array<int32_t, 4> kButtonTops = {4, 24, 64, 44};
constexpr std::array<int32_t, 4> kSheetRows = {0, 20, 60, 40};

std::unique_ptr<FourButtonPanel> g_FourButtons;

}  // namespace

FourButtonPanel::FourButtonPanel() : WidgetScreen("fourbuttons") {
    SetBacking("CGNext_BASE", 4, 4, 64, 80, 0, 0);
    std::vector<WidgetRect> rects;
    std::vector<WidgetSource> sources;
    std::vector<int32_t> kinds;
    std::vector<WidgetGroup> groups;
    for (size_t i = 0; i < kButtonTops.size(); ++i) {
        // Button i is drawn at (4, kButtonTops[i]); e.g. button 2's faces are at (0, 60) and (64,
        // 60), each 64 × 20.
        rects.push_back({4, kButtonTops[i], kButtonWidth, kButtonHeight});
        // The highlighted face stands beside the normal one in the same row.
        sources.push_back({{0, kSheetRows[i], kButtonWidth, kButtonHeight},
                           {kButtonWidth, kSheetRows[i], kButtonWidth, kButtonHeight}});
        kinds.push_back(static_cast<int32_t>(WidgetKind::Button));
        groups.push_back({1, static_cast<int32_t>(i)});
    }
    BuildItems("CGNext_Btn", rects, sources, kinds, groups);
}

FourButtonPanel* ActiveFourButtonPanel() {
    return g_FourButtons.get();
}

void RaiseFourButtonPanel() {
    TakeDownFourButtonPanel();
    g_FourButtons = std::make_unique<FourButtonPanel>();
    ShowScreen(g_FourButtons.get());
}

void TakeDownFourButtonPanel() {
    if (!g_FourButtons) return;
    HideScreen(g_FourButtons.get());
    g_FourButtons.reset();
    if (g_Renderer) g_Renderer->Redraw();
}

// Returns Click's result unchanged, so any negative value means no hit; the redraw runs either
// way.
int FourButtonClick(int x, int y) {
    if (!g_FourButtons) return -1;
    const int picked = g_FourButtons->Click(x, y);
    if (g_Renderer) g_Renderer->Redraw();
    return picked;
}

void FourButtonHover(int x, int y) {
    if (g_FourButtons && g_FourButtons->Hover(x, y) != -1 && g_Renderer) g_Renderer->Redraw();
}

void FourButtonPress(int x, int y) {
    if (g_FourButtons && g_FourButtons->Press(x, y) >= 0 && g_Renderer) g_Renderer->Redraw();
}

bool FourButtonCentre(int n, int& x, int& y) {
    // E.g. n = 1 is the rect at (4, 4) of 64 × 20, giving the centre (36, 14).
    if (!g_FourButtons || n < 1 || n > g_FourButtons->Count()) return false;
    const WidgetRect& r = g_FourButtons->Item(n - 1).rect;
    x = r.x + r.width / 2;
    y = r.y + r.height / 2;
    return true;
}

}  // namespace tsumugi
