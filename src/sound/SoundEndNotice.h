// The window procedure's reaction to a channel's end notice (WM_DSOUND_END): the channel's state is
// cleared, and a voice that ended lets the music rise again; and to a channel's next pass.
#pragma once

#include "sound/SoundDevice.h"

namespace tsumugi {

// `channel` comes from a message: anything but 0..3 is ignored.
void OnSoundEnded(int channel);
// A channel's sound started another pass (WM_SOUND_PASS): the music's is traced.
void OnSoundPass(int channel, bool loopPart);

}  // namespace tsumugi
