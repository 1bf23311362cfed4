/*
 * Keeps the process-wide mode byte, changes it only through SetAppState, and tells which modes
 * disable the main menu.
 */
#include "core/AppState.h"

#include "platform/Trace.h"

namespace tsumugi {

uint8_t g_AppState = 0;

void SetAppState(uint8_t state) {
    // Setting the current value again emits no trace event.
    if (state == g_AppState) return;
    g_AppState = state;
    platform::trace::Emit("appstate", {{"value", state}});
}

bool MenuDisabledIn(uint8_t state) {
    switch (state) {
        case APPSTATE_LOAD_SCREEN:
        case APPSTATE_SAVE_SCREEN:
        case APPSTATE_WINDOW_HIDDEN:
        case APPSTATE_SETTINGS1:
        case APPSTATE_SETTINGS2:
        case APPSTATE_BACKLOG:
        case APPSTATE_DIALOG:
            return true;
        default:
            return false;
    }
}

}  // namespace tsumugi
