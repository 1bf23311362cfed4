#include "script/Rewind.h"

#include <algorithm>
#include <cstdio>

#include "battle/ActionPanel.h"
#include "core/AppState.h"
#include "core/MessageMode.h"
#include "core/RewindHistory.h"
#include "core/ScenarioState.h"
#include "core/ScriptState.h"
#include "core/ShellHooks.h"
#include "core/ShellServices.h"
#include "core/ShellState.h"
#include "gfx/SceneSnapshot.h"
#include "platform/Trace.h"
#include "screens/ChoicePanel.h"
#include "screens/ScreenRegistry.h"
#include "script/ScriptMachine.h"
#include "sound/MusicChannel.h"
#include "sound/SoundEffects.h"
#include "sound/SoundSnapshot.h"
#include "sound/VoiceEffects.h"
#include "sound/VoiceEntry.h"
#include "text/ChoiceTexts.h"
#include "text/PageText.h"
#include "text/SpeakerName.h"

namespace tsumugi {
namespace {

constexpr uint16_t kRewindMessageInstruction = 81;
// Page records carry kind 0; only they have the printed-text mark.
constexpr int8_t kRewindPageStateKind = 0;
constexpr int32_t kEndlessLoops = 255;

bool IsPageState(const RewindRecord& r) {
    return r.kind == kRewindPageStateKind && (r.offset != 0 || r.printedText != 0);
}

int OldestPosition() {
    return kRewindRecordCount - RewindRecordCount();
}

// The record's page may be run again: its offset holds a message instruction inside the image.
bool PageRecordUsable(const RewindRecord& r, int position) {
    const bool inside = r.offset < g_ScenarioImage.size() && r.offset + 1 < g_ScenarioImage.size();
    const bool message = inside && (g_ScenarioImage[r.offset] | (g_ScenarioImage[r.offset + 1] << 8)) ==
                                       kRewindMessageInstruction;
    if (message) return true;
    char offset[16];
    std::snprintf(offset, sizeof offset, "0x%08x", r.offset);
    platform::trace::Emit("warning",
                          {{"what", inside ? "rewind record refused: no message instruction there"
                                           : "rewind record refused: its offset is outside the image"},
                           {"position", position},
                           {"offset", offset},
                           {"imageBytes", g_ScenarioImage.size()}});
    return false;
}

// The music, and the endless sound effect and voice effect, that played over the page.
void RestoreSound(const SoundSnapshot& s) {
    if (s.musicTrack != g_MusicTrack) {
        if (s.musicTrack != 0 && s.musicLoops != 0)
            PlayMusic(s.musicTrack, s.musicLoops, 0);
        else
            StopMusic();
    }
    if (s.seNumber != g_SeCurrent || s.seLoops != g_SeLoops) {
        StopSe();
        if (s.seNumber != 0 && s.seLoops == kEndlessLoops) PlaySe(s.seNumber, s.seLoops, 0);
    }
    if (s.vseNumber != g_VseCurrent && s.vseNumber != 0 && s.vseLoops == kEndlessLoops)
        PlayVse(s.vseNumber, s.vseLoops);
}

}  // namespace

int NewestPageState() {
    for (int p = kRewindRecordCount - 1; p >= OldestPosition(); --p)
        if (IsPageState(RewindRecordAt(p))) return p;
    return -1;
}

int PreviousPrintedPage(int from) {
    for (int p = std::min(from, kRewindRecordCount) - 1; p >= OldestPosition() && p >= 0; --p) {
        const RewindRecord& r = RewindRecordAt(p);
        if (IsPageState(r) && r.printedText != 0) return p;
    }
    return -1;
}

namespace {

// The battle's action panel waits past the newest page, so its first step goes back to that page; at a
// message or a choice the newest page is the one shown and the first step goes to the page before it.
bool WaitsAtBattlePanel() {
    return g_AppState == APPSTATE_BATTLE_PANEL && g_PendingOpcode != 0;
}

int StepFrom() {
    if (g_RewindPos != -2) return g_RewindPos;
    const int newest = NewestPageState();
    return newest >= 0 && WaitsAtBattlePanel() ? newest + 1 : newest;
}

}  // namespace

const char* RewindRefusal() {
    const bool atMessage = g_AppState == APPSTATE_IDLE && g_PendingOpcode != 0;
    const bool atChoice = g_AppState == APPSTATE_CHOICE || g_AppState == APPSTATE_CHOICE_KEYS;
    if (!atMessage && !atChoice && !WaitsAtBattlePanel())
        return "the script does not wait at a message, a choice or the battle panel";
    if (g_ScriptBusy != 0) return "the script runs";
    if (OpenScreenBusy()) return "a screen is busy";
    if (g_MessageMode != 0) return "a mode runs";
    const int from = StepFrom();
    if (from < 0 || PreviousPrintedPage(from) < 0) return "no earlier page to go back to";
    return nullptr;
}

bool RewindStep() {
    const int from = StepFrom();
    const int target = PreviousPrintedPage(from);
    if (target < 0) return false;
    const RewindRecord& record = RewindRecordAt(target);
    if (!PageRecordUsable(record, target)) return false;

    const bool starting = g_RewindPos == -2;
    platform::trace::Emit(
        "rewind",
        {{"what", starting ? "start" : "step"}, {"from", from}, {"to", target}, {"offset", record.offset}});
    if (g_TimerStep == STEP_REDRAW) SetStepTimer(1, 0, 0);
    StopVoice();
    if (g_AppState == APPSTATE_CHOICE || g_AppState == APPSTATE_CHOICE_KEYS) {
        TakeDownChoicePanel();
        ClearChoiceTexts();
        PopCursor();
    }
    if (g_AppState == APPSTATE_BATTLE_PANEL) {
        // The panel's instruction is left without an action: the page runs again before it.
        TakeDownActionPanel();
        PopCursor();
        g_ScreenResult = 0;
    }
    g_PendingOpcode = 0;
    g_StopPosition = 0;
    std::copy_n(record.vars, kRewindVarCount, g_Vars.begin());
    g_SpeakerIndex = record.speaker;
    g_SpeakerNameFlags = record.speakerFlags;
    RestoreSceneSnapshot(record.scene);
    RestoreSound(ReadSoundSnapshot(record.sound));
    // The message instruction moves the position onto its own record when it begins.
    g_RewindPos = target - 1;
    g_Pc = record.offset;
    SetAppState(APPSTATE_IDLE);
    RunScript();
    return true;
}

}  // namespace tsumugi
