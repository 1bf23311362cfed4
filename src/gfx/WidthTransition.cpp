// Characters entering by widening and leaving by narrowing about screen column 400.  Frame k of
// `steps`: the background as in a movement, the other shown characters opaque, and each changing
// character squeezed horizontally by (k + 1) / steps (widening) or (steps − 1 − k) / steps (narrowing);
// a fading one takes alpha ramp entry 16 × k / steps (widening) or 15 − 16 × k / steps (narrowing).
#include <algorithm>

#include "core/Settings.h"
#include "gfx/Renderer.h"
#include "gfx/TransitionRun.h"
#include "gfx/Transitions.h"

namespace tsumugi {
namespace {

void RunWidthChange(const char* kind, std::span<const int> changing, std::span<const bool> fade,
                    const TransitionParams& params, bool widen) {
    Renderer* r = LiveRenderer();
    if (!r) return;
    const int steps =
        params.duration > 0 ? static_cast<int>(std::min<int64_t>(2 * int64_t{params.duration}, 1 << 20)) : 0;
    TransitionRun run(kind, steps, Option(OptionKey::OVERLAP) / 2, 0);
    const int32_t bgX = r->BackgroundLayer(0).X();
    const int32_t bgY = r->BackgroundLayer(0).Y();
    auto isChanging = [&](int layer) {
        return std::find(changing.begin(), changing.end(), layer) != changing.end();
    };
    run.Loop([&](Renderer& rr, int k) {
        const FrameSurface& target = rr.Target();
        LayerSlot& bg = rr.BackgroundLayer(0);
        bg.SetPosition(static_cast<int32_t>(bgX + int64_t{g_BackgroundRect.x - bgX} * k / steps),
                       static_cast<int32_t>(bgY + int64_t{g_BackgroundRect.y - bgY} * k / steps));
        bg.Draw(target, 0xFFFFFFFFu);
        for (int layer : rr.CharacterOrder(false)) {
            if (!isChanging(layer)) rr.CharacterLayer(layer).Draw(target, 0xFFFFFFFFu);
        }
        const int entry = static_cast<int>(int64_t{16} * k / steps);
        for (size_t i = 0; i < changing.size(); ++i) {
            OrderedLayerSlot& slot = rr.CharacterLayer(changing[i]);
            const bool fading = i < fade.size() && fade[i];
            slot.SetColour(fading ? AlphaRampColour(widen ? entry : 15 - entry) : 0xFFFFFFFFu);
            if (widen)
                slot.DrawScaledX(target, k + 1, steps);
            else
                slot.DrawScaledX(target, steps - 1 - k, steps);
        }
    });
    run.Finish();
}

}  // namespace

void RunWiden(std::span<const int> changing, std::span<const bool> fade, const TransitionParams& params) {
    RunWidthChange("widen", changing, fade, params, true);
}

void RunNarrow(std::span<const int> changing, std::span<const bool> fade, const TransitionParams& params) {
    RunWidthChange("narrow", changing, fade, params, false);
}

}  // namespace tsumugi
