// g_WaitState: what the message window's printing or a running transition is doing, and how a click
// or a deactivation asks it to finish (1 printing, 2 show the rest at once, 11 transition running,
// 12 transition cut short, ...).  Waits of kinds 3 and 4 end on its values.
#pragma once

#include <cstdint>

namespace tsumugi {

extern int32_t g_WaitState;

}  // namespace tsumugi
