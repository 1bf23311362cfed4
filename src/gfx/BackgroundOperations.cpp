// The background and centre-character operations, and the preparing operations built on them.
#include "core/Settings.h"
#include "gfx/LayerLoad.h"
#include "gfx/LayerOperations.h"
#include "gfx/Renderer.h"
#include "gfx/TransitionRun.h"
#include "gfx/Transitions.h"
#include "gfx/PicturePath.h"
#include "gfx/PictureWindow.h"

namespace tsumugi {
namespace {

// The message window's visibility while the scene is dimmed, put back when the dimming ends.
bool g_WindowVisibleBeforeDim = false;

// Step 1 of ShowBackground: the picture into layer 0 (no transition) or layer 4 (any other duration),
// unless the same picture is shown with the same half-brightness flag.
void LoadNewBackground(Renderer& r, std::string_view name, bool dimmed, int32_t duration, bool force = false,
                       bool blurred = false) {
    // The load is skipped only when both the name and the dimmed state match;
    // ShowBackgroundBlurred passes force, so its picture is loaded even when the name matches.
    const bool same = r.BackgroundLayer(0).Name() == name && (r.m_backgroundDimmed != 0) == dimmed;
    if (same && !force) return;
    // Duration 0 goes straight into the shown layer 0; any other duration, including −1 for
    // preparing, loads into layer 4 for a later CrossFade.
    LoadBackgroundLayer(duration == 0 ? 0 : 4, name, dimmed, blurred);
}

// Clears the shown character slots (no transition) or the incoming ones (a transition).
void ClearCharacters(Renderer& r, int32_t duration) {
    const int first = duration == 0 ? 1 : 5;
    for (int layer = first; layer < first + 3; ++layer)
        ClearCharacter(r.CharacterLayer(layer));
}

int ShowBackgroundImpl(std::string_view name, const TransitionParams& params, bool dimmed, bool force,
                       bool blurred) {
    Renderer* r = LiveRenderer();
    if (!r) return 0;
    LoadNewBackground(*r, name, dimmed, params.duration, force, blurred);
    ClearCharacters(*r, params.duration);
    // A negative duration only loads the picture and returns 0, leaving the change for a later
    // CrossFade or TransitionWait; a positive one fades now.
    if (params.duration > 0) return CrossFade(params);
    if (params.duration == 0) r->Redraw();
    return 0;
}

}  // namespace

void InitLayers() {
    if (!g_Renderer) return;
    // The background rectangle starts as the whole screen. It needs the renderer's size, so
    // nothing is set when no renderer exists.
    g_BackgroundRect = {0, 0, g_Renderer->ScreenWidth(), g_Renderer->ScreenHeight()};
    InstallReloadFilter();
}

int ShowBackground(std::string_view name, const TransitionParams& params) {
    // A non-zero fade2 selects half brightness; force and blur are off here.
    return ShowBackgroundImpl(name, params, params.fade2 != 0, false, false);
}

int ShowBackgroundDimmed(std::string_view name, const TransitionParams& params) {
    TransitionParams dimmed = params;
    dimmed.fade2 = 1;
    return ShowBackground(name, dimmed);
}

void ShowBlack() {
    TransitionParams params{};
    params.from2 = ScreenW();
    params.to2 = ScreenH();
    ShowBackground(MakePicturePath("BLACK"), params);
}

int ShowWhite(const TransitionParams& params) {
    return ShowBackground(MakePicturePath("WHITE"), params);
}

int ShowBackgroundBlurred(std::string_view name, int32_t duration) {
    TransitionParams params{};
    params.duration = duration;
    return ShowBackgroundImpl(name, params, false, true, true);
}

int ShowCentreCharacter(std::string_view name, const TransitionParams& params) {
    Renderer* r = LiveRenderer();
    if (!r) return 0;
    // Duration 0 loads the centre character into shown layer 2 and redraws at once; any other
    // duration loads into incoming layer 6, and a negative one returns 0 without fading.
    const bool now = params.duration == 0;
    ClearCharacters(*r, params.duration);
    LoadCharacterLayer(now ? 2 : 6, name, 1, params.from1, params.to1, 1, now);
    if (now) {
        r->Redraw();
        return 0;
    }
    return params.duration > 0 ? CrossFade(params) : 0;
}

int ShowBackgroundAndCentre(std::string_view background, std::string_view character,
                            const TransitionParams& params) {
    Renderer* r = LiveRenderer();
    if (!r) return 0;
    // Only a differing name reloads the background here, whatever its dimmed state, unlike
    // LoadNewBackground.
    if (r->BackgroundLayer(0).Name() != background)
        LoadBackgroundLayer(params.duration == 0 ? 0 : 4, background);
    return ShowCentreCharacter(character, params);
}

int ShowBackgroundFaded(std::string_view background, std::string_view character,
                        const TransitionParams& params) {
    TransitionParams p = params;
    // fade1 is forced to 0 on both paths below.
    p.fade1 = 0;
    if (!character.empty()) return ShowBackgroundAndCentre(background, character, p);
    TransitionParams prepare = p;
    // With no character, the background is first loaded into layer 4 with no fade (duration −1),
    // and the cross-fade then runs with the caller's duration.
    prepare.duration = -1;
    ShowBackground(background, prepare);
    return CrossFade(p);
}

int PrepareBackground(std::string_view background, std::string_view character, TransitionParams params) {
    params.duration = -1;
    params.fade1 = 0;
    if (!character.empty()) {
        ShowBackgroundAndCentre(background, character, params);
    } else {
        // Apart from duration, the prepare uses default parameters, so fade2 is 0 and the
        // background loads undimmed, whatever the caller passed.
        TransitionParams prepare{};
        prepare.duration = -1;
        ShowBackground(background, prepare);
    }
    return 0;
}

int PrepareScene(int kind, std::string_view background, std::string_view character, TransitionParams params) {
    PrepareBackground(background, character, params);
    // PrepareBackground returns early without a renderer; this check also keeps TransitionWait
    // from running when there is none.
    if (!LiveRenderer()) return 0;
    return TransitionWait(kind, params);
}

int RunCrossFade(int32_t duration) {
    TransitionParams params{};
    params.duration = duration;
    return CrossFade(params);
}

void DimScene(bool on) {
    if (MessageWindowOverlay* window = g_MessageWindowOverlay) {
        if (on) {
            // The visibility is saved when dimming starts and restored when it ends. Calling this
            // twice with true saves the already hidden state, so the window stays hidden after the
            // call with false.
            g_WindowVisibleBeforeDim = window->Visible();
            window->SetVisible(false);
        } else {
            window->SetVisible(g_WindowVisibleBeforeDim);
        }
    }
    Renderer* r = g_Renderer;
    if (!r) return;
    // Grey with full alpha while dimmed, white otherwise.
    const uint32_t colour = on ? 0xFF7F7F7Fu : 0xFFFFFFFFu;
    // Only layers with a picture loaded (a non-empty name) take the colour, and only shown layers
    // 0 to 3; incoming layers 4 to 7 are left as they are.
    if (!r->BackgroundLayer(0).Name().empty()) r->BackgroundLayer(0).SetColour(colour);
    for (int layer = 1; layer <= 3; ++layer) {
        OrderedLayerSlot& slot = r->CharacterLayer(layer);
        if (!slot.Name().empty()) slot.SetColour(colour);
    }
}

}  // namespace tsumugi
