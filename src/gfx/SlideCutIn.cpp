// The cut-in's entrance: the event slot slides in from the right edge (kind 0) or the left (kind 1) in
// steps of 8 pixels, over duration × 100 × OVERLAP / 100 ms; a step whose time has passed is dropped
// rather than slowing the slide down.  A click ends it, and it always ends drawn at (0, y).
#include "core/Settings.h"
#include "gfx/Renderer.h"
#include "gfx/TransitionRun.h"
#include "gfx/Transitions.h"
#include "platform/Platform.h"
#include "core/WaitState.h"

namespace tsumugi {

int SlideCutIn(int kind, const TransitionParams& params) {
    Renderer* r = LiveRenderer();
    if (!r) return 0;
    const int32_t width = r->ScreenWidth();
    const int steps = (kind == 0 || kind == 1) ? width / 8 : 0;
    const int64_t time = int64_t{params.duration} * 100 * Option(OptionKey::OVERLAP) / 100;
    const int32_t stepMs = steps > 0 ? static_cast<int32_t>(std::max<int64_t>(time, 0) / steps) : 0;
    const int32_t startX = kind == 0 ? width : -width;
    const int32_t dx = kind == 0 ? -8 : 8;
    TransitionRun run("cutin", steps, stepMs, params.fade1);
    const uint32_t start = platform::Sys().TimeMs();
    for (int i = 0; i < steps; ++i) {
        if (!AnimationAllowed() || g_WaitState == 6) break;
        const uint32_t deadline = start + static_cast<uint32_t>(stepMs) * static_cast<uint32_t>(i);
        if (static_cast<int32_t>(platform::Sys().TimeMs() - deadline) > 0) continue;
        run.Stepped(i);
        run.Frame([&](Renderer& rr) {
            rr.DrawScene();
            LayerSlot& cutIn = rr.EventSlot();
            cutIn.SetPosition(startX + dx * i, params.to1);
            cutIn.DrawIfVisible(rr.Target());
            if (MessageWindowOverlay* window = rr.MessageWindow()) window->Draw(-1, 0);
            if (rr.m_raisedPanel) rr.m_raisedPanel->Draw(-1, 0);
        });
        const uint32_t next = deadline + static_cast<uint32_t>(stepMs);
        const int32_t wait = static_cast<int32_t>(next - platform::Sys().TimeMs());
        if (!run.Wait(wait > 0 ? wait : 0)) break;
    }
    r = LiveRenderer();
    if (!r) return run.Finish();
    r->EventSlot().SetPosition(0, params.to1);
    r->Redraw();
    return run.Finish();
}

}  // namespace tsumugi
