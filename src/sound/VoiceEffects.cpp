/*
 * Drives the voice-effect channel through globals shared with the fade timer and the transition
 * hooks. PlayVse stops any current effect, draining its end notices, then starts the numbered
 * file; it only records the request while fast-forwarding and starts the file silent under a
 * voice. A timed fade keeps its progress in g_VseFadeState: -2 for a fade in, -1 for a fade out,
 * -5 for a cross-fade out. VseFadeTick moves the volume every 50 ms, and on completion turns -1
 * into -3 and -5 into -7. FinishPendingVseFade then turns -3 into a stop and -7 into the pending
 * fade-in. BeginTransitionVseFade flips a negative state positive, so the transition step and end
 * functions own the volume until EndTransitionVseFade.
 */
#include "sound/VoiceEffects.h"

#include <cstdio>
#include <initializer_list>

#include "core/GameDefinition.h"
#include "core/Settings.h"
#include "core/ShellHooks.h"
#include "platform/Platform.h"
#include "platform/ShiftJis.h"
#include "platform/Trace.h"
#include "sound/ChannelRequest.h"
#include "sound/FastForwardSound.h"
#include "sound/MusicChannel.h"
#include "sound/SoundDevice.h"
#include "sound/SoundTimer.h"
#include "sound/VoiceEntry.h"

