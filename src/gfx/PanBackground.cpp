// The background pan: the shown background slides from where its slot stands to g_BackgroundRect (set
// beforehand by the scenario), the characters standing still over it.
#include "core/Settings.h"
#include "gfx/Renderer.h"
#include "gfx/TransitionRun.h"
#include "gfx/Transitions.h"

namespace tsumugi {

void PanBackground(int32_t duration) {
    Renderer* r = LiveRenderer();
    if (!r) return;
    LayerSlot& bg = r->BackgroundLayer(0);
    const int32_t startX = bg.X();
    const int32_t startY = bg.Y();
    if (startX == g_BackgroundRect.x && startY == g_BackgroundRect.y) return;
    const int steps = duration > 0 ? static_cast<int>(std::min<int64_t>(2 * int64_t{duration}, 1 << 20)) : 0;
    TransitionRun run("pan", steps, Option(OptionKey::OVERLAP) / 2, 0);
    const std::vector<int> order = r->CharacterOrder(false);
    run.Loop([&](Renderer& rr, int k) {
        LayerSlot& slot = rr.BackgroundLayer(0);
        slot.SetPosition(static_cast<int32_t>(startX + int64_t{g_BackgroundRect.x - startX} * k / steps),
                         static_cast<int32_t>(startY + int64_t{g_BackgroundRect.y - startY} * k / steps));
        slot.Draw(rr.Target(), 0xFFFFFFFFu);
        for (int layer : order)
            rr.CharacterLayer(layer).Draw(rr.Target(), 0xFFFFFFFFu);
    });
    r = LiveRenderer();
    if (!r) return;
    r->BackgroundLayer(0).SetPosition(g_BackgroundRect.x, g_BackgroundRect.y);
    run.Frame([](Renderer& rr) { DrawHalfOpaque(rr, false); });
    run.Finish();
}

}  // namespace tsumugi
