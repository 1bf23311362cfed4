/*
 * Gives the scenario its picture commands. Each one first closes the message window unless it is
 * kept, turns its names into picture paths, and packs duration, wait kind and geometry into
 * TransitionParams for the transition functions. Most of them pass the duration through
 * PictureDuration first. PrepareEntry and PrepareFieldsEntry pass their values as given.
 */
#include "gfx/PictureEntries.h"

#include <string>

#include "gfx/LayerOperations.h"
#include "gfx/Renderer.h"
#include "gfx/Transitions.h"
#include "gfx/PicturePath.h"
#include "gfx/PictureWindow.h"

namespace tsumugi {
namespace {

// Every entry calls this before any picture is loaded or shown.
void Enter() {
    CloseWindowUnlessKept();
}

std::string Path(std::string_view name) {
    // An empty name gives an empty path without calling MakePicturePath.
    return name.empty() ? std::string() : MakePicturePath(name);
}

TransitionParams Params(int32_t duration, int waitKind) {
    TransitionParams p{};
    p.duration = duration;
    // The wait kind travels in fade1 and keeps only its low 8 bits, so 257 becomes 1.
    p.fade1 = static_cast<uint8_t>(waitKind);
    return p;
}

TransitionParams ScreenParams(int32_t duration, int waitKind) {
    TransitionParams p = Params(duration, waitKind);
    // The screen size goes into from2 and to2.
    p.from2 = ScreenW();
    p.to2 = ScreenH();
    return p;
}

TransitionParams CentreParams(int32_t duration, int waitKind) {
    TransitionParams p = Params(duration, waitKind);
    p.from1 = StandardX(3);
    return p;
}

TransitionParams BackgroundParams(int32_t x, int32_t y, int32_t width, int32_t height, int32_t duration,
                                  int waitKind) {
    // The duration is converted here, so BackgroundEntry and DimmedEntry pass it raw. from1 and
    // to1 carry the position, from2 and to2 the size.
    TransitionParams p = Params(PictureDuration(duration), waitKind);
    p.from1 = x;
    p.to1 = y;
    p.from2 = width;
    p.to2 = height;
    return p;
}

}  // namespace

int BackgroundEntry(std::string_view name, int32_t x, int32_t y, int32_t width, int32_t height,
                    int32_t duration, int waitKind) {
    Enter();
    return ShowBackground(Path(name), BackgroundParams(x, y, width, height, duration, waitKind));
}

int DimmedEntry(std::string_view name, int32_t x, int32_t y, int32_t width, int32_t height, int32_t duration,
                int waitKind) {
    Enter();
    return ShowBackgroundDimmed(Path(name), BackgroundParams(x, y, width, height, duration, waitKind));
}

int CentreEntry(std::string_view character, int32_t duration, int waitKind) {
    Enter();
    TransitionParams p = CentreParams(PictureDuration(duration), waitKind);
    // Only the centre-character entry sets arrange.
    p.arrange = 1;
    return ShowCentreCharacter(Path(character), p);
}

int BackgroundAndCentreEntry(std::string_view background, std::string_view character, int32_t duration,
                             int waitKind) {
    Enter();
    return ShowBackgroundAndCentre(Path(background), Path(character),
                                   CentreParams(PictureDuration(duration), waitKind));
}

int FadedEntry(std::string_view background, std::string_view character, int32_t duration, int waitKind) {
    Enter();
    const int32_t d = PictureDuration(duration);
    // With no character, the fields carry the screen size. With one, from1 carries the centre
    // column.
    const TransitionParams p = character.empty() ? ScreenParams(d, waitKind) : CentreParams(d, waitKind);
    return ShowBackgroundFaded(Path(background), Path(character), p);
}

int PrepareEntry(int kind, std::string_view background, std::string_view character, int32_t duration,
                 int waitKind) {
    Enter();
    // Unlike most entries, the duration goes in without PictureDuration.
    return PrepareScene(kind, Path(background), Path(character), ScreenParams(duration, waitKind));
}

int PrepareFieldsEntry(int kind, std::string_view background, std::string_view character,
                       const TransitionParams& fields) {
    Enter();
    // The caller's fields go through unchanged, with no duration conversion.
    return PrepareScene(kind, Path(background), Path(character), fields);
}

int WipeEntry(std::string_view background, std::string_view mask, int32_t duration, int waitKind, int band,
              int steps) {
    Enter();
    return MaskWipe(Path(background), Path(mask), Params(PictureDuration(duration), waitKind), band, steps);
}

int SceneEntry(const std::array<std::string_view, 3>& names, std::string_view background, int kind,
               int32_t duration) {
    Enter();
    // The names and background reach ShowScene as given, not through Path.
    return ShowScene(names, background, kind, PictureDuration(duration));
}

void PreloadEntry(std::string_view background, std::string_view picture, int32_t duration, int waitKind) {
    Enter();
    // With no renderer or no picture, the composite preload is skipped, but the background is
    // still prepared below.
    if (g_Renderer && !picture.empty()) {
        g_Renderer->Pictures().LoadComposite(Path(picture), g_Renderer->PartBuffer());
    }
    TransitionParams p = ScreenParams(duration, waitKind);
    // kindRow 1 goes with an empty character path.
    p.kindRow = 1;
    PrepareBackground(Path(background), "", p);
}

}  // namespace tsumugi
