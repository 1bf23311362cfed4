// The settings commands (32842 screen 1, 32923 screen 2, keys F2 and F3) and the input of the open
// settings screen: opening refuses in the command groups' states, while another screen is open, while
// the script runs or timer work other than the redraw and title timeout runs.  Closing (the right
// button, the close button, any navigation button) applies the screen, takes it down, puts back the
// state it was opened from (or completes the scenario's settings instruction), switches the display
// mode when the window / full-screen choice changed, and then runs what the button asked for (the
// re-read button reads both save files afresh, reports what they hold and refreshes the menus).
#pragma once

#include <cstdint>

namespace tsumugi {

void SettingsCommand(uint16_t command);
void SettingsHover(int x, int y);
void SettingsPress(int x, int y);
void SettingsClick(int x, int y);
// The right button closes the screen, applying it.
void SettingsRightClick();
// Applies an open settings screen now (the program is about to end); nothing when none is open.
void ApplyOpenSettingsScreen();

}  // namespace tsumugi
