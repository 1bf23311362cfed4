// The movie instructions: opcode 5 plays a movie file full size in the game area, opcode 18 redraws the
// scene over what a movie left on the screen, and opcode 146 plays the ending roll.
#include <string>

#include "core/AppState.h"
#include "core/LayoutTables.h"
#include "core/Menu.h"
#include "core/RewindHistory.h"
#include "core/ScriptState.h"
#include "core/Settings.h"
#include "core/ShellHooks.h"
#include "core/ShellState.h"
#include "gfx/LayerOperations.h"
#include "gfx/Renderer.h"
#include "movie/CreditLines.h"
#include "movie/EndingRoll.h"
#include "movie/MoviePlayer.h"
#include "save/FlagStore.h"
#include "save/GlobalFlags.h"
#include "script/CommandAvailability.h"
#include "script/OpcodeDispatch.h"
#include "script/opcodes/OpcodeFamilies.h"
#include "sound/MusicChannel.h"
#include "sound/SoundEffects.h"
#include "sound/VoiceEntry.h"
#include "text/MessageWindow.h"
#include "text/PageText.h"

namespace tsumugi {
namespace {

// Where the game switched the display around a movie: version 6.1 in full screen.
bool SwitchesDisplayForMovies() {
    return g_FullScreen != 0 && g_OsVersion.major == 6 && g_OsVersion.minor == 1;
}

void Play(const Instruction& ins) {
    const auto bytes = ins.done.Bytes(0);
    const std::string name(bytes.begin(), bytes.end());
    if (g_Renderer) ShowBlack();
    PlayMovie(name, ins.done.Word(3));
}

// 5: file, two words playback ignores, the skip operand.  With NOMOVIE on and the window active nothing
// is shown or played (an inactive window plays it, as the game did).  Where the display is switched
// for movies, the instruction first leaves full screen, suspends for 500 ms and plays the movie on its
// completion, then returns to full screen and resumes the script 100 ms later.
OpcodeResult Movie(const Instruction& ins) {
    if (ins.completing) {
        Play(ins);
        SwitchMovieDisplayMode(false);
        g_PendingOpcode = 0;
        SetStepTimer(0, STEP_RUN_SCRIPT, 100);
        return OpcodeResult::Leave;
    }
    if (Option(OptionKey::NOMOVIE) != 0 && g_WindowActive != 0) return OpcodeResult::Continue;
    if (SwitchesDisplayForMovies()) {
        SwitchMovieDisplayMode(true);
        SetStepTimer(0, STEP_RUN_SCRIPT, 500);
        return SuspendScript(ins, g_AppState);
    }
    Play(ins);
    return OpcodeResult::Continue;
}

// 18: the movie's last frame gives way to the scene.
OpcodeResult MovieClear(const Instruction&) {
    if (g_Renderer) g_Renderer->Redraw();
    return OpcodeResult::Continue;
}

// 146: music track, loop count, scroll tick (ms).  Everything that plays or shows is put away first;
// while the roll runs the menu is grey and AppState is 15.  A roll that ran marks the ending as seen.
OpcodeResult EndingRollOp(const Instruction& ins) {
    StopVoice();
    StopSe();
    StopMusic();
    CloseMessageWindow();
    if (g_Renderer) ShowBlack();
    ClearPageText();
    ClearRewindHistory();
    GreyAllMenus();
    SetAppState(APPSTATE_ENDING_ROLL);

    EndingRollPlan plan;
    plan.lines = CreditLines();
    plan.musicTrack = ins.ops.Word(0);
    plan.musicLoops = ins.ops.Word(1);
    plan.tickMs = ins.ops.Word(2);
    for (const EndingPicture& p : g_EndingPictures) {
        const std::string_view name(p.name, sizeof p.name);
        plan.pictures.push_back({std::string(name.substr(0, name.find('\0'))), p.startSecond, p.endSecond});
    }
    plan.pictureCount = g_EndingPictureCount;
    for (int i = 0; i < g_EndingCueCount && i < kEndingCueRoom; ++i)
        plan.cues.push_back({g_EndingCues[i].timeMs, g_EndingCues[i].archive, g_EndingCues[i].offset});
    PlayEndingRoll(plan);

    SetAppState(0);
    // Newly seen, it is written to the data-flag file at once, as the scenario's own flags are.
    if (SetGlobalFlag(kGlobalFlagEndingSeen)) SaveDataFlags();
    UpdateMenus();
    if (g_Renderer) ShowBlack();
    return OpcodeResult::Continue;
}

}  // namespace

void RegisterMovieOpcodes(OpcodeHandlerTable& table) {
    table.Add(5, Movie);
    table.Add(18, MovieClear);
    table.Add(146, EndingRollOp);
}

}  // namespace tsumugi
