// The settings and extras instructions.
//
// 15 opens settings screen 1 and waits until the player closes it.  141 fills the voice-test table of
// settings screen 2.
//
// 103 (and 104) first drop a wait code 3 the message window still holds.
// 103 raises the extras menu over a black, forgotten scene (the music stops, BGM is held on meanwhile)
// and completes with the chosen cell's number + 1.  104 raises the picture gallery on the page its
// variable holds; a thumbnail chosen (1..20) shows the first seen picture of the thumbnail's group as
// the background, and 105 steps on to the group's next seen picture (var 1), or answers 0 when none is
// left.  12 tells whether no gallery picture is shown.  109 raises the scene gallery; a scene chosen
// answers 101 + its place in the scene table, the back button (or any answer from 23 on) is handed on
// as it is, and the page variable gets the gallery's page.
#include <string>

#include "core/AppState.h"
#include "core/GameDefinition.h"
#include "core/ScenarioState.h"
#include "core/ScriptState.h"
#include "core/Settings.h"
#include "core/ShellState.h"
#include "core/WaitState.h"
#include "gfx/LayerRecord.h"
#include "gfx/PictureEntries.h"
#include "platform/Trace.h"
#include "save/SeenPictures.h"
#include "screens/ExtrasMenu.h"
#include "screens/GalleryScreen.h"
#include "screens/SettingsScreen.h"
#include "script/CommandAvailability.h"
#include "script/OpcodeDispatch.h"
#include "script/ScriptMachine.h"
#include "script/opcodes/OpcodeFamilies.h"
#include "script/opcodes/PictureOpcodeSteps.h"
#include "sound/MusicChannel.h"
#include "text/FastForward.h"

