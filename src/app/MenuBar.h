// The menu bar the engine draws itself above the game area in windowed mode.
//
// It shows the five top menus of the menu model (Menu.h) in the 20-pixel strip above the game area and,
// while one is open, its pop-up over the game area: items with their texts and key hints, separators,
// grey items and check marks as the model holds them.  Hidden in full screen (the model is then empty).
//
// Input: the window procedure hands every mouse and key message here before the input handlers.  The
// menu bar takes points in its strip (game-area y < 0) and, while a pop-up is open, every mouse and key
// message, so the game never sees them.  A click on a title opens its pop-up (a click on the open title
// closes it); moving over another title while one is open opens that one; releasing the button over an
// item chooses it.  Alt pressed and released alone opens the first menu that is not grey with its first
// item highlighted; Left and Right go to the neighbouring menus, Up and Down move the highlight, Enter
// chooses, Esc (or Alt, F10, a click elsewhere, losing the focus) closes.  F10 is not a menu key: it is
// the save command's accelerator, which takes the key before the window would.  Choosing an item closes
// the menu and posts msg::Command with its number through the platform queue; a grey item does nothing.
// While a pop-up is open the window procedure's menu messages set g_MenuOpen and g_PopupOpen (the close
// request and the commands' guards consult them) and the accelerators are off.
//
// The menu bar is not a modal loop: the game goes on while a pop-up is open, and every presentation
// shows the strip and the pop-up in their current state (the renderer's menu painters, MenuBarPainter.h).
// Opening, closing and moving the highlight present the last frame again at once.  Main thread only.
#pragma once

#include <cstdint>

namespace tsumugi {

struct MenuBarRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool Empty() const { return width <= 0 || height <= 0; }
    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

// Layout in game-area coordinates: the strip covers y = −kMenuBarHeight .. −1 over the game area's width,
// a pop-up hangs from its title into the game area.  Empty for what does not exist.
MenuBarRect MenuTitleRect(int menu);
MenuBarRect MenuPopupRect(int menu);
MenuBarRect MenuItemRect(int menu, int item);
// Where an item's text starts, from the item's left edge (the check mark stands before it).
constexpr int kMenuCheckColumn = 22;
// Where the key hints start, from an item's left edge.
int MenuHintColumn(int menu);

// The strip is drawn: windowed mode, the model built and the renderer presenting a strip.
bool MenuBarShown();
// The open menu (−1 when none) and its highlighted item (−1 when none).
int OpenMenuIndex();
int HighlightedMenuItem();

// Opens a top menu's pop-up (closing another); a keyboard opening highlights its first item.  False when
// it cannot open: the bar is hidden, the menu is grey or the whole menu is disabled.
bool OpenMenu(int menu, bool byKeyboard);
void CloseMenuBar(const char* why);

// The window procedure's first look at a message; true when the menu bar took it.
bool MenuBarTakesMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
// Every key press the accelerator translation sees, so that Alt held with another key is no Alt tap.
void MenuBarNoteKeyPress(int virtualKey);
// The model's grey states changed: closes a pop-up that may no longer be open and shows the new strip.
void MenuBarModelChanged();

// Hands the renderer the painters of the strip and of the open pop-up.
void InstallMenuBar();
void ResetMenuBar();

}  // namespace tsumugi
