// The fade-in of a rebuilt scene: the new background and characters wait in the incoming half; each step
// draws them opaque and the old background over them, more transparent at every step, so that it fades
// away and uncovers the new scene.  Step k's time is start + (OVERLAP / 2) × k ms.  A click ends it
// whatever wait kind the caller's fields carry: every caller waits with kind 1 here.
#include "core/Settings.h"
#include "gfx/LayerLoad.h"
#include "gfx/Renderer.h"
#include "gfx/TransitionRun.h"
#include "gfx/Transitions.h"
#include "platform/Platform.h"

namespace tsumugi {

int RevealScene(const TransitionParams& params) {
    Renderer* r = LiveRenderer();
    if (!r) return 0;
    const int steps =
        params.duration > 0 ? static_cast<int>(std::min<int64_t>(2 * int64_t{params.duration}, 1 << 20)) : 0;
    const int32_t h = Option(OptionKey::OVERLAP) / 2;
    constexpr int kClickEnds = 1;
    TransitionRun run("reveal", steps, h, kClickEnds);
    const uint32_t start = platform::Sys().TimeMs();
    for (int k = 0; k < steps; ++k) {
        if (!AnimationAllowed()) break;
        run.Stepped(k);
        const uint32_t fading = (255 - static_cast<uint32_t>(int64_t{k} * 255 / steps)) << 24 | 0xFFFFFFu;
        run.Frame([&](Renderer& rr) {
            DrawHalfOpaque(rr, true);
            rr.BackgroundLayer(0).Draw(rr.Target(), fading);
        });
        const uint32_t next = start + static_cast<uint32_t>(h) * static_cast<uint32_t>(k + 1);
        const int32_t wait = static_cast<int32_t>(next - platform::Sys().TimeMs());
        if (!run.Wait(wait > 0 ? wait : 0)) break;
    }
    r = LiveRenderer();
    if (!r) return run.Finish();
    if (!r->BackgroundLayer(4).Name().empty()) {
        r->BackgroundLayer(0).Clear();
        r->ExchangeLayers(0, 4);
    }
    for (int i = 1; i <= 3; ++i) {
        ClearCharacter(r->CharacterLayer(i));
        r->ExchangeLayers(i, i + 4);
        OrderedLayerSlot& shown = r->CharacterLayer(i);
        shown.SetColour(!shown.Name().empty() && shown.Priority() != 0 ? 0xFFFFFFFFu : 0u);
    }
    r->BackgroundLayer(0).SetPosition(g_BackgroundRect.x, g_BackgroundRect.y);
    r->BackgroundLayer(0).SetColour(0xFFFFFFFFu);
    run.Frame([](Renderer& rr) { DrawHalfOpaque(rr, false); });
    return run.Finish();
}

}  // namespace tsumugi
