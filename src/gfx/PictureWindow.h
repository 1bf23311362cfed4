// The message window's side of the picture operations: a picture instruction closes the window unless it
// keeps it, a kept window is drawn over a transition's last frame, and the transition time follows the
// OVERLAP option and fast-forward.  The window itself belongs to the text subsystem, which hands its
// drawable over here while it exists (g_MessageWindowOverlay).
#pragma once

#include <cstdint>

#include "gfx/Overlay.h"

namespace tsumugi {

// The message window while it exists (set and cleared by its owner); nullptr otherwise.
extern MessageWindowOverlay* g_MessageWindowOverlay;

// Closes the window unless the instruction set the keep-window flag (g_KeepWindow).
void CloseWindowUnlessKept();
// A transition time passed on by the picture instructions: 0 while OVERLAP is 0 or fast-forward holds;
// a negative time (prepare only) passes unchanged.
int32_t PictureDuration(int32_t duration);
// Makes the window layer visible again (a kept window drawn over a transition's last frame).
void ShowWindowLayer();

}  // namespace tsumugi
