/*
 * Steps a widget screen's faces through kFaceFadeColours while the renderer redraws. It shares
 * g_WaitState 11/12 with the panels' animations, so a press or an inactive window ends the fade
 * early at the final colour.
 */
#include "screens/FaceFadeIn.h"

#include <memory>

#include "core/Settings.h"
#include "core/ShellServices.h"
#include "core/ShellState.h"
#include "core/WaitState.h"
#include "gfx/Renderer.h"
#include "platform/Trace.h"
#include "screens/WidgetScreen.h"

namespace tsumugi {

void PrepareFaceFadeIn(WidgetScreen& screen) {
    screen.SetFaceColour(kFaceFadeColours.front());
}

void RunFaceFadeIn(WidgetScreen& screen) {
    if (!g_Renderer) {
        screen.SetFaceColour(kFaceFadeColours.back());
        return;
    }
    // Input handled during the waits may destroy the screen; the weak token lets the loop notice
    // that before touching the screen again.
    const std::weak_ptr<bool> alive = screen.AliveToken();
    const auto gone = [&alive] {
        const auto token = alive.lock();
        return !token || !*token;
    };
    g_WaitState = g_WindowActive != 0 ? 11 : 12;
    screen.SetFadingIn(true);
    // E.g. OVERLAP 500 gives 300 ms per step; an OVERLAP of 0 skips the loop.
    const uint32_t stepMs = FaceFadeStepMs(Option(OptionKey::OVERLAP));
    int shown = 0;
    for (int step = 0; step < kFaceFadeSteps && g_WaitState != 12 && stepMs > 0; ++step) {
        TimedWait(0, stepMs);
        screen.SetFaceColour(kFaceFadeColours[static_cast<size_t>(step)]);
        g_Renderer->Redraw();
        shown = step + 1;
        // A press ends the step's wait (kind 1) and with it the fade.
        const bool cut = TimedWait(1, 1) != 0;
        if (gone()) {
            // A destroyed screen ends the fade at once, without the final colour or the trace.
            g_WaitState = 0;
            return;
        }
        if (cut) g_WaitState = 12;
    }
    screen.SetFadingIn(false);
    screen.SetFaceColour(kFaceFadeColours.back());
    g_Renderer->Redraw();
    g_WaitState = 0;
    platform::trace::Emit(
        "screen", {{"what", "faded in"}, {"screen", screen.Name()}, {"steps", shown}, {"stepMs", stepMs}});
}

}  // namespace tsumugi
