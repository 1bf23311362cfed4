#include "app/Engine.h"

#include "app/DisplayMode.h"
#include "app/Input.h"
#include "app/Menu.h"
#include "app/MenuBar.h"
#include "app/Settings.h"
#include "app/Shell.h"
#include "app/ShellServices.h"
#include "gfx/LayerRecord.h"
#include "gfx/Renderer.h"
#include "gfx/TransitionRun.h"
#include "platform/StateDump.h"
#include "save/GlobalFlags.h"
#include "save/ReadFlags.h"
#include "save/SeenPictures.h"
#include "script/GameDefinition.h"
#include "script/LayoutTables.h"
#include "script/ScenarioState.h"
#include "script/ScriptMachine.h"
#include "sound/VoiceEntry.h"
#include "text/MessageMode.h"
#include "text/MessageWindow.h"
#include "text/WaitState.h"

namespace tsumugi {

void ResetEngine() {
    platform::state::Clear();
    ResetShell();
    ResetShellServices();
    ResetMenu();
    ResetMenuBar();
    ResetDisplayMode();
    ResetInput();
    ResetSettings();
    ResetGameDefinition();
    ResetScriptMachine();
    ResetRenderer();
    ResetScenarioState();
    ResetGlobalFlags();
    ResetSeenPictures();
    ResetLayoutTables();
    ResetLayerState();
    g_TransitionSoundHooks = {};
    ResetReadFlags();
    ResetVoiceEntry();
    g_WaitState = 0;
    ResetMessageMode();
    ResetMessageWindow();
}

}  // namespace tsumugi
