/*
 * Places each item's normal face and then its second face left to right in rows no wider than
 * kSheetWidth, and returns one placed WidgetSource per input item, in the same order.
 */
#include "screens/SheetPacking.h"

#include <algorithm>

namespace tsumugi {

std::vector<WidgetSource> PackSheetFaces(std::span<const WidgetSource> sizes) {
    std::vector<WidgetSource> placed;
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    const auto place = [&](const WidgetRect& size) -> WidgetRect {
        // An empty face gets an empty rectangle and moves nothing.
        if (size.Empty()) return {};
        // Only a row that already holds a face wraps. A face wider than the sheet therefore still
        // goes at x 0; faces 600 and 500 wide put the second at (0, height of the first).
        if (x > 0 && x + size.width > kSheetWidth) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        const WidgetRect at{x, y, size.width, size.height};
        x += size.width;
        rowHeight = std::max(rowHeight, size.height);
        return at;
    };
    for (const WidgetSource& s : sizes) {
        WidgetSource at;
        at.normal = place(s.normal);
        at.second = place(s.second);
        placed.push_back(at);
    }
    return placed;
}

}  // namespace tsumugi
