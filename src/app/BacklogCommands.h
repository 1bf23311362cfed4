// The rewind command (32928, Ctrl+R, F6, Up, Backspace, wheel up) and the input of the backlog view.
// With BACKLOGTYPE other than 0 the command opens the backlog view over the game (AppState 25, the
// state before remembered, the redraw step and the voice stopped, the message window hidden) and the
// view takes the pointer, the wheel and its keys until it closes; with BACKLOGTYPE 0 it takes one
// rewind step (script/Rewind.h).  Both are refused in the command group's states, while a mode runs or
// a screen is busy, and when there is nothing to go back to; each is traced as a `menu` event.
#pragma once

namespace tsumugi {

void RewindCommand();

// The view's input, routed here in AppState 25.  `distance` is the wheel's (120 a notch, positive away
// from the player).
void BacklogViewWheel(int distance);
// True when the key is one of the view's (it scrolled or closed the view).
bool BacklogViewKey(int virtualKey);
void BacklogViewPress(int x, int y);
void BacklogViewMove(int x, int y);
void BacklogViewRelease(int x, int y);
// The right or middle button, or the view's own close: the game comes back as it was.
void CloseBacklogViewCommand();

}  // namespace tsumugi
