/*
 * Keeps one window timer running while the music fade needs ticks: ArmSoundTimer starts it once,
 * and each tick advances the fades and kills the timer once g_MusicFadeState is no longer
 * negative.
 */
#include "sound/SoundTimer.h"

#include "platform/Platform.h"
#include "sound/MusicChannel.h"
#include "sound/VoiceEffects.h"

namespace tsumugi {

namespace {
bool g_SoundTimerArmed = false;
}

bool SoundFadesRunning() {
    // Only the music's fade state is checked, and a negative value counts as running.
    return g_MusicFadeState < 0;
}

void ArmSoundTimer() {
    if (g_SoundTimerArmed) return;
    g_SoundTimerArmed = true;
    platform::Sys().SetTimer(kSoundTimerId, kSoundTimerIntervalMs);
}

void SoundTimerTick() {
    SoundFadeTick();
    FinishPendingFades();
    // The check follows FinishPendingFades, so the tick that ends a fade still does its pending
    // work before the timer stops.
    if (!SoundFadesRunning() && g_SoundTimerArmed) {
        g_SoundTimerArmed = false;
        platform::Sys().KillTimer(kSoundTimerId);
    }
}

void ResetSoundTimer() {
    if (g_SoundTimerArmed && platform::HasPlatform()) platform::Sys().KillTimer(kSoundTimerId);
    g_SoundTimerArmed = false;
}

}  // namespace tsumugi
