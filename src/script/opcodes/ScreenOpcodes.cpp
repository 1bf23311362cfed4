// The load screen instruction 70: raises the load screen (AppState 1) with the newest save selected and
// suspends; a load replaces the game, a close completes it (the page cleared, and play going on at the
// stop point the scenario waited at, if any).  When the slot file cannot be read it does nothing.
//
// The four-button panel instruction 106: raises the panel and stores the button the player clicked
// (0..3).  After an answer 3 the next 106 raises no panel: it waits 1000 + 20 × OVERLAP ms and answers
// 3 again by itself, unless a click cuts the wait short (answer 255, none).
//
// The title menu instruction 110: raises the title menu, clears the rewind history and arms the title
// timeout; the player's pick completes it with the item number + 1.
//
// The choice instructions 112, 113, 205 and 206: raise the choice panel with the current choice texts
// and suspend; the panel's pick (g_ScreenResult) completes them, which stores it, appends it to the
// rewind history and takes the panel down.  While a rewind replays them they take the recorded choice
// instead of asking.  112 takes picks by the pointer only, the others by the digit keys too; 112 and
// 113 say with their six words which items the digit keys may pick.  206 builds its panel in the
// choice font of the layout table, white on 0x010101, with the current message counting as unread and
// page redraws held off (all put back once the panel is up); its completion empties the page text
// instead of the choice texts.
#include <algorithm>

#include "core/AppState.h"
#include "core/GameDefinition.h"
#include "core/LayoutTables.h"
#include "core/MessageMode.h"
#include "core/RewindHistory.h"
#include "core/ScenarioState.h"
#include "core/Settings.h"
#include "core/ShellHooks.h"
#include "core/ShellServices.h"
#include "core/ShellState.h"
#include "platform/Platform.h"
#include "platform/Trace.h"
#include "save/SaveStore.h"
#include "screens/ChoicePanel.h"
#include "screens/FourButtonPanel.h"
#include "screens/SaveLoadScreen.h"
#include "screens/TitleMenu.h"
#include "script/BranchRecord.h"
#include "script/OpcodeDispatch.h"
#include "script/ScriptMachine.h"
#include "script/opcodes/OpcodeFamilies.h"
#include "sound/FastForwardSound.h"
#include "text/ChoiceTexts.h"
#include "text/FastForward.h"
#include "text/MessageLayout.h"
#include "text/PageText.h"

