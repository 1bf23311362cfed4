// Characters sliding between positions.  Frame k of `steps`: the background moves from where its slot
// stands towards g_BackgroundRect by k / steps; every drawn character slot follows in falling priority
// order (the moving ones, with priorities 1..3, last and so on top), a moving one at
// start + (end − start) × k / steps, tinted from the alpha ramp when it fades in or out.
#include <algorithm>

#include "core/Settings.h"
#include "gfx/Renderer.h"
#include "gfx/TransitionRun.h"
#include "gfx/Transitions.h"

namespace tsumugi {
namespace {

int32_t Between(int32_t from, int32_t to, int k, int steps) {
    return static_cast<int32_t>(from + (int64_t{to} - from) * k / steps);
}

}  // namespace

void RunMovement(std::span<const MovingCharacter> moving, std::span<const int> drawn,
                 const TransitionParams& params) {
    Renderer* r = LiveRenderer();
    if (!r) return;
    const int steps =
        params.duration > 0 ? static_cast<int>(std::min<int64_t>(2 * int64_t{params.duration}, 1 << 20)) : 0;
    TransitionRun run("movement", steps, Option(OptionKey::OVERLAP) / 2, 0);
    std::vector<int> order(drawn.begin(), drawn.end());
    auto priority = [&](int layer) { return r->CharacterLayer(layer).Priority(); };
    for (size_t i = 0; i < order.size(); ++i) {
        for (size_t j = i + 1; j < order.size(); ++j) {
            if (priority(order[i]) < priority(order[j])) std::swap(order[i], order[j]);
        }
    }
    const int32_t bgX = r->BackgroundLayer(0).X();
    const int32_t bgY = r->BackgroundLayer(0).Y();
    run.Loop([&](Renderer& rr, int k) {
        const FrameSurface& target = rr.Target();
        LayerSlot& bg = rr.BackgroundLayer(0);
        bg.SetPosition(Between(bgX, g_BackgroundRect.x, k, steps),
                       Between(bgY, g_BackgroundRect.y, k, steps));
        bg.Draw(target, 0xFFFFFFFFu);
        const int ramp = static_cast<int>(int64_t{k} * 255 / steps) / 16;
        for (int layer : order) {
            OrderedLayerSlot& slot = rr.CharacterLayer(layer);
            uint32_t colour = 0xFFFFFFFFu;
            for (const MovingCharacter& m : moving) {
                if (m.layer != layer) continue;
                slot.SetPosition(Between(m.startX, m.endX, k, steps), Between(m.startY, m.endY, k, steps));
                if (m.fadeIn) colour = AlphaRampColour(ramp);
                if (m.fadeOut) colour = AlphaRampColour(15 - ramp);
            }
            slot.Draw(target, colour);
        }
    });
    r = LiveRenderer();
    if (r) {
        for (const MovingCharacter& m : moving)
            r->CharacterLayer(m.layer).SetPosition(m.endX, m.endY);
    }
    run.Finish();
}

}  // namespace tsumugi
