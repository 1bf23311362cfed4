/*
 * Copies the clipped rectangle of a bottom-up 24-bit BMP into a grid holding one 32-bit value per
 * channel. It runs the chosen pass repeatedly, swapping two grids after each pass, then writes the
 * bytes back into the picture in place. Both pass kinds read only their input grid, so a pass
 * never sees its own output. ApplyBackgroundBlur supplies the effect and rectangle of the
 * background layer record.
 */
#include "gfx/BackgroundBlur.h"

#include <algorithm>
#include <vector>

#include "gfx/BmpImage.h"

namespace tsumugi {
namespace {

// The rectangle's pixels as a grid of three channels, copied out of the image and back.
struct Grid {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> px;  // channel c of (x, y) at (y * width + x) * 3 + c

    uint32_t At(int x, int y, int c) const { return px[(static_cast<size_t>(y) * width + x) * 3 + c]; }
    uint32_t& At(int x, int y, int c) { return px[(static_cast<size_t>(y) * width + x) * 3 + c]; }
};

void BoxPass(const Grid& in, Grid& out) {
    // Copying the input first leaves the skipped one-pixel border unchanged; a grid under 3 pixels
    // wide or high comes out as it went in.
    out = in;
    for (int y = 1; y + 1 < in.height; ++y) {
        for (int x = 1; x + 1 < in.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                uint32_t sum = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx)
                        sum += in.At(x + dx, y + dy, c);
                }
                // Example: nine values summing to 1000 give 1004 / 9 = 111.
                out.At(x, y, c) = (sum + 4) / 9;
            }
        }
    }
}

// The cross, with running sums per row and per column so that a pass costs the same for every size.
void CrossPass(const Grid& in, Grid& out, int32_t size) {
    out = in;
    // A size of 0 or below acts as 1: each segment is the pixel alone, so n = 1 and the pass
    // copies.
    const int64_t s = std::max<int32_t>(size, 1);
    const int w = in.width;
    const int h = in.height;
    // rowSum[y][x + 1] = sum of row y's columns 0..x; colSum[x][y + 1] likewise down column x.
    std::vector<uint64_t> rowSum(static_cast<size_t>(w + 1) * static_cast<size_t>(h));
    std::vector<uint64_t> colSum(static_cast<size_t>(h + 1) * static_cast<size_t>(w));
    for (int c = 0; c < 3; ++c) {
        for (int y = 0; y < h; ++y) {
            uint64_t* row = rowSum.data() + static_cast<size_t>(y) * (w + 1);
            row[0] = 0;
            for (int x = 0; x < w; ++x)
                row[x + 1] = row[x] + in.At(x, y, c);
        }
        for (int x = 0; x < w; ++x) {
            uint64_t* col = colSum.data() + static_cast<size_t>(x) * (h + 1);
            col[0] = 0;
            for (int y = 0; y < h; ++y)
                col[y + 1] = col[y] + in.At(x, y, c);
        }
        for (int y = 0; y < h; ++y) {
            // Example with s = 4 at y = 0: the segment runs y − 2 .. y + 1, clipped to 0 .. 1, so
            // top is 0 and bottom is 1.
            const int64_t top = std::max<int64_t>(0, y - s / 2);
            const int64_t bottom = std::min<int64_t>(h - 1, y - s / 2 + s - 1);
            for (int x = 0; x < w; ++x) {
                const int64_t left = std::max<int64_t>(0, x - s / 2);
                const int64_t right = std::min<int64_t>(w - 1, x - s / 2 + s - 1);
                const uint64_t* row = rowSum.data() + static_cast<size_t>(y) * (w + 1);
                const uint64_t* col = colSum.data() + static_cast<size_t>(x) * (h + 1);
                const uint64_t across = row[right + 1] - row[left];
                const uint64_t down = col[bottom + 1] - col[top];
                // The centre pixel lies in both segments, so one is taken off the count here and
                // its value off the sum below; s = 3 well inside the rectangle gives n = 3 + 3 − 1
                // = 5.
                const uint64_t n = static_cast<uint64_t>((right - left + 1) + (bottom - top + 1) - 1);
                const uint64_t sum = across + down - in.At(x, y, c);
                out.At(x, y, c) = static_cast<uint32_t>((sum + n / 2) / n);
            }
        }
    }
}

}  // namespace

bool ApplyBlur(std::span<uint8_t> picture, const BlurEffect& effect, const BackgroundRect& rect) {
    if (effect.kind == 0 || effect.passes <= 0) return false;
    const auto image = BmpImage::Parse(picture);
    if (!image || image->bitCount != 24) return false;
    const int64_t x0 = std::max<int64_t>(0, rect.x);
    const int64_t y0 = std::max<int64_t>(0, rect.y);
    // Widened to 64 bits so x + width cannot overflow; a rectangle partly off the picture is cut
    // to it.
    const int64_t x1 = std::min<int64_t>(image->width, int64_t{rect.x} + rect.width);
    const int64_t y1 = std::min<int64_t>(image->height, int64_t{rect.y} + rect.height);
    if (x1 <= x0 || y1 <= y0) return false;

    Grid grid;
    grid.width = static_cast<int>(x1 - x0);
    grid.height = static_cast<int>(y1 - y0);
    grid.px.resize(static_cast<size_t>(grid.width) * grid.height * 3);
    auto row = [&](int y) {  // screen row y of the picture, writable
        return picture.data() + image->pixelOffset +
               image->RowBytes() * static_cast<size_t>(image->height - 1 - y);
    };
    for (int y = 0; y < grid.height; ++y) {
        const uint8_t* p = row(static_cast<int>(y0) + y) + x0 * 3;
        for (int x = 0; x < grid.width * 3; ++x)
            grid.px[static_cast<size_t>(y) * grid.width * 3 + x] = p[x];
    }
    Grid next;
    const int32_t passes = std::min(effect.passes, kMaxBlurPasses);
    for (int32_t pass = 0; pass < passes; ++pass) {
        if (effect.kind == 1)
            BoxPass(grid, next);
        else
            CrossPass(grid, next, effect.size);
        // The swap makes this pass's output the next pass's input; after the loop, grid holds the
        // final result.
        std::swap(grid, next);
    }
    for (int y = 0; y < grid.height; ++y) {
        uint8_t* p = row(static_cast<int>(y0) + y) + x0 * 3;
        for (int x = 0; x < grid.width * 3; ++x)
            p[x] = static_cast<uint8_t>(grid.px[static_cast<size_t>(y) * grid.width * 3 + x]);
    }
    return true;
}

bool ApplyBackgroundBlur(std::span<uint8_t> picture) {
    const LayerRecord& bg = g_LayerRecords[kBackgroundRecord];
    return ApplyBlur(picture, bg.effect, BackgroundRect{bg.x, bg.y, bg.width, bg.height});
}

}  // namespace tsumugi
