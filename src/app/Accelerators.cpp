#include "app/Accelerators.h"

#include "app/Input.h"
#include "app/MenuBar.h"
#include "app/Shell.h"
#include "core/AppState.h"
#include "core/Menu.h"
#include "platform/Keys.h"
#include "platform/Platform.h"

namespace tsumugi {

bool TranslateAccelerator(const platform::Message& m) {
    if (m.message != platform::msg::KeyDown && m.message != platform::msg::SysKeyDown) return false;
    auto& sys = platform::Sys();
    const int key = static_cast<int>(m.wParam);
    MenuBarNoteKeyPress(key);
    // An open pop-up of the menu bar takes the keys itself, and the comment box's field every key.
    if (g_MenuOpen || g_AppState == APPSTATE_KEYBOARD) return false;
    const bool ctrl = sys.IsKeyDown(platform::vk::Control);
    const bool alt = (m.lParam & platform::KeyFlagAltDown) != 0;
    for (const auto& acc : AcceleratorTable()) {
        if (acc.key != key || acc.ctrl != ctrl || acc.alt != alt) continue;
        // A command whose item exists but is greyed is swallowed; commands the menu does not show
        // (or a menu not built yet) pass through to their handler, which applies its own guards.
        const MenuItem* item = FindMenuItem(acc.command);
        if (item && MenuItemGrey(acc.command)) return true;
        NoteAcceleratedKey(key);
        MainWndProc(platform::msg::Command, acc.command, 0);
        return true;
    }
    return false;
}

}  // namespace tsumugi
