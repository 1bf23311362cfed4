// The four-button panel the scenario raises (AppState 27): the backing "CGNext_BASE" (64 × 80 at
// (4, 4)) and four 64 × 20 buttons cut from the rows of "CGNext_Btn", stacked in the order 0, 1, 3, 2
// from the top (sheet rows 0, 20, 60, 40), each a group of its own.  A click on a button sets the
// panel's answer to the button's index.
#pragma once

#include "screens/WidgetScreen.h"

namespace tsumugi {

class FourButtonPanel final : public WidgetScreen {
  public:
    FourButtonPanel();
};

FourButtonPanel* ActiveFourButtonPanel();
void RaiseFourButtonPanel();
void TakeDownFourButtonPanel();
// A left-button release: the button under the point becomes the answer (0..3).  -1 when none was hit.
int FourButtonClick(int x, int y);
void FourButtonHover(int x, int y);
void FourButtonPress(int x, int y);
// The centre of the n-th button (1-based); false when the panel is not up or has no such button.
bool FourButtonCentre(int n, int& x, int& y);

}  // namespace tsumugi