namespace tsumugi {
namespace {

constexpr std::string_view kBlack = "BLACK";
constexpr int32_t kGalleryMusic = 17;
constexpr int32_t kKeptGalleryMusic = 6;
constexpr int kFirstSceneAnswer = 101;

// The BGM option put aside while the extras menu is open.
int32_t g_KeptBgm = 1;
// The group of the thumbnail last chosen in the picture gallery, -1 none.
int g_GalleryGroup = -1;
// The name of the picture the gallery shows ("" none).
std::string g_GalleryPictureName;

// The message window's wait code 3, left pending by the scene before the extras, is dropped so that it
// cannot end a later wait of that code at once.
constexpr int32_t kExtrasPendingWindowWait = 3;

void ExtrasClearPendingWindowWait() {
    if (g_WaitState == kExtrasPendingWindowWait) g_WaitState = 0;
}

// "BLACK" over the game area and a scene with no background picture and no characters.
void BlackForgottenScene() {
    if (CurrentBackgroundTag() != kBlack)
        BackgroundEntry(kBlack, 0, 0, ScreenW(), ScreenH(), InstructionAnimates() ? 10 : 0, 0);
    RecordsBackground(kBlack);
}

// The event picture `index` of the list as the background over the game area.
void ShowGalleryPicture(int index, int32_t duration) {
    const auto& names = g_DefTables.items[static_cast<size_t>(DefinitionSection::ChkName)];
    if (index < 0 || static_cast<size_t>(index) >= names.size() ||
        names[static_cast<size_t>(index)].empty()) {
        platform::trace::Emit("warning",
                              {{"what", "gallery picture not on the event-picture list"}, {"index", index}});
        g_GalleryPictureName.clear();
        return;
    }
    g_GalleryPictureName = names[static_cast<size_t>(index)];
    RecordsBackground(g_GalleryPictureName);
    BackgroundEntry(g_GalleryPictureName, 0, 0, ScreenW(), ScreenH(), duration, 0);
}

int PageOf(uint16_t value) {
    return value == 0 ? 1 : value;
}

OpcodeResult Settings(const Instruction& ins) {
    if (ins.completing) {
        CompleteSuspension();
        UpdateMenus();
        return OpcodeResult::Continue;
    }
    EndFastForward();
    const OpcodeResult result = SuspendScript(ins, APPSTATE_SETTINGS1);
    RaiseSettingsScreen(1);
    UpdateMenus();
    return result;
}

OpcodeResult VoiceTest(const Instruction& ins) {
    const uint16_t character = ins.ops.Word(0);
    const uint16_t sample = ins.ops.Word(1);
    if (!SetVoiceTestEntry(character, sample, ins.ops.Word(2), ins.ops.Dword(3)))
        platform::trace::Emit("warning", {{"what", "voice-test entry outside the table, not stored"},
                                          {"character", character},
                                          {"sample", sample},
                                          {"offset", ins.offset}});
    return OpcodeResult::Continue;
}

OpcodeResult Extras(const Instruction& ins) {
    if (ins.completing) {
        RecordsBackground(kBlack);
        SetOptionValue(OptionKey::BGM, g_KeptBgm);
        ins.done.Var(0) = g_ScreenResult;
        CompleteSuspension();
        TakeDownExtrasMenu();
        return OpcodeResult::Continue;
    }
    EndFastForward();
    ExtrasClearPendingWindowWait();
    g_InExtras = 1;
    BlackForgottenScene();
    StopMusic();
    g_KeptBgm = Option(OptionKey::BGM);
    SetOptionValue(OptionKey::BGM, 1);
    g_ScreenResult = 0;
    const OpcodeResult result = SuspendScript(ins, APPSTATE_EXTRAS_MENU);
    RaiseExtrasMenu();
    return result;
}

OpcodeResult PictureGallery(const Instruction& ins) {
    if (ins.completing) {
        g_ReturnSelection = g_Vars[static_cast<size_t>(g_SelectionVar)];
        const GalleryScreen* gallery = ActiveGallery();
        const int r = g_ScreenResult;
        const int group = gallery && r >= 1 && r <= kGalleryCells ? gallery->CellEntry(r - 1) : kLockedCell;
        TakeDownGallery();
        RecordsBackground(kBlack);
        ins.done.Var(0) = static_cast<uint16_t>(r);
        CompleteSuspension();
        if (group != kLockedCell) {
            g_GalleryGroup = group;
            g_GalleryPicture = FindNextSeenPicture(group, -1);
            if (g_GalleryPicture >= 0)
                ShowGalleryPicture(g_GalleryPicture, Option(OptionKey::OVERLAP) * 10 / 100);
        } else {
            g_ExtrasMode = 0;
            g_GalleryGroup = -1;
            g_GalleryPicture = -1;
            g_GalleryPictureName.clear();
        }
        return OpcodeResult::Continue;
    }
    EndFastForward();
    ExtrasClearPendingWindowWait();
    g_InExtras = 1;
    g_ExtrasMode = 2;
    BlackForgottenScene();
    if (g_MusicTrack != kKeptGalleryMusic) StopMusic();
    g_SelectionVar = ins.ops.VarIndex(0);
    g_ScreenResult = 0;
    const int page = PageOf(ins.ops.Var(0));
    const OpcodeResult result = SuspendScript(ins, APPSTATE_PICTURE_GALLERY);
    RaiseGallery(GalleryKind::Pictures, page);
    PlayMusic(kGalleryMusic, 255, 0);
    return result;
}

OpcodeResult NextGalleryPicture(const Instruction& ins) {
    const int next = FindNextSeenPicture(g_GalleryGroup, g_GalleryPicture);
    if (next < 0) {
        ins.ops.Var(0) = 0;
        g_ScreenResult = 0;
        return OpcodeResult::Continue;
    }
    g_GalleryPicture = next;
    ins.ops.Var(0) = 1;
    ShowGalleryPicture(next, Option(OptionKey::OVERLAP) != 0 ? 5 : 0);
    return OpcodeResult::Continue;
}

OpcodeResult NoGalleryPicture(const Instruction& ins) {
    ins.ops.Var(0) = g_GalleryPictureName.empty() ? 1 : 0;
    return OpcodeResult::Continue;
}

OpcodeResult SceneGallery(const Instruction& ins) {
    if (ins.completing) {
        const GalleryScreen* gallery = ActiveGallery();
        const int r = g_ScreenResult;
        const int page = gallery ? gallery->Page() : 1;
        const int scene = gallery && r >= 1 && r <= kGalleryCells ? gallery->CellEntry(r - 1) : kLockedCell;
        TakeDownGallery();
        RecordsBackground(kBlack);
        CompleteSuspension();
        // No choice (0) and the buttons from the back button on end the gallery; a cell answers its scene.
        if (r == 0 || r > kGalleryCells) {
            ins.done.Var(0) = static_cast<uint16_t>(r);
            g_ExtrasMode = 0;
        } else {
            const int place = scene == kLockedCell ? kSceneTableSize : scene;
            ins.done.Var(0) = static_cast<uint16_t>(kFirstSceneAnswer + place);
        }
        // The page variable holds the page by its number (1..3).
        g_Vars[static_cast<size_t>(g_SelectionVar)] = static_cast<uint16_t>(page);
        return OpcodeResult::Continue;
    }
    EndFastForward();
    g_InExtras = 1;
    g_ExtrasMode = 3;
    g_SelectionVar = ins.ops.VarIndex(0);
    g_ScreenResult = 0;
    const int page = PageOf(ins.ops.Var(0));
    const OpcodeResult result = SuspendScript(ins, APPSTATE_SCENE_GALLERY);
    RaiseGallery(GalleryKind::Scenes, page);
    return result;
}

}  // namespace

void ResetExtrasOpcodes() {
    g_KeptBgm = 1;
    g_GalleryGroup = -1;
    g_GalleryPictureName.clear();
}

void RegisterExtrasOpcodes(OpcodeHandlerTable& table) {
    table.Add(12, NoGalleryPicture);
    table.Add(15, Settings);
    table.Add(103, Extras);
    table.Add(104, PictureGallery);
    table.Add(105, NextGalleryPicture);
    table.Add(109, SceneGallery);
    table.Add(141, VoiceTest);
}

}  // namespace tsumugi
