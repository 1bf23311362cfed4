// The scenario's plain waits: opcode 175 (a pause that only animation settings allow, and parking the
// pointer in a corner in full screen) and opcode 176 (a wait the player may cut short, its result in a
// variable).
#include <cstdint>

#include "core/MessageMode.h"
#include "core/Settings.h"
#include "core/ShellHooks.h"
#include "core/ShellServices.h"
#include "core/ShellState.h"
#include "platform/Platform.h"
#include "platform/Trace.h"
#include "script/OpcodeDispatch.h"
#include "script/opcodes/OpcodeFamilies.h"

namespace tsumugi {

namespace {

int g_ParkedCursorX = 0, g_ParkedCursorY = 0;

// Waits `tenths` × 100 ms with wait kind `kind`; 1 when the player cut it short.  (The paint handler
// always repaints, so no flag has to tell it that a scenario wait is running.)
int WaitTenths(uint32_t tenths, int kind) {
    TimedWait(0, tenths * 100u);
    return TimedWait(1, static_cast<uint32_t>(kind));
}

OpcodeResult Pause(const Instruction& ins) {
    const uint16_t value = ins.ops.Word(0);
    if (value == 0 || value == 99) {
        if (g_FullScreen == 0) return OpcodeResult::Continue;
        if (value == 0) {
            platform::Sys().GetCursorPos(g_ParkedCursorX, g_ParkedCursorY);
            platform::Sys().SetCursorPos(799, 599);
        } else {
            platform::Sys().SetCursorPos(g_ParkedCursorX, g_ParkedCursorY);
        }
        return OpcodeResult::Continue;
    }
    if (Option(OptionKey::OVERLAP) == 0 || FastForwardHolds() || g_WindowActive == 0)
        return OpcodeResult::Continue;
    WaitTenths(value, 0);
    return OpcodeResult::Continue;
}

OpcodeResult WaitForPlayer(const Instruction& ins) {
    const int kind = ins.ops.Word(0);
    const uint16_t tenths = ins.ops.Word(1);
    const int broken = WaitTenths(tenths, kind);
    ins.ops.Var(2) = static_cast<uint16_t>(broken);
    platform::trace::Emit("timedwait", {{"kind", kind}, {"ms", tenths * 100}, {"broken", broken != 0}});
    return OpcodeResult::Continue;
}

}  // namespace

void RegisterWaitOpcodes(OpcodeHandlerTable& table) {
    table.Add(175, Pause);
    table.Add(176, WaitForPlayer);
}

}  // namespace tsumugi
