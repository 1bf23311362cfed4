// The return-to-start command: the scenario starts again from its first instruction with a clean
// machine, as after start-up.  Run by opcode 41; the menu commands "最初に戻る" / "メニューに戻る" and the
// title timeout run it too.
#pragma once

namespace tsumugi {

// Closes the open screens, resets the scenario state that a return to the start resets, applies the
// voice-availability rule again, resets the machine (ResetScript) and starts STEP_RUN_SCRIPT.  While it
// runs, RunScript returns at once (g_ScriptBlocked).
void ReturnToStart();

}  // namespace tsumugi
