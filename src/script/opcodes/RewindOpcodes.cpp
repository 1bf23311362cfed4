// The scenario's hold on the rewind history: clearing it, and the colours rewound text is shown in.
#include "core/RewindHistory.h"
#include "script/OpcodeDispatch.h"
#include "script/ScriptMachine.h"
#include "script/opcodes/OpcodeFamilies.h"

namespace tsumugi {
namespace {

OpcodeResult ClearHistory(const Instruction&) {
    ClearRewindHistory();
    return OpcodeResult::Continue;
}

// Six words: the text colour's red, green and blue, then the shadow colour's (low byte of each).
OpcodeResult RewindColours(const Instruction& ins) {
    auto colour = [&](size_t first) {
        return static_cast<int32_t>(((ins.ops.Word(first) & 0xFF) << 16) |
                                    ((ins.ops.Word(first + 1) & 0xFF) << 8) |
                                    (ins.ops.Word(first + 2) & 0xFF));
    };
    g_RewindColours = {colour(0), colour(3)};
    return OpcodeResult::Continue;
}

}  // namespace

void RegisterRewindOpcodes(OpcodeHandlerTable& table) {
    table.Add(13, ClearHistory);
    table.Add(14, RewindColours);
}

}  // namespace tsumugi
