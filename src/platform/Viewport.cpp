#include "platform/Viewport.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace tsumugi::platform {

int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

namespace {

// Sizes above this are nonsense for a window, a screen or a frame; rejecting them keeps every product of
// the mappings below well inside 64 bits.
constexpr int kMaxExtent = 1 << 16;
// Points further than this outside the frame are all equally far outside; clamping keeps the products in
// range for any pointer position a window system reports.
constexpr int64_t kMaxOffset = int64_t{1} << 18;

bool ValidExtent(int v) {
    return v > 0 && v <= kMaxExtent;
}

int64_t CeilDiv(int64_t a, int64_t b) {
    return -FloorDiv(-a, b);
}

int ClampToInt(int64_t v) {
    return static_cast<int>(
        std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// One axis of the mapping: the frame spans `shown` output pixels from `start` and `source` frame pixels;
// the game area spans `game` frame pixels from `gameStart` and shows `area` game-area pixels.
struct Axis {
    int64_t start, shown, source, gameStart, game, area;

    // The game-area pixel under the centre of output pixel `o`.
    int64_t ToGame(int64_t o) const {
        const int64_t d = std::clamp(o - start, -kMaxOffset, kMaxOffset);
        return FloorDiv(((2 * d + 1) * source - 2 * gameStart * shown) * area, 2 * shown * game);
    }
    // The output pixel under the centre of game-area pixel `p`.
    int64_t ToOutput(int64_t p) const {
        const int64_t q = std::clamp(p, -kMaxOffset, kMaxOffset);
        return FloorDiv(((2 * q + 1) * game + 2 * gameStart * area) * shown, 2 * area * source) + start;
    }
    // The first output pixel whose centre lies at or after frame pixel `framePixel` (an edge).
    int64_t FirstAtOrAfter(int64_t framePixel) const {
        return start + CeilDiv(2 * shown * framePixel - source, 2 * source);
    }
};

Axis XAxis(const Viewport& v) {
    const FrameLayout& l = v.layout;
    return Axis{v.frame.x, v.frame.width, l.frameWidth, l.gameX, l.gameWidth, l.areaWidth};
}

Axis YAxis(const Viewport& v) {
    const FrameLayout& l = v.layout;
    return Axis{v.frame.y, v.frame.height, l.frameHeight, l.gameY, l.gameHeight, l.areaHeight};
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

FrameLayout PlainFrameLayout(int gameWidth, int gameHeight, int menuHeight) {
    FrameLayout l;
    l.frameWidth = gameWidth;
    l.frameHeight = gameHeight + menuHeight;
    l.menuStrip = menuHeight;
    l.gameX = 0;
    l.gameY = menuHeight;
    l.gameWidth = gameWidth;
    l.gameHeight = gameHeight;
    l.areaWidth = gameWidth;
    l.areaHeight = gameHeight;
    return l;
}

bool ValidFrameLayout(const FrameLayout& l) {
    if (!ValidExtent(l.frameWidth) || !ValidExtent(l.frameHeight) || !ValidExtent(l.gameWidth) ||
        !ValidExtent(l.gameHeight) || !ValidExtent(l.areaWidth) || !ValidExtent(l.areaHeight)) {
        return false;
    }
    if (l.menuStrip < 0 || l.menuStrip > l.gameY || l.gameX < 0 || l.gameY < 0) return false;
    return int64_t{l.gameX} + l.gameWidth <= l.frameWidth && int64_t{l.gameY} + l.gameHeight <= l.frameHeight;
}

Viewport ComputeViewport(int gameWidth, int gameHeight, int menuHeight, int outputWidth, int outputHeight,
                         ViewportScaling scaling) {
    if (!ValidExtent(gameWidth) || !ValidExtent(gameHeight) || menuHeight < 0 || menuHeight > kMaxExtent) {
        return Viewport{};
    }
    return ComputeViewport(PlainFrameLayout(gameWidth, gameHeight, menuHeight), outputWidth, outputHeight,
                           scaling);
}

Viewport ComputeViewport(const FrameLayout& layout, int outputWidth, int outputHeight,
                         ViewportScaling scaling) {
    Viewport v;
    if (!ValidFrameLayout(layout) || !ValidExtent(outputWidth) || !ValidExtent(outputHeight)) return v;
    v.layout = layout;
    v.gameWidth = layout.areaWidth;
    v.gameHeight = layout.areaHeight;
    v.menuHeight = layout.menuStrip;
    const int contentW = layout.frameWidth;
    const int contentH = layout.frameHeight;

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
    const Axis ax = XAxis(viewport), ay = YAxis(viewport);
    const FrameLayout& l = viewport.layout;
    // The rectangle of output pixels whose centres OutputToGame places in the game area, so that the
    // rectangle and the point mapping agree on every pixel.
    const int64_t x0 = ax.FirstAtOrAfter(l.gameX), x1 = ax.FirstAtOrAfter(int64_t{l.gameX} + l.gameWidth);
    const int64_t y0 = ay.FirstAtOrAfter(l.gameY), y1 = ay.FirstAtOrAfter(int64_t{l.gameY} + l.gameHeight);
    ViewportRect r;
    r.x = ClampToInt(x0);
    r.y = ClampToInt(y0);
    r.width = ClampToInt(std::max<int64_t>(0, x1 - x0));
    r.height = ClampToInt(std::max<int64_t>(0, y1 - y0));
    return r;
}

std::optional<ViewportPoint> OutputToGame(const Viewport& viewport, int outputX, int outputY) {
    if (viewport.Empty()) return std::nullopt;
    return ViewportPoint{ClampToInt(XAxis(viewport).ToGame(outputX)),
                         ClampToInt(YAxis(viewport).ToGame(outputY))};
}

std::optional<ViewportPoint> GameToOutput(const Viewport& viewport, int gameX, int gameY) {
    if (viewport.Empty()) return std::nullopt;
    return ViewportPoint{ClampToInt(XAxis(viewport).ToOutput(gameX)),
                         ClampToInt(YAxis(viewport).ToOutput(gameY))};
}

}  // namespace tsumugi::platform
