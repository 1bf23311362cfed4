// The message window's button bar: the 800 × 20 strip "WAKUB_BASE" along the bottom edge of the game
// area, shown while the bar is locked in place (option WAKUBTNLOCK) or slid in by the pointer, and the
// slide that moves it in and out.  The ten buttons on it ("WAKUB") and their actions come with the
// interface widgets; this unit keeps the strip, where it stands and whether it shows.
//
// SlideBarIn and SlideBarOut are waits over many frames: with OVERLAP 0 the bar moves at once,
// otherwise in 21 steps of one pixel-row group each (20 pixels down to 0, or back), step i due at
// start + i × OVERLAP × 5 / 20 ms and drawn only when it is not late, the last step always.  While the
// bar is slid in (and not locked) the window frame stands 20 pixels above the bottom edge so that the
// bar does not cover it.
#pragma once

#include <cstdint>

#include "gfx/FrameSurface.h"
#include "gfx/LayerSlot.h"

namespace tsumugi {

constexpr int32_t kBarHeight = 20;

class ButtonBarStrip {
  public:
    // Loads "WAKUB_BASE" (a missing picture leaves the strip without a texture; it then draws nothing).
    void Create();
    bool Exists() const { return m_exists; }
    void Reload();
    void Destroy();

    void Show(bool shown) { m_shown = shown; }
    bool Shown() const { return m_shown; }
    // Pixels the bar stands below its place (0 fully in, 20 fully out).
    void SetSlide(int32_t pixels);
    int32_t Slide() const { return m_slide; }
    void Draw(const FrameSurface& target);

  private:
    LayerSlot m_strip;
    bool m_exists = false;
    bool m_shown = false;
    int32_t m_slide = 0;
};

// ---- Per-game bar state (reset by ResetMessageWindow) ----
extern int32_t g_BarShown;  // 1 while the bar is slid in

// True when the bar stays in place (the option WAKUBTNLOCK).
bool BarLocked();
void SlideBarIn();
void SlideBarOut();

}  // namespace tsumugi
