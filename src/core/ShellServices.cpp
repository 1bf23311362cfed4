/*
 * Runs the message pump, the deadline waits and the click poll over the platform's message queue,
 * and reduces ratios. TimedWait with mode 0 must arm g_WaitDeadline before a mode-1 call waits on
 * it. That wait pumps messages on every turn, so the window procedure can set g_WaitKind to 99 or
 * change g_WaitState, and either ends the wait early.
 */
#include "core/ShellServices.h"

#include <algorithm>

#include "core/ShellHooks.h"
#include "core/ShellState.h"
#include "platform/Platform.h"
#include "core/WaitState.h"

namespace tsumugi {

int32_t g_WaitKind = 0;

namespace {
uint32_t g_WaitDeadline = 0;
}

int PumpMessages() {
    auto& sys = platform::Sys();
    platform::Message m;
    while (sys.Peek(m, false)) {
        // Get returning false means the quit message was taken, so pumping stops and reports it.
        if (!sys.Get(m)) return 0;
        DispatchMessage(m);
    }
    return 1;
}

int TimedWait(int mode, uint32_t value) {
    auto& sys = platform::Sys();
    if (mode == 0) {
        g_WaitDeadline = sys.TimeMs() + value;
        return 0;
    }
    // Kept globally so the window procedure can overwrite it with 99 when a click ends the wait.
    // The local kind keeps the value the caller asked for.
    g_WaitKind = static_cast<int32_t>(value);
    const int kind = static_cast<int>(value);
    int result = 0;
    while (true) {
        Random(64);
        sys.WaitForMessage(1);
        PumpMessages();
        // Compared as a signed difference so that the deadline survives the clock wrapping.
        if (static_cast<int32_t>(sys.TimeMs() - g_WaitDeadline) >= 0) break;
        if ((kind == 1 || kind == 2) && g_WaitKind == 99) {
            result = 1;
            break;
        }
        if (kind == 3 && g_WaitState == 4) {
            result = 1;
            break;
        }
        if (kind == 4 && g_WaitState == 2) {
            result = 1;
            break;
        }
        // Once the program is ending no deadline matters any more.
        if (!g_RunMessageLoop) break;
    }
    g_WaitKind = 0;
    return result;
}

int PollMouseClick() {
    auto& sys = platform::Sys();
    PumpMessages();
    Random(64);
    int clicked = 0;
    platform::Message m;
    // Drains every mouse message in the range. Any message other than a plain move counts as a
    // click.
    while (sys.TakeInRange(m, platform::msg::MouseMove, platform::msg::XButtonDblClk)) {
        if (m.message != platform::msg::MouseMove) clicked = 1;
        PumpMessages();
        Random(64);
    }
    return clicked;
}

// Euclid on the absolute values, in 64 bits so that abs of INT32_MIN cannot overflow. For example,
// (16, 10) has gcd 2 and gives 8/5, which is then widened to 16/10, while (4, 3) stays 4/3.
void ReduceRatio(int32_t a, int32_t b, int32_t out[2]) {
    int64_t x = std::min<int64_t>(std::abs(static_cast<int64_t>(a)), std::abs(static_cast<int64_t>(b)));
    int64_t y = std::max<int64_t>(std::abs(static_cast<int64_t>(a)), std::abs(static_cast<int64_t>(b)));
    while (x != 0) {
        const int64_t r = y % x;
        y = x;
        x = r;
    }
    if (y == 0) {
        // Both sides 0: there is no ratio; a scale of one keeps drawing sane.
        out[0] = out[1] = 1;
        return;
    }
    out[0] = static_cast<int32_t>(a / y);
    out[1] = static_cast<int32_t>(b / y);
    if (out[0] == 8) {
        out[0] = 16;
        out[1] = static_cast<int32_t>(2 * (b / y));
    }
}

void ResetShellServices() {
    g_WaitKind = 0;
    g_WaitDeadline = 0;
    g_CursorLevel = 0;
    ResetCursorStack();
    g_RandomPool.fill(0);
    SeedCRand(1);
}

}  // namespace tsumugi
