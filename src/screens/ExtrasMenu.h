// The extras menu (AppState 4): a backing ("MENUEX00") and one cell per label of the game
// definition's //OmakeMenuStr section (at most 6), placed by the extras grid the scenario sets: rows of
// five, the first cell at the grid's left and top, each cell width × height, stepped by the grid's
// horizontal and vertical steps, plus the grid's two offsets.  The cell faces are cut from "MENUEXB"
// (normal and highlighted, packed as SheetPacking.h says) and carry the label.  A cell whose label is empty
// is empty (status 254); the cells after the first stay locked (status 255) until the story's ending has been
// seen (global flag 86).  Empty and locked cells are not shown and not clickable.  A click on a cell hands
// its number + 1 to the script.
#pragma once

#include <array>
#include <cstdint>

#include "screens/WidgetScreen.h"

namespace tsumugi {

constexpr int kExtrasCellRoom = 6;
constexpr uint8_t kExtrasCellEmpty = 254;
constexpr uint8_t kExtrasCellLocked = 255;

// The rectangle of cell k by the extras grid.
WidgetRect ExtrasCellRect(int k);

class ExtrasMenu final : public WidgetScreen {
  public:
    ExtrasMenu();
    int CellCount() const { return m_count; }
    // 0 for a shown cell, kExtrasCellEmpty or kExtrasCellLocked.
    uint8_t CellStatus(int k) const;

  private:
    int m_count = 0;
    std::array<uint8_t, kExtrasCellRoom> m_status{};
};

ExtrasMenu* ActiveExtrasMenu();
void RaiseExtrasMenu();
void TakeDownExtrasMenu();
// A left-button release: a shown cell sets g_ScreenResult to its number + 1 and answers true.
bool ExtrasClick(int x, int y);
void ExtrasHover(int x, int y);
void ExtrasPress(int x, int y);

}  // namespace tsumugi
