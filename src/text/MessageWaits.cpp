/*
 * Provides the waits a message runs, all built on TimedWait: the voice waits and the item wait
 * poll or sleep, and the auto-page wait takes its time from the page's byte count and ASPEED.
 */
#include "text/MessageWaits.h"

#include <algorithm>

#include "core/Settings.h"
#include "core/ShellServices.h"
#include "platform/Trace.h"
#include "sound/VoiceEntry.h"
#include "core/MessageMode.h"
#include "text/PageText.h"
#include "core/WaitState.h"

namespace tsumugi {
namespace {

constexpr uint32_t kVoiceSlice = 200;
// TimedWait kinds: 0 only the deadline ends it, 1 a click ends it too.
constexpr uint32_t kUncut = 0;
constexpr uint32_t kClickCuts = 1;

// The first call sets the duration and the second runs the wait. The callers treat a nonzero
// result as a click that cut the wait.
bool Wait(uint32_t ms, uint32_t kind) {
    TimedWait(0, ms);
    return TimedWait(1, kind) != 0;
}

}  // namespace

void VoiceWait(int32_t n) {
    if (!IsVoicePlaying() || IsVoiceSwitchedOff()) return;
    // For n 0, a click stops the voice, and a further 200 ms uncut pause follows. Any other n
    // waits, uncut, until the voice ends.
    if (n == 0) {
        const int32_t saved = g_WaitState;
        g_WaitState = 1;
        while (IsVoicePlaying()) {
            if (Wait(kVoiceSlice, kClickCuts)) {
                StopVoice();
                break;
            }
        }
        Wait(kVoiceSlice, kUncut);
        g_WaitState = saved;
        return;
    }
    while (IsVoicePlaying())
        Wait(kVoiceSlice, kUncut);
}

void ItemWait(int64_t n) {
    if (FastForwardHolds()) return;
    // For example, W5 waits 500 ms.
    const int64_t ms = std::clamp<int64_t>(n * 100, 0, INT32_MAX);
    Wait(static_cast<uint32_t>(ms), kUncut);
}

uint32_t AutoPageWaitMs(int32_t pageBytes) {
    const int64_t speed = std::max(Option(OptionKey::ASPEED), 0);
    if (speed == 0) return 0;
    // The time has a floor of 100 bytes' worth. At speed 20, 60 bytes give 1200 ms and 3 bytes
    // give 2000 ms.
    const int64_t ms = std::max<int64_t>(int64_t{std::max(pageBytes, 0)} * speed, 100 * speed);
    return static_cast<uint32_t>(std::min<int64_t>(ms, INT32_MAX));
}

bool AutoPageWait() {
    if (IsVoicePlaying() && !IsVoiceSwitchedOff()) {
        while (IsVoicePlaying()) {
            if (Wait(kVoiceSlice, kClickCuts)) {
                // A click during the voice ends auto mode. No timed wait follows the voice.
                SetMessageMode(0, "a click during the voice wait");
                break;
            }
        }
        return g_MessageMode == -1;
    }
    const uint32_t ms = AutoPageWaitMs(g_PageCharCount);
    if (ms > 0) Wait(ms, kClickCuts);
    return g_MessageMode == -1;
}

}  // namespace tsumugi
