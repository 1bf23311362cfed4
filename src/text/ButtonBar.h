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
//
// The ten buttons stand at the rectangles of the bar-button table (opcodes 122–131), moved down with
// the bar while it slides, and are drawn with the strip.  Their faces come from "WAKUB": ten cells side
// by side, the sheet's width / 10 wide; the top half holds the normal faces, the bottom half the second
// faces (the highlighted and pressed look).  A face larger than its button is cut to the button's size.
// Looks: normal; hover (the pointer rests on it) shows the second face at three quarters over the
// normal one, as a widget button's highlight does; pressed (the left button went down on it) shows the
// second face whole; a button the hit test passes over (skip while skipping is not allowed, the save
// buttons while saving is not, the load buttons while loading is not) is drawn greyed.
#pragma once

#include <array>
#include <cstdint>

#include "core/LayoutTables.h"
#include "gfx/FrameSurface.h"
#include "gfx/LayerSlot.h"

namespace tsumugi {

constexpr int32_t kBarHeight = 20;

// The button sheet's cells: eleven across (the ten bar buttons, then the name plate's voice-replay
// button, which the window cuts at its own place), two down.
constexpr int kBarFaceColumns = kBarButtonCount + 1;
constexpr int kBarFaceRows = 2;

enum class BarButtonLook { Absent, Normal, Hover, Pressed, Disabled };
const char* BarButtonLookName(BarButtonLook look);

// Whether the hit test takes bar button `number` (1..10) now: skip only while skipping is allowed, the
// save buttons (7, 8) only while saving is, the load buttons (6, 9) only while loading is.
bool BarButtonUsable(int number);
// The bar button (1..10) whose rectangle holds a game-area point and that is usable; 0 for none.
int BarButtonAt(int x, int y);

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

    // The button under the pointer and the one the left button holds down (1..10, 0 none).  True when
    // the look changed (the caller redraws).
    bool SetHover(int number);
    bool SetPressed(int number);
    int Hover() const { return m_hover; }
    int Pressed() const { return m_pressed; }
    // How button `number` (1..10) is drawn now; Absent for a button without a rectangle.
    BarButtonLook LookOf(int number) const;

  private:
    // Cuts button i's two faces from "WAKUB" at the size its rectangle asks (at most a cell).
    void CutFaces(int i);
    void DrawButton(int i, const FrameSurface& target);

    struct Faces {
        std::array<LayerSlot, kBarFaceRows> face;
        int32_t width = 0;  // the size they were cut at, 0 when not cut
        int32_t height = 0;
    };
    std::array<Faces, kBarButtonCount> m_faces;
    int32_t m_cellWidth = 0;  // 0 while the sheet is missing
    int32_t m_cellHeight = 0;
    int m_hover = 0;
    int m_pressed = 0;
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
