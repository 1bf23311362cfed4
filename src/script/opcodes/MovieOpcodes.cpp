// The movie instructions: opcode 5 plays a movie file full size in the game area, opcode 18 redraws the
// scene over what a movie left on the screen.
#include <string>

#include "core/Settings.h"
#include "core/ShellState.h"
#include "gfx/LayerOperations.h"
#include "gfx/Renderer.h"
#include "movie/MoviePlayer.h"
#include "script/OpcodeDispatch.h"
#include "script/opcodes/OpcodeFamilies.h"

namespace tsumugi {
namespace {

// 5: file, two words playback ignores, the skip operand.  With NOMOVIE on and the window active nothing
// is shown or played (an inactive window plays it, as the game did).
OpcodeResult Movie(const Instruction& ins) {
    const auto bytes = ins.done.Bytes(0);
    const std::string name(bytes.begin(), bytes.end());
    const int skip = ins.done.Word(3);
    if (Option(OptionKey::NOMOVIE) != 0 && g_WindowActive != 0) return OpcodeResult::Continue;
    if (g_Renderer) ShowBlack();
    PlayMovie(name, skip);
    return OpcodeResult::Continue;
}

// 18: the movie's last frame gives way to the scene.
OpcodeResult MovieClear(const Instruction&) {
    if (g_Renderer) g_Renderer->Redraw();
    return OpcodeResult::Continue;
}

}  // namespace

void RegisterMovieOpcodes(OpcodeHandlerTable& table) {
    table.Add(5, Movie);
    table.Add(18, MovieClear);
}

}  // namespace tsumugi
