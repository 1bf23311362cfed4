/*
 * Returns each subsystem called here to its starting state in one fixed sequence. The transition
 * sound hooks and the wait state have no reset call of their own, so they are set here directly.
 */
#include "app/Engine.h"

#include "app/DisplayMode.h"
#include "battle/BattleRun.h"
#include "app/Input.h"
#include "core/Menu.h"
#include "app/MenuBar.h"
#include "core/Settings.h"
#include "app/Shell.h"
#include "core/ShellServices.h"
#include "gfx/LayerRecord.h"
#include "gfx/Renderer.h"
#include "gfx/TransitionRun.h"
#include "platform/StateDump.h"
#include "save/GlobalFlags.h"
#include "screens/ScreenRegistry.h"
#include "save/ReadFlags.h"
#include "save/SaveFolder.h"
#include "save/SeenPictures.h"
#include "core/GameDefinition.h"
#include "core/LayoutTables.h"
#include "core/ScenarioState.h"
#include "script/GameRecord.h"
#include "script/ScriptMachine.h"
#include "sound/MusicChannel.h"
#include "sound/SoundState.h"
#include "script/opcodes/OpcodeFamilies.h"
#include "sound/VoiceEntry.h"
#include "core/MessageMode.h"
#include "text/MessageWindow.h"
#include "core/WaitState.h"
#include "movie/MoviePlayer.h"

namespace tsumugi {

void ResetEngine() {
    InstallShellHooks();
    // The dump registry is emptied before the resets below because some of them register their
    // sections again; ResetInput, for one, registers "input". Clearing it afterwards would drop
    // those sections.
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
    DestroyAllScreens();
    ResetScreenOpcodes();
    ResetExtrasOpcodes();
    RegisterScreenState();
    ResetBattle();
    ResetRenderer();
    ResetScenarioState();
    ResetGlobalFlags();
    ResetSeenPictures();
    ResetLayoutTables();
    ResetLayerState();
    ResetSound();
    // The hooks are emptied first, so any member not set on the next three lines keeps its default
    // rather than a previous run's function.
    g_TransitionSoundHooks = {};
    g_TransitionSoundHooks.begin = BeginTransitionMusicFade;
    g_TransitionSoundHooks.step = StepTransitionMusicFade;
    g_TransitionSoundHooks.end = EndTransitionFade;
    ResetReadFlags();
    SetSaveFolder("");
    ResetGameRecord();
    g_WaitState = 0;
    ResetMessageMode();
    ResetMessageWindow();
    ConnectBattleText();
    ResetMoviePlayer();
}

}  // namespace tsumugi
