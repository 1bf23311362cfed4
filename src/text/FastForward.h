// Ending fast-forward and the read-text check, the two steps the message and choice instructions share.
//
// EndFastForward: only while skip mode runs, auto mode runs with read-skip or the skip key is held.  The
// held key is let go, the sound catches up with what the scenario asked for meanwhile, and the mode
// goes back to normal — except that skip mode stays when the option SKIPSTOP is off and auto mode
// stays unless the option AUTOSTOP is on.  A nested call returns at once.
//
// CheckMessageRead (a message number reached at call depth 0 outside the extras): a read message allows
// skipping it and, with the option KIDOKU on, lets auto mode fast-forward it (read-skip).  An unread
// message ends auto mode's read-skip, and ends skip mode when the message before it was read and the
// option MIDOKU (skip unread text) is off; with MIDOKU off it also ends the held skip key's skipping and
// forbids skipping the message.
#pragma once

namespace tsumugi {

void EndFastForward();
void CheckMessageRead();

}  // namespace tsumugi
