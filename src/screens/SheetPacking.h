// Where the faces of a screen's items lie in its sheet picture.  Pictures are at most 1024 pixels a
// side, so the faces are packed row by row: for each item in index order its normal face, then its
// second face (highlighted face, slider knob), each right of the one before; when a face would pass
// kSheetWidth a new row begins below the tallest face of the row.  An empty face takes no room.  The
// demo's picture generator packs its sheets the same way.
#pragma once

#include <span>
#include <vector>

#include "screens/WidgetScreen.h"

namespace tsumugi {

constexpr int kSheetWidth = 1024;

// `sizes` gives each item's two faces by their width and height (x and y are not read).
std::vector<WidgetSource> PackSheetFaces(std::span<const WidgetSource> sizes);

}  // namespace tsumugi
