// The scenario's switches: what the player may do (save, load, hide the window, skip), whether the game
// has started, the quick-save flag, the main menu, the replay mode of the extras and the caption kept
// for a replayed scene.
#include <algorithm>

#include "core/Menu.h"
#include "core/ScenarioState.h"
#include "core/ShellState.h"
#include "core/WaitState.h"
#include "script/OpcodeDispatch.h"
#include "script/opcodes/OpcodeFamilies.h"
#include "text/PageText.h"

namespace tsumugi {
namespace {

template <int32_t* Flag>
OpcodeResult AssignFlag(const Instruction& ins) {
    *Flag = ins.ops.Word(0);
    return OpcodeResult::Continue;
}

// Menu on or off.  Switching it off also marks a quit as the scenario's own, as opcode 32 does.
OpcodeResult MenuSwitch(const Instruction& ins) {
    const bool on = ins.ops.Word(0) != 0;
    EnableMainMenu(on);
    g_QuitByScript = on ? 0 : 1;
    return OpcodeResult::Continue;
}

// Keeps up to 128 bytes of the text for the replay caption; a longer text is cut.
OpcodeResult ReplayCaption(const Instruction& ins) {
    const auto text = ins.ops.Bytes(0);
    const size_t length = std::min(text.size(), kReplayCaptionLength);
    g_ReplayCaption.fill(0);
    std::copy_n(text.begin(), length, g_ReplayCaption.begin());
    return OpcodeResult::Continue;
}

// The end of a text effect: the message window's waiting state returns to 0 and a text speed it kept
// goes back into SPEED.
OpcodeResult TextEffectEnd(const Instruction&) {
    g_WaitState = 0;
    RestoreSavedSpeed();
    return OpcodeResult::Continue;
}

}  // namespace

void RegisterStateFlagOpcodes(OpcodeHandlerTable& table) {
    table.Add(144, AssignFlag<&g_SkipAllowed>);
    table.Add(97, AssignFlag<&g_QuickSaveFlag>);
    table.Add(101, AssignFlag<&g_SaveAllowed>);
    table.Add(71, AssignFlag<&g_LoadAllowed>);
    table.Add(76, AssignFlag<&g_HideAllowed>);
    table.Add(35, AssignFlag<&g_GameStarted>);
    table.Add(20, AssignFlag<&g_ReplayMode>);
    table.Add(75, MenuSwitch);
    table.Add(102, ReplayCaption);
    table.Add(78, TextEffectEnd);
    table.Add(79, TextEffectEnd);
}

}  // namespace tsumugi
