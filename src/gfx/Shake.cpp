// The shakes.  The whole scene (Shake) or the characters standing at some standard positions
// (ShakeCharacters) are shifted in phases of `duration` ms until `from1` ms have passed, then put back.
// Amplitude a is byte 32 of the params (signed); byte 31 non-zero shakes vertically.
//   Shake: phase n mod 3 = 0 shifts by (−ax, −ay), 1 by (0, 0), 2 by (ax, ay)
//   ShakeCharacters: the character at place i of the drawing order takes phase (n + i) mod 3:
//   0 (−ax, 0), 1 (0, ay), 2 (ax, 2·ay)
#include <algorithm>

#include "core/ShellServices.h"
#include "gfx/Renderer.h"
#include "gfx/TransitionRun.h"
#include "gfx/Transitions.h"
#include "platform/Platform.h"
#include "core/WaitState.h"

namespace tsumugi {
namespace {

struct Amplitude {
    int32_t x;
    int32_t y;
};

Amplitude AmplitudeOf(const TransitionParams& params) {
    const int32_t a = params.arrange;
    return params.kindRow != 0 ? Amplitude{0, a} : Amplitude{a, 0};
}

void ResetShifts(Renderer& r) {
    r.BackgroundLayer(0).SetShift(0, 0);
    for (int layer = 1; layer <= 3; ++layer)
        r.CharacterLayer(layer).SetShift(0, 0);
}

// The phase loop shared by both shakes: `shift` sets the shifts of phase n before its frame is drawn.
int RunShake(const char* kind, const TransitionParams& params,
             const std::function<void(Renderer&, int)>& shift) {
    Renderer* r = LiveRenderer();
    if (!r) return 0;
    const int32_t total = std::max(params.from1, 0);
    const int32_t phase = std::max(params.duration, 1);
    TransitionRun run(kind, total / phase, phase, params.fade1);
    const uint32_t end = platform::Sys().TimeMs() + static_cast<uint32_t>(total);
    for (int n = 0; static_cast<int32_t>(end - platform::Sys().TimeMs()) > 0 && g_WaitState != 12; ++n) {
        run.Stepped(n);
        TimedWait(0, static_cast<uint32_t>(phase));
        run.Frame([&](Renderer& rr) {
            shift(rr, n);
            rr.DrawScene();
        });
        const int cut = TimedWait(1, params.fade1);
        if (run.Gone()) return run.Finish();
        if (cut != 0) {
            run.SetCutShort();
            break;
        }
    }
    r = LiveRenderer();
    if (!r) return run.Finish();
    ResetShifts(*r);
    run.Frame([](Renderer& rr) { rr.DrawScene(); });
    return run.Finish();
}

}  // namespace

int Shake(const TransitionParams& params) {
    const Amplitude a = AmplitudeOf(params);
    return RunShake("shake", params, [a](Renderer& r, int n) {
        const int m = n % 3;
        const int32_t sx = m == 0 ? -a.x : (m == 1 ? 0 : a.x);
        const int32_t sy = m == 0 ? -a.y : (m == 1 ? 0 : a.y);
        r.BackgroundLayer(0).SetShift(sx, sy);
        for (int layer = 1; layer <= 3; ++layer) {
            OrderedLayerSlot& slot = r.CharacterLayer(layer);
            if (slot.Priority() != 0) slot.SetShift(sx, sy);
        }
    });
}

void ShakeCharacters(const TransitionParams& params) {
    const Amplitude a = AmplitudeOf(params);
    std::array<int32_t, 3> codes = {params.from2, params.to2, params.from3};
    RunShake("shakecharacters", params, [a, codes](Renderer& r, int n) {
        const std::vector<int> order = r.CharacterOrder(false);
        for (size_t i = 0; i < order.size(); ++i) {
            OrderedLayerSlot& slot = r.CharacterLayer(order[i]);
            bool shakes = false;
            for (int32_t code : codes) {
                if (code >= 1 && code <= 5 && slot.X() == StandardX(code)) shakes = true;
            }
            if (!shakes) {
                slot.SetShift(0, 0);
                continue;
            }
            const int m = static_cast<int>((static_cast<size_t>(n) + i) % 3);
            if (m == 0) slot.SetShift(-a.x, 0);
            if (m == 1) slot.SetShift(0, a.y);
            if (m == 2) slot.SetShift(a.x, 2 * a.y);
        }
    });
}

}  // namespace tsumugi
