// The message instruction (81) and the page end instruction (91): a page of story text printed through
// the message window, and the wait for the player (or auto mode's wait) at its end.
#include "core/AppState.h"
#include "core/ScenarioState.h"
#include "script/OpcodeDispatch.h"
#include "script/ScriptMachine.h"
#include "script/opcodes/OpcodeFamilies.h"
#include "text/MessageItems.h"

namespace tsumugi {
namespace {

// Runs a first time from its first item, and again from the next item after each page that waited for
// a click.  The machine waits in AppState 0 with g_Pc on the item the next run starts at.
OpcodeResult Message(const Instruction& ins) {
    MessageWalk walk;
    if (!ins.completing) {
        walk.count = ins.ops.Word(0);
        walk.position = walk.count > 0 ? static_cast<uint32_t>(ins.ops[1].offset) : ins.end;
        walk.index = 0;
        // Checked before the instruction does anything, so that a bad item changes nothing.
        if (!CheckMessageItems(walk)) return Fault(ins, walk.fault);
        BeginMessage(ins.offset, walk.count);
    } else {
        walk.count = g_PendingItemCount;
        walk.index = g_PendingItemIndex;
        walk.position = ins.offset;
        if (walk.index > walk.count) {
            return Fault(ins, "the pending message resumes at item " + std::to_string(walk.index) + " of " +
                                  std::to_string(walk.count));
        }
        if (!CheckMessageItems(walk)) return Fault(ins, walk.fault);
        g_PendingOpcode = 0;
    }
    switch (RunMessageItems(walk)) {
        case MessageStep::WaitForClick: {
            Instruction waiting = ins;
            waiting.completionOffset = walk.position;
            return SuspendScript(waiting, APPSTATE_IDLE);
        }
        case MessageStep::Fault:
            // Only an image changed under a suspended instruction can get here after the check.
            if (ins.completing) g_PendingOpcode = ins.opcode;
            return Fault(ins, walk.fault);
        case MessageStep::Finished:
            break;
    }
    g_Pc = walk.position;
    return OpcodeResult::Continue;
}

OpcodeResult PageEnd(const Instruction&) {
    g_EscapePressed = 0;
    return PageEndInstruction() ? OpcodeResult::Continue : OpcodeResult::Leave;
}

}  // namespace

void RegisterMessageOpcodes(OpcodeHandlerTable& table) {
    table.Add(81, Message);
    table.Add(91, PageEnd);
}

}  // namespace tsumugi
