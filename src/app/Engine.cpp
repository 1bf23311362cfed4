#include "app/Engine.h"

#include "app/Input.h"
#include "app/Menu.h"
#include "app/Settings.h"
#include "app/Shell.h"
#include "app/ShellServices.h"
#include "gfx/Renderer.h"
#include "platform/StateDump.h"
#include "save/GlobalFlags.h"
#include "script/GameDefinition.h"
#include "script/ScenarioState.h"
#include "script/ScriptMachine.h"
#include "text/MessageMode.h"
#include "text/MessageWindow.h"
#include "text/WaitState.h"

namespace tsumugi {

void ResetEngine() {
    platform::state::Clear();
    ResetShell();
    ResetShellServices();
    ResetMenu();
    ResetInput();
    ResetSettings();
    ResetGameDefinition();
    ResetScriptMachine();
    ResetRenderer();
    ResetScenarioState();
    ResetGlobalFlags();
    g_WaitState = 0;
    ResetMessageMode();
    ResetMessageWindow();
}

}  // namespace tsumugi
