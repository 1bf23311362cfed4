#include "sound/RandomVoice.h"

#include <cstdio>

#include "core/GameDefinition.h"
#include "core/Settings.h"
#include "core/ShellServices.h"
#include "core/ShellState.h"
#include "platform/ShiftJis.h"
#include "platform/Trace.h"
#include "sound/ChannelRequest.h"
#include "sound/Mixer.h"
#include "sound/MusicChannel.h"
#include "sound/SoundDevice.h"
#include "sound/SoundEffects.h"

namespace tsumugi {
namespace {

// What the previous request left: kinds other than 1..3 play these again.
RandomVoicePick g_RandomVoiceLast;

// The effect number a random or system voice holds the effect channel with while it plays.
constexpr int32_t kRandomVoiceEffect = 99;

}  // namespace

RandomVoicePick PickRandomVoice(int32_t kind) {
    RandomVoicePick pick = g_RandomVoiceLast;
    if (kind == 1 || kind == 2) {
        pick.a = Random(4) + 1;
        pick.b = 0;
        pick.c = kind;
    } else if (kind == 3) {
        pick.a = Random(3) + 1;
        if (Random(7) != 0) {
            pick.b = 1;
            pick.c = Random(2) + 2;
        } else {
            pick.a = 0;
            pick.b = 1;
            pick.c = 0;
        }
    }
    // Kind 3's A is not kept for the kinds that replay; B and C are always the latest.
    if (kind != 3) g_RandomVoiceLast.a = pick.a;
    g_RandomVoiceLast.b = pick.b;
    g_RandomVoiceLast.c = pick.c;
    return pick;
}

std::string RandomVoiceFileName(const RandomVoicePick& pick) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%01d%02d%02d", static_cast<int>(pick.a % 10),
                  static_cast<int>(pick.b % 100), static_cast<int>(pick.c % 100));
    return "VoiceS\\" + g_GameDef.m_sysVoicePrefix + digits + ".wav";
}

void PlayRandomVoice(int32_t kind, int32_t key) {
    const RandomVoicePick pick = PickRandomVoice(kind);
    const std::string name = RandomVoiceFileName(pick);
    const bool voicesOff = Option(OptionKey::VOICE) != 0;
    platform::trace::Emit(
        "voice",
        {{"what", "random"}, {"kind", kind}, {"file", platform::SjisToUtf8(name)}, {"played", !voicesOff}});
    if (voicesOff) {
        // The pause a line without words would have taken.
        if (pick.c == 0) {
            TimedWait(0, 1000);
            TimedWait(1, key != 0 ? 1 : 0);
        }
        return;
    }
    // Effects are switched on for the call: the line is a voice, not an effect.
    const int32_t keptSe = Option(OptionKey::SE);
    SetOptionValue(OptionKey::SE, 0);
    if (g_SeCurrent != 0) StopSe();
    const int32_t volume = VolumeScale(Option(OptionKey::VOLUMESND), Option(OptionKey::VOLUMEALL));
    if (PlayOnChannel(kSeChannel, name, 1, volume)) {
        g_SeCurrent = kRandomVoiceEffect;
        g_SeLoops = 1;
        while (g_SeCurrent != 0 && g_RunMessageLoop != 0) {
            TimedWait(0, 100);
            if (TimedWait(1, key != 0 ? 1 : 0) != 0) {
                StopSe();
                break;
            }
        }
    }
    SetOptionValue(OptionKey::SE, keptSe);
}

void ResetRandomVoice() {
    g_RandomVoiceLast = RandomVoicePick{};
}

}  // namespace tsumugi
