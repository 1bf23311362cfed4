// Starting a sound file of the game folder on one mixer channel: the name is resolved as the engine
// resolves every name, the file decoded as Ogg Vorbis or WAV, and a failure (missing file, damaged
// stream, unknown format) told as a `warning` with the channel left silent.
#pragma once

#include <string>

namespace tsumugi {

class PcmSource;

// Asks the player that serves `channel` in the sound mode to take a sound of the source's format; a
// player without a buffer refuses (told as a `warning` about `what`).  In single-waveOut mode the sound
// in play on the shared player is stopped first.  True when the sound may start.
bool AdmitOnModePlayer(int channel, const PcmSource& source, const std::string& what);

// Plays `enginePath` on `channel` with `loops` and `volume` (hundredths of a decibel); `loopPath`, when
// not empty, names the part that follows the first pass and loops.  A loop part that cannot be opened
// is told and the sound plays without it.  False (nothing started) when there is no device or the
// file cannot be played.
bool PlayOnChannel(int channel, const std::string& enginePath, int loops, int volume,
                   const std::string& loopPath = {});

}  // namespace tsumugi
