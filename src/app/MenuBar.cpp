/*
 * Runs the menu bar that the engine draws itself: its open menu and highlight, its layout and its
 * share of the input. MenuBarTakesMessage is the entry point for every message. It handles focus
 * loss and a hidden bar, passes keys to TakeKeyDown and TakeKeyUp, and passes mouse messages to
 * TakeMouse once swallowed releases and game-owned buttons have been sorted out. Opening and
 * closing always go through OpenMenu and CloseMenuBar, which send the window procedure its menu
 * messages and repaint. The rectangle functions are recomputed from text widths on every call, and
 * both the hit tests and the painter use them.
 */
#include "app/MenuBar.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "core/Menu.h"
#include "app/MenuBarPainter.h"
#include "app/MenuText.h"
#include "app/Shell.h"
#include "gfx/Renderer.h"
#include "platform/Keys.h"
#include "platform/Platform.h"
#include "platform/Trace.h"

namespace tsumugi {
namespace {

namespace msg = platform::msg;
namespace vk = platform::vk;

// Layout of the strip and the pop-ups, in pixels.
constexpr int kStripLeft = 2;
// A title's rectangle is its text width plus twice this, so a title 40 pixels wide takes 54.
constexpr int kTitlePadding = 7;  // on each side of a title's text
constexpr int kPopupBorder = 1;
constexpr int kPopupPadding = 2;  // above the first and below the last item
constexpr int kItemHeight = 20;
constexpr int kSeparatorHeight = 8;
constexpr int kHintGap = 24;  // between the longest text and the key hints
constexpr int kRightPadding = 14;

// ---- Per-process menu bar state (reset by ResetMenuBar) ----
int g_OpenMenu = -1;
// Index into the open menu's items, or −1; every opening by click resets it to −1.
int g_HighlightedItem = -1;
bool g_AltTapArmed = false;       // Alt is down and no other key came with it
std::set<int> g_SwallowedKeys;    // keys whose press the menu bar took: their release is taken too
uint32_t g_SwallowedRelease = 0;  // the button release that belongs to a press that closed the menu
uint32_t g_ButtonsToGame = 0;     // buttons whose press went to the game: their release goes there too

// Without a game width or a renderer this is 0, so no point is ever in the strip, and the pop-up
// clamp in MenuPopupRect pins pop-ups to x 0.
int AreaWidth() {
    if (GameWidth() > 0) return GameWidth();
    return g_Renderer ? g_Renderer->ScreenWidth() : 0;
}

bool ValidMenu(int menu) {
    return menu >= 0 && menu < static_cast<int>(g_MainMenu.size());
}

bool ValidItem(int menu, int item) {
    return ValidMenu(menu) && item >= 0 && item < static_cast<int>(g_MainMenu[menu].items.size());
}

// A menu can open only while the whole bar is enabled and that menu is not grey.
bool MenuCanOpen(int menu) {
    return ValidMenu(menu) && g_MenuEnabled && !g_MainMenu[menu].grey;
}

// The text before the first tab; with no tab, find yields npos and the whole text is the label.
std::string_view LabelOf(const MenuItem& item) {
    const std::string_view text = item.text;
    return text.substr(0, text.find('\t'));
}

// Empty when the text has no tab, so such an item adds no hint width.
std::string_view HintOf(const MenuItem& item) {
    const std::string_view text = item.text;
    const size_t tab = text.find('\t');
    return tab == std::string_view::npos ? std::string_view() : text.substr(tab + 1);
}

// Items with command 0 are separators, 8 pixels high instead of 20.
int ItemHeight(const MenuItem& item) {
    return item.command == 0 ? kSeparatorHeight : kItemHeight;
}

void Trace(const platform::trace::Fields& fields) {
    platform::trace::Emit("menubar", fields);
}

// Shows the menu bar's new state on the last composed frame.
void ShowChange() {
    if (g_Renderer) g_Renderer->Repaint();
}

// Coordinates are game-area ones, so titles are hit only at negative y.
int TitleAt(int x, int y) {
    for (int menu = 0; menu < static_cast<int>(g_MainMenu.size()); ++menu) {
        if (MenuTitleRect(menu).Contains(x, y)) return menu;
    }
    return -1;
}

// Separators are hit too; Choose ignores them.
int ItemAt(int x, int y) {
    if (!ValidMenu(g_OpenMenu)) return -1;
    for (int item = 0; item < static_cast<int>(g_MainMenu[g_OpenMenu].items.size()); ++item) {
        if (MenuItemRect(g_OpenMenu, item).Contains(x, y)) return item;
    }
    return -1;
}

// −1 when the menu is empty or holds only separators.
int FirstSelectable(int menu) {
    if (!ValidMenu(menu)) return -1;
    const auto& items = g_MainMenu[menu].items;
    for (int item = 0; item < static_cast<int>(items.size()); ++item) {
        if (items[item].command != 0) return item;
    }
    return -1;
}

// Repaints only when the highlight actually changes, so repeated mouse moves over one item cost
// nothing.
void SetHighlight(int item) {
    if (item == g_HighlightedItem) return;
    g_HighlightedItem = item;
    ShowChange();
}

// Moves the highlight by `step` (±1) over the items that are not separators, round the end.
void MoveHighlight(int step) {
    if (!ValidMenu(g_OpenMenu)) return;
    const auto& items = g_MainMenu[g_OpenMenu].items;
    const int count = static_cast<int>(items.size());
    // With nothing highlighted, the start lies just outside the list, so the first step lands on
    // item 0 going down or on the last item going up. The double modulo keeps the index
    // non-negative: with 5 items, 0 − 1 gives ((−1 % 5) + 5) % 5 = 4. An empty list skips the
    // loop, which avoids a modulo by zero. A list of only separators leaves the highlight
    // unchanged.
    int item = g_HighlightedItem < 0 ? (step > 0 ? -1 : count) : g_HighlightedItem;
    for (int tries = 0; tries < count; ++tries) {
        item = ((item + step) % count + count) % count;
        if (items[item].command != 0) {
            SetHighlight(item);
            return;
        }
    }
}

// Opens the neighbouring menu by `step` (±1) that can open, round the end.
void MoveMenu(int step) {
    // Called only while a menu is open. After count tries every menu has been visited, so the loop
    // ends even when all are grey. If the open menu is the only one that can open, it wraps back
    // to itself, and the keyboard opening re-highlights its first item.
    const int count = static_cast<int>(g_MainMenu.size());
    int menu = g_OpenMenu;
    for (int tries = 0; tries < count; ++tries) {
        menu = ((menu + step) % count + count) % count;
        if (MenuCanOpen(menu)) {
            OpenMenu(menu, true);
            return;
        }
    }
}

// Ignores −1 (Enter with nothing highlighted) and separators. A grey item is traced as refused and
// leaves the menu open. The bar is closed before the command is posted, so the queued command
// reaches the window procedure after the close messages have been sent.
void Choose(int item) {
    if (!ValidItem(g_OpenMenu, item)) return;
    const MenuItem& chosen = g_MainMenu[g_OpenMenu].items[item];
    if (chosen.command == 0) return;
    if (chosen.grey) {
        Trace({{"action", "choose"}, {"command", chosen.command}, {"accepted", false}});
        return;
    }
    const uint16_t command = chosen.command;
    Trace({{"action", "choose"}, {"command", command}, {"accepted", true}});
    CloseMenuBar("chosen");
    platform::Sys().Post(msg::Command, command, 0);
}

// Relies on the mouse message numbers forming one contiguous range.
bool IsMouseMessage(uint32_t message) {
    return message >= msg::MouseMove && message <= msg::XButtonDblClk;
}

// The button a press or release is about (1 left, 2 right, 4 middle), and whether it is a press.
uint32_t ButtonOf(uint32_t message, bool& press) {
    press = true;
    switch (message) {
        case msg::LButtonDown:
        case msg::LButtonDblClk:
            return 1;
        case msg::RButtonDown:
        case msg::RButtonDblClk:
            return 2;
        case msg::MButtonDown:
        case msg::MButtonDblClk:
            return 4;
        default:
            break;
    }
    press = false;
    switch (message) {
        case msg::LButtonUp:
            return 1;
        case msg::RButtonUp:
            return 2;
        case msg::MButtonUp:
            return 4;
        default:
            return 0;
    }
}

// Returns true when the message is the menu bar's. With the menu closed, only points in the strip
// are taken, and only a left press on a title opens anything. With a menu open, every mouse
// message is taken.
bool TakeMouse(uint32_t message, int x, int y) {
    // The strip covers game-area rows −kMenuBarHeight to −1 across x 0 to AreaWidth() − 1.
    const bool inStrip = y >= -kMenuBarHeight && y < 0 && x >= 0 && x < AreaWidth();
    if (g_OpenMenu < 0) {
        if (!inStrip) return false;
        g_AltTapArmed = false;
        if (message == msg::LButtonDown || message == msg::LButtonDblClk) {
            const int menu = TitleAt(x, y);
            if (menu >= 0) OpenMenu(menu, false);
        }
        return true;  // the strip is the menu bar's, whatever lands there
    }
    // Titles are looked up only inside the strip; item is −1 unless a pop-up item is under the
    // point.
    const int title = inStrip ? TitleAt(x, y) : -1;
    const int item = ItemAt(x, y);
    switch (message) {
        case msg::MouseMove:
            // Moving onto another title that can open switches menus. Moving onto a grey title or
            // the open one changes nothing. Anywhere off the titles, the highlight follows the
            // item under the pointer, or becomes −1 when there is none.
            if (title >= 0 && title != g_OpenMenu && MenuCanOpen(title)) {
                OpenMenu(title, false);
            } else if (title < 0) {
                SetHighlight(item);
            }
            break;
        case msg::LButtonDown:
        case msg::LButtonDblClk:
            // A click on the open title toggles the menu shut.
            if (title == g_OpenMenu) {
                CloseMenuBar("title");
            } else if (title >= 0) {
                // A click on a grey title closes the open menu rather than leaving it open.
                if (!OpenMenu(title, false)) CloseMenuBar("grey title");
            } else if (item >= 0) {
                SetHighlight(item);
            } else {
                CloseMenuBar("click elsewhere");
                // The release of this press is swallowed too, so the game sees neither half of the
                // click.
                g_SwallowedRelease = msg::LButtonUp;
            }
            break;
        case msg::LButtonUp:
            // A release that is not over an item (for example the release of the press that opened
            // the menu) leaves the menu open.
            if (item >= 0) Choose(item);
            break;
        case msg::RButtonDown:
        case msg::MButtonDown:
            // Right and middle presses on a title or item do nothing; elsewhere they close the
            // menu, and their release is swallowed.
            if (title < 0 && item < 0) {
                CloseMenuBar("click elsewhere");
                g_SwallowedRelease = message == msg::RButtonDown ? msg::RButtonUp : msg::MButtonUp;
            }
            break;
        default:
            break;
    }
    return true;
}

// Alt with the menu closed only arms a tap and is not taken, so the accelerators and the game
// still see it. Any other key disarms the tap. While a menu is open, every key press is taken and
// recorded so that its release is taken too.
bool TakeKeyDown(int key) {
    if (key == vk::Menu) {
        if (g_OpenMenu < 0) {
            g_AltTapArmed = true;
            return false;
        }
        g_SwallowedKeys.insert(key);
        CloseMenuBar("alt");
        return true;
    }
    g_AltTapArmed = false;
    if (g_OpenMenu < 0) return false;
    g_SwallowedKeys.insert(key);
    switch (key) {
        case vk::Escape:
        // Relies on F1 to F10 having consecutive key codes.
        case vk::F1 + 9:  // F10
            CloseMenuBar("key");
            break;
        case vk::Left:
            MoveMenu(-1);
            break;
        case vk::Right:
            MoveMenu(1);
            break;
        case vk::Up:
            MoveHighlight(-1);
            break;
        case vk::Down:
            MoveHighlight(1);
            break;
        case vk::Return:
            Choose(g_HighlightedItem);
            break;
        default:
            break;
    }
    return true;
}

// A release whose press was swallowed is taken first. An armed Alt release with the menu closed
// opens the first menu that can open, and the result of OpenMenu says whether the release was
// taken. Otherwise a release is taken only while a menu is open.
bool TakeKeyUp(int key) {
    if (g_SwallowedKeys.erase(key)) {
        // Clears the arm, so this release can never count as a tap.
        if (key == vk::Menu) g_AltTapArmed = false;
        return true;
    }
    if (key == vk::Menu && g_AltTapArmed) {
        g_AltTapArmed = false;
        if (g_OpenMenu < 0) {
            for (int menu = 0; menu < static_cast<int>(g_MainMenu.size()); ++menu) {
                if (MenuCanOpen(menu)) return OpenMenu(menu, true);
            }
        }
        return false;
    }
    return g_OpenMenu >= 0;
}

}  // namespace

// x is kStripLeft plus the full widths of the titles before this one. For example, with title
// texts 30 and 40 wide, menu 1 starts at 2 + 30 + 14 = 46 and is 54 wide.
MenuBarRect MenuTitleRect(int menu) {
    if (!ValidMenu(menu)) return {};
    int x = kStripLeft;
    for (int i = 0; i < menu; ++i)
        x += MenuTextWidth(g_MainMenu[i].title) + 2 * kTitlePadding;
    return MenuBarRect{x, -kMenuBarHeight, MenuTextWidth(g_MainMenu[menu].title) + 2 * kTitlePadding,
                       kMenuBarHeight};
}

// Width is the borders, the check column, the longest label, and the hint gap plus the longest
// hint (dropped when no item has a hint), plus the right padding. For example, labels 100 and
// hints 50 give 2 + 22 + 100 + 24 + 50 + 14 = 212. Height is 6 plus the item heights: three items
// and one separator give 6 + 60 + 8 = 74.
MenuBarRect MenuPopupRect(int menu) {
    if (!ValidMenu(menu) || g_MainMenu[menu].items.empty()) return {};
    int labels = 0, hints = 0, height = 2 * (kPopupBorder + kPopupPadding);
    for (const MenuItem& item : g_MainMenu[menu].items) {
        labels = std::max(labels, MenuTextWidth(LabelOf(item)));
        hints = std::max(hints, MenuTextWidth(HintOf(item)));
        height += ItemHeight(item);
    }
    const int width =
        2 * kPopupBorder + kMenuCheckColumn + labels + (hints > 0 ? kHintGap + hints : 0) + kRightPadding;
    // A pop-up hangs from its title, moved left when it would leave the game area.
    const int x = std::max(0, std::min(MenuTitleRect(menu).x, AreaWidth() - width));
    return MenuBarRect{x, 0, width, height};
}

// Items stack inside the border and top padding, and each one spans the pop-up's width minus both
// borders.
MenuBarRect MenuItemRect(int menu, int item) {
    if (!ValidItem(menu, item)) return {};
    const MenuBarRect popup = MenuPopupRect(menu);
    int y = popup.y + kPopupBorder + kPopupPadding;
    for (int i = 0; i < item; ++i)
        y += ItemHeight(g_MainMenu[menu].items[i]);
    return MenuBarRect{popup.x + kPopupBorder, y, popup.width - 2 * kPopupBorder,
                       ItemHeight(g_MainMenu[menu].items[item])};
}

// Measured from the item's left edge, which lies one border in from the pop-up, so it matches
// where MenuPopupRect reserved the hint width.
int MenuHintColumn(int menu) {
    if (!ValidMenu(menu)) return 0;
    int labels = 0;
    for (const MenuItem& item : g_MainMenu[menu].items)
        labels = std::max(labels, MenuTextWidth(LabelOf(item)));
    return kMenuCheckColumn + labels + kHintGap;
}

bool MenuBarShown() {
    return !g_FullScreen && !g_MainMenu.empty() && g_Renderer && g_Renderer->Geometry().menuStrip > 0;
}

int OpenMenuIndex() {
    return g_OpenMenu;
}

int HighlightedMenuItem() {
    return g_HighlightedItem;
}

// Reopening the open menu by click is a no-op that returns true. By keyboard it runs again and
// re-highlights the first selectable item, resending InitMenuPopup but not UninitMenuPopup.
bool OpenMenu(int menu, bool byKeyboard) {
    if (!MenuBarShown() || !MenuCanOpen(menu)) return false;
    if (menu == g_OpenMenu && !byKeyboard) return true;
    const bool wasOpen = g_OpenMenu >= 0;
    // The window procedure's menu messages set the flags the guards read, as an opening menu sends them.
    if (!wasOpen) MainWndProc(msg::MenuSelect, 0, 0);
    if (wasOpen && menu != g_OpenMenu) MainWndProc(msg::UninitMenuPopup, 0, 0);
    g_OpenMenu = menu;
    g_HighlightedItem = byKeyboard ? FirstSelectable(menu) : -1;
    MainWndProc(msg::InitMenuPopup, 0, 0);
    Trace({{"action", "open"}, {"menu", menu}, {"by", byKeyboard ? "key" : "click"}});
    ShowChange();
    return true;
}

// Does nothing when no menu is open. The index is cleared before the messages are sent, so
// anything they reach reads OpenMenuIndex() as −1.
void CloseMenuBar(const char* why) {
    if (g_OpenMenu < 0) return;
    const int menu = g_OpenMenu;
    g_OpenMenu = -1;
    g_HighlightedItem = -1;
    MainWndProc(msg::UninitMenuPopup, 0, 0);
    MainWndProc(msg::ExitMenuLoop, 0, 0);
    Trace({{"action", "close"}, {"menu", menu}, {"why", why}});
    ShowChange();
}

// Order matters. Activation comes first, then the hidden bar, then keys, then the program's own
// click, swallowed releases, game-owned buttons and finally TakeMouse.
bool MenuBarTakesMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    const bool key = message == msg::KeyDown || message == msg::SysKeyDown || message == msg::KeyUp ||
                     message == msg::SysKeyUp;
    if (!key && !IsMouseMessage(message) && message != msg::Activate) return false;
    if (message == msg::Activate) {
        // Losing the focus closes the menu and forgets a half-made Alt tap.
        if ((wParam & 0xFFFF) == platform::ActivateInactive) {
            CloseMenuBar("focus lost");
            g_AltTapArmed = false;
            g_SwallowedKeys.clear();
            g_SwallowedRelease = 0;
            g_ButtonsToGame = 0;
        }
        return false;
    }
    // When the bar is hidden, the menu closes and the key records are dropped; the swallowed
    // release and the game-owned buttons are kept.
    if (!MenuBarShown()) {
        if (g_OpenMenu >= 0) CloseMenuBar("hidden");
        g_AltTapArmed = false;
        g_SwallowedKeys.clear();
        return false;
    }
    switch (message) {
        case msg::KeyDown:
        case msg::SysKeyDown:
            return TakeKeyDown(static_cast<int>(wParam));
        case msg::KeyUp:
        case msg::SysKeyUp:
            return TakeKeyUp(static_cast<int>(wParam));
        default:
            break;
    }
    if (!IsMouseMessage(message)) return false;
    const int x = platform::PointX(lParam), y = platform::PointY(lParam);
    // The click the program makes, at (−1, −1) outside the window, is always the game's.
    if (message == msg::LButtonUp && x == -1 && y == -1) return false;
    // Any mouse event other than a move means Alt was not tapped alone.
    if (message != msg::MouseMove) g_AltTapArmed = false;
    // The release of the press that closed the menu is the menu's too: the game never saw the press.
    if (g_SwallowedRelease != 0 && message == g_SwallowedRelease) {
        g_SwallowedRelease = 0;
        return true;
    }
    // A button pressed over the game area stays the game's until it is released, wherever the pointer
    // goes meanwhile (a drag that ends over the strip).
    bool press = false;
    const uint32_t button = ButtonOf(message, press);
    // A new press clears its own bit; the bit is set again below if the game ends up with the
    // press.
    if (press) g_ButtonsToGame &= ~button;
    // With the menu closed, the release of a game-owned button goes to the game even over the
    // strip. Moves, which have no button, also go to the game while any game-owned button is held,
    // so a drag across the strip stays the game's.
    if (g_OpenMenu < 0 && !press && (button ? (g_ButtonsToGame & button) != 0 : g_ButtonsToGame != 0)) {
        g_ButtonsToGame &= ~button;
        return false;
    }
    const bool taken = TakeMouse(message, x, y);
    // A press the bar did not take belongs to the game until its release.
    if (press && !taken) g_ButtonsToGame |= button;
    return taken;
}

