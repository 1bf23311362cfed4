// The player's input as it acts on the message window: the left button's press and release (interrupting
// printing, ending click-interruptible waits, stopping skip and auto mode, advancing a waiting page),
// the keys that make a click, and the skip and auto commands.  The input handlers (Input.cpp) route the
// messages here; the bar buttons, the screens' share of the clicks and the other keys and commands
// come with the interface.
//
// A press while a page prints makes the rest show at once (g_WaitState 1 → 2) and does nothing else.
// A press in AppState 0 that nothing blocks (no mode, no wait, no pending click, the bar not slid in)
// arms the click (g_ClickPending 1); its release resumes the waiting script.  Releases older than the
// machine's last suspension (g_LastStopTime) are ignored, so the click that interrupted printing does not
// also advance the page.  The skip and auto commands, given while the script waits at a message, ask for
// the mode (g_MessageMode 2 or −2) and make a click; the click turns the request into the mode.
#pragma once

#include <cstdint>

namespace tsumugi {

void OnLeftButtonDown(int x, int y);
void OnLeftButtonUp(int x, int y, uint32_t messageTime);
// Enter (without Alt) and Space make a click in the states where the keys act on the game.
bool KeyMakesClick(int virtualKey, bool alt);
// The skip (32920) and auto (32927) commands; true when accepted.
bool SkipCommand();
bool AutoCommand();
// The script machine is suspended in AppState 0, waiting for the player at a message.
bool ScriptWaitsAtMessage();

}  // namespace tsumugi
