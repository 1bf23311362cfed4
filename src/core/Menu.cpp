/*
 * Builds and queries the main menu model. BuildMainMenu turns the fixed UTF-8 sources into five
 * Shift-JIS pop-ups in g_MainMenu. The setters grey, check or delete items found by command
 * number, and MenuItemGrey and EnabledCommands read the result together with the global enable
 * flag. A command is usable only when its item, its pop-up and the whole menu are all enabled. The
 * accelerator table maps keys to the same command numbers and does not depend on the model.
 */
#include "core/Menu.h"

#include <algorithm>

#include "core/ShellHooks.h"
#include "platform/Keys.h"
#include "platform/Platform.h"
#include "platform/ShiftJis.h"

namespace tsumugi {

std::vector<PopupMenu> g_MainMenu;
// Starts at 0, so every command reads as grey until EnableMainMenu(true).
int32_t g_MenuEnabled = 0;
uint8_t g_MenuOpen = 0;
uint8_t g_PopupOpen = 0;

namespace {

namespace vk = platform::vk;

struct ItemSource {
    uint16_t command;
    const char* text;  // UTF-8 here; kept as Shift-JIS in the model like every game text
};

struct MenuSource {
    const char* title;
    std::vector<ItemSource> items;
};

// The five pop-ups.  The numbering of the sub-menus matters: step 0 removes items from sub-menus 2
// and 4 and greys the full-screen item of sub-menu 3.
const std::vector<MenuSource>& MenuSources() {
    // Built once on first use; an entry with command 0 and empty text is a separator.
    static const std::vector<MenuSource> sources = {
        {"ゲーム",
         {{CMD_RESTART, "最初に戻る"},
          {CMD_BACK_TO_MENU, "メニューに戻る"},
          {0, ""},
          {CMD_EXIT, "ゲームの終了"}}},
        {"セーブ／ロード",
         {{CMD_SAVE, "セーブする...\tF10"},
          {CMD_LOAD, "ロードする...\tF9"},
          {0, ""},
          {CMD_QUICK_SAVE, "クイックセーブ\tF11"},
          {CMD_QUICK_LOAD, "クイックロード\tF12"}}},
        {"メッセージ",
         {{CMD_AUTO, "自動送り\t→"},
          {CMD_REWIND, "巻き戻し\t↑"},
          {CMD_HIDE_WINDOW, "枠消去\t←"},
          {CMD_SKIP, "SKIP\tF8"},
          {0, ""},
          {CMD_DIRECT3D, "Direct3D HAL 使用する"}}},
        {"設定",
         {{CMD_SETTINGS_1, "設定画面１\tF2"},
          {CMD_SETTINGS_2, "設定画面２\tF3"},
          {0, ""},
          {CMD_FULLSCREEN, "フルスクリーン\tAlt+Enter"}}},
        {"ヘルプ",
         {{CMD_HELP, "ヘルプ\tF1"},
          {CMD_HELP_WEB, "メーカー Web サイト"},
          {0, ""},
          {CMD_SCREENSHOT, "BMPファイルを作成する"},
          {CMD_PARAMETERS, "パラメータ表示"},
          {CMD_BACK_TO_MENU_UNUSED, "メニューに戻る"}}},
    };
    return sources;
}

}  // namespace

// Clears first, so a second call rebuilds instead of appending and brings back any items
// DeleteMenuItem removed.
void BuildMainMenu() {
    g_MainMenu.clear();
    for (const auto& source : MenuSources()) {
        PopupMenu menu;
        menu.title = platform::Utf8ToSjis(source.title);
        for (const auto& item : source.items) {
            menu.items.push_back(MenuItem{item.command, platform::Utf8ToSjis(item.text), false, false});
        }
        g_MainMenu.push_back(std::move(menu));
    }
}

const std::vector<Accelerator>& AcceleratorTable() {
    // Function keys are given as F1 plus an offset; for example, F1 + 9 is the save entry that the
    // item text labels F10. Several keys can lead to one command.
    static const std::vector<Accelerator> table = {
        {'S', true, false, CMD_SAVE},
        {vk::F1 + 9, false, false, CMD_SAVE},
        {'O', true, false, CMD_LOAD},
        {vk::F1 + 8, false, false, CMD_LOAD},
        {'Q', true, false, CMD_QUICK_SAVE},
        {vk::F1 + 10, false, false, CMD_QUICK_SAVE},
        {'L', true, false, CMD_QUICK_LOAD},
        {vk::F1 + 11, false, false, CMD_QUICK_LOAD},
        {'A', true, false, CMD_AUTO},
        {vk::F1 + 4, false, false, CMD_AUTO},
        {vk::Right, false, false, CMD_AUTO},
        {'R', true, false, CMD_REWIND},
        {vk::F1 + 5, false, false, CMD_REWIND},
        {vk::Up, false, false, CMD_REWIND},
        {vk::Back, false, false, CMD_REWIND},
        {'E', true, false, CMD_HIDE_WINDOW},
        {vk::F1 + 6, false, false, CMD_HIDE_WINDOW},
        {vk::Left, false, false, CMD_HIDE_WINDOW},
        {'F', true, false, CMD_SKIP},
        {vk::F1 + 7, false, false, CMD_SKIP},
        {'D', true, false, CMD_SETTINGS_1},
        {vk::F1 + 1, false, false, CMD_SETTINGS_1},
        {'V', true, false, CMD_SETTINGS_2},
        {vk::F1 + 2, false, false, CMD_SETTINGS_2},
        {vk::F1, false, false, CMD_HELP},
        {vk::Return, false, true, CMD_FULLSCREEN},
        {vk::Escape, false, false, CMD_EXIT},
    };
    return table;
}

// Searches the pop-ups in order and returns the first item with that command. It returns null when
// none matches, and then the setters below change nothing.
MenuItem* FindMenuItem(uint16_t command) {
    for (auto& menu : g_MainMenu) {
        for (auto& item : menu.items) {
            if (item.command == command) return &item;
        }
    }
    return nullptr;
}

// Removes only the first match within that one pop-up. An index outside the built pop-ups, or an
// absent command, returns false and changes nothing.
bool DeleteMenuItem(int submenu, uint16_t command) {
    if (submenu < 0 || submenu >= static_cast<int>(g_MainMenu.size())) return false;
    auto& items = g_MainMenu[submenu].items;
    auto it =
        std::find_if(items.begin(), items.end(), [&](const MenuItem& i) { return i.command == command; });
    if (it == items.end()) return false;
    items.erase(it);
    return true;
}

void SetMenuItemGrey(uint16_t command, bool grey) {
    if (MenuItem* item = FindMenuItem(command)) item->grey = grey;
}

void SetMenuItemChecked(uint16_t command, bool checked) {
    if (MenuItem* item = FindMenuItem(command)) item->checked = checked;
}

void SetTopMenuGrey(int index, bool grey) {
    if (index >= 0 && index < static_cast<int>(g_MainMenu.size())) g_MainMenu[index].grey = grey;
}

bool MenuItemGrey(uint16_t command) {
    for (const auto& menu : g_MainMenu) {
        for (const auto& item : menu.items) {
            // Grey when the item, its pop-up or the whole menu is off.
            if (item.command == command) return item.grey || menu.grey || !g_MenuEnabled;
        }
    }
    // An unknown command, including any command before BuildMainMenu, reads as grey.
    return true;
}

void EnableMainMenu(bool enabled) {
    g_MenuEnabled = enabled ? 1 : 0;
}

// Leaves item flags alone, so enabling again takes EnableMainMenu(true) plus SetTopMenuGrey(index,
// false) for each pop-up. Unlike the single setters, it ends by calling MenuModelChanged.
void GreyAllMenus() {
    EnableMainMenu(false);
    for (int menu = 0; menu < static_cast<int>(g_MainMenu.size()); ++menu)
        SetTopMenuGrey(menu, true);
    MenuModelChanged();
}

// Empty while the menu is disabled. Otherwise it lists, in menu order, the non-grey items of
// non-grey pop-ups and skips separators.
std::vector<uint16_t> EnabledCommands() {
    std::vector<uint16_t> commands;
    if (!g_MenuEnabled) return commands;
    for (const auto& menu : g_MainMenu) {
        if (menu.grey) continue;
        for (const auto& item : menu.items) {
            if (item.command != 0 && !item.grey) commands.push_back(item.command);
        }
    }
    return commands;
}

// Drops the pop-ups too, so BuildMainMenu must run again before any lookup finds an item.
void ResetMenu() {
    g_MainMenu.clear();
    g_MenuEnabled = 0;
    g_MenuOpen = 0;
    g_PopupOpen = 0;
}

}  // namespace tsumugi
