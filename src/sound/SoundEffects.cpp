/*
 * Plays numbered effects on the effect channel through PlayOnChannel and tracks the current one in
 * g_SeCurrent and g_SeLoops, which the end notice (OnSeEnded) clears. Before a new effect starts,
 * the current one is stopped and TimedWait is pumped until that notice arrives or about 800 ms
 * pass. g_SeStopping marks that window so a stop's notice is not traced as a natural end. A
 * separate four-slot queue holds file names; PlayQueuedSe only starts slot 0 and leaves the
 * current-effect state untouched.
 */
#include "sound/SoundEffects.h"

#include <array>
#include <cstdio>

#include "core/GameDefinition.h"
#include "core/Settings.h"
#include "core/ShellServices.h"
#include "core/ShellState.h"
#include "platform/Platform.h"
#include "platform/ShiftJis.h"
#include "platform/Trace.h"
#include "sound/ChannelRequest.h"
#include "sound/FastForwardSound.h"
#include "sound/MusicChannel.h"
#include "sound/SoundDevice.h"

namespace tsumugi {

int32_t g_SeCurrent = 0;
int32_t g_SeLoops = 0;

namespace {

struct QueuedEffect {
    std::string file;
    int32_t loops = 0;
};
constexpr size_t kSeQueueSize = 4;
std::array<QueuedEffect, kSeQueueSize> g_SeQueue;
size_t g_SeQueueCount = 0;
bool g_SeStopping = false;  // the notice of a stopped effect is not its end

// The option SE is 0 when effects are on, so any non-zero value turns them off.
bool EffectsOff() {
    return Option(OptionKey::SE) != 0;
}
int32_t EffectVolume() {
    return VolumeScale(Option(OptionKey::VOLUMESND), Option(OptionKey::VOLUMEALL));
}

void TraceSe(const char* what, nlohmann::ordered_json fields) {
    nlohmann::ordered_json line = {{"what", what}};
    line.update(fields);
    platform::trace::Emit("se", line);
}

// Waits at most about 800 ms for the stopped effect's notice.
void WaitSeStop() {
    if (EffectsOff()) return;
    // The loop ends once g_SeCurrent becomes 0, which OnSeEnded does; after 80 rounds of 10 ms it
    // is zeroed here so that a notice that never comes cannot keep the caller waiting.
    for (int waited = 0; g_SeCurrent != 0; waited += 10) {
        if (waited >= 800) {
            g_SeCurrent = 0;
            break;
        }
        TimedWait(0, 10);
        TimedWait(1, 0);
    }
}

}  // namespace

std::string SoundEffectFileName(int32_t number) {
    // Negative numbers also give ""; for example, 7 gives "SND\<prefix>W007.wav".
    if (number < 0 || number > 999) return {};
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03d", static_cast<int>(number));
    return "SND\\" + g_GameDef.m_soundPrefix + "W" + digits + ".wav";
}

namespace {
// Stops the effect in play, if effects are on, and waits until the mixer has let it go.
void StopSoundingSe(Mixer* mixer) {
    // Also does nothing with no mixer or with effects off; callers zero the state themselves
    // afterwards.
    if (!mixer || g_SeCurrent == 0 || EffectsOff()) return;
    TraceSe("stop", {{"number", g_SeCurrent}});
    g_SeStopping = true;
    mixer->Stop(kSeChannel);
    WaitSeStop();
    g_SeStopping = false;
}
}  // namespace

void PlaySe(int32_t number, int32_t loops, int32_t wait) {
    Mixer* mixer = OpenSoundDevice() ? SoundMixer() : nullptr;
    // Number 0 is the stop request; the state is cleared even when no mixer exists.
    if (number == 0) {
        StopSoundingSe(mixer);
        g_SeCurrent = g_SeLoops = 0;
        return;
    }
    if (g_ScriptBusy != 0 && SoundDeferred()) {
        // Fast-forwarding: the current effect stops and only an endless one starts (it would be heard
        // for long after the skip).
        StopSoundingSe(mixer);
        if (loops != kEndlessLoops) {
            g_SeCurrent = g_SeLoops = 0;
            TraceSe("deferred", {{"number", number}, {"loops", loops}});
            return;
        }
    }
    if (EffectsOff()) {
        // An endless effect is remembered, so that switching effects on can start it.
        g_SeCurrent = loops == kEndlessLoops ? number : 0;
        g_SeLoops = loops == kEndlessLoops ? kEndlessLoops : 0;
        return;
    }
    if (!mixer) return;
    // This stop must finish before g_SeCurrent takes the new number, or the old effect's late end
    // notice would zero the new effect's state.
    if (g_SeCurrent != 0) {
        g_SeStopping = true;
        mixer->Stop(kSeChannel);
        WaitSeStop();
        g_SeStopping = false;
    }
    const std::string name = SoundEffectFileName(number);
    // The number is checked only after the stop, so an out-of-range request still silences the
    // current effect.
    if (name.empty()) {
        SoundWarning("effect", "number " + std::to_string(number), "the number has more than three digits");
        return;
    }
    // If the play fails, g_SeCurrent stays 0 from the stop above, and no effect is recorded.
    if (!PlayOnChannel(kSeChannel, name, loops, EffectVolume())) return;
    g_SeCurrent = number;
    g_SeLoops = loops;
    TraceSe("play", {{"number", number}, {"loops", loops}, {"file", platform::SjisToUtf8(name)}});
    // No waiting while sound is deferred; the loop also stops when g_RunMessageLoop turns 0.
    if (wait == 0 || SoundDeferred()) return;
    while (g_SeCurrent != 0 && g_RunMessageLoop != 0) {
        TimedWait(0, 200);
        platform::Sys().Sleep(1);
        TimedWait(1, 0);
    }
}

void StopSe() {
    PlaySe(0, 0, 0);
}

void ClearSeQueue() {
    g_SeQueue = {};
    g_SeQueueCount = 0;
}

void QueueSe(int32_t number, int32_t loops) {
    // A fifth request and any later one are dropped; only ClearSeQueue makes room again.
    if (g_SeQueueCount >= kSeQueueSize) return;
    // An out-of-range number is queued as an empty name; while it is first, PlayQueuedSe does
    // nothing.
    g_SeQueue[g_SeQueueCount++] = QueuedEffect{SoundEffectFileName(number), loops};
}

void PlayQueuedSe() {
    if (g_SeQueueCount == 0 || g_SeQueue[0].file.empty()) return;
    if (!OpenSoundDevice()) return;
    // Slot 0 is never removed here, so repeated calls replay the same queued effect.
    if (PlayOnChannel(kSeChannel, g_SeQueue[0].file, g_SeQueue[0].loops, EffectVolume()))
        TraceSe("play", {{"queued", true},
                         {"loops", g_SeQueue[0].loops},
                         {"file", platform::SjisToUtf8(g_SeQueue[0].file)}});
}

void OnSeEnded() {
    // A stopped effect was already traced as "stop" by StopSoundingSe, so only natural ends are
    // traced here.
    if (g_SeCurrent != 0 && !g_SeStopping) TraceSe("end", {{"number", g_SeCurrent}});
    g_SeCurrent = g_SeLoops = 0;
}

void ResetSoundEffects() {
    g_SeCurrent = g_SeLoops = 0;
    ClearSeQueue();
    g_SeStopping = false;
}

}  // namespace tsumugi
