// The background instructions: show a background (plain, dimmed, faded, black, white, blurred, through
// a mask wipe, rebuilt), with the bookkeeping each does itself — the background name ("SAME", the
// page-text rule), the duration rule, the keep-window flag, the layer records and the seen marks.
#include "core/WaitState.h"
#include "gfx/LayerOperations.h"
#include "gfx/LayerRecord.h"
#include "gfx/PictureEntries.h"
#include "script/OpcodeDispatch.h"
#include "script/ScriptMachine.h"
#include "script/opcodes/OpcodeFamilies.h"
#include "script/opcodes/PictureOpcodeSteps.h"
#include "text/MessageWindow.h"
#include "text/PageText.h"

namespace tsumugi {
namespace {

TransitionParams FieldParams(int32_t from1, int32_t to1, int32_t from2, int32_t to2, int32_t duration,
                             int waitKind) {
    TransitionParams p{};
    p.from1 = from1;
    p.to1 = to1;
    p.from2 = from2;
    p.to2 = to2;
    p.duration = duration;
    p.fade1 = static_cast<uint8_t>(waitKind);
    return p;
}

// "BLACK" or "WHITE" over the game area with a duration, recorded as the background.
int ShowPlain(std::string_view name, int32_t duration) {
    const int result = BackgroundEntry(name, 0, 0, ScreenW(), ScreenH(), duration, 0);
    RecordsBackground(name);
    return result;
}

// Opcode 44: a background at (x, y); 45 the same dimmed (records unchanged, no duration rule).
OpcodeResult ShowBackgroundAt(const Instruction& ins) {
    const bool dimmed = ins.opcode == 45;
    ArrangeFirst();
    ClearCutInStep();
    const std::string name = BackgroundNameStep(StringOperand(ins, 0));
    const auto x = static_cast<int32_t>(ins.ops.Dword(1));
    const auto y = static_cast<int32_t>(ins.ops.Dword(2));
    g_BackgroundRect.x = x;
    g_BackgroundRect.y = y;
    const int32_t duration = DurationOperand(ins.ops.Word(5));
    const int waitKind = ins.ops.Word(6);
    int result = 0;
    if (dimmed) {
        result = DimmedEntry(name, x, y, ins.ops.Word(3), ins.ops.Word(4), duration, waitKind);
    } else {
        RecordsBackground(name);
        result =
            BackgroundEntry(name, x, y, ins.ops.Word(3), ins.ops.Word(4), DurationRule(duration), waitKind);
    }
    SetResult(ins, 7, result);
    g_BackgroundDimmed = dimmed ? 1 : 0;
    MarkSeen(name);
    return OpcodeResult::Continue;
}

// Opcode 46: arranges and removes the cut-in; its operands are not used.
OpcodeResult ArrangeOnly(const Instruction&) {
    ArrangeFirst();
    ClearCutInStep();
    return OpcodeResult::Continue;
}

// Opcodes 47, 49 (with a result) and 199 (wait kind 0, no result, marked seen first): a background
// through a cross-fade a click cannot cut short — unless the scene already is this background alone.
OpcodeResult FadeToBackground(const Instruction& ins) {
    const bool plain = ins.opcode == 199;
    ClearCutInStep();
    const std::string name = BackgroundNameStep(StringOperand(ins, 0));
    const int32_t duration = DurationOperand(ins.ops.Word(1));
    const int waitKind = plain ? 0 : ins.ops.Word(2);
    if (plain) MarkSeen(name);
    if (waitKind != 0) g_WaitState = 5;
    const bool sameScene = TagEquals(g_LayerRecords[kBackgroundRecord], name) &&
                           IsNullName(FieldText(g_LayerRecords[0].tag)) &&
                           IsNullName(FieldText(g_LayerRecords[1].tag)) &&
                           IsNullName(FieldText(g_LayerRecords[2].tag)) && g_BackgroundDimmed == 0;
    if (!sameScene) {
        const std::string_view current = CurrentBackgroundTag();
        if (ScenePrefixAgrees(name, current, ScenePrefixLength(current))) g_KeepWindow = 1;
        ArrangeFirst();
        RecordsBackground(name);
        const int result = FadeAllowed(duration)
                               ? FadedEntry(name, "", duration, waitKind)
                               : BackgroundEntry(name, 0, 0, ScreenW(), ScreenH(), 0, waitKind);
        if (!plain) SetResult(ins, 3, result);
        g_BackgroundDimmed = 0;
        if (!plain) MarkSeen(name);
    }
    if (waitKind != 0) g_WaitState = 0;
    return OpcodeResult::Continue;
}

// Opcode 193: a background with the page text cleared; only "SAME" is replaced.
OpcodeResult PlainBackground(const Instruction& ins) {
    ClearCutInStep();
    ClearPageText();
    const std::string name = ReplaceSame(StringOperand(ins, 0));
    MarkSeen(name);
    BackgroundEntry(name, 0, 0, ScreenW(), ScreenH(), DurationRule(ins.ops.Word(1)), 0);
    RecordsBackground(name);
    return OpcodeResult::Continue;
}

// Opcode 196: a background at once.
OpcodeResult BackgroundNow(const Instruction& ins) {
    ArrangeFirst();
    ClearCutInStep();
    ClearPageText();
    const std::string name = ReplaceSame(StringOperand(ins, 0));
    BackgroundEntry(name, 0, 0, ScreenW(), ScreenH(), 0, 0);
    RecordsBackground(name);
    g_BackgroundDimmed = 0;
    MarkSeen(name);
    return OpcodeResult::Continue;
}

// Opcodes 195 and 34 (only its fifth word is used): the page closes and the screen turns black.
OpcodeResult FadeToBlack(const Instruction& ins) {
    ArrangeFirst();
    if (ins.opcode == 195) ClearCutInStep();
    ClearPage(true);
    CloseMessageWindow();
    ClearPageText();
    if (CurrentBackgroundTag() == kBlack) return OpcodeResult::Continue;
    const int32_t duration = ins.opcode == 195 ? ins.ops.Word(0) : ins.ops.Word(4);
    ShowPlain(kBlack, DurationRule(duration));
    return OpcodeResult::Continue;
}

// Opcode 184: black at once.
OpcodeResult BlackNow(const Instruction&) {
    ShowPlain(kBlack, 0);
    return OpcodeResult::Continue;
}

// Opcode 183: the page closes and the screen turns white with the given fields.
OpcodeResult FadeToWhite(const Instruction& ins) {
    ArrangeFirst();
    ClearPage(true);
    CloseMessageWindow();
    ClearPageText();
    int result = 0;
    if (InstructionAnimates()) {
        BackgroundEntry(kWhite, 0, 0, ScreenW(), ScreenH(), -1, 0);
        TransitionParams p = FieldParams(ins.ops.Word(0), ins.ops.Word(1), ins.ops.Word(2), ins.ops.Word(3),
                                         ins.ops.Word(4), ins.ops.Word(5));
        p.kindRow = 1;
        result = ShowWhite(p);
    } else {
        BackgroundEntry(kWhite, 0, 0, ScreenW(), ScreenH(), 0, 0);
    }
    SetResult(ins, 6, result);
    RecordsBackground(kWhite);
    return OpcodeResult::Continue;
}

// Opcode 227: the page closes and the screen turns white.
OpcodeResult WhiteFade(const Instruction& ins) {
    ArrangeFirst();
    ClearCutInStep();
    ClearPage(true);
    CloseMessageWindow();
    ClearPageText();
    if (InstructionAnimates()) {
        TransitionParams p = FieldParams(0, 0, ScreenW(), ScreenH(), ins.ops.Word(0), 0);
        p.kindRow = 1;
        ShowWhite(p);
    } else {
        BackgroundEntry(kWhite, 0, 0, ScreenW(), ScreenH(), 0, 0);
    }
    RecordsBackground(kWhite);
    return OpcodeResult::Continue;
}

// Opcode 225: a background revealed over the old one (RebuildScene).  With animation the records are
// written first, so that the rebuild shows this background.
OpcodeResult RebuildWithBackground(const Instruction& ins) {
    ClearCutInStep();
    ClearPageText();
    const std::string name = ReplaceSame(StringOperand(ins, 0));
    if (InstructionAnimates()) {
        BackgroundEntry(name, 0, 0, ScreenW(), ScreenH(), -1, 0);
        RecordsBackground(name);
        RebuildScene(FieldParams(0, 0, ScreenW(), ScreenH(), ins.ops.Word(1), 0));
    } else {
        BackgroundEntry(name, 0, 0, ScreenW(), ScreenH(), 0, 0);
    }
    MarkSeen(name);
    return OpcodeResult::Continue;
}

// Opcode 56: records a background without drawing (the transition its eight words describe does not
// exist).
OpcodeResult RecordBackgroundOnly(const Instruction& ins) {
    ArrangeFirst();
    ClearCutInStep();
    ClearPage(true);
    const std::string name = BackgroundNameStep(StringOperand(ins, 0));
    RecordsBackground(name);
    SetResult(ins, 9, 0);
    g_BackgroundDimmed = 0;
    MarkSeen(name);
    return OpcodeResult::Continue;
}

// Opcodes 197 (a blur rectangle by kind) and 198 (the rectangle given): a blurred background.
OpcodeResult BlurredBackground(const Instruction& ins) {
    ArrangeFirst();
    ClearCutInStep();
    const std::string name = BackgroundNameStep(StringOperand(ins, 0));
    RecordsBackground(name);
    LayerRecord& bg = g_LayerRecords[kBackgroundRecord];
    const int32_t kind = ins.ops.Word(1);
    bg.effect = BlurEffect{kind, ins.ops.Word(3), ins.ops.Word(2)};
    int32_t duration = 0;
    if (ins.opcode == 197) {
        if (kind == 1) {
            bg.x = 1, bg.y = 1, bg.width = ScreenW() - 2, bg.height = ScreenH() - 2;
        } else {
            bg.x = 0, bg.y = 0, bg.width = ScreenW(), bg.height = ScreenH();
        }
        duration = ins.ops.Word(4);
    } else {
        bg.x = ins.ops.Word(4), bg.y = ins.ops.Word(5), bg.width = ins.ops.Word(6),
        bg.height = ins.ops.Word(7);
        duration = ins.ops.Word(8);
    }
    ShowBackgroundBlurred(MakePicturePath(name), duration);
    return OpcodeResult::Continue;
}

// Opcode 51: a background through a mask wipe.
OpcodeResult WipeBackground(const Instruction& ins) {
    ArrangeFirst();
    ClearCutInStep();
    const std::string name = BackgroundNameStep(StringOperand(ins, 0));
    RecordsBackground(name);
    if (InstructionAnimates()) {
        WipeEntry(name, StringOperand(ins, 1), ins.ops.Word(2), ins.ops.Word(3), ins.ops.Word(4),
                  ins.ops.Word(5));
    } else {
        BackgroundEntry(name, 0, 0, ScreenW(), ScreenH(), 0, 0);
    }
    MarkSeen(name);
    return OpcodeResult::Continue;
}

}  // namespace

void RegisterBackgroundOpcodes(OpcodeHandlerTable& table) {
    table.Add(44, ShowBackgroundAt);
    table.Add(45, ShowBackgroundAt);
    table.Add(46, ArrangeOnly);
    table.Add(47, FadeToBackground);
    table.Add(49, FadeToBackground);
    table.Add(199, FadeToBackground);
    table.Add(193, PlainBackground);
    table.Add(196, BackgroundNow);
    table.Add(195, FadeToBlack);
    table.Add(34, FadeToBlack);
    table.Add(184, BlackNow);
    table.Add(183, FadeToWhite);
    table.Add(227, WhiteFade);
    table.Add(225, RebuildWithBackground);
    table.Add(56, RecordBackgroundOnly);
    table.Add(197, BlurredBackground);
    table.Add(198, BlurredBackground);
    table.Add(51, WipeBackground);
}

}  // namespace tsumugi
