// The time of a transition, waited without drawing: used while a prepared scene waits in the incoming
// half and by the scenario's wait instructions.  The screen keeps what it shows.
#include <algorithm>
#include <climits>

#include "core/Settings.h"
#include "core/ShellServices.h"
#include "gfx/TransitionRun.h"
#include "gfx/Transitions.h"
#include "platform/Platform.h"
#include "core/WaitState.h"

namespace tsumugi {

int TransitionWait(int kind, TransitionParams& params) {
    const int64_t time = int64_t{params.duration} * 100 * Option(OptionKey::OVERLAP) / 100;
    params.duration = static_cast<int32_t>(std::clamp<int64_t>(time, INT32_MIN, INT32_MAX));
    const int64_t variant = int64_t{kind} + 3 * int64_t{params.kindRow};
    const bool waits = variant >= 0 && variant <= 5 && time > 0;
    constexpr int kSlices = 32;
    TransitionRun run("wait", waits ? kSlices : 0, static_cast<int32_t>(waits ? time / kSlices : 0),
                      params.fade1);
    if (!waits) return run.Finish();
    const uint32_t start = platform::Sys().TimeMs();
    for (int i = 1; i <= kSlices; ++i) {
        if (run.Gone() || g_WaitState == 12) break;
        const uint32_t end = start + static_cast<uint32_t>(time * i / kSlices);
        const int32_t left = static_cast<int32_t>(end - platform::Sys().TimeMs());
        if (left <= 0) continue;
        run.Stepped(i - 1);
        TimedWait(0, static_cast<uint32_t>(left));
        if (TimedWait(1, params.fade1) != 0) {
            run.SetCutShort();
            return run.Finish();
        }
    }
    run.Finish();
    return 0;
}

}  // namespace tsumugi
