// The scenario's sound instructions: music (play, wait, quick and timed fades, cross-fades), the
// overrides of the OVERLAP and BGM options, the timed sound wait, and the CD-audio wait, which has
// nothing to wait for (no CD device is ever open).
#include <cstdint>

#include "core/MessageMode.h"
#include "core/ScenarioState.h"
#include "core/Settings.h"
#include "core/ShellServices.h"
#include "core/WaitState.h"
#include "platform/Platform.h"
#include "platform/Trace.h"
#include "script/OpcodeDispatch.h"
#include "script/opcodes/OpcodeFamilies.h"
#include "sound/MusicChannel.h"

namespace tsumugi {
namespace {

uint32_t g_SoundDeadline = 0;

int32_t Signed(uint16_t word) {
    return static_cast<int16_t>(word);
}

OpcodeResult Music(const Instruction& ins) {
    const int32_t track = ins.ops.Word(0), loops = ins.ops.Word(1), wait = ins.ops.Word(2);
    if (!FastForwardHolds() && g_MusicTrack != 0 && g_MusicTrack != track) StopMusic();
    PlayMusic(track, loops, wait);
    return OpcodeResult::Continue;
}

OpcodeResult MusicWait(const Instruction& ins) {
    if (Option(OptionKey::BGM) == 2 || (FastForwardHolds() && g_MessageMode > 0) || g_MusicTrack == 0)
        return OpcodeResult::Continue;
    WaitMusicEnd(ins.ops.Word(0));
    return OpcodeResult::Continue;
}

OpcodeResult MusicQuickIn(const Instruction& ins) {
    const int32_t track = ins.ops.Word(0), loops = ins.ops.Word(1), wait = ins.ops.Word(2);
    if (FastForwardHolds())
        PlayMusic(track, loops, wait);
    else
        QuickFadeInMusic(track, loops, wait);
    return OpcodeResult::Continue;
}

OpcodeResult MusicQuickOut(const Instruction&) {
    if (g_MusicResumeLoops == 0) return OpcodeResult::Continue;
    if (FastForwardHolds())
        StopMusic();
    else
        QuickFadeOutMusic();
    return OpcodeResult::Continue;
}

OpcodeResult MusicFadeIn(const Instruction& ins) {
    const int32_t track = ins.ops.Word(0), loops = ins.ops.Word(1), wait = ins.ops.Word(2);
    if (track == g_MusicRequested) {
        g_MusicResumeLoops = g_MusicLoops = loops;
    } else if (FastForwardHolds()) {
        PlayMusic(track, loops, wait);
    } else {
        FadeInMusic(track, loops, wait, ins.ops.Word(3));
    }
    return OpcodeResult::Continue;
}

OpcodeResult MusicFadeOut(const Instruction& ins) {
    if (FastForwardHolds())
        StopMusic();
    else
        FadeOutMusic(ins.ops.Word(0));
    return OpcodeResult::Continue;
}

OpcodeResult MusicCrossFade(const Instruction& ins) {
    const int32_t track = ins.ops.Word(0), loops = ins.ops.Word(1), wait = ins.ops.Word(2);
    if (FastForwardHolds()) {
        if (track != g_MusicRequested) PlayMusic(track, loops, 0);
        return OpcodeResult::Continue;
    }
    CrossFadeMusic(track, loops, wait, ins.ops.Word(3), ins.ops.Word(4));
    return OpcodeResult::Continue;
}

// OVERLAP for a while: 255 puts the kept value back.
OpcodeResult OverlapOverride(const Instruction& ins) {
    const uint16_t value = ins.ops.Word(0);
    if (value == 255) {
        SetOptionValue(OptionKey::OVERLAP, static_cast<int8_t>(g_OptionMemory));
        g_OptionMemory = 0;
    } else {
        g_OptionMemory = static_cast<uint8_t>(Option(OptionKey::OVERLAP) & 0xFF);
        SetOptionValue(OptionKey::OVERLAP, value);
    }
    return OpcodeResult::Continue;
}

// BGM for a while: 255 puts the kept value back and leaves 99 in the memory.
OpcodeResult BgmOverride(const Instruction& ins) {
    const uint16_t value = ins.ops.Word(0);
    if (value == 255) {
        SetOptionValue(OptionKey::BGM, static_cast<int8_t>(g_BgmMemory));
        g_BgmMemory = 99;
    } else {
        g_BgmMemory = static_cast<uint8_t>(Option(OptionKey::BGM) & 0xFF);
        SetOptionValue(OptionKey::BGM, value);
    }
    return OpcodeResult::Continue;
}

// Mode ≠ 0 arms the sound deadline a × 100 ms ahead; mode 0 lets fades run until it has passed or the
// player changed the waiting state, then applies what a finished fade left pending.
OpcodeResult SoundWait(const Instruction& ins) {
    const uint16_t mode = ins.ops.Word(0), a = ins.ops.Word(1);
    auto& sys = platform::Sys();
    if (mode != 0) {
        g_SoundDeadline = sys.TimeMs() + a * 100u;
        return OpcodeResult::Continue;
    }
    const int32_t kept = g_WaitState;
    g_WaitState = a;
    if (a <= 127) {
        do {
            SoundFadeTick();
            PumpMessages();
            sys.WaitForMessage(1);
        } while (static_cast<int32_t>(sys.TimeMs() - g_SoundDeadline) < 0 && g_WaitState == Signed(a));
    }
    FinishPendingFades();
    g_WaitState = kept;
    return OpcodeResult::Continue;
}

// The CD track wait: no CD device is open, so it ends at once, unbroken (the variable keeps its value).
OpcodeResult CdWait(const Instruction&) {
    platform::trace::Emit("cd", {{"what", "wait"}});
    return OpcodeResult::Continue;
}

}  // namespace

void RegisterSoundOpcodes(OpcodeHandlerTable& table) {
    table.Add(22, Music);
    table.Add(87, Music);
    table.Add(23, MusicWait);
    table.Add(24, MusicQuickIn);
    table.Add(25, MusicQuickOut);
    table.Add(26, MusicFadeIn);
    table.Add(27, MusicFadeOut);
    table.Add(28, MusicCrossFade);
    table.Add(29, OverlapOverride);
    table.Add(89, BgmOverride);
    table.Add(165, SoundWait);
    table.Add(9, CdWait);
}

}  // namespace tsumugi
