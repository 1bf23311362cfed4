/*
 * Works out where the game area lies in the composed output and builds the request for that from
 * engine state. ComputeDisplayGeometry only reads its argument. The display globals are defined
 * here but are only zeroed, by ResetDisplayGeometry, and never set by this code.
 */
#include "gfx/DisplayGeometry.h"

#include <algorithm>

#include "core/Menu.h"
#include "core/Settings.h"
#include "core/ShellHooks.h"
#include "core/ShellState.h"

namespace tsumugi {

int32_t g_DisplayOffsetX = 0;
int32_t g_DisplayOffsetY = 0;
int32_t g_OutputWidth = 0;
int32_t g_OutputHeight = 0;

DisplayGeometry ComputeDisplayGeometry(const DisplayRequest& request) {
    DisplayGeometry g;
    g.fullScreen = request.fullScreen;
    // Clamped to 1 so that a zero or negative game size still gives a non-empty output.
    const int W = std::max(request.screenWidth, 1);
    const int H = std::max(request.screenHeight, 1);
    g.outputWidth = W;
    g.outputHeight = H;
    g.gameWidth = W;
    g.gameHeight = H;
    if (!request.fullScreen) {
        // A negative menu strip becomes 0; full screen always reports 0.
        g.menuStrip = std::max(request.menuStrip, 0);
        return g;
    }
    // A mode smaller than the game area on either side never enters the mode list; treat it (and "no
    // mode") as the game area itself.
    const bool larger = request.modeWidth >= W && request.modeHeight >= H &&
                        (request.modeWidth > W || request.modeHeight > H);
    if (!larger) return g;
    g.outputWidth = request.modeWidth;
    g.outputHeight = request.modeHeight;
    const int64_t num = request.scaleNumerator;
    const int64_t den = request.scaleDenominator;
    if (request.stretch && num > 0 && den > 0) {
        g.stretched = true;
        // Computed in 64 bits so W × num cannot overflow. Example: 800 × 600 at 4/3 in a 1280 ×
        // 1024 mode gives 1066 × 800, placed at (107, 112); the min keeps the result inside the
        // mode.
        g.gameWidth = static_cast<int>(std::min<int64_t>(W * num / den, g.outputWidth));
        g.gameHeight = static_cast<int>(std::min<int64_t>(H * num / den, g.outputHeight));
        g.gameX = (g.outputWidth - g.gameWidth) / 2;
        g.gameY = (g.outputHeight - g.gameHeight) / 2;
        return g;
    }
    g.borders = true;
    // A 1024 × 768 mode around an 800 × 600 game gives offsets 112 and 84.
    g.offsetX = (g.outputWidth - W) / 2;
    g.offsetY = (g.outputHeight - H) / 2;
    g.gameX = g.offsetX;
    g.gameY = g.offsetY;
    return g;
}

DisplayRequest CurrentDisplayRequest() {
    DisplayRequest request;
    request.fullScreen = g_FullScreen != 0;
    request.stretch = Option(OptionKey::FULLSCREEN, 1) == 1;
    request.modeWidth = g_FullScreenMode.width;
    request.modeHeight = g_FullScreenMode.height;
    request.screenWidth = GameWidth();
    request.screenHeight = GameHeight();
    request.scaleNumerator = g_FullScreenScale[0];
    request.scaleDenominator = g_FullScreenScale[1];
    request.menuStrip = kMenuBarHeight;
    return request;
}

void ResetDisplayGeometry() {
    g_DisplayOffsetX = g_DisplayOffsetY = 0;
    g_OutputWidth = g_OutputHeight = 0;
}

}  // namespace tsumugi
