// The cut-in: a picture in the renderer's event slot, drawn over the characters, that slides in from a
// side of the screen.  Its name, y and height are script state (g_CutInName, g_CutInY, g_CutInHeight).
#include "gfx/LayerOperations.h"
#include "gfx/PictureBlock.h"
#include "gfx/Renderer.h"
#include "gfx/TransitionRun.h"
#include "gfx/Transitions.h"
#include "platform/ShiftJis.h"
#include "platform/Trace.h"

namespace tsumugi {

int ShowCutIn(int kind, std::string_view name, int32_t y, int32_t height) {
    SetCutInName(name);
    g_CutInY = y;
    g_CutInHeight = height;
    Renderer* r = LiveRenderer();
    if (!r) return 0;
    LayerSlot& slot = r->EventSlot();
    slot.Clear();
    const PictureLoad load = r->LoadPicture(name);
    slot.SetName(name);
    if (!load.IsEmpty()) {
        const auto bytes = r->Pictures().DecodedPicture();
        if (load.numbers.maskMarker == kMaskMarker)
            slot.LoadMasked(bytes);
        else
            slot.LoadPlain(bytes);
    }
    slot.SetColour(0xFFFFFFFFu);
    platform::trace::Emit("show",
                          {{"layer", "cutin"}, {"picture", platform::SjisToUtf8(name)}, {"x", 0}, {"y", y}});
    TransitionParams params{};
    params.to1 = y;
    params.duration = 2;
    params.fade1 = 1;
    return SlideCutIn(kind, params);
}

void ClearCutIn() {
    if (g_Renderer) g_Renderer->EventSlot().Clear();
    SetCutInName("");
    g_CutInY = -1;
    g_CutInHeight = 0;
}

}  // namespace tsumugi
