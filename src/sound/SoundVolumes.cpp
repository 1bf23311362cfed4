/*
 * Combines VOLUMEMUS, VOLUMEVSE and VOLUMESND with VOLUMEALL and writes each result to its mixer
 * channel. Without a mixer nothing changes, and music is skipped while g_MusicFadeState or
 * g_MusicLowered is non-zero.
 */
#include "sound/SoundVolumes.h"

#include "core/Settings.h"
#include "sound/Mixer.h"
#include "sound/MusicChannel.h"
#include "sound/SoundDevice.h"
#include "sound/VoiceEffects.h"

namespace tsumugi {

void ApplyOptionVolumes() {
    Mixer* mixer = SoundMixer();
    if (!mixer) return;
    if (g_MusicFadeState == 0 && g_MusicLowered == 0)
        mixer->SetVolume(kMusicChannel,
                         VolumeScale(Option(OptionKey::VOLUMEMUS), Option(OptionKey::VOLUMEALL)));
    mixer->SetVolume(kVseChannel, VoiceEffectVolume());
    mixer->SetVolume(kSeChannel, VolumeScale(Option(OptionKey::VOLUMESND), Option(OptionKey::VOLUMEALL)));
}

}  // namespace tsumugi
