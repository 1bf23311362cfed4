// The choice panel: a screen over the whole game area with one text button per choice text, stacked
// from the choice layout (left, top, item width, item height, item step), on the backing "SelBase" with
// faces cut from "WAKU_S".  The choice instructions raise it and take it down; the input handlers hand
// it the pointer (ChoiceClick) and, where the instruction allows, the digit keys (ChoiceKey).  A pick
// leaves the item number + 1 in g_ScreenResult for the pending instruction to store.
//
// Bad input: a choice count of 0 raises no panel, a count above ten is held to ten; both are reported
// as a `warning`.  Missing pictures leave the panel without them; the items stay clickable.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "screens/WidgetScreen.h"

namespace tsumugi {

constexpr int kMaxChoiceItems = 10;

// The rectangles of `count` items (0..10) laid out by a choice layout table.
std::vector<WidgetRect> ChoiceItemRects(int count, const std::array<int32_t, 8>& layout);
// The item (0-based) that a digit key picks among the enabled ones: keys 1–9 (top row or numpad) pick
// the n-th enabled item, 0, numpad 0 and the two codes after the digits the tenth; -1 for any other key
// or when fewer items are enabled.
int ChoiceItemForKey(int virtualKey, const std::array<uint8_t, kMaxChoiceItems>& enabled);

class ChoicePanel final : public WidgetScreen {
  public:
    // Builds the panel for `count` items (1..10) of the current choice texts, in the current font, for a
    // game area of width × height.
    ChoicePanel(int count, bool digitKeys, int gameWidth, int gameHeight);

    int ItemCount() const { return m_count; }

    // The appear animation, frame by frame through the renderer, each frame OVERLAP / 4 ms: variant 1
    // grows each item in turn horizontally from its centre over 16 frames, 2 in both directions, 3
    // shows every item at its first frame's size once, 4 nothing; another variant is drawn at random
    // from 1..4.  None runs with OVERLAP 0 or the window inactive, and a press cuts it short
    // (g_WaitState 12).  It ends with the whole panel drawn.
    void Appear(int variant);
    bool DigitKeys() const { return m_digitKeys; }

  private:
    int m_count;
    bool m_digitKeys;
};

// The panel that is up, or nullptr.
ChoicePanel* ActiveChoicePanel();
// Builds and raises the panel for the current choice texts (the renderer draws it as its raised panel),
// runs its appear animation with variant 1 or 2 at random, and traces `screen` (open) and `choice` (the
// items).  False, with a `warning`, when the choice count leaves nothing to choose.
bool RaiseChoicePanel(bool digitKeys);
// Lowers and destroys the panel (`screen` close); nothing when none is up.
void TakeDownChoicePanel();
// A left-button release: the item under the point sets g_ScreenResult to its number + 1, which the
// backlog's choice entry keeps while it records.  True when the panel has an answer (the caller
// resumes the script).
bool ChoiceClick(int x, int y);
// A pointer move (only panels that take the digit keys highlight).
void ChoiceHover(int x, int y);
// A left-button press on the panel (the pressed look of the item under it).
void ChoicePress(int x, int y);
// A key release: a digit key of a panel that takes them picks an enabled item.  True when it did.
bool ChoiceKey(int virtualKey);
// The centre of the n-th item (1-based) of the open panel, for the input script's `choose`; false when
// no panel is up or it has no such item.
bool ChoiceItemCentre(int n, int& x, int& y);

}  // namespace tsumugi
