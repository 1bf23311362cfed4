// Where the game area lies in the picture the renderer presents, in a window and in full screen.
//
// The renderer composes an output of g_OutputWidth × g_OutputHeight pixels:
// - in a window, the game area itself (W × H); the client frame presented adds the menu strip above it;
// - in full screen with the mode named by FULLSZ (g_FullScreenMode) equal to the game area, the game
//   area itself;
// - in full screen with a larger mode, the mode's size, and either
//   - centred: every slot is drawn shifted by the display offsets ((mode − game area) / 2 on each
//     axis) and two black border slots cover the rest, or
//   - stretched (the second value of FULLSCREEN is 1): the game area is composed at its own size and
//     scaled by g_FullScreenScale (nearest neighbour) into the middle of the output, black around it;
//     the display offsets are 0.
// The platform then scales the presented picture to the real screen.
#pragma once

#include <cstdint>

namespace tsumugi {

// ---- Per-process display globals (reset by ResetDisplayGeometry) ----
// Added to every drawn position: the centring margins of a centred full-screen mode, else 0.
extern int32_t g_DisplayOffsetX;
extern int32_t g_DisplayOffsetY;
// The size of the output the renderer composes (without the menu strip).
extern int32_t g_OutputWidth;
extern int32_t g_OutputHeight;

struct DisplayRequest {
    bool fullScreen = false;
    bool stretch = false;  // full-screen variant: stretched rather than centred
    int modeWidth = 0;     // g_FullScreenMode (0 when no mode matched FULLSZ: the game area is used)
    int modeHeight = 0;
    int screenWidth = 800;  // the game area W × H
    int screenHeight = 600;
    int32_t scaleNumerator = 1;  // g_FullScreenScale
    int32_t scaleDenominator = 1;
    int menuStrip = 0;  // rows of the menu strip above the game area in a window
};

struct DisplayGeometry {
    bool fullScreen = false;
    int outputWidth = 0;
    int outputHeight = 0;
    int offsetX = 0;  // display offsets
    int offsetY = 0;
    bool borders = false;    // centred in a larger mode: the border slots are drawn
    bool stretched = false;  // composed at the game size and scaled into the output
    int menuStrip = 0;       // rows above the output in the presented client frame
    // The game area's place and size in the output (where a pointer maps back to the game area).
    int gameX = 0;
    int gameY = 0;
    int gameWidth = 0;
    int gameHeight = 0;
};

DisplayGeometry ComputeDisplayGeometry(const DisplayRequest& request);
// The request for the engine's current state: g_FullScreen, FULLSCREEN's second value, g_FullScreenMode,
// the game area, g_FullScreenScale and the menu strip.
DisplayRequest CurrentDisplayRequest();

void ResetDisplayGeometry();

}  // namespace tsumugi
