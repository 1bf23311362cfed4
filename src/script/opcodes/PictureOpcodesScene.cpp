// The scene instructions: a background with a centre character, a centre character alone, a whole
// scene of three characters, scenes prepared in the incoming half and revealed later, and the waits and
// cross-fades that go with them.
#include "core/MessageMode.h"
#include "core/Settings.h"
#include "gfx/LayerOperations.h"
#include "gfx/LayerRecord.h"
#include "gfx/PictureEntries.h"
#include "gfx/Transitions.h"
#include "script/OpcodeDispatch.h"
#include "script/ScriptMachine.h"
#include "script/opcodes/OpcodeFamilies.h"
#include "script/opcodes/PictureOpcodeSteps.h"
#include "text/MessageWindow.h"
#include "text/PageText.h"

namespace tsumugi {
namespace {

TransitionParams ScreenRebuild(int32_t duration) {
    TransitionParams p{};
    p.from2 = ScreenW();
    p.to2 = ScreenH();
    p.duration = duration;
    return p;
}

// The eight words from1, to1, from2, to2, from3, to3, duration, wait kind starting at operand `first`,
// with kindRow.
TransitionParams SixFields(const Instruction& ins, size_t first, int8_t kindRow) {
    TransitionParams p{};
    p.from1 = ins.ops.Word(first);
    p.to1 = ins.ops.Word(first + 1);
    p.from2 = ins.ops.Word(first + 2);
    p.to2 = ins.ops.Word(first + 3);
    p.from3 = ins.ops.Word(first + 4);
    p.to3 = ins.ops.Word(first + 5);
    p.duration = ins.ops.Word(first + 6);
    p.fade1 = static_cast<uint8_t>(ins.ops.Word(first + 7));
    p.kindRow = kindRow;
    return p;
}

// Four words from1, to1, from2, to2, then duration and wait kind.
TransitionParams FourFields(const Instruction& ins) {
    TransitionParams p{};
    p.from1 = ins.ops.Word(0);
    p.to1 = ins.ops.Word(1);
    p.from2 = ins.ops.Word(2);
    p.to2 = ins.ops.Word(3);
    p.duration = ins.ops.Word(4);
    p.fade1 = static_cast<uint8_t>(ins.ops.Word(5));
    return p;
}

void SetPicture(int record, std::string_view name) {
    SetField(g_LayerRecords[static_cast<size_t>(record)].picture,
             IsNullName(name) ? std::string(kNullName) : MakePicturePath(name));
}

// Opcodes 48, 50 (with a result) and 200 (wait kind 0, no result, the background marked seen first):
// a background with a character at the centre.
OpcodeResult BackgroundWithCharacter(const Instruction& ins) {
    const bool plain = ins.opcode == 200;
    ClearCutInStep();
    const std::string background = BackgroundNameStep(StringOperand(ins, 0));
    const std::string character = StringOperand(ins, 1);
    const int32_t duration = DurationOperand(ins.ops.Word(2));
    const int waitKind = plain ? 0 : ins.ops.Word(3);
    if (plain) MarkSeen(background);
    const bool sameScene = TagEquals(g_LayerRecords[kBackgroundRecord], background) &&
                           IsNullName(FieldText(g_LayerRecords[0].tag)) &&
                           IsNullName(FieldText(g_LayerRecords[2].tag)) &&
                           TagEquals(g_LayerRecords[1], character) && g_BackgroundDimmed == 0;
    if (sameScene) return OpcodeResult::Continue;

    const std::string current(CurrentBackgroundTag());
    if (ScenePrefixAgrees(background, current, ScenePrefixLength(current))) g_KeepWindow = 1;
    if (background == current && PageHasText()) g_KeepWindow = 1;
    ArrangeFirst();
    RecordsBackgroundAndCentre(background, character);
    const bool fade = FadeAllowed(duration);
    if (current == kWhite && background != kWhite) {
        if (fade) {
            SetPicture(kBackgroundRecord, background);
            SetPicture(1, character);
            SetPicture(0, kNullName);
            SetPicture(2, kNullName);
            RebuildScene(ScreenRebuild(duration));
        } else {
            BackgroundAndCentreEntry(background, character, 0, waitKind);
        }
    } else if (plain && current == kBlack && background != kBlack) {
        BackgroundAndCentreEntry(background, character, DurationRule(duration), 0);
    } else {
        int result = 0;
        if (ins.opcode == 50 || fade)
            result = FadedEntry(background, character, duration, waitKind);
        else
            result = BackgroundAndCentreEntry(background, character, 0, waitKind);
        if (!plain) SetResult(ins, 4, result);
    }
    g_BackgroundDimmed = 0;
    MarkSeen(background);
    MarkSeen(character);
    return OpcodeResult::Continue;
}

// Opcode 55: a background with a character at the centre, through the duration rule.
OpcodeResult ShowBackgroundWithCharacter(const Instruction& ins) {
    ArrangeFirst();
    ClearCutInStep();
    const std::string background = BackgroundNameStep(StringOperand(ins, 0));
    const std::string character = StringOperand(ins, 1);
    const int32_t duration = DurationRule(DurationOperand(ins.ops.Word(2)));
    SetResult(ins, 4, BackgroundAndCentreEntry(background, character, duration, ins.ops.Word(3)));
    RecordsBackgroundAndCentre(background, character);
    g_BackgroundDimmed = 0;
    MarkSeen(background);
    MarkSeen(character);
    return OpcodeResult::Continue;
}

// Opcode 194: the same with the page text cleared; only "SAME" is replaced.
OpcodeResult PlainBackgroundWithCharacter(const Instruction& ins) {
    ClearCutInStep();
    ClearPageText();
    const std::string background = ReplaceSame(StringOperand(ins, 0));
    const std::string character = StringOperand(ins, 1);
    MarkSeen(background);
    BackgroundAndCentreEntry(background, character, DurationRule(ins.ops.Word(2)), 0);
    RecordsBackgroundAndCentre(background, character);
    return OpcodeResult::Continue;
}

// Opcode 202: at once, keeping a window that holds text.
OpcodeResult BackgroundWithCharacterNow(const Instruction& ins) {
    ClearCutInStep();
    const std::string background = BackgroundNameStep(StringOperand(ins, 0));
    const std::string character = StringOperand(ins, 1);
    RecordsBackgroundAndCentre(background, character);
    if (PageHasText()) g_KeepWindow = 1;
    ArrangeFirst();
    BackgroundAndCentreEntry(background, character, 0, 0);
    MarkSeen(background);
    g_BackgroundDimmed = 0;
    return OpcodeResult::Continue;
}

// Opcode 226: revealed over the old scene (RebuildScene).  With animation the records are written first,
// so that the rebuild shows this background and character.
OpcodeResult RebuildWithCharacter(const Instruction& ins) {
    ClearCutInStep();
    ClearPageText();
    const std::string background = ReplaceSame(StringOperand(ins, 0));
    const std::string character = StringOperand(ins, 1);
    MarkSeen(background);
    if (InstructionAnimates()) {
        BackgroundAndCentreEntry(background, character, -1, 0);
        RecordsBackgroundAndCentre(background, character);
        RebuildScene(ScreenRebuild(ins.ops.Word(2)));
    } else {
        BackgroundAndCentreEntry(background, character, 0, 0);
    }
    return OpcodeResult::Continue;
}

// Opcode 59: nothing is drawn; the page text is cleared and both pictures marked seen.
OpcodeResult NoDrawWithCharacter(const Instruction& ins) {
    ArrangeFirst();
    ClearCutInStep();
    ClearPageText();
    SetResult(ins, 5, 0);
    MarkSeen(StringOperand(ins, 0));
    MarkSeen(StringOperand(ins, 1));
    return OpcodeResult::Continue;
}

// Opcode 54: a character at the centre, unless it already stands there alone.
OpcodeResult CentreCharacter(const Instruction& ins) {
    ArrangeFirst();
    ClearCutInStep();
    const std::string character = StringOperand(ins, 0);
    if (TagEquals(g_LayerRecords[1], character) && g_BackgroundDimmed == 0) return OpcodeResult::Continue;
    RecordsCentre(character);
    const int32_t duration = DurationRule(DurationOperand(ins.ops.Word(1)));
    SetResult(ins, 3, CentreEntry(character, duration, ins.ops.Word(2)));
    MarkSeen(character);
    g_BackgroundDimmed = 0;
    return OpcodeResult::Continue;
}

// Opcode 201: a character at the centre at once.
OpcodeResult CentreCharacterNow(const Instruction& ins) {
    ClearCutInStep();
    const std::string character = StringOperand(ins, 0);
    RecordsCentre(character);
    ArrangeFirst();
    CentreEntry(character, 0, 0);
    MarkSeen(character);
    g_BackgroundDimmed = 0;
    return OpcodeResult::Continue;
}

// Opcode 53: a whole scene — up to three characters with their priorities and a background.
OpcodeResult WholeScene(const Instruction& ins) {
    const std::array<std::string, 3> names = {StringOperand(ins, 0), StringOperand(ins, 1),
                                              StringOperand(ins, 2)};
    ClearCutInStep();
    const bool white = CurrentBackgroundTag() == kWhite;
    const std::string background = BackgroundNameStep(StringOperand(ins, 3));
    if (white) ClearPageText();
    if (background == CurrentBackgroundTag() && PageHasText()) g_KeepWindow = 1;
    ArrangeFirst();
    // A background "NULL" keeps the current background and the characters not named: the records of
    // those stay as they are (ShowScene treats them so too).
    const bool keep = IsNullName(background);
    for (int k = 0; k < kCharacterRecords; ++k) {
        LayerRecord& record = g_LayerRecords[static_cast<size_t>(k)];
        if (!keep || !IsNullName(names[static_cast<size_t>(k)]))
            SetField(record.tag, names[static_cast<size_t>(k)]);
        record.effect = BlurEffect{};
        record.priority = static_cast<int8_t>(ins.ops.Word(4 + static_cast<size_t>(k)));
    }
    LayerRecord& bg = g_LayerRecords[kBackgroundRecord];
    if (!keep) SetField(bg.tag, background);
    bg.effect = BlurEffect{};
    const bool animate = InstructionAnimates();
    const int32_t duration = animate ? DurationOperand(ins.ops.Word(7)) : 0;
    const int kind = animate ? ins.ops.Word(8) : 0;
    if (white) {
        for (int k = 0; k < kCharacterRecords; ++k)
            SetPicture(k, FieldText(g_LayerRecords[static_cast<size_t>(k)].tag));
        SetPicture(kBackgroundRecord, FieldText(bg.tag));
        RebuildScene(ScreenRebuild(duration));
    } else {
        SetResult(ins, 9, SceneEntry({names[0], names[1], names[2]}, background, kind, duration));
    }
    for (const std::string& name : names) {
        if (!IsNullName(name)) MarkSeen(name);
    }
    if (!keep) MarkSeen(background);
    return OpcodeResult::Continue;
}

// Opcodes 57, 58 (with a character), 203, 204 (duration and wait kind 0, no result): a scene prepared in
// the incoming half, then the transition time waited.
OpcodeResult PrepareAndWait(const Instruction& ins) {
    const bool withCharacter = ins.opcode == 58 || ins.opcode == 204;
    const bool quick = ins.opcode == 203 || ins.opcode == 204;
    const size_t words = withCharacter ? 2 : 1;
    ArrangeFirst();
    ClearCutInStep();
    const std::string background = ReplaceSame(StringOperand(ins, 0));
    const std::string character = withCharacter ? StringOperand(ins, 1) : std::string();
    ClearPageText();
    if (withCharacter)
        RecordsBackgroundAndCentre(background, character);
    else
        RecordsBackground(background);
    const int kind = ins.ops.Word(words);
    const int32_t duration = quick ? 0 : ins.ops.Word(words + 1);
    const int waitKind = quick ? 0 : ins.ops.Word(words + 2);
    const int result = PrepareEntry(kind, background, character, duration, waitKind);
    if (!quick) SetResult(ins, words + 3, result);
    MarkSeen(background);
    if (withCharacter && !quick) MarkSeen(character);
    return OpcodeResult::Continue;
}

// Opcodes 60 and 61 (with a character): a scene prepared with the given fields, the time waited, then
// "BLACK" put to wait in the incoming half.
OpcodeResult PrepareWithFields(const Instruction& ins) {
    const bool withCharacter = ins.opcode == 61;
    const size_t first = withCharacter ? 2 : 1;
    ArrangeFirst();
    ClearCutInStep();
    ClearPageText();
    const std::string background = ReplaceSame(StringOperand(ins, 0));
    const std::string character = withCharacter ? StringOperand(ins, 1) : std::string();
    const auto kindRow = static_cast<int8_t>(ins.ops.Word(first));
    const int kind = ins.ops.Word(first + 1);
    SetResult(ins, first + 10,
              PrepareFieldsEntry(kind, background, character, SixFields(ins, first + 2, kindRow)));
    BackgroundEntry(kBlack, 0, 0, ScreenW(), ScreenH(), -1, 0);
    return OpcodeResult::Continue;
}

// Opcode 62: the transition time with the given fields, then "BLACK" put to wait in the incoming half.
OpcodeResult WaitWithFields(const Instruction& ins) {
    ArrangeFirst();
    ClearCutInStep();
    ClearPageText();
    TransitionParams p = SixFields(ins, 2, static_cast<int8_t>(ins.ops.Word(0)));
    SetResult(ins, 10, TransitionWait(ins.ops.Word(1), p));
    BackgroundEntry(kBlack, 0, 0, ScreenW(), ScreenH(), -1, 0);
    return OpcodeResult::Continue;
}

// Opcode 38: a second picture read ahead into the part buffer, the background prepared.
OpcodeResult Preload(const Instruction& ins) {
    PreloadEntry(StringOperand(ins, 0), StringOperand(ins, 1), ins.ops.Word(2), ins.ops.Word(3));
    return OpcodeResult::Continue;
}

// Opcode 33: a cross-fade to whatever the incoming half holds.
OpcodeResult CrossFadeFields(const Instruction& ins) {
    CloseMessageWindow();
    SetResult(ins, 6, CrossFade(FourFields(ins)));
    return OpcodeResult::Continue;
}

// Opcode 52: a cross-fade of the given duration (its other operands are not used).
OpcodeResult CrossFadeDuration(const Instruction& ins) {
    ArrangeFirst();
    ClearCutInStep();
    SetResult(ins, 9, RunCrossFade(DurationOperand(ins.ops.Word(7))));
    return OpcodeResult::Continue;
}

// Opcode 182: the scene of the layer records rebuilt and revealed.
OpcodeResult Rebuild(const Instruction& ins) {
    SetResult(ins, 6, RebuildScene(FourFields(ins)));
    return OpcodeResult::Continue;
}

}  // namespace

void RegisterSceneOpcodes(OpcodeHandlerTable& table) {
    table.Add(48, BackgroundWithCharacter);
    table.Add(50, BackgroundWithCharacter);
    table.Add(200, BackgroundWithCharacter);
    table.Add(55, ShowBackgroundWithCharacter);
    table.Add(194, PlainBackgroundWithCharacter);
    table.Add(202, BackgroundWithCharacterNow);
    table.Add(226, RebuildWithCharacter);
    table.Add(59, NoDrawWithCharacter);
    table.Add(54, CentreCharacter);
    table.Add(201, CentreCharacterNow);
    table.Add(53, WholeScene);
    table.Add(57, PrepareAndWait);
    table.Add(58, PrepareAndWait);
    table.Add(203, PrepareAndWait);
    table.Add(204, PrepareAndWait);
    table.Add(60, PrepareWithFields);
    table.Add(61, PrepareWithFields);
    table.Add(62, WaitWithFields);
    table.Add(38, Preload);
    table.Add(33, CrossFadeFields);
    table.Add(52, CrossFadeDuration);
    table.Add(182, Rebuild);
}

}  // namespace tsumugi
