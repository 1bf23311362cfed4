/*
 * Routes the channel number carried by a WM_DSOUND_END or WM_SOUND_PASS message to the handler of
 * that channel's unit; any other channel number falls through to nothing.
 */
#include "sound/SoundEndNotice.h"

#include "sound/MusicChannel.h"
#include "sound/SoundEffects.h"
#include "sound/VoiceEffects.h"
#include "sound/VoiceEntry.h"

namespace tsumugi {

void OnSoundEnded(int channel) {
    switch (channel) {
        case kMusicChannel:
            OnMusicEnded();
            break;
        case kVseChannel:
            OnVseEnded();
            break;
        case kSeChannel:
            OnSeEnded();
            break;
        case kVoiceChannel:
            OnVoiceEnded();
            break;
        default:
            break;
    }
}

void OnSoundPass(int channel, bool loopPart) {
    // Passes on every other channel are dropped.
    if (channel == kMusicChannel) OnMusicPass(loopPart);
}

}  // namespace tsumugi
