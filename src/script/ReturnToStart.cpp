#include "script/ReturnToStart.h"

#include "battle/BattleRun.h"
#include "core/Settings.h"
#include "core/ShellHooks.h"
#include "core/ShellState.h"
#include "platform/Trace.h"
#include "core/ScenarioState.h"
#include "script/GameRecord.h"
#include "script/ScriptMachine.h"
#include "text/MessageLayout.h"

namespace tsumugi {

void ReturnToStart() {
    // Closing the screens pumps no messages today, but a screen's teardown may; the machine must not be
    // entered half reset.
    g_ScriptBlocked = 1;
    DestroyScreens();
    EndBattleForNewGame();
    ReturnToStartScenarioState();
    ApplyVoiceAvailability();
    ResetScript();
    ResetGameRecord();
    RestoreWindowStyleLayout();
    g_ScriptBlocked = 0;
    platform::trace::Emit("restart", {{"startMode", g_StartMode}});
    SetStepTimer(0, STEP_RUN_SCRIPT, 100);
}

}  // namespace tsumugi