namespace tsumugi {
namespace {

// The message mode the panel put aside, restored when the choice completes.
int32_t g_ModeBeforeChoice = 0;

// The index of the result variable among the completion operands.
constexpr size_t kResultOperand = 0;

constexpr uint16_t kPageTextChoice = 206;
constexpr uint32_t kPageChoiceText = 0xFFFFFF;
constexpr uint32_t kPageChoiceShadow = 0x010101;

// What 206 changes while its panel is built, put back once the panel is up.
struct PageChoiceKept {
    MessageFont font;
    int32_t text = 0;
    int32_t shadow = 0;
    uint8_t readSkip = 0;
    uint8_t messageRead = 0;
};

PageChoiceKept EnterPageChoiceFont() {
    const PageChoiceKept kept{g_MessageFont, Option(OptionKey::CCOLOR, 0), Option(OptionKey::CCOLOR, 1),
                              g_ReadSkip, g_MessageRead};
    SetOptionValue(OptionKey::CCOLOR, static_cast<int32_t>(kPageChoiceText), 0);
    SetOptionValue(OptionKey::CCOLOR, static_cast<int32_t>(kPageChoiceShadow), 1);
    g_ReadSkip = 0;
    g_MessageRead = 0;
    SetMessageFont(0, g_ChoiceLayout[6], g_ChoiceLayout[7]);
    return kept;
}

void LeavePageChoiceFont(const PageChoiceKept& kept) {
    SetOptionValue(OptionKey::CCOLOR, kept.text, 0);
    SetOptionValue(OptionKey::CCOLOR, kept.shadow, 1);
    g_ReadSkip = kept.readSkip;
    g_MessageRead = kept.messageRead;
    SetMessageFont(kept.font.kind, kept.font.height, kept.font.weight);
}

OpcodeResult Complete(const Instruction& ins) {
    const uint8_t result = g_ScreenResult;
    ins.done.Var(kResultOperand) = result;
    CompleteSuspension();
    g_StopPosition = 0;
    SetMessageMode(g_ModeBeforeChoice, "the choice was made");
    g_ReadSkip = 0;
    // The choice made is what a rewind replays at this instruction.
    AppendBranchRecord(ins.end, static_cast<int8_t>(result));
    platform::trace::Emit("choice", {{"what", "stored"}, {"item", result}, {"offset", ins.offset}});
    QuietFastForward();
    if (ins.opcode == kPageTextChoice) {
        ClearPageText();
        PopCursor();
        TakeDownChoicePanel();
        return OpcodeResult::Continue;
    }
    ClearChoiceTexts();
    TakeDownChoicePanel();
    PopCursor();
    return OpcodeResult::Continue;
}

OpcodeResult ChooseItem(const Instruction& ins) {
    if (ins.completing) return Complete(ins);
    if (g_RewindPos != -2) {
        if (const RewindRecord* record = ReplayRecord()) {
            const int8_t kind = record->kind;
            ins.done.Var(kResultOperand) = static_cast<uint16_t>(static_cast<uint8_t>(kind));
            ConsumeReplayRecord();
            platform::trace::Emit("choice", {{"what", "replayed"}, {"item", kind}, {"offset", ins.offset}});
            return OpcodeResult::Continue;
        }
    }
    const bool itemWords = ins.opcode == 112 || ins.opcode == 113;
    const bool digitKeys = ins.opcode != 112;
    EndFastForward();
    g_HeldSkip = 0;
    if (itemWords) {
        for (size_t i = 0; i < 6; ++i)
            g_ChoiceEnabled[i] = static_cast<uint8_t>(ins.ops.Word(i) & 0xFF);
    }
    g_ScreenResult = 0;
    const bool pageFont = ins.opcode == kPageTextChoice;
    const PageChoiceKept kept = pageFont ? EnterPageChoiceFont() : PageChoiceKept{};
    // A page redraw during the panel's growing would draw the page in the choice font and colours.
    if (pageFont) HoldPageRedraws();
    const bool raised = RaiseChoicePanel(digitKeys);
    if (pageFont) {
        LeavePageChoiceFont(kept);
        ReleasePageRedraws();
    }
    if (!raised) {
        // Nothing to choose: the instruction completes at once with no choice made.
        ins.done.Var(kResultOperand) = 0;
        return OpcodeResult::Continue;
    }
    g_ModeBeforeChoice = g_MessageMode;
    if (g_MessageMode != 0) SetMessageMode(0, "a choice");
    g_StopPosition = g_ChoiceTextPos;
    PushCursor(g_ChoiceLayout[0] + 4, g_ChoiceLayout[1] + 4, true);
    return SuspendScript(ins, digitKeys ? APPSTATE_CHOICE_KEYS : APPSTATE_CHOICE);
}

constexpr uint8_t kNoAnswer = 255;
constexpr uint8_t kRepeatAnswer = 3;
constexpr uint32_t kRepeatSliceMs = 50;
// The last answer of the four-button panel.
uint8_t g_FourButtonAnswer = kNoAnswer;

OpcodeResult FourButtons(const Instruction& ins) {
    if (ins.completing) {
        const uint8_t answer = g_ScreenResult == 0 ? kNoAnswer : static_cast<uint8_t>(g_ScreenResult - 1);
        ins.done.Var(kResultOperand) = answer;
        g_FourButtonAnswer = answer;
        CompleteSuspension();
        TakeDownFourButtonPanel();
        return OpcodeResult::Continue;
    }
    if (g_FourButtonAnswer != kRepeatAnswer) {
        g_FourButtonAnswer = kNoAnswer;
        g_ScreenResult = 0;
        RaiseFourButtonPanel();
        return SuspendScript(ins, APPSTATE_FOUR_BUTTONS);
    }
    // The last answer repeats itself after a pause the player may cut short.
    SetAppState(APPSTATE_FOUR_BUTTONS);
    const uint32_t total =
        1000u + 20u * static_cast<uint32_t>(std::max<int32_t>(0, Option(OptionKey::OVERLAP)));
    uint8_t answer = kRepeatAnswer;
    for (uint32_t waited = 0; waited < total; waited += kRepeatSliceMs) {
        TimedWait(0, kRepeatSliceMs);
        if (TimedWait(1, 1) != 0) {
            answer = kNoAnswer;
            break;
        }
    }
    g_FourButtonAnswer = answer;
    ins.done.Var(kResultOperand) = answer;
    SetAppState(APPSTATE_IDLE);
    platform::trace::Emit("widget", {{"what", "repeat"}, {"screen", "fourbuttons"}, {"value", answer}});
    return OpcodeResult::Continue;
}

// How long the title menu waits for the player before the game returns to its start.
constexpr uint32_t kTitleTimeoutMs = 300000;

OpcodeResult Title(const Instruction& ins) {
    if (ins.completing) {
        ins.done.Var(kResultOperand) = g_ScreenResult;
        if (g_TimerStep == STEP_TITLE_TIMEOUT) SetStepTimer(1, 0, 0);
        CompleteSuspension();
        TakeDownTitleMenu();
        return OpcodeResult::Continue;
    }
    g_InExtras = 0;
    g_ScreenResult = 0;
    ClearRewindHistory();
    RaiseTitleMenu();
    g_TitleDeadline = platform::Sys().TimeMs() + kTitleTimeoutMs;
    SetStepTimer(0, STEP_TITLE_TIMEOUT, 100);
    return SuspendScript(ins, APPSTATE_TITLE_MENU);
}

OpcodeResult LoadScreen(const Instruction& ins) {
    if (ins.completing) {
        // The screen was closed without a load: the page is cleared, and a scenario that waited at a
        // stop point goes on there.
        CompleteSuspension();
        TakeDownSaveLoadScreen();
        ClearPageText();
        if (g_StopPosition != 0) {
            const uint32_t stop = g_StopPosition;
            g_StopPosition = 0;
            JumpScript(stop);
            platform::trace::Emit("load", {{"what", "back to the stop point"}, {"offset", stop}});
        }
        return OpcodeResult::Continue;
    }
    const SaveFileShape shape =
        SaveFileShapeOf(g_GameDef.m_saveId, g_GameDef.m_saveIdLength, g_GameDef.m_saveFileSize);
    const SaveFileRead file = ReadSaveFile(shape, SaveFileKind::Slots);
    if (file.state != SaveFileState::Ready && file.state != SaveFileState::Missing) {
        platform::trace::Emit("load", {{"slot", nullptr}, {"result", "refused"}, {"why", file.problem}});
        return OpcodeResult::Continue;
    }
    if (g_TimerStep != STEP_NONE) SetStepTimer(1, 0, 0);
    const OpcodeResult result = SuspendScript(ins, APPSTATE_LOAD_SCREEN);
    RaiseSaveLoadScreen(false, g_GameStarted != 0, true);
    return result;
}

}  // namespace

void ResetScreenOpcodes() {
    g_FourButtonAnswer = kNoAnswer;
    g_ModeBeforeChoice = 0;
}

void RegisterScreenOpcodes(OpcodeHandlerTable& table) {
    table.Add(70, LoadScreen);
    table.Add(106, FourButtons);
    table.Add(110, Title);
    table.Add(112, ChooseItem);
    table.Add(113, ChooseItem);
    table.Add(205, ChooseItem);
    table.Add(206, ChooseItem);
}

}  // namespace tsumugi
