// Where the game's picture lies inside a window or a screen, and how a pixel there maps back.
//
// The picture a back-end shows is the client frame: in windowed mode the engine's menu strip on top of
// the W x H game area, in full screen the game area alone.  These pure functions place that frame
// centred in an output of any size with its aspect kept (black bars fill the rest), optionally at whole
// multiples only, and convert between output pixels and game-area coordinates.  Both back-ends use them
// so that a point means the same thing whichever one runs.
#pragma once

#include <optional>

namespace tsumugi::platform {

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

enum class ViewportScaling {
    Smooth,       // any factor that fits, aspect kept
    IntegerOnly,  // the largest whole factor that fits; a smaller output falls back to Smooth
};

// The client frame placed in an output.  An empty frame (width or height 0) means nothing can be shown:
// the sizes were invalid or the output is too small to hold a single pixel of the picture.
struct Viewport {
    ViewportRect frame;  // the whole client frame (menu strip + game area), in output pixels
    int gameWidth = 0;
    int gameHeight = 0;
    int menuHeight = 0;  // rows of the menu strip above the game area in the source picture

    bool Empty() const { return frame.width <= 0 || frame.height <= 0; }
};

// Places a frame of gameWidth x (menuHeight + gameHeight) source pixels in an output of
// outputWidth x outputHeight pixels, centred.  menuHeight is 0 in full screen.
Viewport ComputeViewport(int gameWidth, int gameHeight, int menuHeight, int outputWidth, int outputHeight,
                         ViewportScaling scaling);

// The part of the frame that shows the game area (the frame without the scaled menu strip).
ViewportRect GameAreaRect(const Viewport& viewport);

// Maps an output pixel to game-area coordinates: (0, 0) is the game area's top-left pixel, y < 0 lies in
// the menu strip, and points in the bars or outside the output map outside the game area.  Nothing when
// the viewport is empty.
std::optional<ViewportPoint> OutputToGame(const Viewport& viewport, int outputX, int outputY);

// The output pixel nearest the centre of a game-area pixel; OutputToGame of it gives the pixel back
// whenever the picture is not shrunk.  Nothing when the viewport is empty.
std::optional<ViewportPoint> GameToOutput(const Viewport& viewport, int gameX, int gameY);

}  // namespace tsumugi::platform
