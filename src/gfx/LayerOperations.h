// The picture layer operations the picture instructions call (through the entry functions of
// PictureEntries.h): show a background, a centre character or a whole scene, prepare a scene in the
// incoming half of the layers and reveal it later, rebuild the scene from the layer records, dim it.
//
// The layer model: layer 0 is the shown background, 1–3 the shown characters, 4 the incoming
// background, 5–7 the incoming characters (Renderer::m_layers).  Shown layers are drawn every frame;
// incoming ones only by transitions, which end by exchanging the halves.  The layer records
// (LayerRecord.h) are the script-visible state the slots mirror.
//
// Picture names given to these operations carry their folder ("CG\BG01"), except ShowScene's, which
// are the scenario's names (the records keep both).  A params.duration of 0 shows at once, a positive
// one runs a transition (Transitions.h), a negative one prepares only: the new pictures wait, hidden, in
// the incoming half for a later cross-fade.  Results are 1 when a click cut the transition short.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "gfx/LayerRecord.h"

namespace tsumugi {

// Prepares the layer state for a renderer that has just been built: g_BackgroundRect covers the game
// area, and the renderer's Restore applies the colour filters again.
void InitLayers();

// The background alone; the characters are cleared.  A background already shown with the same
// half-brightness flag (`fade2`) is not loaded again.
int ShowBackground(std::string_view name, const TransitionParams& params);
// The same at half brightness.
int ShowBackgroundDimmed(std::string_view name, const TransitionParams& params);
// "BLACK" over the game area at once.
void ShowBlack();
// "WHITE" as the background with the params' transition.
int ShowWhite(const TransitionParams& params);
// The background with the blur of layer record 3 (always loaded again).
int ShowBackgroundBlurred(std::string_view name, int32_t duration);
// A new background (when it differs from the shown one) and one character at the centre.
int ShowBackgroundAndCentre(std::string_view background, std::string_view character,
                            const TransitionParams& params);
// Like ShowBackground (character empty) or ShowBackgroundAndCentre, with a cross-fade a click cannot cut
// short.
int ShowBackgroundFaded(std::string_view background, std::string_view character,
                        const TransitionParams& params);
// One character at (from1, to1) in the middle slot, the other characters cleared.  A negative duration
// prepares it in the incoming middle slot.
int ShowCentreCharacter(std::string_view name, const TransitionParams& params);

// Puts the new scene (character may be empty) into the incoming half without drawing, then waits the
// transition time (TransitionWait with `kind`); its result.
int PrepareScene(int kind, std::string_view background, std::string_view character, TransitionParams params);
// The same without the wait; 0.
int PrepareBackground(std::string_view background, std::string_view character, TransitionParams params);
// Cross-fades (wait kind 0) to whatever the incoming half holds.
int RunCrossFade(int32_t duration);

// Background and up to three characters in one step from the layer records: the instruction has put the
// priorities into records 0..2.  Names are scenario names; "NULL" marks an empty position, and a
// background "NULL" keeps the current background and the characters not named.  Kind 0 with duration
// 0 shows at once (a character already in place is left as it is); otherwise every named character is
// loaded into the incoming half and cross-faded (duration −1: exchanged with one final frame).  0.
int ShowScene(const std::array<std::string_view, 3>& names, std::string_view background, int kind,
              int32_t duration);
// Rewrites records 0..2 from the shown character slots (tag, picture, priority, the applied filter).
void SyncLayerRecords();
// Loads the scene of the layer records into the incoming half (characters on the positions their count
// gives) and reveals it (RevealScene).
int RebuildScene(const TransitionParams& params);

// Background and characters at half brightness (0xFF7F7F7F) while a menu is up, the message window
// hidden; off puts both back.
void DimScene(bool on);

// Shows the picture `name` in the event slot as the cut-in at y, sliding in from the right (kind 0) or
// the left (1), or at once (other kinds, or when animation is not allowed).
int ShowCutIn(int kind, std::string_view name, int32_t y, int32_t height);
// Removes the cut-in (event slot cleared, g_CutInName empty, g_CutInY −1, g_CutInHeight 0).
void ClearCutIn();

// Plays the frames of the animation file "NAME.IAF" (count IAF records back to back) as the background,
// one every frameMs; a click or fast-forward ends it.
void PlayBackgroundAnimation(std::string_view name, int count, int32_t frameMs);

}  // namespace tsumugi
