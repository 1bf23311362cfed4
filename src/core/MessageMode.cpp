/*
 * Holds the per-game message-mode globals and the fast-forward test over them. SetMessageMode
 * traces only real changes, so setting the current mode again emits nothing; ResetMessageMode
 * zeroes all four values without tracing.
 */
#include "core/MessageMode.h"

#include "platform/Trace.h"

namespace tsumugi {

int32_t g_MessageMode = 0;
uint8_t g_ReadSkip = 0;
uint8_t g_HeldSkip = 0;
uint8_t g_MessageRead = 0;

bool FastForwardHolds() {
    // Read-skip counts only in auto mode (-1), and a held-skip value of 2 does not fast-forward.
    return g_MessageMode == 1 || (g_MessageMode == -1 && g_ReadSkip) || g_HeldSkip == 1;
}

const char* MessageModeName(int32_t mode) {
    switch (mode) {
        case 0:
            return "normal";
        case 1:
            return "skip";
        case -1:
            return "auto";
        case 2:
            return "skip requested";
        case -2:
            return "auto requested";
        default:
            return "unknown";
    }
}

void SetMessageMode(int32_t mode, const char* why) {
    if (mode == g_MessageMode) return;
    g_MessageMode = mode;
    platform::trace::Emit("mode", {{"mode", MessageModeName(mode)}, {"why", why}});
}

void ResetMessageMode() {
    g_MessageMode = 0;
    g_ReadSkip = 0;
    g_HeldSkip = 0;
    g_MessageRead = 0;
}

}  // namespace tsumugi
