// The scenario's sound instructions: music (play, wait, quick and timed fades, cross-fades), sound
// effects and their queue, voice effects and their fades, the voice wait, the overrides of the
// OVERLAP, BGM, SE and VOICE options, the timed sound wait, and the CD-audio wait, which has nothing to
// wait for (no CD device is ever open); the per-character voice settings, system voices and random
// voices.
#include <cstdint>

#include "core/MessageMode.h"
#include "core/ScenarioState.h"
#include "core/ScriptState.h"
#include "core/Settings.h"
#include "core/ShellServices.h"
#include "core/WaitState.h"
#include "platform/Platform.h"
#include "platform/Trace.h"
#include "script/OpcodeDispatch.h"
#include "script/opcodes/OpcodeFamilies.h"
#include "sound/CharacterVoiceSettings.h"
#include "sound/MusicChannel.h"
#include "sound/RandomVoice.h"
#include "sound/SoundEffects.h"
#include "sound/SystemVoice.h"
#include "sound/VoiceEffects.h"
#include "sound/VoiceEntry.h"
#include "text/MessageWindow.h"
#include "text/MessageWindowDrawable.h"
#include "text/PageText.h"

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

// An option overridden for a while: 255 puts the kept value back and leaves `emptied` in the memory;
// any other value keeps the option's low byte and takes the value.
template <OptionKey Key, uint8_t* Memory, uint8_t Emptied>
OpcodeResult OptionOverride(const Instruction& ins) {
    const uint16_t value = ins.ops.Word(0);
    if (value == 255) {
        SetOptionValue(Key, static_cast<int8_t>(*Memory));
        *Memory = Emptied;
    } else {
        *Memory = static_cast<uint8_t>(Option(Key) & 0xFF);
        SetOptionValue(Key, value);
    }
    return OpcodeResult::Continue;
}

OpcodeResult SoundEffect(const Instruction& ins) {
    ClearSeQueue();
    PlaySe(ins.ops.Word(0), ins.ops.Word(1), ins.ops.Word(2));
    return OpcodeResult::Continue;
}

OpcodeResult QueueSoundEffect(const Instruction& ins) {
    QueueSe(ins.ops.Word(0), ins.ops.Word(1));
    return OpcodeResult::Continue;
}

OpcodeResult PlayQueuedSoundEffect(const Instruction&) {
    PlayQueuedSe();
    return OpcodeResult::Continue;
}

OpcodeResult VoiceEffect(const Instruction& ins) {
    PlayVse(ins.ops.Word(0), ins.ops.Word(1));
    return OpcodeResult::Continue;
}

OpcodeResult VoiceEffectFadeIn(const Instruction& ins) {
    const int32_t number = ins.ops.Word(0), loops = ins.ops.Word(1);
    if (number == g_VseRequested)
        g_VseRequestedLoops = g_VseLoops = loops;
    else if (FastForwardHolds() || IsVoicePlaying())
        PlayVse(number, loops);
    else
        FadeInVse(number, loops, ins.ops.Word(2), ins.ops.Word(3));
    return OpcodeResult::Continue;
}

OpcodeResult VoiceEffectFadeOut(const Instruction& ins) {
    if (g_VseCurrent == 0) return OpcodeResult::Continue;
    if (FastForwardHolds() || IsVoicePlaying())
        PlayVse(0, 0);
    else
        FadeOutVse(ins.ops.Word(0));
    return OpcodeResult::Continue;
}

OpcodeResult VoiceEffectCrossFade(const Instruction& ins) {
    const int32_t number = ins.ops.Word(0), loops = ins.ops.Word(1);
    if (FastForwardHolds() || IsVoicePlaying()) {
        if (number != g_VseRequested) PlayVse(number, loops);
        return OpcodeResult::Continue;
    }
    CrossFadeVse(number, loops, ins.ops.Word(2), ins.ops.Word(3), ins.ops.Word(4));
    return OpcodeResult::Continue;
}

