// The main window's menu model: five pop-up menus of numbered commands with grey and check states, and
// the accelerator table that turns key presses into the same commands.  The menu bar is drawn by the
// engine above the game area in windowed mode; this unit only holds what it shows and answers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Message.h"

namespace tsumugi {

// Height in pixels of the menu strip drawn above the game area in windowed mode.
constexpr int kMenuBarHeight = 20;

// Menu command numbers.
enum : uint16_t {
    CMD_RESTART = 32781,
    CMD_SCREEN_2_SHORT = 32800,
    CMD_HELP_WEB = 32819,
    CMD_SCREENSHOT = 32815,
    CMD_PARAMETERS = 32818,
    CMD_LOAD = 32822,
    CMD_EXIT = 32823,
    CMD_HELP = 32824,
    CMD_BACK_TO_MENU_UNUSED = 32825,
    CMD_QUICK_SAVE = 32827,
    CMD_QUICK_LOAD = 32840,
    CMD_SETTINGS_1 = 32842,
    CMD_DIRECT3D = 32846,
    CMD_FULLSCREEN = 32813,
    CMD_SKIP = 32920,
    CMD_SETTINGS_2 = 32923,
    CMD_BACK_TO_MENU = 32924,
    CMD_SAVE = 32925,
    CMD_HIDE_WINDOW = 32926,
    CMD_AUTO = 32927,
    CMD_REWIND = 32928,
};

struct MenuItem {
    uint16_t command = 0;  // 0 for a separator
    std::string text;      // Shift-JIS; a tab separates the key hint
    bool grey = false;
    bool checked = false;
};

struct PopupMenu {
    std::string title;  // Shift-JIS
    std::vector<MenuItem> items;
    bool grey = false;
};

struct Accelerator {
    int key;  // virtual key
    bool ctrl;
    bool alt;
    uint16_t command;
};

// ---- Per-process menu state (reset by ResetMenu) ----
extern std::vector<PopupMenu> g_MainMenu;
extern int32_t g_MenuEnabled;  // the top menus are enabled
extern uint8_t g_MenuOpen;     // a pop-up of the menu bar is open
extern uint8_t g_PopupOpen;

void BuildMainMenu();
const std::vector<Accelerator>& AcceleratorTable();

MenuItem* FindMenuItem(uint16_t command);
// Removes a command from sub-menu `submenu`; false when it is not there.
bool DeleteMenuItem(int submenu, uint16_t command);
void SetMenuItemGrey(uint16_t command, bool grey);
void SetMenuItemChecked(uint16_t command, bool checked);
void SetTopMenuGrey(int index, bool grey);
bool MenuItemGrey(uint16_t command);
// Enables or disables the five top menus together.
void EnableMainMenu(bool enabled);
// Disables the menu and greys its five top menus (a widget screen being raised, a dialog, a movie); the
// next refresh of the menus (after a state change) enables what the new state allows.  The drawn menu
// bar follows at once.
void GreyAllMenus();
// The commands currently enabled (top menu enabled and item not grey), in menu order.
std::vector<uint16_t> EnabledCommands();

void ResetMenu();

}  // namespace tsumugi
