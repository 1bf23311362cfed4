// Where the game's picture lies inside a window or a screen, and how a pixel there maps back.
//
// The picture a back-end shows is the frame the engine presents.  Its layout (FrameLayout) says where
// the W x H game area lies in it: in windowed mode the engine's menu strip sits on top of the game area;
// in full screen the frame may be larger than the game area (a display mode larger than the game, with
// black borders around the game area) or show the game area stretched.  These pure functions place that
// frame centred in an output of any size with its aspect kept (black bars fill the rest), optionally at
// whole multiples only, and convert between output pixels and game-area coordinates through every
// scaling in force.  Both back-ends use them so that a point means the same thing whichever one runs.
#pragma once

#include <cstdint>
#include <optional>

namespace tsumugi::platform {

// Division rounding toward negative infinity, so that points left of or above the frame map to
// negative coordinates instead of collapsing onto 0.
int64_t FloorDiv(int64_t a, int64_t b);

struct ViewportRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct ViewportPoint {
    int x = 0;
    int y = 0;
};

// The layout of a presented frame, in frame pixels.  The game area's rectangle shows the areaWidth x
// areaHeight game area (the rectangle is larger than the area when the output stretches it); rows above
// it in windowed mode are the menu strip (menuStrip of them at the frame's top).
struct FrameLayout {
    int frameWidth = 0;
    int frameHeight = 0;  // menu strip included
    int menuStrip = 0;
    int gameX = 0;
    int gameY = 0;
    int gameWidth = 0;
    int gameHeight = 0;
    int areaWidth = 0;
    int areaHeight = 0;
};

// The plain layout: the game area at its own size with `menuHeight` rows of menu strip above it (0 in
// full screen).
FrameLayout PlainFrameLayout(int gameWidth, int gameHeight, int menuHeight);
// Sizes in range, the game rectangle inside the frame and the menu strip above it.
bool ValidFrameLayout(const FrameLayout& layout);

enum class ViewportScaling {
    Smooth,       // any factor that fits, aspect kept
    IntegerOnly,  // the largest whole factor that fits; a smaller output falls back to Smooth
};

// The frame placed in an output.  An empty frame (width or height 0) means nothing can be shown: the
// sizes were invalid or the output is too small to hold a single pixel of the picture.
struct Viewport {
    ViewportRect frame;  // the whole presented frame, in output pixels
    int gameWidth = 0;   // the game area in game-area pixels (the layout's area size)
    int gameHeight = 0;
    int menuHeight = 0;  // rows of the menu strip at the top of the frame
    FrameLayout layout;

    bool Empty() const { return frame.width <= 0 || frame.height <= 0; }
};

// Places a frame of gameWidth x (menuHeight + gameHeight) pixels (the plain layout) in an output of
// outputWidth x outputHeight pixels, centred.  menuHeight is 0 in full screen.
Viewport ComputeViewport(int gameWidth, int gameHeight, int menuHeight, int outputWidth, int outputHeight,
                         ViewportScaling scaling);
// The same for a frame of any layout.
Viewport ComputeViewport(const FrameLayout& layout, int outputWidth, int outputHeight,
                         ViewportScaling scaling);

// The output pixels that map into the game area (the frame without the menu strip and borders).
ViewportRect GameAreaRect(const Viewport& viewport);

// Maps an output pixel to game-area coordinates: (0, 0) is the game area's top-left pixel, y < 0 lies in
// the menu strip (or a border above the game area), and points in borders, bars or outside the output
// map outside the game area.  Nothing when the viewport is empty.
std::optional<ViewportPoint> OutputToGame(const Viewport& viewport, int outputX, int outputY);

// The output pixel nearest the centre of a game-area pixel; OutputToGame of it gives the pixel back
// whenever the picture is not shrunk.  Nothing when the viewport is empty.
std::optional<ViewportPoint> GameToOutput(const Viewport& viewport, int gameX, int gameY);

}  // namespace tsumugi::platform
