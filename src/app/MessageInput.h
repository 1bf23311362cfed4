// The player's input as it acts on the message window: the left button's press and release (interrupting
// printing, ending click-interruptible waits, stopping skip and auto mode, advancing a waiting page),
// the bar buttons, the right and middle buttons, the wheel, the pointer's moves over the bar strip, and
// the skip and auto commands.  The input handlers (Input.cpp) route the messages here; the screens'
// share of the clicks comes with the screens.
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

// The bar button under the last press in AppState 0 (1..10, 101 the name plate's voice-replay button,
// 0 none); its release on the same button runs it: 1 skip, 2 hide, 3 settings 1, 4 toggles BACKLOGTYPE,
// 5 auto, 6 load, 7 save, 8 quick save, 9 quick load, 10 toggles WAKUBTNLOCK, 101 replays the current
// voice.
extern int32_t g_PressedButton;

void OnLeftButtonDown(int x, int y);
void OnLeftButtonUp(int x, int y, uint32_t messageTime);
// Enter (without Alt) and Space make a click in the states where the keys act on the game.
bool KeyMakesClick(int virtualKey, bool alt);
// The skip (32920) and auto (32927) commands; true when accepted.
bool SkipCommand();
bool AutoCommand();
// The script machine is suspended in AppState 0, waiting for the player at a message.
bool ScriptWaitsAtMessage();
// The current message may be skipped: read, or unread text may be skipped (MIDOKU), or read-skip, or
// rewinding.
bool MessageMaySkip();

// The other buttons, the wheel and the pointer's moves.
// Right press: a running skip or auto mode stops, a requested one takes its sign.
void OnRightButtonDown();
// Right release: ends a click-interruptible wait of kind 1, stops the modes, then (nothing busy, no page
// printing) closes the open screen or, in the game's states, hides the message window unless the bar
// is slid in.
void OnRightButtonUp();
// Middle release: as the right button for waits and modes; otherwise the action WHEELBTN chooses
// (0 skip, 1 save, 2 settings screen 1, 3 quick save, 5 exit; other values nothing).
void OnMiddleButtonUp();
// distance > 0 away from the player (up).  Slides the bar out first; with backlog recording on, down
// makes a click at a waiting message and up runs the rewind command.
void OnWheel(int distance);
// In AppState 0 with the window shown: the 20-pixel strip at the bottom of the game area slides the bar
// in and out; with CURSORCLEAR the pointer hides above the message window's top.
void OnPointerMove(int x, int y);
void ResetPointerInput();

}  // namespace tsumugi
