// Display modes: the game area shown in a window (with the menu bar drawn above it) or full screen.
//
// ToggleFullScreen switches between the two and stores FULLSCREEN; it is run by the full-screen command
// (Alt+Enter, 32813), by a maximised window, by start-up step 0 (to leave the full-screen state the
// window starts in) and by the settings screen.  HideMenuBar takes the menu bar away for full screen.
//
// Full screen here is the desktop's own mode with the frame scaled into it: the display resolution is
// never changed and nothing ever asks for a reboot.  What is left of the display switch around a movie
// (SetMovieDisplayMode, RestoreDesktopMode) is the pair of toggles it makes, and WaitDisplayChange
// returns at once since the screen keeps its size.
#pragma once

#include <cstdint>

namespace tsumugi {

// ---- Per-process display-mode state (reset by ResetDisplayMode) ----
// 0 no display change pending, 1 a switch to the full-screen mode was requested, −1 a switch back.
extern int32_t g_DisplaySwitch;
// 1 while ToggleFullScreen runs (a nested toggle is refused).
extern int32_t g_DisplayToggling;
// 1 between SetMovieDisplayMode and RestoreDesktopMode (a maximised window is then no request).
extern int32_t g_MovieDisplayMode;
// The command line chose window or full screen for this run: start-up does not store FULLSCREEN.
extern uint8_t g_PresentationFromCommandLine;

// Switches between windowed and full screen.  Refused (nothing changes, nothing is shown) while the
// renderer restores, in command group 5's AppState values, while the script machine is busy, while a
// timer step other than the redraw and title-timeout steps runs, while a toggle runs, and towards a
// window when the desktop is not wider than the game area.  True when it switched.
bool ToggleFullScreen();
// Takes the menu bar away (the window becomes a bare full-screen window): an open pop-up closes and the
// menu model is emptied until the window gets its menu again.
void HideMenuBar();
// Start-up step 0, item 12: the window starts in the full-screen state; with FULLSCREEN off it toggles
// into windowed mode (storing FULLSCREEN unless the command line chose the presentation).
void LeaveStartupFullScreen();

// Around a movie in full screen: the game leaves its full-screen window for the length of the movie and
// returns to it afterwards.
void SetMovieDisplayMode();
void RestoreDesktopMode();
// Returns g_DisplaySwitch to 0 once the screen has the size the switch asked for; the screen here never
// changes size, so it pumps the pending messages once and returns.
void WaitDisplayChange();

void ResetDisplayMode();

}  // namespace tsumugi
