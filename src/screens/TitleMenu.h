// The title menu the scenario raises (AppState 8): a backing picture over the game area and up to five
// buttons cut from the title layout's sheet, stacked in a centred column from the middle of the game
// area, each item height tall.  The sheet holds one row per item (row i at y = i × item height): the
// normal face in columns 0 .. item width − 1, the highlighted face right beside it.  Item 2 (the
// extras) is greyed until the ending has been seen (global flag 86), and item 1 (continue) while no
// save data exists.  A click or a digit key picks
// an enabled item; g_ScreenResult becomes its number + 1.
//
// Bad input: an item count outside 1..5 is held to it (a `warning`); missing pictures leave the menu
// without them, the items stay clickable.
#pragma once

#include <vector>

#include "core/LayoutTables.h"
#include "screens/WidgetScreen.h"

namespace tsumugi {

constexpr int kMaxTitleItems = 5;

// The rectangles of the items a title layout gives for a game area of width × height.
std::vector<WidgetRect> TitleItemRects(const TitleLayout& layout, int gameWidth, int gameHeight);
// Whether the game folder holds a saved game: a slot record that is not empty, or a quick save.
bool SaveDataExists();

class TitleMenu final : public WidgetScreen {
  public:
    TitleMenu(bool saveExists, int gameWidth, int gameHeight);
    int ItemCount() const { return m_count; }

  private:
    int m_count;
};

TitleMenu* ActiveTitleMenu();
// Builds and raises the title menu (`screen` open).
void RaiseTitleMenu();
void TakeDownTitleMenu();
// A left-button release: an enabled item under the point sets g_ScreenResult.  True when it did.
bool TitleClick(int x, int y);
void TitleHover(int x, int y);
void TitlePress(int x, int y);
// A key release: digit 1..9 (top row or numpad) picks that item when it exists and is enabled.
bool TitleKey(int virtualKey);
// The centre of the n-th item (1-based); false when the menu is not up or has no such item.
bool TitleItemCentre(int n, int& x, int& y);

}  // namespace tsumugi
