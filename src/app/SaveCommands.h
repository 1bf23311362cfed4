// The quick save and quick load commands (menu items and keys): a quick save appends the game in
// progress to the quick-save file; a quick load asks, then puts back the newest quick save.  Each says
// in the game's own message when a file cannot be written or read, and then changes nothing.
#pragma once

namespace tsumugi {

void QuickSaveCommand();
void QuickLoadCommand();

}  // namespace tsumugi
