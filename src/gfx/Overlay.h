// Overlay: what the renderer draws over the scene without owning it — interface panels, the info text
// box, the status display and the message window.  Other subsystems implement it and hand the renderer
// (or the global hooks in Renderer.h) a pointer while the object exists; the renderer draws each one
// that is set, in its fixed order, on every frame.
//
// An overlay draws itself onto Renderer::Target() with slots (LayerSlot::Draw) and quads
// (Renderer::DrawQuad), adding g_DisplayOffsetX/Y to its positions like every slot does.
#pragma once

#include <cstdint>

namespace tsumugi {

struct OverlayBounds {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class Overlay {
  public:
    virtual ~Overlay() = default;

    // Draws the overlay.  focusItem is the item to show focused in `state` (RedrawFocused), -1 for none.
    virtual void Draw(int focusItem, int state) = 0;
    // Builds its textures again from what it keeps; the renderer calls it from Restore.
    virtual void Reload() = 0;
    // Position and size in game-area coordinates.  A raised panel at (0, 0) exactly the size of the game
    // area covers the whole screen: the scene under it is not drawn.
    virtual OverlayBounds Bounds() const { return {}; }
};

// The message window's drawable (embedded in the renderer by its own subsystem): an overlay whose
// click-wait animation the redraw step advances, and the message window as the picture operations see
// it: they close it unless the instruction keeps it, show its layer again over a transition's last
// frame and hide it while the scene is dimmed.
class MessageWindowOverlay : public Overlay {
  public:
    // Moves the click-wait animation on by one of its frames and draws it (called while the window
    // timer runs its redraw step).
    virtual void AdvanceClickWait() = 0;
    virtual bool Visible() const = 0;
    virtual void SetVisible(bool visible) = 0;
    // Closes the whole message window (frame, plate, text and bar), as the window's owner does.
    virtual void CloseWindow() = 0;
};

}  // namespace tsumugi
