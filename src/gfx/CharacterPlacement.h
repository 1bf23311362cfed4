// Character placement and movement: up to three characters stand on five standard horizontal
// positions (g_StandardX); these operations move named characters between positions (and in from or out
// to the screen's edges), arrange the shown characters on the positions that suit their number, let
// characters enter by widening and leave by narrowing, and keep the shown character slots in a normal
// order: sorted left to right in layers 1..3, priorities renumbered 1..n.  The animation itself is
// Transitions.h's (RunMovement, RunWiden, RunNarrow).
//
// Names are full picture names ("CG\ST01"); an empty name is an absent character.  Position codes in
// TransitionParams (from1/to1 for the first name, and so on): 0 the current position, 1..5 a standard
// position, 101 just off the left edge, 102 just off the right edge, 103 below the bottom edge.
#pragma once

#include <array>
#include <string_view>

#include "gfx/LayerRecord.h"

namespace tsumugi {

// The shown character layer (1..3) showing exactly this picture, or 0.
int FindShownCharacter(std::string_view name);

// Places, loads and moves up to three characters: a shown one moves from its slot, a new one is loaded
// into a free incoming slot and moves in.  Characters entering (or leaving) together on one side keep
// their spacing.  The moving ones take priorities 1..3 (drawn over the others); fading ones (fade1..3)
// fade in from or out to the edges.  Ends normalised, with `arrange` set arranged.
void MoveCharacters(const std::array<std::string_view, 3>& names, const TransitionParams& params);

// Moves the shown characters onto the positions for their count (one: 3; two: 2 and 4; three: 1, 3, 5)
// in a tenth of a second; nothing when they already stand there.
void ArrangeCharacters();

// Characters appear by widening at the standard positions from1, from2, from3 (codes 1..5).  With
// `arrange` set the characters already shown first make room.
void EnterCharacters(const std::array<std::string_view, 3>& names, const TransitionParams& params);

// The named shown characters disappear by narrowing; with `arrange` set the rest then close ranks.
void LeaveCharacters(const std::array<std::string_view, 3>& names, const TransitionParams& params);

// Sorts the shown characters left to right into layers 1..3 and renumbers their priorities 1..n in the
// order of their old priorities.
void NormaliseCharacters();

}  // namespace tsumugi
