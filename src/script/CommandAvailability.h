// Which menu commands the player can give in the engine's present state.
//
// GetCommandAvailability fills the 17 flags that mark a command as not available; the menu bar
// (UpdateMenus) and the message window's button bar take their grey states from the same flags.
// UpdateMenus runs after every state change: it enables the five top menus and then greys what the
// flags say, or greys the whole menu in the states that own the screen.  COMMAND_BLOCK_STATES lists, per
// command group, the AppState values in which a command of that group is refused outright.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace tsumugi {

// Indices of the availability flags (1 = not available).
enum : int {
    AVAIL_AUTO = 0,
    AVAIL_REWIND = 1,
    AVAIL_HIDE = 2,
    AVAIL_SKIP = 3,
    AVAIL_FIRST_MENU = 4,
    AVAIL_BACK_TO_MENU = 5,
    AVAIL_QUICK_SAVE = 6,
    AVAIL_QUICK_LOAD = 7,
    AVAIL_SAVE = 8,
    AVAIL_LOAD = 9,
    AVAIL_NOT_STARTED = 10,
    AVAIL_THIRD_MENU = 12,
    AVAIL_ALWAYS = 16,
};
constexpr int kAvailabilityFlagCount = 17;
using CommandAvailability = std::array<uint8_t, kAvailabilityFlagCount>;

// Command groups of the block table.
enum : int {
    COMMAND_GROUP_AUTO = 0,
    COMMAND_GROUP_REWIND = 1,
    COMMAND_GROUP_HIDE = 2,
    COMMAND_GROUP_SKIP = 3,
    COMMAND_GROUP_FULLSCREEN = 5,  // also settings screen 1
    COMMAND_GROUP_SETTINGS2 = 6,
    COMMAND_GROUP_HELP = 7,
};
constexpr int kCommandGroupCount = 8;

// Per group, the AppState values in which its commands do nothing (group 4 is unused: empty).
extern const std::array<std::span<const uint8_t>, kCommandGroupCount> COMMAND_BLOCK_STATES;
// True when `appState` is in the group's list (false for a group outside the table).
bool CommandBlocked(int group, uint8_t appState);

// The rules, in order:
// 1. Unless the script waits in its load-screen instruction (opcode 70): no quick save (the quick-save
//    file is missing or lacks the save identification) makes quick load unavailable; a save folder that
//    cannot be read makes load unavailable.
// 2. AppState 4–7, 9, 12–14, 18, 24, 27: skip, auto, hide, load, save, both quick commands and rewind.
// 3. AppState 25: load and quick load, then as 8; 8: both saves, hide and rewind, then as 11; 11: skip
//    and auto.
// 4. Outside rule 2's states: rewind when there is nothing to go back to (the backlog view's ring is
//    empty, or the rewind history is, by BACKLOGTYPE).
// 5. Before the game has started: the first top menu, back to menu, load, save and both quick commands
//    (and flag 10).  Saving forbidden by the script: both saves; loading forbidden: both loads.  A message
//    that may not be skipped (unread, MIDOKU 0, no read-skip, no rewind): skip.  Hiding forbidden: hide.
// 6. AppState 2: rewind, skip, auto and hide.  Backlog recording off: rewind.
// Flag 16 is always set.  No rule sets flag 12, so the third top menu stays enabled and its items are
// greyed one by one.
CommandAvailability GetCommandAvailability();

// Refreshes the menu's enabled and grey states from GetCommandAvailability.
void UpdateMenus();

}  // namespace tsumugi
