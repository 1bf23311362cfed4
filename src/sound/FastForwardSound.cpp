/*
 * Links fast-forwarding to the sound channels. SoundDeferred tells the music and voice-effect code
 * to record requests instead of playing them, and ResyncSoundAfterFastForward later plays what was
 * recorded with deferral suspended. The other two calls stop the voice and sound effect and align
 * the requested track with the playing one, so the resync leaves that track alone.
 */
#include "sound/FastForwardSound.h"

#include "core/MessageMode.h"
#include "core/Settings.h"
#include "platform/Trace.h"
#include "sound/MusicChannel.h"
#include "sound/SoundEffects.h"
#include "sound/VoiceEffects.h"
#include "sound/VoiceEntry.h"

namespace tsumugi {
namespace {

// Set while the catch-up plays what was deferred: its own requests must not be deferred again.
bool g_SoundCatchingUp = false;

void TraceFastForwardSound(const char* what) {
    platform::trace::Emit("voice", {{"what", what},
                                    {"musicTrack", g_MusicTrack},
                                    {"musicRequested", g_MusicRequested},
                                    {"vse", g_VseCurrent},
                                    {"vseRequested", g_VseRequested}});
}

}  // namespace

bool SoundDeferred() {
    return !g_SoundCatchingUp && FastForwardHolds();
}

void ResyncSoundAfterFastForward() {
    TraceFastForwardSound("resync");
    // Raised before PlayMusic and PlayVse so that they play now instead of recording the request
    // again.
    g_SoundCatchingUp = true;
    if (Option(OptionKey::BGM) == 1 && g_MusicTrack != g_MusicRequested) {
        PlayMusic(g_MusicRequested, g_MusicResumeLoops, 0);
    } else if (Option(OptionKey::BGM) == 2) {
        g_MusicTrack = g_MusicRequested;
        g_MusicLoops = g_MusicResumeLoops;
    }
    if (!VoiceEffectsOff() && g_VseCurrent != g_VseRequested) PlayVse(g_VseRequested, g_VseRequestedLoops);
    g_SoundCatchingUp = false;
}

void KeepCurrentSoundForReadSkip() {
    TraceFastForwardSound("readskip");
    StopVoice();
    g_MusicRequested = g_MusicTrack;
    g_MusicResumeLoops = g_MusicLoops;
    if (g_SeCurrent != 0) StopSe();
}

void QuietFastForward() {
    const bool goesOn = (g_MessageMode == 1 && Option(OptionKey::SKIPSTOP) == 0) ||
                        (g_MessageMode == -1 && g_ReadSkip) ||
                        (g_HeldSkip == 1 && (g_ReadSkip || Option(OptionKey::MIDOKU) != 0));
    if (!goesOn) return;
    TraceFastForwardSound("quiet");
    StopVoice();
    if (g_MusicTrack != 0) g_MusicRequested = g_MusicTrack;
    if (g_SeCurrent != 0) StopSe();
}

}  // namespace tsumugi
