// The cross-fade: the shown half of the layers fades into the incoming half.  Frame k of `steps`, with
// a = k × 255 / steps: the shown background opaque and the incoming one over it fading in (alpha a); the
// shown characters fading out (alpha 255 − a), each over its overlap picture; the incoming characters
// fading in.  Special backgrounds change the picture: over a black or "BASE…" background the shown
// characters stay opaque; towards "WHITE", "BLACK" or "BASE…" they darken (grey 255 − a) and the incoming
// background is drawn over them; any special background puts the incoming background over the shown
// characters.  Without an incoming background the shown one pans towards g_BackgroundRect instead.
#include <string_view>

#include "core/Settings.h"
#include "gfx/LayerLoad.h"
#include "gfx/PictureStore.h"
#include "gfx/Renderer.h"
#include "gfx/TransitionRun.h"
#include "gfx/Transitions.h"

namespace tsumugi {
namespace {

bool IsDarkBackground(std::string_view base) {
    return base == "BLACK" || base.starts_with("BASE");
}

}  // namespace

int CrossFade(const TransitionParams& params) {
    Renderer* r = LiveRenderer();
    if (!r) return 0;
    BuildOverlaps();
    const std::vector<int> shownOrder = r->CharacterOrder(false);
    const std::vector<int> incomingOrder = r->CharacterOrder(true);
    const bool hasIncoming = !r->BackgroundLayer(4).Name().empty();
    const std::string_view shownBase = PictureBaseName(r->BackgroundLayer(0).Name());
    const std::string_view incomingBase = PictureBaseName(r->BackgroundLayer(4).Name());
    const bool shownDark = IsDarkBackground(shownBase);
    const bool incomingSpecial = hasIncoming && (incomingBase == "WHITE" || IsDarkBackground(incomingBase));
    const bool special = hasIncoming && (shownDark || incomingSpecial);

    const int64_t tenths = int64_t{params.duration} * Option(OptionKey::OVERLAP) / 100;
    const int steps = tenths > 0 ? static_cast<int>(std::min<int64_t>(2 * tenths, 1 << 20)) : 0;
    TransitionRun run("crossfade", steps, 50, params.fade1);
    const int32_t startX = r->BackgroundLayer(0).X();
    const int32_t startY = r->BackgroundLayer(0).Y();

    run.Loop([&](Renderer& rr, int k) {
        const FrameSurface& target = rr.Target();
        const uint32_t a = static_cast<uint32_t>(int64_t{k} * 255 / steps);
        const uint32_t fadeIn = a << 24 | 0xFFFFFFu;
        const uint32_t fadeOut = (255 - a) << 24 | 0xFFFFFFu;
        const uint32_t grey = 255 - a;
        const uint32_t darken = 0xFF000000u | grey << 16 | grey << 8 | grey;
        LayerSlot& shownBg = rr.BackgroundLayer(0);
        if (!hasIncoming) {
            shownBg.SetPosition(
                static_cast<int32_t>(startX - int64_t{startX - g_BackgroundRect.x} * k / steps),
                static_cast<int32_t>(startY - int64_t{startY - g_BackgroundRect.y} * k / steps));
        }
        shownBg.Draw(target, 0xFFFFFFFFu);
        if (hasIncoming && !special) rr.BackgroundLayer(4).Draw(target, fadeIn);
        for (int layer : shownOrder) {
            OrderedLayerSlot& slot = rr.CharacterLayer(layer);
            const int pair = slot.OverlapIndex();
            if (pair >= 0 && pair < 3 && !rr.OverlapSlot(pair).Name().empty())
                rr.OverlapSlot(pair).Draw(target, 0xFFFFFFFFu);
            uint32_t colour = fadeOut;
            if (shownDark) colour = 0xFFFFFFFFu;
            if (incomingSpecial) colour = darken;
            slot.Draw(target, colour);
        }
        if (hasIncoming && special) rr.BackgroundLayer(4).Draw(target, fadeIn);
        for (int layer : incomingOrder)
            rr.CharacterLayer(layer).Draw(target, fadeIn);
    });
    if (run.Gone()) return run.Finish();

    // The final state, whether the fade ran out or was cut short.
    if (hasIncoming) {
        r->BackgroundLayer(0).Clear();
        r->ExchangeLayers(0, 4);
    }
    for (int i = 1; i <= 3; ++i) {
        ClearCharacter(r->CharacterLayer(i));
        r->ExchangeLayers(i, i + 4);
        if (!r->OverlapSlot(i - 1).Name().empty()) ClearCharacter(r->OverlapSlot(i - 1));
        OrderedLayerSlot& shown = r->CharacterLayer(i);
        shown.SetOverlapIndex(-1);
        shown.SetColour(!shown.Name().empty() && shown.Priority() != 0 ? 0xFFFFFFFFu : 0u);
    }
    LayerSlot& bg = r->BackgroundLayer(0);
    bg.SetPosition(g_BackgroundRect.x, g_BackgroundRect.y);
    run.Frame([](Renderer& rr) { DrawHalfOpaque(rr, false); });
    return run.Finish();
}

}  // namespace tsumugi
