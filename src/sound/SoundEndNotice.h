// The window procedure's reaction to a channel's end notice (WM_DSOUND_END): the channel's state is
// cleared, and a voice that ended lets the music rise again.
#pragma once

#include "sound/SoundDevice.h"

namespace tsumugi {

// `channel` comes from a message: anything but 0..3 is ignored.
void OnSoundEnded(int channel);

}  // namespace tsumugi
