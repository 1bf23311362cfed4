/*
 * Both steps read and write the global message mode and the skip and read flags, and the read
 * check can end fast-forward through EndFastForward.
 */
#include "text/FastForward.h"

#include "core/MessageMode.h"
#include "core/ScenarioState.h"
#include "core/ScriptState.h"
#include "core/Settings.h"
#include "platform/Trace.h"
#include "save/ReadFlags.h"
#include "sound/FastForwardSound.h"

namespace tsumugi {

void EndFastForward() {
    // Set for the length of the call, so that a nested call reached from anything called below
    // returns at once instead of running again.
    static bool s_busy = false;
    if (s_busy || !FastForwardHolds()) return;
    s_busy = true;
    int32_t keep = g_MessageMode;
    if (keep == 1 && Option(OptionKey::SKIPSTOP) != 0) keep = 0;
    if (keep == -1 && Option(OptionKey::AUTOSTOP) != 0) keep = 0;
    g_HeldSkip = 0;
    ResyncSoundAfterFastForward();
    SetMessageMode(keep, "fast-forward ended");
    s_busy = false;
}

void CheckMessageRead() {
    const bool autoMode = g_MessageMode == -1;
    if (IsMessageRead(g_CurrentMessage)) {
        g_SkipAllowed = 1;
        if (Option(OptionKey::KIDOKU) != 0) {
            // The current sound is kept only when auto mode first enters read-skip, that is, while
            // g_ReadSkip is still 0.
            if (autoMode && !g_ReadSkip) KeepCurrentSoundForReadSkip();
            g_ReadSkip = 1;
        } else {
            g_ReadSkip = 0;
        }
        g_MessageRead = 1;
    } else {
        const bool midoku = Option(OptionKey::MIDOKU) != 0;
        const bool previousRead = g_MessageRead != 0;
        if (autoMode || (g_MessageMode == 1 && previousRead && !midoku)) {
            EndFastForward();
            // Only with g_RewindPos at -2 does skip mode, which EndFastForward may have kept, drop
            // to normal here.
            if (g_MessageMode == 1 && g_RewindPos == -2) SetMessageMode(0, "unread text");
        }
        if (!midoku) {
            if (g_HeldSkip == 1) EndFastForward();
            g_SkipAllowed = 0;
        }
        g_ReadSkip = 0;
        g_MessageRead = 0;
    }
    platform::trace::Emit("msgread", {{"message", g_CurrentMessage},
                                      {"read", g_MessageRead != 0},
                                      {"readSkip", g_ReadSkip != 0},
                                      {"skipAllowed", g_SkipAllowed != 0}});
}

}  // namespace tsumugi
