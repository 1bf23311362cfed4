/*
 * Builds the extras menu from the game definition's OmakeMenu labels and keeps the one instance in
 * g_ExtrasMenu. The constructor gives each cell a status (shown, empty or locked), a rectangle
 * from ExtrasCellRect and a face packed from the cell sizes, and puts labels only on shown cells.
 * RaiseExtrasMenu replaces any menu already up and sets the faces' first fade colour before
 * showing the menu, then runs the fade. ExtrasClick answers only for shown cells.
 */
#include "screens/ExtrasMenu.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/GameDefinition.h"
#include "core/LayoutTables.h"
#include "core/ScenarioState.h"
#include "core/ShellState.h"
#include "gfx/Renderer.h"
#include "platform/Trace.h"
#include "save/GlobalFlags.h"
#include "screens/FaceFadeIn.h"
#include "screens/ScreenRegistry.h"
#include "screens/SheetPacking.h"

namespace tsumugi {
namespace {

std::unique_ptr<ExtrasMenu> g_ExtrasMenu;

// The cell labels' font: gothic 20, white.
FontState LabelFont() {
    FontState font;
    font.kind = 0;
    font.height = 20;
    font.weight = 600;
    font.textColour = 0xFFFFFF;
    font.shadowColour = 0x000000;
    return font;
}

// Grid numbers come from the scenario: positions are computed wide and held to a sane range.
int32_t Held(int64_t v) {
    // E.g. 250000 becomes 100000, and -250000 becomes -100000.
    return static_cast<int32_t>(std::clamp<int64_t>(v, -100000, 100000));
}

}  // namespace

// Cells run five to a row, so k = 6 is column 1, row 1. With left 100, top 200, steps 130 and 50
// and no offsets, that cell sits at (230, 250). Width and height are held to 0..4096.
WidgetRect ExtrasCellRect(int k) {
    const auto& g = g_ExtrasGrid;
    const int64_t x = int64_t{g[0]} + int64_t{k % 5} * g[4] + g[6];
    const int64_t y = int64_t{g[1]} + int64_t{k / 5} * g[5] + g[7];
    return {Held(x), Held(y), std::clamp<int32_t>(g[2], 0, 4096), std::clamp<int32_t>(g[3], 0, 4096)};
}

ExtrasMenu::ExtrasMenu() : WidgetScreen("extras") {
    const auto section = static_cast<size_t>(DefinitionSection::OmakeMenu);
    const auto& labels = g_DefTables.items[section];
    // Counts below 0 or above 6 are held to 0..6.
    m_count = std::clamp<int32_t>(g_DefTables.counts[section], 0, kExtrasCellRoom);
    if (m_count == 0)
        platform::trace::Emit("warning", {{"what", "the game definition names no extras menu items"}});
    // The ending flag is read once here, so a menu already up keeps its locks until it is raised
    // again.
    const bool endingSeen = IsGlobalFlagSet(kGlobalFlagEndingSeen);
    std::vector<WidgetRect> rects;
    std::vector<WidgetSource> sources;
    std::vector<int32_t> kinds;
    std::vector<WidgetGroup> groups;
    for (int k = 0; k < m_count; ++k) {
        const bool hasLabel =
            static_cast<size_t>(k) < labels.size() && !labels[static_cast<size_t>(k)].empty();
        uint8_t status = 0;
        // The first labelled cell is never locked, and an unlabelled cell is empty whatever the
        // flag says.
        if (!hasLabel)
            status = kExtrasCellEmpty;
        else if (k > 0 && !endingSeen)
            status = kExtrasCellLocked;
        m_status[static_cast<size_t>(k)] = status;
        const WidgetRect r = ExtrasCellRect(k);
        rects.push_back(r);
        sources.push_back({r, r});
        kinds.push_back(static_cast<int32_t>(status == 0 ? WidgetKind::TextButton : WidgetKind::Empty));
        groups.push_back({1, k});
    }
    SetBacking("MENUEX00", 0, 0, GameWidth(), GameHeight(), 0, 0);
    // The sources are replaced by what PackSheetFaces returns for these cell rectangles.
    sources = PackSheetFaces(sources);
    BuildItems("MENUEXB", rects, sources, kinds, groups);
    for (int k = 0; k < m_count; ++k) {
        // Every cell with status 0 has a label, since that status requires one.
        if (m_status[static_cast<size_t>(k)] == 0)
            SetItemText(k, labels[static_cast<size_t>(k)], LabelFont());
    }
}

uint8_t ExtrasMenu::CellStatus(int k) const {
    if (k < 0 || k >= m_count) return kExtrasCellEmpty;
    return m_status[static_cast<size_t>(k)];
}

ExtrasMenu* ActiveExtrasMenu() {
    return g_ExtrasMenu.get();
}

void RaiseExtrasMenu() {
    TakeDownExtrasMenu();
    g_ExtrasMenu = std::make_unique<ExtrasMenu>();
    // The first colour is set before ShowScreen, so the menu is never drawn at full colour before
    // the fade starts.
    PrepareFaceFadeIn(*g_ExtrasMenu);
    ShowScreen(g_ExtrasMenu.get());
    RunFaceFadeIn(*g_ExtrasMenu);
}

void TakeDownExtrasMenu() {
    if (!g_ExtrasMenu) return;
    HideScreen(g_ExtrasMenu.get());
    g_ExtrasMenu.reset();
    if (g_Renderer) g_Renderer->Redraw();
}

bool ExtrasClick(int x, int y) {
    if (!g_ExtrasMenu) return false;
    const int picked = g_ExtrasMenu->Click(x, y);
    if (g_Renderer) g_Renderer->Redraw();
    // CellStatus also rejects any index beyond the cells, reporting it as empty.
    if (picked < 0 || g_ExtrasMenu->CellStatus(picked) != 0) return false;
    g_ScreenResult = static_cast<uint8_t>(picked + 1);
    return true;
}

void ExtrasHover(int x, int y) {
    if (g_ExtrasMenu && g_ExtrasMenu->Hover(x, y) != -1 && g_Renderer) g_Renderer->Redraw();
}

void ExtrasPress(int x, int y) {
    if (g_ExtrasMenu && g_ExtrasMenu->Press(x, y) >= 0 && g_Renderer) g_Renderer->Redraw();
}

}  // namespace tsumugi
