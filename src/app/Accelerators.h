// The accelerator keys of the main menu: a key-down that matches the accelerator table (core/Menu.h)
// becomes the menu command, unless its menu item is greyed.
#pragma once

#include "platform/Message.h"

namespace tsumugi {

// Turns a key message matching the accelerator table into the command, sent to the window procedure
// at once.  True when the message was an accelerator (it is then not dispatched further).
bool TranslateAccelerator(const platform::Message& m);

}  // namespace tsumugi
