// The instructions that move, bring in and take away characters, show the cut-in, shake the scene, pan
// the background, apply colour filters and play the background animation.
#include <string>

#include "core/MessageMode.h"
#include "core/RewindHistory.h"
#include "core/ShellHooks.h"
#include "core/ShellState.h"
#include "core/WaitState.h"
#include "gfx/CharacterPlacement.h"
#include "gfx/FilterList.h"
#include "gfx/LayerLoad.h"
#include "gfx/LayerOperations.h"
#include "gfx/LayerRecord.h"
#include "gfx/PictureEntries.h"
#include "gfx/PictureWindow.h"
#include "gfx/Renderer.h"
#include "gfx/TransitionRun.h"
#include "gfx/Transitions.h"
#include "script/OpcodeDispatch.h"
#include "script/ScriptMachine.h"
#include "script/opcodes/OpcodeFamilies.h"
#include "script/opcodes/PictureOpcodeSteps.h"
#include "text/MessageWindow.h"
#include "text/PageText.h"

namespace tsumugi {
namespace {

// How many characters an instruction of a family names: 207..209, 213..215, 219..221 and their fading
// twins three further on.
int CharacterCount(uint16_t opcode, uint16_t first) {
    return ((opcode - first) % 3) + 1;
}

bool Fades(uint16_t opcode, uint16_t first) {
    return opcode - first >= 3;
}

std::string PathOrEmpty(const std::string& name) {
    return name.empty() ? std::string() : MakePicturePath(name);
}

void SetCodes(TransitionParams& p, int k, int32_t from, int32_t to, bool fade) {
    const uint8_t f = fade ? 1 : 0;
    switch (k) {
        case 0:
            p.from1 = from, p.to1 = to, p.fade1 = f;
            break;
        case 1:
            p.from2 = from, p.to2 = to, p.fade2 = f;
            break;
        default:
            p.from3 = from, p.to3 = to, p.fade3 = f;
            break;
    }
}

// Opcodes 207..218 share one form: for each character a name and its positions (from and to for a
// move, the entry position for an entrance), then duration and arrange.  Characters not named keep
// absent positions.
struct CharacterOperands {
    TransitionParams params{};
    std::array<std::string, 3> names;
};

CharacterOperands ReadCharacterOperands(const Instruction& ins, int firstOpcode, bool withTarget) {
    const int count = CharacterCount(ins.opcode, firstOpcode);
    const bool fade = Fades(ins.opcode, firstOpcode);
    const size_t perCharacter = withTarget ? 3 : 2;
    CharacterOperands c;
    for (int k = 0; k < 3; ++k)
        SetCodes(c.params, k, kPositionAbsent, kPositionAbsent, false);
    for (int k = 0; k < count; ++k) {
        const size_t at = perCharacter * static_cast<size_t>(k);
        c.names[static_cast<size_t>(k)] = PathOrEmpty(StringOperand(ins, at));
        SetCodes(c.params, k, ins.ops.Word(at + 1), withTarget ? ins.ops.Word(at + 2) : kPositionAbsent,
                 fade);
    }
    const size_t tail = perCharacter * static_cast<size_t>(count);
    c.params.duration = ins.ops.Word(tail);
    c.params.arrange = static_cast<int8_t>(ins.ops.Word(tail + 1));
    return c;
}

// Opcodes 207..212: name, from, to for each character, then duration and arrange.
OpcodeResult Move(const Instruction& ins) {
    g_KeepWindow = 1;
    ClearCutInStep();
    const CharacterOperands c = ReadCharacterOperands(ins, 207, true);
    MoveCharacters({c.names[0], c.names[1], c.names[2]}, c.params);
    SyncLayerRecords();
    return OpcodeResult::Continue;
}

// Opcodes 213..218: name and entry position for each character, then duration and arrange.
OpcodeResult EnterCharacter(const Instruction& ins) {
    g_KeepWindow = 1;
    ClearCutInStep();
    const CharacterOperands c = ReadCharacterOperands(ins, 213, false);
    EnterCharacters({c.names[0], c.names[1], c.names[2]}, c.params);
    SyncLayerRecords();
    return OpcodeResult::Continue;
}

// Opcodes 219..224: the names, then duration and arrange.  221 and 224 (three names) let the message
// window close.
OpcodeResult Leave(const Instruction& ins) {
    const int count = CharacterCount(ins.opcode, 219);
    const bool fade = Fades(ins.opcode, 219);
    if (count != 3) g_KeepWindow = 1;
    ClearCutInStep();
    TransitionParams p{};
    std::array<std::string, 3> names;
    for (int k = 0; k < count; ++k) {
        names[static_cast<size_t>(k)] = PathOrEmpty(StringOperand(ins, static_cast<size_t>(k)));
        SetCodes(p, k, kPositionAbsent, kPositionAbsent, fade);
    }
    p.duration = ins.ops.Word(static_cast<size_t>(count));
    p.arrange = static_cast<int8_t>(ins.ops.Word(static_cast<size_t>(count) + 1));
    if (count == 3) CloseWindowUnlessKept();
    LeaveCharacters({names[0], names[1], names[2]}, p);
    SyncLayerRecords();
    return OpcodeResult::Continue;
}

// Opcodes 16 (at y 150, height 300) and 17 (y and height given): the cut-in.
OpcodeResult CutIn(const Instruction& ins) {
    const std::string name = StringOperand(ins, 0);
    if (name.size() >= kCutInNameBytes) {
        return Fault(ins,
                     "the cut-in name of " + std::to_string(name.size()) + " bytes does not fit its 259");
    }
    ClearPage(true);
    CloseMessageWindow();
    const int kind = ins.ops.Word(1);
    const int32_t y = ins.opcode == 17 ? static_cast<int16_t>(ins.ops.Word(2)) : 150;
    const int32_t height = ins.opcode == 17 ? static_cast<int16_t>(ins.ops.Word(3)) : 300;
    ShowCutIn(kind, MakePicturePath(name), y, height);
    return OpcodeResult::Continue;
}

// Opcode 187: the scene shakes (total time in tenths of a second).
OpcodeResult ShakeScene(const Instruction& ins) {
    if (!InstructionAnimates()) {
        SetResult(ins, 5, 0);
        return OpcodeResult::Continue;
    }
    if (PageHasText()) g_KeepWindow = 1;
    TransitionParams p{};
    p.from1 = ins.ops.Word(3) * 100;
    p.duration = ins.ops.Word(2);
    p.fade1 = static_cast<uint8_t>(ins.ops.Word(4));
    p.kindRow = static_cast<int8_t>(ins.ops.Word(0));
    p.arrange = static_cast<int8_t>(ins.ops.Word(1));
    SetResult(ins, 5, Shake(p));
    return OpcodeResult::Continue;
}

// Opcode 188: the characters at up to three standard positions shake.
OpcodeResult ShakeSomeCharacters(const Instruction& ins) {
    if (!InstructionAnimates()) return OpcodeResult::Continue;
    if (PageHasText()) g_KeepWindow = 1;
    TransitionParams p{};
    p.from1 = ins.ops.Word(3) * 100;
    p.from2 = ins.ops.Word(4);
    p.to2 = ins.ops.Word(5);
    p.from3 = ins.ops.Word(6);
    p.duration = ins.ops.Word(2);
    p.kindRow = static_cast<int8_t>(ins.ops.Word(0));
    p.arrange = static_cast<int8_t>(ins.ops.Word(1));
    ShakeCharacters(p);
    return OpcodeResult::Continue;
}

// Opcode 185: a horizontal shake at once, whatever the settings (times in milliseconds).
OpcodeResult ShakeNow(const Instruction& ins) {
    TransitionParams p{};
    p.fade1 = static_cast<uint8_t>(ins.ops.Word(0));
    p.arrange = static_cast<int8_t>(ins.ops.Word(1));
    p.duration = ins.ops.Word(2);
    p.from1 = ins.ops.Word(3);
    Shake(p);
    return OpcodeResult::Continue;
}

// Opcode 192: the background pans to g_BackgroundRect.
OpcodeResult Pan(const Instruction& ins) {
    PanBackground(ins.ops.Word(0));
    return OpcodeResult::Continue;
}

// Opcode 164: new colour filters; the shown background and characters are loaded again with them and
// shown through a half-second cross-fade (at once while animation is not allowed).
OpcodeResult Filters(const Instruction& ins) {
    SetFilters(StringOperand(ins, 0));
    Renderer* r = g_Renderer;
    if (!r) return OpcodeResult::Continue;
    const std::string background = r->BackgroundLayer(0).Name();
    if (!background.empty()) {
        const LayerRecord& bg = g_LayerRecords[kBackgroundRecord];
        LoadBackgroundLayer(4, background, r->m_backgroundDimmed != 0,
                            bg.effect.kind != 0 && FieldText(bg.picture) == background);
    }
    for (int layer = 5; layer <= 7; ++layer)
        ClearCharacter(r->CharacterLayer(layer));
    for (int i = 1; i <= 3; ++i) {
        const OrderedLayerSlot& shown = r->CharacterLayer(i);
        if (shown.Name().empty()) continue;
        const std::string name = shown.Name();
        LoadCharacterLayer(i + 4, name, i - 1, shown.X(), shown.Y(), shown.Priority(), false);
    }
    RunCrossFade(InstructionAnimates() ? 5 : 0);
    return OpcodeResult::Continue;
}

// Opcode 230: the background animation between a black and a white screen.
OpcodeResult BackgroundAnimation(const Instruction& ins) {
    const std::string name = StringOperand(ins, 0);
    const int count = ins.ops.Word(1);
    const int fps = ins.ops.Word(2);
    if (fps == 0) return Fault(ins, "the background animation has a frame rate of 0");
    const int32_t modeBefore = g_MessageMode;
    ClearPage(true);
    CloseMessageWindow();
    BackgroundEntry("BLACK", 0, 0, ScreenW(), ScreenH(), 0, 0);
    ClearRewindHistory();
    MarkSeen(name);
    if (FastForwardHolds() || g_WindowActive == 0) return OpcodeResult::Continue;
    PlayBackgroundAnimation(MakePicturePath(name), count, 1000 / fps);
    BackgroundEntry("WHITE", 0, 0, ScreenW(), ScreenH(), 0, 0);
    g_WaitState = 0;
    RecordsBackground("WHITE");
    g_MessageMode = modeBefore;
    return OpcodeResult::Continue;
}

}  // namespace

void RegisterMotionOpcodes(OpcodeHandlerTable& table) {
    for (uint16_t opcode = 207; opcode <= 212; ++opcode)
        table.Add(opcode, Move);
    for (uint16_t opcode = 213; opcode <= 218; ++opcode)
        table.Add(opcode, EnterCharacter);
    for (uint16_t opcode = 219; opcode <= 224; ++opcode)
        table.Add(opcode, Leave);
    table.Add(16, CutIn);
    table.Add(17, CutIn);
    table.Add(187, ShakeScene);
    table.Add(188, ShakeSomeCharacters);
    table.Add(185, ShakeNow);
    table.Add(192, Pan);
    table.Add(164, Filters);
    table.Add(230, BackgroundAnimation);
}

}  // namespace tsumugi
