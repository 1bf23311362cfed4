#include "platform/Viewport.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace tsumugi::platform {
namespace {

// Sizes above this are nonsense for a window or a screen; rejecting them keeps every product in range.
constexpr int kMaxExtent = 1 << 20;

bool ValidExtent(int v) {
    return v > 0 && v <= kMaxExtent;
}

// Division rounding toward negative infinity, so that points left of or above the frame map to
// negative coordinates instead of collapsing onto 0.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

int ClampToInt(int64_t v) {
    return static_cast<int>(
        std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Maps the centre of source pixel `s` of a span `sourceSize` long onto a span `targetSize` long.
int64_t MapCentre(int64_t s, int64_t sourceSize, int64_t targetSize) {
    return FloorDiv((2 * s + 1) * targetSize, 2 * sourceSize);
}

ViewportRect FitKeepingAspect(int contentW, int contentH, int outW, int outH) {
    ViewportRect r;
    const int64_t cw = contentW, ch = contentH, ow = outW, oh = outH;
    if (ow * ch <= oh * cw) {
        // The output is narrower than the picture: full width, bars above and below.
        r.width = outW;
        r.height = static_cast<int>((ow * ch * 2 + cw) / (2 * cw));
    } else {
        r.height = outH;
        r.width = static_cast<int>((oh * cw * 2 + ch) / (2 * ch));
    }
    r.width = std::min(r.width, outW);
    r.height = std::min(r.height, outH);
    r.x = (outW - r.width) / 2;
    r.y = (outH - r.height) / 2;
    return r;
}

}  // namespace

Viewport ComputeViewport(int gameWidth, int gameHeight, int menuHeight, int outputWidth, int outputHeight,
                         ViewportScaling scaling) {
    Viewport v;
    if (!ValidExtent(gameWidth) || !ValidExtent(gameHeight) || menuHeight < 0 || menuHeight > kMaxExtent ||
        !ValidExtent(outputWidth) || !ValidExtent(outputHeight)) {
        return v;
    }
    v.gameWidth = gameWidth;
    v.gameHeight = gameHeight;
    v.menuHeight = menuHeight;
    const int contentW = gameWidth;
    const int contentH = gameHeight + menuHeight;

    if (scaling == ViewportScaling::IntegerOnly) {
        const int factor = std::min(outputWidth / contentW, outputHeight / contentH);
        if (factor >= 1) {
            v.frame.width = contentW * factor;
            v.frame.height = contentH * factor;
            v.frame.x = (outputWidth - v.frame.width) / 2;
            v.frame.y = (outputHeight - v.frame.height) / 2;
            return v;
        }
        // A window smaller than the picture cannot show it at a whole factor; shrinking smoothly is
        // better than cropping it.
    }
    v.frame = FitKeepingAspect(contentW, contentH, outputWidth, outputHeight);
    if (v.frame.width <= 0 || v.frame.height <= 0) v.frame = {};
    return v;
}

ViewportRect GameAreaRect(const Viewport& viewport) {
    if (viewport.Empty()) return {};
    const int64_t contentH = int64_t{viewport.gameHeight} + viewport.menuHeight;
    // The first output row whose centre OutputToGame places in the game area, so that the rectangle and
    // the point mapping agree on every row.
    const int64_t twiceStrip = 2 * int64_t{viewport.menuHeight} * viewport.frame.height - contentH;
    const int64_t strip = std::max<int64_t>(0, -FloorDiv(-twiceStrip, 2 * contentH));
    ViewportRect r = viewport.frame;
    r.y += static_cast<int>(strip);
    r.height -= static_cast<int>(strip);
    return r;
}

std::optional<ViewportPoint> OutputToGame(const Viewport& viewport, int outputX, int outputY) {
    if (viewport.Empty()) return std::nullopt;
    const int64_t contentH = int64_t{viewport.gameHeight} + viewport.menuHeight;
    const int64_t x =
        MapCentre(int64_t{outputX} - viewport.frame.x, viewport.frame.width, viewport.gameWidth);
    const int64_t y = MapCentre(int64_t{outputY} - viewport.frame.y, viewport.frame.height, contentH);
    return ViewportPoint{ClampToInt(x), ClampToInt(y - viewport.menuHeight)};
}

std::optional<ViewportPoint> GameToOutput(const Viewport& viewport, int gameX, int gameY) {
    if (viewport.Empty()) return std::nullopt;
    const int64_t contentH = int64_t{viewport.gameHeight} + viewport.menuHeight;
    const int64_t x = MapCentre(gameX, viewport.gameWidth, viewport.frame.width) + viewport.frame.x;
    const int64_t y =
        MapCentre(int64_t{gameY} + viewport.menuHeight, contentH, viewport.frame.height) + viewport.frame.y;
    return ViewportPoint{ClampToInt(x), ClampToInt(y)};
}

}  // namespace tsumugi::platform
