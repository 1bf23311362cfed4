// The screen transitions: each animates the change from the shown half of the layers to the incoming
// half (or moves, shakes or slides what is shown) as a loop of whole frames paced by TimedWait, and
// ends by applying its final state and drawing it once (TransitionRun.h).  One unit per transition,
// each with one entry point:
//
//   CrossFade        CrossFade.cpp        backgrounds and characters, with overlap pictures for
//                                         expression changes (BuildOverlaps, OverlapPicture.cpp)
//   MaskWipe         MaskWipe.cpp         a new background revealed in the order of a grey mask picture
//   RunMovement      MovementTransition.cpp   characters sliding between positions (CharacterPlacement.h)
//   RunWiden/Narrow  WidthTransition.cpp  characters entering by widening, leaving by narrowing
//   PanBackground    PanBackground.cpp    the shown background sliding to g_BackgroundRect
//   Shake, ShakeCharacters  Shake.cpp     the scene or some characters shaking
//   SlideCutIn       SlideCutIn.cpp       the cut-in picture's entrance
//   RevealScene      RevealScene.cpp      the fade-in of a rebuilt scene
//   TransitionWait   TransitionWait.cpp   the time of a transition, waited without drawing
//
// Durations are tenths of a second scaled by OVERLAP (percent) as each unit says; results are 1 when a
// click cut the transition short, else 0.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "gfx/LayerRecord.h"

namespace tsumugi {

// Cross-fades from the shown half to the incoming half: duration × OVERLAP / 100 tenths, two 50 ms
// steps per tenth, wait kind `fade1`.  Ends with the halves exchanged (the incoming background only when
// there is one).  A duration of 0 or less exchanges at once and draws the final frame.
int CrossFade(const TransitionParams& params);
// Pairs each incoming character with a shown picture of the same character standing at the same place
// and prepares the overlap picture that keeps their common parts opaque during the fade.
void BuildOverlaps();

// Shows `background` through a wipe driven by the grey picture `mask`: 2 × (duration × OVERLAP / 100)
// steps of OVERLAP / 2 ms; a pixel's mask value decides when it appears, `band` mask values blend, and
// the threshold moves in `steps` levels (1..255).
int MaskWipe(std::string_view background, std::string_view mask, const TransitionParams& params, int band,
             int steps);
// The threshold image of one wipe level (exposed for tests): for each mask byte v of the 8-bit image
// `mask`, T = 0 when v is 0 or v < t, 255 when v > t + band − 1, else (v − t) × 255 / band, with
// t = level × (256 / steps); written at the same place of `alpha` (a copy of the mask image).
void ComputeWipeThreshold(std::span<const uint8_t> mask, std::span<uint8_t> alpha, int level, int steps,
                          int band);

// One character of a movement: its layer, start and end positions, and whether it fades in (it starts
// off screen) or out (it ends off screen).
struct MovingCharacter {
    int layer = 0;
    int32_t startX = 0, startY = 0;
    int32_t endX = 0, endY = 0;
    bool fadeIn = false;
    bool fadeOut = false;
};
// Moves the characters: 2 × duration steps of OVERLAP / 2 ms, wait kind 0.  `drawn` are all the
// character layers drawn meanwhile (in falling priority order); the background slides from its
// position to g_BackgroundRect.  Every moving layer ends at its end position.
void RunMovement(std::span<const MovingCharacter> moving, std::span<const int> drawn,
                 const TransitionParams& params);

// Characters appearing by widening from a sliver (RunWiden) or disappearing by narrowing to nothing
// (RunNarrow) about screen column 400: 2 × duration steps of OVERLAP / 2 ms, wait kind 0.  `changing`
// are the layers that widen or narrow, `fade` their fade flags; the other shown characters stand still.
void RunWiden(std::span<const int> changing, std::span<const bool> fade, const TransitionParams& params);
void RunNarrow(std::span<const int> changing, std::span<const bool> fade, const TransitionParams& params);

// Slides the shown background from its slot position to g_BackgroundRect (only when they differ):
// 2 × duration steps of OVERLAP / 2 ms.
void PanBackground(int32_t duration);

// Shakes background and characters: total `from1` ms in phases of `duration` ms, amplitude `arrange`
// (signed), vertically when `kindRow` is non-zero, wait kind `fade1`.
int Shake(const TransitionParams& params);
// Shakes the characters standing at the standard positions `from2`, `to2`, `from3` (0 = none).
void ShakeCharacters(const TransitionParams& params);

// The cut-in's entrance from the right (kind 0) or the left (kind 1) in steps of 8 pixels over
// duration × 100 × OVERLAP / 100 ms; other kinds show it at once.  Ends drawn at (0, y = `to1`).
int SlideCutIn(int kind, const TransitionParams& params);

// The fade-in of a rebuilt scene: the old background fades away over the incoming half in
// 2 × duration steps of OVERLAP / 2 ms, wait kind `fade1`; ends with the halves exchanged.
int RevealScene(const TransitionParams& params);

// Waits the time of a transition without drawing: duration × OVERLAP ms (written back into
// params.duration) in 32 slices, wait kind `fade1`, when kind + 3 × kindRow is 0..5; else returns 0 at
// once.
int TransitionWait(int kind, TransitionParams& params);

}  // namespace tsumugi
