// The entry functions between the picture instructions and the layer operations.  Every entry closes
// the message window unless the instruction keeps it (CloseWindowUnlessKept), turns the scenario's
// picture names into "CG\" + name (MakePicturePath), and — except the prepare entries — passes duration
// 0 instead of a non-negative duration when OVERLAP is 0 or fast-forward holds (PictureDuration; the
// message window's side of the picture instructions, text/MessageWindow.h).  Then it builds the operation's
// TransitionParams:
//
//   background         ShowBackground           from1 x, to1 y, from2 width, to2 height, duration, fade1 wait
//   kind dimmed             ShowBackgroundDimmed     as the background entry centre ShowCentreCharacter from1
//   = the centre standard position, duration, wait kind, arrange 1 background+centre  ShowBackgroundAndCentre
//   from1 = the centre position, duration, wait kind faded              ShowBackgroundFaded      without a
//   character from2 W, to2 H; with one from1 = the centre prepare            PrepareScene             from2
//   W, to2 H, duration and wait kind unchanged prepare fields     PrepareScene             the instruction's
//   fields, unchanged wipe               MaskWipe                 duration, wait kind scene ShowScene (names
//   stay the scenario's; ShowScene keeps both forms) preload            PrepareBackground        from2 W, to2
//   H, duration, wait kind, kindRow 1, after
//                                               reading a second picture into the part buffer
//
// Results are the operations' (1 when a click cut the transition short).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "gfx/LayerRecord.h"

namespace tsumugi {

int BackgroundEntry(std::string_view name, int32_t x, int32_t y, int32_t width, int32_t height,
                    int32_t duration, int waitKind);
int DimmedEntry(std::string_view name, int32_t x, int32_t y, int32_t width, int32_t height, int32_t duration,
                int waitKind);
int CentreEntry(std::string_view character, int32_t duration, int waitKind);
int BackgroundAndCentreEntry(std::string_view background, std::string_view character, int32_t duration,
                             int waitKind);
// `character` empty: the faded entry without a character.
int FadedEntry(std::string_view background, std::string_view character, int32_t duration, int waitKind);
// `character` empty: no character.
int PrepareEntry(int kind, std::string_view background, std::string_view character, int32_t duration,
                 int waitKind);
int PrepareFieldsEntry(int kind, std::string_view background, std::string_view character,
                       const TransitionParams& fields);
int WipeEntry(std::string_view background, std::string_view mask, int32_t duration, int waitKind, int band,
              int steps);
int SceneEntry(const std::array<std::string_view, 3>& names, std::string_view background, int kind,
               int32_t duration);
void PreloadEntry(std::string_view background, std::string_view picture, int32_t duration, int waitKind);

}  // namespace tsumugi
