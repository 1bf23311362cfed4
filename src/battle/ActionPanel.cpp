/*
 * Builds and runs the battle action panel. ActionPanelCells turns a BattleState into picture cells
 * for the move hints and the percent digits. The ActionPanel screen draws its backing, its buttons
 * from one sprite sheet, those cells and three hint lines. The free functions all work on the
 * single panel held in g_ActionPanel: RaiseActionPanel replaces any panel and shows it,
 * TakeDownActionPanel hides and frees it, and the click, hover, press and key functions return 0
 * or do nothing while no panel is up.
 */
#include "battle/ActionPanel.h"

#include <algorithm>
#include <memory>

#include "gfx/Renderer.h"
#include "platform/Keys.h"
#include "platform/ShiftJis.h"
#include "platform/Trace.h"
#include "screens/ScreenRegistry.h"
#include "text/FontState.h"

namespace tsumugi {
namespace {

constexpr int kScreenWidth = 808;
constexpr int kScreenHeight = 600;
constexpr int kButtonX = 168;
constexpr int kButtonTop = 144;
constexpr int kButtonStep = 48;
constexpr int kActionButtonWidth = 456;
constexpr int kActionButtonHeight = 40;
constexpr int kHintWidth = 92;
constexpr int kHintHeight = 24;
constexpr std::array<int32_t, 2> kHintX = {344, 512};
constexpr int32_t kHintY = 48;
constexpr int kPairWidth = 128;
constexpr int kPairHeight = 20;
constexpr int32_t kPairX = 184;
constexpr int32_t kPairY = 32;
constexpr int kDigitWidth = 12;
constexpr int kDigitHeight = 24;
constexpr int kDashCell = 10;  // the cell after the ten digits
constexpr std::array<int32_t, 2> kPercentCentre = {456, 624};
constexpr int32_t kPercentY = 48;
// The hint lines stand under the last button, one text line apart.
constexpr int32_t kLinesX = kButtonX;
// 144 + 3 × 48 + 40 + 16 = 344, so the first hint line sits 16 pixels under the fourth button,
// whose top is 288 and bottom 328.
constexpr int32_t kLinesY = kButtonTop + 3 * kButtonStep + kActionButtonHeight + 16;
constexpr int kHintLineHeight = 24;
constexpr int kLineWeight = 900;

// The one panel that every free function below works on; resetting it destroys the screen.
std::unique_ptr<ActionPanel> g_ActionPanel;

std::string Numbered(const char* prefix, int32_t style) {
    return prefix + std::to_string(style);
}

// Right-aligns up to three digits around centre, with units at centre + 12, tens at centre and
// hundreds at centre - 12, dropping leading zeros. For example, 47 at centre 456 gives 4 at x 456
// and 7 at x 468. An unknown hint fills all three places with the dash cell.
void AddPercent(std::vector<PanelCell>& cells, int32_t centre, int32_t hintMove, int32_t percent) {
    const auto cell = [&](int digit, int32_t x) {
        // Digit d is the 12-pixel column at x = 12 × d of QDB_NUM, so the dash in cell 10 is taken
        // from x 120.
        cells.push_back({"QDB_NUM", {kDigitWidth * digit, 0, kDigitWidth, kDigitHeight}, x, kPercentY});
    };
    if (hintMove == kBattleUnknownHint) {
        for (int32_t x : {centre - kDigitWidth, centre, centre + kDigitWidth})
            cell(kDashCell, x);
        return;
    }
    // Values above 999 show as 999, and negatives show as 0.
    const int32_t value = std::clamp(percent, 0, 999);
    if (value >= 100) cell(value / 100, centre - kDigitWidth);
    if (value >= 10) cell(value / 10 % 10, centre);
    cell(value % 10, centre + kDigitWidth);
}

}  // namespace

std::vector<PanelCell> ActionPanelCells(const BattleState& state) {
    // Out-of-range styles are clamped to 1..kBattleStyles, so the names QDBSEL_ACT<n> and
    // QDSTYLE<n> only ever take n in that range.
    const int32_t style = std::clamp(state.style, 1, kBattleStyles);
    const std::string acts = Numbered("QDBSEL_ACT", style);
    std::vector<PanelCell> cells;
    const std::array<int32_t, 2> hints = {state.hintMove1, state.hintMove2};
    const std::array<int32_t, 2> percents = {state.hintPercent1, state.hintPercent2};
    for (size_t i = 0; i < 2; ++i) {
        // Each hint picks a 24-pixel row of the act sheet, and the unknown-hint value is its last
        // row.
        const int32_t row = std::clamp(hints[i], 0, kBattleUnknownHint);
        cells.push_back({acts, {0, kHintHeight * row, kHintWidth, kHintHeight}, kHintX[i], kHintY});
    }
    // Enemy moves come in pairs: moves 1 and 2 give row 0 and moves 3 and 4 give row 1. Move 5
    // gives (5 - 1) / 2 = 2, clamped to the last pair row.
    const int32_t pair = std::clamp((state.enemyMove - 1) / 2, 0, kBattleMovePairs - 1);
    cells.push_back(
        {Numbered("QDSTYLE", style), {0, kPairHeight * pair, kPairWidth, kPairHeight}, kPairX, kPairY});
    for (size_t i = 0; i < 2; ++i)
        AddPercent(cells, kPercentCentre[i], std::clamp(hints[i], 0, kBattleUnknownHint), percents[i]);
    return cells;
}

ActionPanel::ActionPanel(const BattleState& state)
    : WidgetScreen("battle"), m_style(state.style), m_cells(ActionPanelCells(state)) {
    SetBacking("QDBSEL_BASE", 0, 0, kScreenWidth, kScreenHeight, 0, 0);
    std::vector<WidgetRect> rects;
    std::vector<WidgetSource> sources;
    std::vector<int32_t> kinds;
    std::vector<WidgetGroup> groups;
    // Button i stands at y = 144 + 48 × i and takes row i (y = 40 × i) of QDBSEL_BTN, with group
    // {1, i}.
    for (int i = 0; i < kBattleActions; ++i) {
        rects.push_back({kButtonX, kButtonTop + kButtonStep * i, kActionButtonWidth, kActionButtonHeight});
        sources.push_back({{0, kActionButtonHeight * i, kActionButtonWidth, kActionButtonHeight}, {}});
        kinds.push_back(static_cast<int32_t>(WidgetKind::Button));
        groups.push_back({1, i});
    }
    BuildItems("QDBSEL_BTN", rects, sources, kinds, groups);
    // The three labels stand one 24-pixel line apart from y 344, and each is made 26 pixels tall.
    for (size_t i = 0; i < m_labels.size(); ++i) {
        m_labels[i].Create(kActionButtonWidth, kHintLineHeight + 2);
        m_labels[i].SetPosition(kLinesX, kLinesY + kHintLineHeight * static_cast<int>(i));
    }
    LoadCells();
}

// The slots are rebuilt to match m_cells index for index. A cell whose picture fails to load
// leaves its slot unplaced, and the failure is traced only when a renderer exists.
void ActionPanel::LoadCells() {
    m_cellSlots.clear();
    m_cellSlots.resize(m_cells.size());
    for (size_t i = 0; i < m_cells.size(); ++i) {
        const PanelCell& cell = m_cells[i];
        if (!LoadSheetPart(m_cellSlots[i], cell.picture, cell.source)) {
            if (g_Renderer)
                platform::trace::Emit("warning", {{"what", "battle panel picture missing or unusable"},
                                                  {"name", cell.picture}});
            continue;
        }
        m_cellSlots[i].SetPosition(cell.x, cell.y);
        m_cellSlots[i].SetColour(kOpaqueWhite);
    }
}

// BattleActionTexts counts actions from 1, so index 0 asks for action 1. The UTF-8 lines are kept
// even without a renderer, while the labels receive Shift-JIS.
void ActionPanel::ShowActionTexts(int index) {
    const auto texts = BattleActionTexts(m_style, index + 1);
    const FontState font{0, kHintLineHeight, kLineWeight, 0xFFFFFF, 0};
    for (size_t i = 0; i < m_labels.size(); ++i) {
        m_lines[i] = std::string(texts[i]);
        if (g_Renderer) m_labels[i].SetText(platform::Utf8ToSjis(texts[i]), font);
    }
}

// The cells and the non-empty hint lines are drawn after the base screen, so they land on top of
// it.
void ActionPanel::Draw(int focusItem, int state) {
    WidgetScreen::Draw(focusItem, state);
    if (!g_Renderer || !Shown()) return;
    const FrameSurface& target = g_Renderer->Target();
    for (LayerSlot& slot : m_cellSlots)
        slot.DrawIfVisible(target);
    for (size_t i = 0; i < m_labels.size(); ++i) {
        if (!m_lines[i].empty()) m_labels[i].Draw(target);
    }
}

// After the base reload, the cell slots are loaded again from m_cells.
void ActionPanel::Reload() {
    WidgetScreen::Reload();
    LoadCells();
    for (TextLabel& label : m_labels)
        label.Reload();
}

ActionPanel* ActiveActionPanel() {
    return g_ActionPanel.get();
}

// The old panel is taken down first, so only one panel at a time is shown through ShowScreen.
void RaiseActionPanel(const BattleState& state) {
    TakeDownActionPanel();
    g_ActionPanel = std::make_unique<ActionPanel>(state);
    ShowScreen(g_ActionPanel.get());
}

void TakeDownActionPanel() {
    if (!g_ActionPanel) return;
    HideScreen(g_ActionPanel.get());
    g_ActionPanel.reset();
    if (g_Renderer) g_Renderer->Redraw();
}

int ActionPanelClick(int x, int y) {
    if (!g_ActionPanel) return 0;
    const int picked = g_ActionPanel->Click(x, y);
    if (g_Renderer) g_Renderer->Redraw();
    // Click returns a 0-based index. Anything outside 0..kBattleActions-1 becomes 0, so button 0
    // yields action 1.
    return picked >= 0 && picked < kBattleActions ? picked + 1 : 0;
}

void ActionPanelHover(int x, int y) {
    if (!g_ActionPanel) return;
    // The hint lines change only when the hit item differs from the hover index held before Hover
    // ran.
    const int before = g_ActionPanel->HoverIndex();
    g_ActionPanel->Hover(x, y);
    // The hover may have pumped messages that took the panel down.
    if (!g_ActionPanel) return;
    const int now = g_ActionPanel->HitTest(x, y);
    if (now != before) {
        g_ActionPanel->ShowActionTexts(now);
        if (g_Renderer) g_Renderer->Redraw();
    }
}

void ActionPanelPress(int x, int y) {
    if (g_ActionPanel && g_ActionPanel->Press(x, y) >= 0 && g_Renderer) g_Renderer->Redraw();
}

int ActionPanelKey(int virtualKey) {
    if (!g_ActionPanel) return 0;
    namespace vk = platform::vk;
    int action = 0;
    // Digit keys 1..kBattleActions on the main row or the keypad map to actions, while 0 and
    // higher digits give 0. For example, key 3 is Digit0 + 3, which gives action 3.
    if (virtualKey > vk::Digit0 && virtualKey <= vk::Digit0 + kBattleActions)
        action = virtualKey - vk::Digit0;
    else if (virtualKey > vk::Numpad0 && virtualKey <= vk::Numpad0 + kBattleActions)
        action = virtualKey - vk::Numpad0;
    return action;
}

bool ActionPanelCentre(int n, int& x, int& y) {
    // n is 1-based. Button 1 at (168, 144, 456 × 40) has its centre at (396, 164).
    if (!g_ActionPanel || n < 1 || n > g_ActionPanel->Count()) return false;
    const WidgetRect& r = g_ActionPanel->Item(n - 1).rect;
    x = r.x + r.width / 2;
    y = r.y + r.height / 2;
    return true;
}

}  // namespace tsumugi