namespace tsumugi {

// Current is what the channel plays; Requested is what the scenario last asked for, and the two
// differ while fast-forwarding holds back the start.
int32_t g_VseCurrent = 0, g_VseLoops = 0, g_VseRequested = 0, g_VseRequestedLoops = 0;
int32_t g_VseFadeState = 0, g_VseFadeSteps = 0, g_VseFadeCount = 0, g_VseFadeTarget = 0;
uint32_t g_VseFadeNextTick = 0;
// The effect that a cross-fade brings in once the old effect has faded out; zero when none is
// pending.
int32_t g_VseNextNumber = 0, g_VseNextLoops = 0, g_VseNextDuration = 0;

namespace {

// The volume option is forced to this level while a fade-in starts, so the effect opens near
// silent.
constexpr int32_t kLowestEffectVolume = -3000;
int32_t g_TransitionStart = 0;
// The value 1 means no transition step has set a volume yet, because the step functions compare a
// set volume with <= 0.
int32_t g_TransitionLast = 1;
bool g_VseStopping = false;  // the notice of a stopped voice effect is not its end

void TraceVse(const char* what, nlohmann::ordered_json fields) {
    nlohmann::ordered_json line = {{"what", what}};
    line.update(fields);
    platform::trace::Emit("vse", line);
}

// The stop is marked before it is made, so OnVseEnded does not trace the end notice it causes as a
// natural end.
void StopPlayer() {
    if (Mixer* mixer = SoundMixer()) {
        g_VseStopping = true;
        mixer->Stop(kVseChannel);
    }
}

void ClearSteps() {
    g_VseFadeTarget = kVolumeSilent;
    g_VseFadeNextTick = static_cast<uint32_t>(-1);
    g_VseFadeSteps = 0;
    g_VseFadeCount = 0;
}

void ClearPendingEffectFade() {
    g_VseNextNumber = g_VseNextLoops = g_VseNextDuration = 0;
}

void StartEffectFade(int32_t state, int32_t duration) {
    // Each step lasts 50 ms, so a duration of 10 gives 20 steps taking 1000 ms, i.e. duration ×
    // 100 ms.
    g_VseFadeSteps = duration * 100 / 50;
    // The target comes from the options at the start, so moving a slider later does not change a
    // running fade.
    g_VseFadeTarget = VoiceEffectVolume();
    g_VseFadeNextTick = platform::Sys().TimeMs() + 50;
    g_VseFadeCount = 0;
    g_VseFadeState = state;
    ArmSoundTimer();
}

// A fade in (-2) rises as count/steps of the target; a fade out and a cross-fade out fall as
// (steps-count)/steps. With zero steps the fade in jumps to the target and the others sit at
// -3000. At count 5 of 20, a fade in gives 25 % and a fade out 75 %.
int32_t EffectFadeVolume() {
    if (g_VseFadeState == -2)
        return g_VseFadeSteps == 0 ? g_VseFadeTarget
                                   : VolumeScale(g_VseFadeTarget, g_VseFadeCount * 100 / g_VseFadeSteps);
    return g_VseFadeSteps == 0
               ? kLowestEffectVolume
               : VolumeScale(g_VseFadeTarget, (g_VseFadeSteps - g_VseFadeCount) * 100 / g_VseFadeSteps);
}

// Sets each percentage in turn without waiting. Used for fades shorter than four 50 ms steps, i.e.
// a duration below 2.
void QuickEffectSteps(int32_t target, std::initializer_list<int32_t> percents) {
    for (int32_t p : percents)
        SetVseVolume(VolumeScale(target, p));
}

}  // namespace

std::string VoiceEffectFileName(int32_t number) {
    // Numbers outside 0..999, including negative ones, give an empty name, which PlayVse reports
    // as a warning. Number 7 gives "V007".
    if (number < 0 || number > 999) return {};
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03d", static_cast<int>(number));
    return "VSE\\" + g_GameDef.m_soundPrefix + "V" + digits + ".OGG";
}

bool VoiceEffectsOff() {
    return Option(OptionKey::VOLUMEVSE, 1) != 0;
}

int32_t VoiceEffectVolume() {
    return VolumeScale(Option(OptionKey::VOLUMEVSE), Option(OptionKey::VOLUMEALL));
}

void SetVseVolume(int32_t volume) {
    if (Mixer* mixer = SoundMixer()) mixer->SetVolume(kVseChannel, volume);
}

int32_t VseVolume() {
    Mixer* mixer = SoundMixer();
    return mixer ? mixer->Volume(kVseChannel) : kVolumeSilent;
}

void StopVse() {
    // End notices are drained only when an effect was playing and a mixer exists; the state is
    // cleared in every case.
    if (g_VseCurrent != 0 && SoundMixer()) {
        TraceVse("stop", {{"number", g_VseCurrent}});
        StopPlayer();
        DrainVseEndNotices();
    }
    g_VseFadeState = 0;
    ClearSteps();
    g_VseCurrent = g_VseRequested = 0;
    g_VseLoops = g_VseRequestedLoops = 0;
}

void PlayVse(int32_t number, int32_t loops) {
    g_VseFadeState = 0;
    // With effects off, or with the same effect already playing, only the numbers are recorded; a
    // repeated request does not restart the effect.
    if (VoiceEffectsOff() || (number == g_VseCurrent && number != 0)) {
        g_VseCurrent = g_VseRequested = number;
        g_VseLoops = g_VseRequestedLoops = loops;
        return;
    }
    // The device is opened even when the start is held back, so that a held-back stop can still
    // reach the mixer.
    Mixer* mixer = OpenSoundDevice() ? SoundMixer() : nullptr;
    if (SoundDeferred()) {
        // Only recorded; a stop is carried out at once.  The end of fast-forwarding starts the request.
        if (number == 0 && mixer && g_VseCurrent != 0) {
            TraceVse("stop", {{"number", g_VseCurrent}});
            StopPlayer();
            DrainVseEndNotices();
        }
        g_VseRequested = number;
        g_VseRequestedLoops = loops;
        TraceVse("deferred", {{"number", number}, {"loops", loops}});
        return;
    }
    // Without a device the request is dropped and the old numbers are kept.
    if (!mixer) return;
    if (g_VseCurrent != 0) {
        TraceVse("stop", {{"number", g_VseCurrent}});
        StopPlayer();
        DrainVseEndNotices();
    }
    g_VseCurrent = g_VseRequested = number;
    g_VseLoops = g_VseRequestedLoops = loops;
    // Number 0 is a stop: the old effect was already stopped above, so only the loop counts are
    // cleared.
    if (number == 0) {
        g_VseLoops = g_VseRequestedLoops = 0;
        return;
    }
    const std::string name = VoiceEffectFileName(number);
    int32_t volume = VoiceEffectVolume();
    if (IsVoicePlaying()) {
        // Silent under the voice; the music's rise at the voice's end brings it up.
        volume = kVolumeSilent;
        g_MusicLowered = 1;
    }
    if (name.empty() || !PlayOnChannel(kVseChannel, name, loops, volume)) {
        if (name.empty())
            SoundWarning("voice effect", std::to_string(number), "the number has more than three digits");
        g_VseCurrent = g_VseLoops = 0;
        return;
    }
    TraceVse(
        "play",
        {{"number", number}, {"loops", loops}, {"file", platform::SjisToUtf8(name)}, {"volume", volume}});
}

void FadeInVse(int32_t number, int32_t loops, int32_t, int32_t duration) {
    // The option volume is lowered to -3000 around PlayVse so the effect starts near silent. The
    // user's value is restored before the fade reads its target.
    const int32_t kept = Option(OptionKey::VOLUMEVSE);
    SetOptionValue(OptionKey::VOLUMEVSE, kLowestEffectVolume);
    // A different effect is stopped first. The same number falls into PlayVse's repeat case and
    // keeps playing.
    if (g_VseCurrent != 0 && g_VseCurrent != number) PlayVse(0, 0);
    PlayVse(number, loops);
    SetOptionValue(OptionKey::VOLUMEVSE, kept);
    TraceVse("fade", {{"kind", "in"}, {"number", number}, {"duration", duration}});
    // A fade of four or more 50 ms steps, or any fade when no mixer exists, uses the timer instead
    // of quick steps.
    if (duration * 100 / 50 >= 4 || !SoundMixer()) {
        StartEffectFade(-2, duration);
        return;
    }
    QuickEffectSteps(VoiceEffectVolume(), {0, 25, 50, 75, 100});
}

void FadeOutVse(int32_t duration) {
    // Returns when g_VseRequestedLoops is zero, which every stop leaves behind.
    if (g_VseRequestedLoops == 0) return;
    TraceVse("fade", {{"kind", "out"}, {"number", g_VseCurrent}, {"duration", duration}});
    // Under a voice the effect is already silent, so it is stopped outright instead of faded.
    if (IsVoicePlaying()) {
        PlayVse(0, 0);
        return;
    }
    if (duration * 100 / 50 < 4 && SoundMixer()) {
        QuickEffectSteps(VoiceEffectVolume(), {100, 75, 50, 25, 0});
        PlayVse(0, 0);
        return;
    }
    StartEffectFade(-1, duration);
}

void CrossFadeVse(int32_t number, int32_t loops, int32_t wait, int32_t outDuration, int32_t inDuration) {
    // The incoming effect is kept so that FinishPendingVseFade or EndTransitionVseFade can start
    // it after the fade-out.
    g_VseNextNumber = number;
    g_VseNextLoops = loops;
    g_VseNextDuration = inDuration;
    // Asking again for the effect already requested only updates its loop count.
    if (number == g_VseRequested) {
        g_VseRequestedLoops = g_VseLoops = loops;
        return;
    }
    if (IsVoicePlaying()) {
        ClearPendingEffectFade();
        PlayVse(number, loops);
        return;
    }
    // An effect is playing, so it fades out under state -5; the tick's -7 later brings the stored
    // effect in.
    if (g_VseRequestedLoops != 0) {
        TraceVse("fade",
                 {{"kind", "cross"}, {"number", g_VseCurrent}, {"next", number}, {"duration", outDuration}});
        StartEffectFade(-5, outDuration);
        return;
    }
    // There is nothing to fade out, so the new effect fades in at once.
    ClearPendingEffectFade();
    FadeInVse(number, loops, wait, inDuration);
}

void DrainVseEndNotices() {
    // With effects off, PlayVse never starts the channel, so no notice is waited for; the numbers
    // are left as they are.
    if (VoiceEffectsOff()) return;
    platform::Message m;
    bool ended = false;
    // Polls every 10 ms and dispatches each end notice it takes. It stops when the notice from
    // this channel with kDsoundEndWParam arrives, or when no notice is queued.
    while (!ended) {
        platform::Sys().Sleep(10);
        if (!platform::Sys().TakeInRange(m, WM_DSOUND_END, WM_DSOUND_END)) break;
        ended = m.wParam == kDsoundEndWParam && m.lParam == kVseChannel;
        DispatchMessage(m);
    }
    // These are also cleared here for the case where the loop gave up before this channel's notice
    // came.
    g_VseStopping = false;
    g_VseCurrent = g_VseLoops = g_VseRequested = g_VseRequestedLoops = 0;
}

void VseFadeTick(uint32_t now) {
    if (!SoundMixer()) return;
    if (g_VseFadeState != -1 && g_VseFadeState != -2 && g_VseFadeState != -5) return;
    // The signed difference keeps the comparison correct across the 32-bit millisecond wraparound;
    // nothing happens until the scheduled tick has passed.
    if (static_cast<int32_t>(now - g_VseFadeNextTick) <= 0) return;
    g_VseFadeNextTick = now + 50;
    SetVseVolume(EffectFadeVolume());
    // After the last step, a fade out ends silent at -3 and a cross-fade ends at -7, both waiting
    // for FinishPendingVseFade. A fade in lands exactly on its target and ends.
    if (++g_VseFadeCount < g_VseFadeSteps) return;
    if (g_VseFadeState == -1) {
        SetVseVolume(kVolumeSilent);
        g_VseFadeState = -3;
    } else if (g_VseFadeState == -5) {
        g_VseFadeState = -7;
    } else {
        SetVseVolume(g_VseFadeTarget);
        g_VseFadeState = 0;
    }
    ClearSteps();
}

void FinishPendingVseFade() {
    // State -3: the finished fade-out now stops the effect, and PlayVse resets the state to 0.
    if (g_VseFadeState == -3) {
        PlayVse(0, 0);
    } else if (g_VseFadeState == -7) {
        // State -7 with an effect still playing: the effect is stopped and -7 is restored after
        // PlayVse cleared it, so a later call starts the fade-in.
        if (g_VseCurrent != 0) {
            PlayVse(0, 0);
            g_VseFadeState = -7;
        } else {
            const int32_t number = g_VseNextNumber, loops = g_VseNextLoops, duration = g_VseNextDuration;
            ClearPendingEffectFade();
            g_VseFadeState = 0;
            FadeInVse(number, loops, 0, duration);
        }
    }
}

void BeginTransitionVseFade() {
    // Without a timed fade, the transition starts from the option volume. A timed fade hands over
    // its current volume, and its negative state becomes positive for the step and end functions
    // to read.
    if (g_VseFadeState >= 0) {
        g_TransitionStart = VoiceEffectVolume();
    } else {
        g_TransitionStart = EffectFadeVolume();
        g_VseFadeState = -g_VseFadeState;
        ClearSteps();
    }
    g_TransitionLast = 1;
}

void StepTransitionVseFade(int step, int steps) {
    if (g_VseFadeState <= 0 || !SoundMixer() || steps <= 0) return;
    int32_t v;
    // States 1 and 5 fall from the start volume toward 0 %; the others rise toward 100 % of it. At
    // step 3 of 10, a fall gives 70 %.
    if (g_VseFadeState == 1 || g_VseFadeState == 5) {
        v = VolumeScale(g_TransitionStart, (steps - step) * 100 / steps);
        // A fall skips any step that would not lower the volume below the last one set, and a rise
        // does the mirror check, so the channel never moves backwards.
        if (g_TransitionLast <= 0 && v >= g_TransitionLast) return;
    } else {
        v = VolumeScale(g_TransitionStart, step * 100 / steps);
        if (g_TransitionLast <= 0 && g_TransitionLast >= v) return;
    }
    SetVseVolume(v);
    g_TransitionLast = v;
}

void EndTransitionVseFade() {
    if (g_VseFadeState <= 0) return;
    if (g_VseFadeState == 1 || g_VseFadeState == 5) {
        // A falling fade ends silent and stops its effect. The state is cleared after the if/else,
        // which covers the rising case.
        SetVseVolume(VolumeScale(VoiceEffectVolume(), 0));
        g_VseFadeState = 0;
        PlayVse(0, 0);
    } else {
        SetVseVolume(VoiceEffectVolume());
    }
    g_VseFadeState = 0;
    // A cross-fade cut short by the transition still brings in its next effect.
    if (g_VseNextNumber != 0) {
        const int32_t number = g_VseNextNumber, loops = g_VseNextLoops, duration = g_VseNextDuration;
        ClearPendingEffectFade();
        FadeInVse(number, loops, 0, duration);
    }
}

void SilenceVseForVoice() {
    // A fade in simply stops where it is; a fade out or a cross-fade out stops its effect, because
    // the voice would silence it anyway.
    if (g_VseFadeState == 2 || g_VseFadeState == -2) {
        g_VseFadeState = 0;
    } else if (g_VseFadeState == -1 || g_VseFadeState == -5) {
        g_VseFadeState = 0;
        PlayVse(0, 0);
    }
    if (SoundMixer()) {
        SetVseVolume(kVolumeSilent);
        if (g_VseCurrent != 0) TraceVse("duck", {{"number", g_VseCurrent}});
    }
}

void OnVseEnded() {
    // A stop made through StopPlayer is not traced as an end.
    if (g_VseCurrent != 0 && !g_VseStopping) TraceVse("end", {{"number", g_VseCurrent}});
    g_VseStopping = false;
    g_VseCurrent = g_VseLoops = g_VseRequested = g_VseRequestedLoops = 0;
}

// Only the bookkeeping is cleared; the mixer is not touched.
void ResetVoiceEffects() {
    g_VseCurrent = g_VseLoops = g_VseRequested = g_VseRequestedLoops = 0;
    g_VseFadeState = g_VseFadeSteps = g_VseFadeCount = g_VseFadeTarget = 0;
    g_VseFadeNextTick = 0;
    ClearPendingEffectFade();
    g_VseStopping = false;
}

}  // namespace tsumugi
