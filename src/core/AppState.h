// AppState: the one-byte application-wide mode on which the timer handler, the window procedure, the
// input handlers and the screens switch.  Changed only through SetAppState, which traces each change.
#pragma once

#include <cstdint>

namespace tsumugi {

enum : uint8_t {
    APPSTATE_IDLE = 0,  // the script machine waits for the player
    APPSTATE_LOAD_SCREEN = 1,
    APPSTATE_SCRIPT_STOP = 2,  // ending the game or waiting at a stop point
    APPSTATE_EXTRAS_MENU = 4,
    APPSTATE_PICTURE_GALLERY = 5,
    APPSTATE_SCENE_GALLERY = 7,
    APPSTATE_TITLE_MENU = 8,
    APPSTATE_CHOICE = 10,
    APPSTATE_CHOICE_KEYS = 11,
    APPSTATE_ENDING_ROLL = 15,
    APPSTATE_SAVE_SCREEN = 16,
    APPSTATE_KEYBOARD = 17,
    APPSTATE_WINDOW_HIDDEN = 18,
    APPSTATE_TIMER_WORK = 20,
    APPSTATE_SETTINGS1 = 22,
    APPSTATE_SETTINGS2 = 23,
    APPSTATE_BACKLOG = 25,
    APPSTATE_DIALOG = 26,
    APPSTATE_FOUR_BUTTONS = 27,
    APPSTATE_SUBSCREEN = 28,
    APPSTATE_BATTLE_PANEL = 29,
};

extern uint8_t g_AppState;

void SetAppState(uint8_t state);

// The states in which the main menu is disabled.
bool MenuDisabledIn(uint8_t state);

}  // namespace tsumugi