// Alt's own press keeps the tap armed; any other key disarms it.
void MenuBarNoteKeyPress(int virtualKey) {
    if (virtualKey != vk::Menu) g_AltTapArmed = false;
}

// A highlight index that the changed model no longer holds is cleared. The strip is repainted only
// when its painted state differs.
void MenuBarModelChanged() {
    if (g_OpenMenu >= 0 && !MenuCanOpen(g_OpenMenu)) CloseMenuBar("greyed");
    if (g_OpenMenu >= 0 && !ValidItem(g_OpenMenu, g_HighlightedItem)) g_HighlightedItem = -1;
    if (MenuBarShown() && MenuStripLooksChanged()) ShowChange();
}

// The pop-up painter runs only while the bar is shown and a valid menu is open.
void InstallMenuBar() {
    if (!g_Renderer) return;
    g_Renderer->SetMenuStripPainter(PaintMenuStrip);
    g_Renderer->SetMenuPopupPainter([] { return MenuBarShown() && ValidMenu(g_OpenMenu); }, PaintMenuPopup);
}

// Returns the painter's and the menu text's state to their starting point along with the bar's own
// state.
void ResetMenuBar() {
    ResetMenuBarPainter();
    g_OpenMenu = -1;
    g_HighlightedItem = -1;
    g_AltTapArmed = false;
    g_SwallowedKeys.clear();
    g_SwallowedRelease = 0;
    g_ButtonsToGame = 0;
    ResetMenuText();
}

}  // namespace tsumugi
