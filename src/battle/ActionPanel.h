// The battle's action panel (AppState 29): the backing "QDBSEL_BASE" over the whole screen, the hints
// of the opponent's move (the two move types of its pair from "QDBSEL_ACT<style>", the pair itself from
// "QDSTYLE<style>", and how often each move came before in digits of "QDB_NUM", dashes for a move never
// seen) and four 456 × 40 action buttons from the rows of "QDBSEL_BTN".  While the pointer is over a
// button, its three hint lines stand under the buttons (gothic, 24 pixels, weight 900, white).  A click
// on a button, or the keys 1 to 4, picks action 1 to 4.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "battle/BattleState.h"
#include "screens/WidgetScreen.h"

namespace tsumugi {

// One picture cell of the hints: the part `source` of `picture` drawn at (x, y).
struct PanelCell {
    std::string picture;
    WidgetRect source;
    int32_t x = 0;
    int32_t y = 0;

    bool operator==(const PanelCell& o) const {
        return picture == o.picture && source.x == o.source.x && source.y == o.source.y &&
               source.width == o.source.width && source.height == o.source.height && x == o.x && y == o.y;
    }
};

// The hint cells for the battle's state, in drawing order.
std::vector<PanelCell> ActionPanelCells(const BattleState& state);

class ActionPanel final : public WidgetScreen {
  public:
    explicit ActionPanel(const BattleState& state);
    // The pointer is over button `index` (-1 none): the hint lines follow.
    void ShowActionTexts(int index);
    const std::array<std::string, 3>& ActionTextLines() const { return m_lines; }

    void Draw(int focusItem, int state) override;
    void Reload() override;

  private:
    void LoadCells();

    int32_t m_style;
    std::vector<PanelCell> m_cells;
    std::vector<LayerSlot> m_cellSlots;
    std::array<TextLabel, 3> m_labels;
    std::array<std::string, 3> m_lines;  // UTF-8, for the state dump
};

ActionPanel* ActiveActionPanel();
void RaiseActionPanel(const BattleState& state);
void TakeDownActionPanel();
// A left-button release: the action picked (1..4), or 0 when no button was hit or no panel is up.
int ActionPanelClick(int x, int y);
void ActionPanelHover(int x, int y);
void ActionPanelPress(int x, int y);
// A key: the action its digit picks (1..4), or 0 for any other key or when no panel is up.
int ActionPanelKey(int virtualKey);
// The centre of action button n (1-based); false when the panel is not up or has no such button.
bool ActionPanelCentre(int n, int& x, int& y);

}  // namespace tsumugi
