// The quick save and quick load commands (menu items and keys): a quick save appends the game in
// progress to the quick-save file; a quick load asks, then puts back the newest quick save.  Each says
// in the game's own message when a file cannot be written or read, and then changes nothing.  The save
// and load commands open the save and load screens (screens/SaveLoadScreen.h) and carry out what the
// player picks there: a save into a slot (asking before overwriting), a load, a delete (asked too).
#pragma once

#include <cstdint>

namespace tsumugi {

void QuickSaveCommand();
void QuickLoadCommand();
void SaveCommand();
void LoadCommand();

// Input while the save or load screen is up (AppState 16 or 1).
void SaveLoadHover(int x, int y);
void SaveLoadPress(int x, int y);
void SaveLoadClick(int x, int y);
// The second press of a double click: the release that follows activates the slot under it.
void SaveLoadDoubleClick(int x, int y);
void SaveLoadKey(int virtualKey);
// Wheel up acts as the Up key, wheel down as the Down key.
void SaveLoadWheel(int distance);
// The right button closes the screen back into the game, or the comment box without its text.
void SaveLoadRightClick();

// The comment box of the save screen (AppState 17) takes the pointer (above), key releases (SaveLoadKey:
// Enter saves with the comment, Esc drops it), key presses, typed characters and the composition.
void SaveLoadKeyDown(int virtualKey, bool shift);
void SaveLoadChar(uint8_t byte);
void SaveLoadComposition();

}  // namespace tsumugi
