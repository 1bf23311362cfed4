/*
 * Drives mixer channel 0 for the scenario's music and keeps its state in globals: the playing and
 * requested track with their loop counts, a fade state, and a next track for cross-fades.
 * PlayMusic is the one path that starts or stops a track, and every fade goes through it. Timed
 * fades advance from SoundFadeTick every 50 ms and leave -3 or -7 for FinishPendingFades to act
 * on. Fades handed to a screen transition turn positive and are stepped by the transition calls,
 * while the mixer's end and loop notices arrive through OnMusicEnded and OnMusicPass.
 */
#include "sound/MusicChannel.h"

#include <cstdio>

#include "core/GameDefinition.h"
#include "core/Settings.h"
#include "core/ShellHooks.h"
#include "core/ShellServices.h"
#include "core/ShellState.h"
#include "platform/Platform.h"
#include "platform/ShiftJis.h"
#include "platform/Trace.h"
#include "sound/ChannelRequest.h"
#include "sound/FastForwardSound.h"
#include "sound/SoundDevice.h"
#include "sound/SoundTimer.h"
#include "sound/VoiceEffects.h"
#include "sound/VoiceEntry.h"

namespace tsumugi {

// Track now on channel 0 (0 for none); g_MusicRequested is what the scenario last asked for, which
// differs from it while sound is deferred.
int32_t g_MusicTrack = 0;
int32_t g_MusicRequested = 0;
int32_t g_MusicLoops = 0;
int32_t g_MusicResumeLoops = 0;
int32_t g_MusicHasLoopFile = 0;
int32_t g_MusicLowered = 0;
// Fade states: 0 none, -1 out, -2 in, -5 cross-out, -3 and -7 finished and waiting for
// FinishPendingFades, and 1, 2 and 5 the same fades driven by a transition.
int32_t g_MusicFadeState = 0, g_MusicFadeSteps = 0, g_MusicFadeCount = 0, g_MusicFadeTarget = 0;
uint32_t g_MusicFadeNextTick = 0;
int32_t g_MusicNextTrack = 0, g_MusicNextLoops = 0, g_MusicNextDuration = 0;
int32_t g_MusicFadesToTransition = 0;

namespace {

// VolumeScale maps 0 percent to this; it is the floor of fades and lowering, not silence.
constexpr int32_t kLowestVolume = -3000;
// Tracks 1 to 17 have a loop part.
constexpr int32_t kLoopTableSize = 18;

bool MusicOff() {
    return Option(OptionKey::BGM) == 2;
}
int32_t MusicVolume() {
    return VolumeScale(Option(OptionKey::VOLUMEMUS), Option(OptionKey::VOLUMEALL));
}
bool LowersForVoice() {
    return Option(OptionKey::MUSICDOWN) != 0 && Option(OptionKey::VOLUMEDWN) < 100;
}

void SetMusicVolume(int32_t volume) {
    if (Mixer* mixer = SoundMixer()) mixer->SetVolume(kMusicChannel, volume);
}

void StopMusicPlayer() {
    if (Mixer* mixer = SoundMixer()) mixer->Stop(kMusicChannel);
}

void TraceMusic(const char* what, nlohmann::ordered_json fields = nlohmann::ordered_json::object()) {
    nlohmann::ordered_json line = {{"what", what}};
    line.update(fields);
    platform::trace::Emit("music", line);
}

void ClearFadeSteps() {
    g_MusicFadeTarget = kVolumeSilent;
    g_MusicFadeNextTick = static_cast<uint32_t>(-1);
    g_MusicFadeSteps = 0;
    g_MusicFadeCount = 0;
}

void StartTimedFade(int32_t state, int32_t duration) {
    // duration × 100 ms in 50 ms steps: duration 10 gives 20 steps, one second. The target is the
    // music volume now, so callers restore the option before this.
    g_MusicFadeSteps = duration * 100 / 50;
    g_MusicFadeTarget = MusicVolume();
    g_MusicFadeNextTick = platform::Sys().TimeMs() + 50;
    g_MusicFadeCount = 0;
    g_MusicFadeState = state;
    ArmSoundTimer();
}

void QuickSteps(int32_t target, std::initializer_list<int32_t> percents) {
    // Back-to-back settings with no wait between them.
    for (int32_t p : percents)
        SetMusicVolume(VolumeScale(target, p));
}

// The volume a timed fade stands at.
int32_t TimedFadeVolume() {
    // A fade-in climbs count/steps of the way to the target and the others fall from it: with 20
    // steps at count 5, in gives VolumeScale(target, 25) and out VolumeScale(target, 75). Zero
    // steps means the fade is over.
    if (g_MusicFadeState == -2)
        return g_MusicFadeSteps == 0
                   ? g_MusicFadeTarget
                   : VolumeScale(g_MusicFadeTarget, g_MusicFadeCount * 100 / g_MusicFadeSteps);
    return g_MusicFadeSteps == 0 ? kLowestVolume
                                 : VolumeScale(g_MusicFadeTarget, (g_MusicFadeSteps - g_MusicFadeCount) *
                                                                      100 / g_MusicFadeSteps);
}

void ClearPending() {
    g_MusicNextTrack = 0;
    g_MusicNextLoops = 0;
    g_MusicNextDuration = 0;
}

// Starts a track on channel 0; true when it plays.
bool StartTrack(int32_t track, int32_t loops) {
    const std::string name = MusicFileName(track);
    if (name.empty()) {
        SoundWarning("music", "track " + std::to_string(track),
                     "the track number has more than three digits");
        return false;
    }
    g_MusicHasLoopFile = TrackHasLoopPart(track) ? 1 : 0;
    int32_t volume = MusicVolume();
    // A voice already speaking starts the track at the lowered level and marks the music lowered,
    // so RestoreMusicVolume raises it later.
    if (IsVoicePlaying() && LowersForVoice()) {
        volume = VolumeScale(volume, Option(OptionKey::VOLUMEDWN));
        g_MusicLowered = 1;
    }
    const std::string loopName = g_MusicHasLoopFile ? LoopFileName(name) : std::string();
    // PlayMusic records the track only after this succeeds.
    if (!PlayOnChannel(kMusicChannel, name, loops, volume, loopName)) return false;
    TraceMusic("play", {{"track", track},
                        {"loops", loops},
                        {"file", platform::SjisToUtf8(name)},
                        {"loopfile", platform::SjisToUtf8(loopName)},
                        {"volume", volume}});
    return true;
}

}  // namespace

int32_t VolumeScale(int32_t volume, int32_t percent) {
    // Linear over −3000..0: VolumeScale(0, 50) = −1500, VolumeScale(−1000, 50) = 50 × 2000 / 100 −
    // 3000 = −2000, and any volume at 0 percent gives −3000.
    return static_cast<int32_t>(static_cast<int64_t>(percent) * (volume + 3000) / 100 - 3000);
}

std::string MusicFileName(int32_t track) {
    if (track < 0 || track > 999) return {};
    char number[8];
    std::snprintf(number, sizeof number, "%03d", static_cast<int>(track));
    return "MUS\\" + g_GameDef.m_soundPrefix + "M" + number + ".ogg";
}

std::string LoopFileName(const std::string& name) {
    std::string out;
    for (char c : name) {
        // An L goes before every dot, so M007.ogg becomes M007L.ogg.
        if (c == '.') out += 'L';
        out += c;
    }
    return out;
}

bool TrackHasLoopPart(int32_t track) {
    return track >= 1 && track < kLoopTableSize;
}

void PlayMusic(int32_t track, int32_t loops, int32_t wait) {
    // Any fade in progress is dropped; the fade calls set their own state after this returns.
    g_MusicFadeState = 0;
    g_MusicHasLoopFile = TrackHasLoopPart(track) ? 1 : 0;
    if (SoundDeferred()) {
        // Only recorded: the end of fast-forwarding starts it when it differs from what plays.
        g_MusicRequested = track;
        g_MusicResumeLoops = loops;
        TraceMusic("deferred", {{"track", track}, {"loops", loops}});
        return;
    }
    Mixer* player = OpenSoundDevice() ? SoundMixer() : nullptr;
    // Track 0 stops the player only when the playing track is also the requested one or nothing is
    // requested; the state is cleared either way.
    if (track == 0) {
        if (player && !MusicOff()) {
            if (g_MusicTrack != 0) {
                if (g_MusicTrack == g_MusicRequested || g_MusicRequested == 0) {
                    g_MusicRequested = 0;
                    StopMusicPlayer();
                    TraceMusic("stop", {{"track", g_MusicTrack}});
                }
            }
            // The stopped track's end notice is taken and dispatched now.
            DrainMusicEndNotices();
        }
        g_MusicTrack = 0;
        g_MusicRequested = 0;
        g_MusicResumeLoops = 0;
        return;
    }
    // The same track keeps playing; only its remaining loop count changes.
    if (track == g_MusicTrack && player) {
        player->SetLoops(kMusicChannel, loops);
        g_MusicLoops = loops;
        return;
    }
    if (MusicOff()) {
        // Remembered, so that switching the music on can start it.
        g_MusicTrack = g_MusicRequested = track;
        g_MusicLoops = g_MusicResumeLoops = loops;
        return;
    }
    if (player && g_MusicTrack != 0) {
        if (g_MusicTrack == g_MusicRequested) {
            g_MusicRequested = 0;
            StopMusicPlayer();
            TraceMusic("stop", {{"track", g_MusicTrack}});
        }
        DrainMusicEndNotices();
    }
    if (!player || !StartTrack(track, loops)) return;
    g_MusicLoops = g_MusicResumeLoops = loops;
    g_MusicTrack = g_MusicRequested = track;
    if (wait != 0) {
        TraceMusic("wait", {{"track", track}});
        // The wait's result is ignored, so only the track's end or the message loop stopping ends
        // it.
        while (g_MusicTrack != 0 && g_RunMessageLoop != 0) {
            TimedWait(0, 200);
            platform::Sys().Sleep(1);
            TimedWait(1, 0);
        }
    }
}

void StopMusic() {
    PlayMusic(0, 0, 0);
}

void DrainMusicEndNotices() {
    if (MusicOff()) return;
    platform::Message m;
    bool musicEnded = false;
    while (!musicEnded) {
        // Each round sleeps 10 ms and takes one end notice. When none is waiting it returns with
        // the state untouched, and notices for other channels are dispatched too while it looks
        // for channel 0's.
        platform::Sys().Sleep(10);
        if (!platform::Sys().TakeInRange(m, WM_DSOUND_END, WM_DSOUND_END)) return;
        musicEnded = m.wParam == kDsoundEndWParam && m.lParam == kMusicChannel;
        DispatchMessage(m);
    }
    g_MusicTrack = g_MusicLoops = g_MusicRequested = g_MusicResumeLoops = 0;
}

void OnMusicEnded() {
    if (g_MusicTrack != 0) TraceMusic("end", {{"track", g_MusicTrack}});
    g_MusicTrack = g_MusicLoops = g_MusicRequested = g_MusicResumeLoops = 0;
}

void OnMusicPass(bool loopPart) {
    if (g_MusicTrack == 0) return;
    const std::string name = MusicFileName(g_MusicTrack);
    TraceMusic("loop", {{"track", g_MusicTrack},
                        {"file", platform::SjisToUtf8(loopPart ? LoopFileName(name) : name)},
                        {"loopPart", loopPart}});
}

void WaitMusicEnd(int32_t key) {
    if (MusicOff() || SoundDeferred() || g_MusicTrack == 0) return;
    TraceMusic("wait", {{"track", g_MusicTrack}, {"key", key}});
    while (g_MusicTrack != 0) {
        TimedWait(0, 200);
        DrainMusicEndNotices();
        if (g_MusicTrack == 0) break;
        // key is the wait kind given to TimedWait; a wait the player cuts short stops the music.
        if (TimedWait(1, static_cast<uint32_t>(key)) != 0) {
            StopMusic();
            break;
        }
        if (g_RunMessageLoop == 0) break;
    }
}

void FadeInMusic(int32_t track, int32_t loops, int32_t wait, int32_t duration) {
    const int32_t kept = Option(OptionKey::VOLUMEMUS);
    // The option is lowered for PlayMusic alone, so the track starts at −3000 and the option is
    // back before the fade target is read.
    SetOptionValue(OptionKey::VOLUMEMUS, kLowestVolume);
    if (g_MusicTrack != 0 && g_MusicTrack != track) StopMusic();
    PlayMusic(track, loops, wait);
    SetOptionValue(OptionKey::VOLUMEMUS, kept);
    TraceMusic("fade", {{"kind", "in"}, {"track", track}, {"duration", duration}});
    // A duration of 2 or more uses the timed fade, as does a missing mixer, whose ticks then do
    // nothing; shorter ones jump up in five quick steps. The fade state is set after PlayMusic,
    // which clears it.
    if (duration * 2 >= 4 || !SoundMixer()) {
        StartTimedFade(-2, duration);
        return;
    }
    QuickSteps(MusicVolume(), {0, 25, 50, 75, 100});
}

void QuickFadeInMusic(int32_t track, int32_t loops, int32_t wait) {
    const int32_t kept = Option(OptionKey::VOLUMEMUS);
    SetOptionValue(OptionKey::VOLUMEMUS, kLowestVolume);
    if (g_MusicTrack != 0 && g_MusicTrack != track) StopMusic();
    PlayMusic(track, loops, wait);
    SetOptionValue(OptionKey::VOLUMEMUS, kept);
    TraceMusic("fade", {{"kind", "quickin"}, {"track", track}});
    // The track is left at −3000 with state 2 for the transition to raise.
    if (g_MusicFadesToTransition != 0 || !SoundMixer()) {
        g_MusicFadeState = 2;
        return;
    }
    QuickSteps(MusicVolume(), {0, 25, 50, 75, 100});
}

void QuickFadeOutMusic() {
    // Zero resume loops counts as no music to fade.
    if (g_MusicResumeLoops == 0) return;
    TraceMusic("fade", {{"kind", "quickout"}, {"track", g_MusicTrack}});
    if (g_MusicFadesToTransition != 0 || !SoundMixer()) {
        g_MusicFadeState = 1;
        return;
    }
    QuickSteps(MusicVolume(), {100, 75, 50, 25, 0});
    StopMusic();
}

void FadeOutMusic(int32_t duration) {
    if (g_MusicResumeLoops == 0) return;
    TraceMusic("fade", {{"kind", "out"}, {"track", g_MusicTrack}, {"duration", duration}});
    if (duration * 2 < 4 && SoundMixer()) {
        QuickSteps(MusicVolume(), {100, 75, 50, 25, 0});
        StopMusic();
        return;
    }
    StartTimedFade(-1, duration);
}

void CrossFadeMusic(int32_t track, int32_t loops, int32_t wait, int32_t outDuration, int32_t inDuration) {
    g_MusicNextTrack = track;
    g_MusicNextLoops = loops;
    g_MusicNextDuration = inDuration;
    // The track is already the one asked for: only the loop counts change, and the next track
    // stays recorded.
    if (track == g_MusicRequested) {
        g_MusicResumeLoops = g_MusicLoops = loops;
        return;
    }
    if (g_MusicResumeLoops != 0) {
        TraceMusic("fade",
                   {{"kind", "cross"}, {"track", g_MusicTrack}, {"next", track}, {"duration", outDuration}});
        if (outDuration * 2 < 4 && SoundMixer()) {
            // A short fade-out happens at once, and the next track starts at the music volume
            // without a fade-in.
            QuickSteps(MusicVolume(), {100, 75, 50, 25, 0});
            ClearPending();
            PlayMusic(track, loops, 0);
            return;
        }
        // The timed fade ends at -7; FinishPendingFades then stops this track and fades the next
        // one in.
        StartTimedFade(-5, outDuration);
        return;
    }
    ClearPending();
    FadeInMusic(track, loops, wait, inDuration);
}

void SoundFadeTick() {
    const uint32_t now = platform::Sys().TimeMs();
    MusicFadeTick(now);
    VseFadeTick(now);
}

void MusicFadeTick(uint32_t now) {
    if (!SoundMixer()) return;
    if (g_MusicFadeState != -1 && g_MusicFadeState != -2 && g_MusicFadeState != -5) return;
    // The signed difference keeps the comparison right when the millisecond clock wraps.
    if (static_cast<int32_t>(now - g_MusicFadeNextTick) <= 0) return;
    g_MusicFadeNextTick = now + 50;
    SetMusicVolume(TimedFadeVolume());
    if (++g_MusicFadeCount < g_MusicFadeSteps) return;
    if (g_MusicFadeState == -1) {
        SetMusicVolume(kVolumeSilent);
        // Silent now; the stop waits for FinishPendingFades.
        g_MusicFadeState = -3;
    } else if (g_MusicFadeState == -5) {
        g_MusicFadeState = -7;
    } else {
        SetMusicVolume(g_MusicFadeTarget);
        g_MusicFadeState = 0;
    }
    ClearFadeSteps();
}

void FinishPendingFades() {
    if (g_MusicFadeState == -3) {
        StopMusic();
    } else if (g_MusicFadeState == -7) {
        if (g_MusicTrack != 0) {
            StopMusic();
            // StopMusic clears the fade state through PlayMusic, so -7 is set again and a later
            // call, finding no track, fades the next one in.
            g_MusicFadeState = -7;
        } else {
            const int32_t track = g_MusicNextTrack, loops = g_MusicNextLoops, duration = g_MusicNextDuration;
            ClearPending();
            g_MusicFadeState = 0;
            FadeInMusic(track, loops, 0, duration);
        }
    }
    FinishPendingVseFade();
}

int32_t TakeOverMusicFade() {
    // 1 is a positive marker for no timed fade to hand over. Otherwise the volume the fade stood
    // at is returned, and -1, -2 and -5 become 1, 2 and 5.
    if (g_MusicFadeState >= 0) return 1;
    const int32_t volume = TimedFadeVolume();
    g_MusicFadeState = -g_MusicFadeState;
    ClearFadeSteps();
    return volume;
}

void TransitionFadeStep(int step, int steps, int32_t start, int32_t last) {
    if (g_MusicFadeState <= 0 || !SoundMixer() || steps <= 0) return;
    int32_t v;
    if (g_MusicFadeState == 1 || g_MusicFadeState == 5) {
        v = VolumeScale(start, (steps - step) * 100 / steps);
        // last at or below 0 is a volume set by an earlier step; a fade-out never raises it and a
        // fade-in never lowers it. With start −1000, 10 steps and step 3, a fade-out asks for
        // VolumeScale(−1000, 70) = −1600.
        if (last <= 0 && v >= last) return;
    } else {
        v = VolumeScale(start, step * 100 / steps);
        if (last <= 0 && last >= v) return;
    }
    SetMusicVolume(v);
}

namespace {
int32_t g_TransitionStartVolume = 0;
int32_t g_TransitionLastVolume = 1;  // positive: nothing set yet
}  // namespace

void BeginTransitionMusicFade() {
    g_TransitionStartVolume = TakeOverMusicFade();
    // A fade handed over without a timed part starts from the full music volume.
    if (g_TransitionStartVolume > 0) g_TransitionStartVolume = MusicVolume();
    g_TransitionLastVolume = 1;
    BeginTransitionVseFade();
}

void StepTransitionMusicFade(int step, int steps) {
    if (g_MusicFadeState <= 0) return;
    TransitionFadeStep(step, steps, g_TransitionStartVolume, g_TransitionLastVolume);
    // Reads back what the channel holds, so a skipped step compares against the volume actually
    // set.
    if (Mixer* mixer = SoundMixer()) g_TransitionLastVolume = mixer->Volume(kMusicChannel);
    StepTransitionVseFade(step, steps);
}

void EndTransitionFade() {
    EndTransitionVseFade();
    if (g_MusicFadeState <= 0) return;
    if (SoundMixer()) {
        if (g_MusicFadeState == 1 || g_MusicFadeState == 5) {
            SetMusicVolume(VolumeScale(MusicVolume(), 0));
            g_MusicFadeState = 0;
            StopMusic();
        } else {
            SetMusicVolume(MusicVolume());
        }
        // A cross-fade's next track is faded in only once the transition ends.
        if (g_MusicNextTrack != 0) {
            const int32_t track = g_MusicNextTrack, loops = g_MusicNextLoops, duration = g_MusicNextDuration;
            ClearPending();
            FadeInMusic(track, loops, 0, duration);
            return;
        }
    }
    if (g_MusicFadeState > 0) g_MusicFadeState = 0;
}

void CancelMusicFadeForVoice() {
    LowerMusicForVoice();
    SilenceVseForVoice();
}

void LowerMusicForVoice() {
    if (!LowersForVoice() || !SoundMixer()) return;
    // A fade-in stops where it is and gives way to the lowered level; a fade-out ends at once by
    // stopping the player.
    if (g_MusicFadeState == 2 || g_MusicFadeState == -2) {
        g_MusicFadeState = 0;
    } else if (g_MusicFadeState == -1 || g_MusicFadeState == -5) {
        g_MusicFadeState = 0;
        StopMusicPlayer();
    }
    g_MusicFadeNextTick = 0;
    g_MusicFadeCount = 0;
    g_MusicLowered = 1;
    SetMusicVolume(VolumeScale(MusicVolume(), Option(OptionKey::VOLUMEDWN)));
    // A cross-fade still waiting on its fade-out starts the next track now, without a fade-in.
    if (g_MusicNextTrack != 0) {
        const int32_t track = g_MusicNextTrack, loops = g_MusicNextLoops;
        ClearPending();
        PlayMusic(track, loops, 0);
    }
}

void RestoreMusicVolume() {
    const int32_t d = VoiceEffectVolume();
    auto pause = [] {
        TimedWait(0, 50);
        TimedWait(1, 0);
    };
    if (g_MusicLowered != 0) {
        g_MusicLowered = 0;
        const int32_t b = MusicVolume();
        const int32_t c = VolumeScale(b, Option(OptionKey::VOLUMEDWN));
        for (int i = 1; i <= 5; ++i) {
            // Five 50 ms steps cover half the way up, then the level jumps to the end: with c =
            // −2000 and b = 0 the music goes −1800, −1600, −1400, −1200, −1000, then 0. The voice
            // effect rises from silence the same way.
            SetMusicVolume(c + i * (b - c) / 10);
            SetVseVolume(i * (d + 10000) / 10 - 10000);
            pause();
        }
        // A voice that started meanwhile keeps both down.
        SetMusicVolume(g_MusicLowered ? c : b);
        SetVseVolume(g_MusicLowered ? kVolumeSilent : d);
        return;
    }
    const int32_t v = VseVolume();
    if (v == d || !SoundMixer()) return;
    for (int i = 1; i <= 5; ++i) {
        // The voice effect moves halfway from its level to d in five steps, then settles at d, or
        // back at v when a voice is playing.
        SetVseVolume(v + i * (d - v) / 10);
        pause();
    }
    SetVseVolume(IsVoicePlaying() ? v : d);
}

std::string MusicFadeName() {
    // Names each fade state; an unknown value comes out as its number.
    switch (g_MusicFadeState) {
        case 0:
            return "none";
        case -1:
            return "out";
        case -2:
            return "in";
        case -5:
            return "cross-out";
        case -3:
            return "stop-pending";
        case -7:
            return "cross-pending";
        case 1:
        case 5:
            return "out-with-transition";
        case 2:
            return "in-with-transition";
        default:
            return std::to_string(g_MusicFadeState);
    }
}

void ResetMusicChannel() {
    // Clears all per-game music state, including a pending cross-fade track.
    g_MusicTrack = g_MusicRequested = g_MusicLoops = g_MusicResumeLoops = 0;
    g_MusicHasLoopFile = g_MusicLowered = 0;
    g_MusicFadeState = g_MusicFadeSteps = g_MusicFadeCount = 0;
    g_MusicFadeTarget = 0;
    g_MusicFadeNextTick = 0;
    ClearPending();
    g_MusicFadesToTransition = 0;
}

}  // namespace tsumugi
