#include "gfx/PictureCompose.h"

#include <algorithm>
#include <cstring>

#include "gfx/BmpImage.h"

namespace tsumugi {
namespace {

bool AllEqual(const uint8_t* p, uint8_t value) {
    for (int k = 0; k < 8; ++k) {
        if (p[k] != value) return false;
    }
    return true;
}

}  // namespace

bool ComposePart(std::span<uint8_t> base, std::span<const uint8_t> part, int x, int y) {
    const auto baseView = PictureView::Parse(base);
    const auto partView = PictureView::Parse(part);
    if (!baseView || !partView || baseView->colour.bitCount != 24 || partView->colour.bitCount != 24)
        return false;
    const BmpImage& b = baseView->colour;
    const BmpImage& p = partView->colour;
    // Writable pixels of the base: the view only reads.
    uint8_t* const basePixels = base.data() + b.pixelOffset;
    const int64_t firstColumn = std::max<int64_t>(0, -static_cast<int64_t>(x));
    const int64_t endColumn = std::min<int64_t>(p.width, static_cast<int64_t>(b.width) - x);
    if (firstColumn >= endColumn) return true;

    for (int r = 0; r < p.height; ++r) {
        // Part row r from the bottom lands on base row (base height − part height − y + r) from the bottom.
        const int64_t baseRow = static_cast<int64_t>(b.height) - p.height - y + r;
        if (baseRow < 0 || baseRow >= b.height) continue;
        const uint8_t* src = p.StoredRow(r);
        const uint8_t* mask = partView->mask ? partView->mask->StoredRow(r) : nullptr;
        uint8_t* dst = basePixels + b.RowBytes() * static_cast<size_t>(baseRow);
        int64_t c = firstColumn;
        while (c < endColumn) {
            uint8_t* d = dst + (x + c) * 3;
            const uint8_t* s = src + c * 3;
            if (!mask) {
                std::memcpy(d, s, static_cast<size_t>(endColumn - c) * 3);
                break;
            }
            const uint8_t* m = mask + c;
            // Eight pixels at once when they are all transparent or all opaque and fit in both rows.
            if (endColumn - c >= 8) {
                if (AllEqual(m, 255)) {
                    c += 8;
                    continue;
                }
                if (AllEqual(m, 0)) {
                    std::memcpy(d, s, 24);
                    c += 8;
                    continue;
                }
            }
            const unsigned a = *m;
            if (a == 0) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            } else if (a != 255) {
                for (int k = 0; k < 3; ++k)
                    d[k] = static_cast<uint8_t>(((a * d[k]) >> 8) + (((255 - a) * s[k]) >> 8));
            }
            ++c;
        }
    }
    return true;
}

}  // namespace tsumugi