// Waits while the voice speaks; 1 in the variable when the player broke the wait (which stops it).
OpcodeResult VoiceWaitInstruction(const Instruction& ins) {
    const uint16_t key = ins.ops.Word(0);
    ins.ops.Var(1) = 0;
    if (Option(OptionKey::VOICE) != 0) {
        TimedWait(0, 2000);
        if (TimedWait(1, key) != 0) ins.ops.Var(1) = 1;
        return OpcodeResult::Continue;
    }
    const int32_t kept = g_WaitState;
    if (key != 0) g_WaitState = 5;
    while (IsVoicePlaying()) {
        TimedWait(0, 100);
        if (TimedWait(1, key) != 0 || g_WaitState == 6) {
            StopVoice();
            ins.ops.Var(1) = 1;
            break;
        }
    }
    if (key != 0) g_WaitState = kept;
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

OpcodeResult CharacterVoiceSetting(const Instruction& ins) {
    const uint16_t index = ins.ops.Word(0);
    if (!SetCharacterVoiceSetting(index, ins.ops.Word(1)))
        return Fault(ins, "voice setting " + std::to_string(index) + " is outside 0.." +
                              std::to_string(kCharacterVoiceSettingCount - 1));
    return OpcodeResult::Continue;
}

// 163: a system voice of the group in the gallery's selection variable and the number in the third
// operand, with the scenario's one-digit number; copy ≠ 0 registers it and tells the player so in the
// message window, where the player's click goes on.
OpcodeResult SystemVoice(const Instruction& ins) {
    const bool copy = ins.ops.Word(0) != 0;
    if (g_SelectionVar < 0 || static_cast<size_t>(g_SelectionVar) >= g_Vars.size())
        return Fault(ins, "system voice: the selection variable " + std::to_string(g_SelectionVar) +
                              " is not a variable");
    const int32_t group = g_Vars[static_cast<size_t>(g_SelectionVar)];
    const int32_t number = ins.ops.Var(2);
    const int32_t digit = g_GalleryPicture;
    if (group >= kSystemVoiceGroups || number < 1 || number > kSystemVoiceNumbers)
        return Fault(ins, "system voice: group " + std::to_string(group) + " number " +
                              std::to_string(number) + " is outside groups 0.." +
                              std::to_string(kSystemVoiceGroups - 1) + " and numbers 1.." +
                              std::to_string(kSystemVoiceNumbers));
    if (digit < 0 || digit > 9)
        return Fault(ins, "system voice: the voice set " + std::to_string(digit) + " is not one digit");
    const SystemVoiceOutcome outcome = PlaySystemVoice(copy, digit, group, number);
    if (!copy || outcome == SystemVoiceOutcome::Failed) return OpcodeResult::Continue;
    ClearPageText();
    OpenMessageWindow();
    // "Registered." or "The file was copied." (Shift-JIS).
    PrintLine(outcome == SystemVoiceOutcome::Registered
                  ? "\x93\x6f\x98\x5e\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42"
                  : "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x83\x52\x83\x73"
                    "\x81\x5b\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42",
              0);
    // The line is printed whole: the page is done and waits for the player's click.
    RestoreSavedSpeed();
    g_WaitState = 0;
    if (MessageWindowDrawable* window = MessageWindowObject()) window->UploadTextImages();
    return OpcodeResult::Leave;
}

OpcodeResult RandomVoice(const Instruction& ins) {
    PlayRandomVoice(ins.ops.Word(0), 1);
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
    table.Add(29, OptionOverride<OptionKey::OVERLAP, &g_OptionMemory, 0>);
    table.Add(89, OptionOverride<OptionKey::BGM, &g_BgmMemory, 99>);
    table.Add(145, OptionOverride<OptionKey::SE, &g_OptionMemory, 0>);
    table.Add(170, OptionOverride<OptionKey::VOICE, &g_VoiceMemory, 99>);
    table.Add(179, SoundEffect);
    table.Add(180, QueueSoundEffect);
    table.Add(181, PlayQueuedSoundEffect);
    table.Add(171, VoiceEffect);
    table.Add(172, VoiceEffectFadeIn);
    table.Add(173, VoiceEffectFadeOut);
    table.Add(174, VoiceEffectCrossFade);
    table.Add(169, VoiceWaitInstruction);
    table.Add(165, SoundWait);
    table.Add(9, CdWait);
    table.Add(95, CharacterVoiceSetting);
    table.Add(163, SystemVoice);
    table.Add(166, RandomVoice);
}

}  // namespace tsumugi
