// The text instructions: the message font, message numbers and the read-text check, the choice texts,
// free-position text, clearing the page, closing the window, the window style, the backlog switches
// and the end of a running message mode.
#include <algorithm>
#include <cstddef>

#include "battle/BattleState.h"
#include "core/LayoutTables.h"
#include "core/MessageMode.h"
#include "core/RewindHistory.h"
#include "core/ScenarioState.h"
#include "core/Settings.h"
#include "gfx/LayerOperations.h"
#include "gfx/LayerRecord.h"
#include "gfx/Renderer.h"
#include "platform/Trace.h"
#include "save/FlagStore.h"
#include "save/ReadFlags.h"
#include "script/OpcodeDispatch.h"
#include "script/ScriptMachine.h"
#include "script/opcodes/OpcodeFamilies.h"
#include "text/BacklogRing.h"
#include "text/ChoiceTexts.h"
#include "text/FastForward.h"
#include "text/FontState.h"
#include "text/MessageItems.h"
#include "text/MessageLayout.h"
#include "text/MessageWindow.h"
#include "text/MessageWindowDrawable.h"
#include "text/PageText.h"

namespace tsumugi {
namespace {

constexpr uint32_t kChoiceTextColour = 0xFFFFFF;
constexpr uint32_t kChoiceShadowColour = 0x0000FF;

std::string_view AsText(std::span<const uint8_t> bytes) {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// 37: kind, line height, weight.
OpcodeResult Font(const Instruction& ins) {
    const int32_t height = ins.ops.Word(1);
    if (height < 1 || height > kMaxMessageFontHeight) {
        return Fault(ins, "font height " + std::to_string(height) + " is outside 1.." +
                              std::to_string(kMaxMessageFontHeight));
    }
    SetMessageFont(ins.ops.Word(0), height, ins.ops.Word(2));
    return OpcodeResult::Continue;
}

// 39 and 68: the next message's number.  The message just finished is marked read (outside a rewind).
void ReachMessage(uint16_t message) {
    if (g_RewindPos == -2 && g_CurrentMessage != -1 && MarkMessageRead(g_CurrentMessage)) SaveReadFlags();
    g_CurrentMessage = message;
    // Inside a call or the extras the read-text state is left as it is, except in a battle: its texts
    // count as unread and are fast-forwarded only as KIDOKU allows.
    if (g_CallDepth == 0 && !g_InExtras) {
        CheckMessageRead();
    } else if (g_Battle.battleActive) {
        g_MessageRead = 0;
        g_ReadSkip = Option(OptionKey::KIDOKU) != 0 ? 1 : 0;
    }
}

OpcodeResult MessageNumber(const Instruction& ins) {
    ReachMessage(ins.ops.Word(0));
    return OpcodeResult::Continue;
}

OpcodeResult MessageNumberCounted(const Instruction& ins) {
    const uint16_t message = ins.ops.Word(0);
    if (message >= kVisitCountCount)
        return Fault(ins, "message number " + std::to_string(message) + " is outside 0..2047");
    ReachMessage(message);
    ++g_VisitCounts[message];
    return OpcodeResult::Continue;
}

// 82: the texts of a new choice panel.
OpcodeResult ChoiceTexts(const Instruction& ins) {
    const uint16_t n = ins.ops.Word(0);
    g_ChoiceTextPos = ins.offset;
    const bool rewinding = g_RewindPos != -2;
    if (!rewinding) CloseMessageWindow();
    g_ChoiceEnabled.fill(0);
    g_ChoiceCount = n;
    SetPendingMessageItems(0, 0);
    // The choice font of the layout table, which the panel copies when it is built.
    SetFont(0, g_ChoiceLayout[6], g_ChoiceLayout[7], kChoiceTextColour, kChoiceShadowColour);
    ClearChoiceTexts();
    for (int i = 0; i < n && i < kChoiceItemCount; ++i) {
        SetChoiceText(i, ins.ops.Bytes(1 + static_cast<size_t>(i)));
        if (!rewinding) g_ChoiceEnabled[static_cast<size_t>(i)] = 1;
    }
    if (n > 0) RecordChoiceTexts(static_cast<uint32_t>(ins.ops[1].offset), n);
    return OpcodeResult::Continue;
}

// 83: more choice texts, copied in from item 0 without clearing the table.
OpcodeResult ChoiceTextsAdded(const Instruction& ins) {
    const uint16_t n = ins.ops.Word(0);
    g_ChoiceTextPos = ins.offset;
    const bool rewinding = g_RewindPos != -2;
    if (!rewinding) CloseMessageWindow();
    g_ChoiceEnabled.fill(0);
    SetPendingMessageItems(n, 0);
    if (!rewinding) {
        for (int i = 0; i < n && i < kChoiceItemCount; ++i)
            SetChoiceText(i, ins.ops.Bytes(1 + static_cast<size_t>(i)));
    }
    return OpcodeResult::Continue;
}

// 98: text at a free position of the message text layer.
OpcodeResult TextAt(const Instruction& ins) {
    DrawText(AsText(ins.ops.Bytes(3)), ins.ops.Word(1), ins.ops.Word(2), true);
    return OpcodeResult::Continue;
}

OpcodeResult BacklogReset(const Instruction&) {
    ClearBacklog();
    return OpcodeResult::Continue;
}

OpcodeResult BacklogSwitch(const Instruction& ins) {
    g_BacklogRecording = ins.ops.Word(0) != 0 ? 1 : 0;
    return OpcodeResult::Continue;
}

OpcodeResult ClearText(const Instruction&) {
    ClearPageText();
    return OpcodeResult::Continue;
}

OpcodeResult CloseWindow(const Instruction&) {
    CloseMessageWindow();
    return OpcodeResult::Continue;
}

// 1: mode 1 closes the window and shows "BLACK" over the game area at once; mode 2 clears the page
// text and closes the window.
OpcodeResult BlankOut(const Instruction& ins) {
    const uint16_t mode = ins.ops.Word(0);
    if (mode == 2) {
        ClearPageText();
        CloseMessageWindow();
    } else if (mode == 1) {
        CloseMessageWindow();
        if (g_Renderer) ShowBlack();
    }
    return OpcodeResult::Continue;
}

OpcodeResult WindowStyle(const Instruction& ins) {
    SetWindowStyle(ins.ops.Word(0));
    return OpcodeResult::Continue;
}

// 63: closes the window and sets the dimmed-background marker to n (n − 10 above 10); while rewinding
// a non-zero n takes one rewind record and ends the rewind at the end marker.
OpcodeResult Dim(const Instruction& ins) {
    const uint16_t n = ins.ops.Word(0);
    CloseMessageWindow();
    g_BackgroundDimmed = n > 10 ? n - 10 : n;
    if (g_RewindPos != -2 && n != 0) {
        if (const RewindRecord* record = ReplayRecord()) {
            const bool end = record->kind == REWIND_END_MARKER;
            ConsumeReplayRecord();
            if (end) {
                g_RewindPos = -2;
                platform::trace::Emit("rewindend", {{"reason", "end marker"}, {"offset", ins.offset}});
            }
        }
    }
    return OpcodeResult::Continue;
}

// 143: ends a running mode (which 0: any, 1: only skip mode).
OpcodeResult EndMode(const Instruction& ins) {
    const uint16_t which = ins.ops.Word(0);
    const bool ends = which == 0 ? g_MessageMode != 0 : g_MessageMode == 1;
    if (!ends) return OpcodeResult::Continue;
    g_MessageMode = 1;
    EndFastForward();
    if (MessageWindowDrawable* window = MessageWindowObject()) window->UploadTextImages();
    SetMessageMode(0, "the scenario ended the mode");
    return OpcodeResult::Continue;
}

}  // namespace

void RegisterTextOpcodes(OpcodeHandlerTable& table) {
    table.Add(1, BlankOut);
    table.Add(6, BacklogReset);
    table.Add(7, BacklogSwitch);
    table.Add(37, Font);
    table.Add(39, MessageNumber);
    table.Add(63, Dim);
    table.Add(68, MessageNumberCounted);
    table.Add(77, ClearText);
    table.Add(82, ChoiceTexts);
    table.Add(83, ChoiceTextsAdded);
    table.Add(98, TextAt);
    table.Add(143, EndMode);
    table.Add(177, CloseWindow);
    table.Add(178, WindowStyle);
}

}  // namespace tsumugi
