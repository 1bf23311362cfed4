// Movie playback: a movie file shown full size in the game area, frame by frame through the renderer
// (so the menu strip, scaling and letterboxing stay the engine's), its sound on the mixer's movie
// channel at the music volume.  Video is timed by the sound the output has played while the movie has
// sound, by the clock otherwise; on the headless back-end both are the virtual clock, so a run's frames
// are repeatable.  Playback blocks inside the movie instruction and pumps the window's messages itself.
//
// Ending it early: the skip operand s allows a click s × 100 ms after the start (0 < s < 255), at once
// (s ≥ 255) or never (s = 0); clicks before that are discarded.  A movie that cannot be found or
// decoded plays nothing: a `warning` trace event and a line on stderr, and the game goes on.
#pragma once

#include <cstdint>
#include <string_view>

namespace tsumugi {

// 0 no movie or ended, 1 playing, 2 playing and past its skip deadline, 3 a skip was requested.
extern int32_t g_MovieSkipState;

// Asks a skippable running movie to end (state 2 becomes 3).
void RequestMovieSkip();

// Plays the movie at the engine path `name` (Shift-JIS) and returns when it has ended or was cut
// short.  Trace event `movie`: "open" (container, codecs, size), then "end" (frames shown, how long it
// ran, whether it was cut short).
void PlayMovie(std::string_view name, int skipOperand);

void ResetMoviePlayer();

}  // namespace tsumugi
