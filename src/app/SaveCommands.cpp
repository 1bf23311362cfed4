#include "app/SaveCommands.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Input.h"
#include "battle/ActionPanel.h"
#include "battle/FightResume.h"
#include "battle/HitPointGauge.h"
#include "core/AppState.h"
#include "core/GameDefinition.h"
#include "core/Menu.h"
#include "core/RandomState.h"
#include "core/ScenarioState.h"
#include "core/ScriptState.h"
#include "core/ShellHooks.h"
#include "core/ShellServices.h"
#include "core/ShellState.h"
#include "gfx/LayerRecord.h"
#include "gfx/Renderer.h"
#include "gfx/Screenshot.h"
#include "platform/Keys.h"
#include "platform/ShiftJis.h"
#include "platform/Trace.h"
#include "save/SaveFolder.h"
#include "save/SaveRecordLayout.h"
#include "save/SaveStore.h"
#include "screens/SaveLoadScreen.h"
#include "screens/TextInput.h"
#include "script/CommandAvailability.h"
#include "script/GameRecord.h"
#include "script/ScriptMachine.h"
#include "sound/VoiceEntry.h"

namespace tsumugi {
namespace {

const char kOpenFailedUtf8[] = "セーブファイルのオープンに失敗しました！";
const char kDiscSaveUtf8[] =
    "ゲームがDVD-"
    "ROMから起動されているためセーブができません。\nセーブを行うためには、HDドライブにインストールをして\n"
    "HDドライブからゲームを起動してください。\nインストールの方法につきましてはヘルプをご参照ください。\n";
const char kQuickCommentUtf8[] = "クイックセーブ";
const char kQuickLoadQuestionUtf8[] =
    "\n%04u/%02u/%02u %02u:%02u\nにクイックセーブしたデータを\nロードします。\nよろしいですか？";
const char kOverwriteQuestionUtf8[] = "上書きセーブします。\n\tよろしいですか？";
const char kDeleteQuestionUtf8[] = "セーブデータを削除します。\nよろしいですか？";
const char kNothingToLoadUtf8[] = "セーブデータが存在しないため、ロード画面を終了します。";
const char kForeignQuestionUtf8[] =
    "%s は%sのセーブデータではありません。\nデータをセーブするために%sをリネームします。\nよろしいですか。";
constexpr int32_t kScenarioLoadOpcode = 70;
const char kFightDamagedUtf8[] = "戦闘の途中経過のデータが壊れているため、戦闘は再開されません。";
const char kFightMissingUtf8[] = "戦闘の途中経過のデータが壊れているため、このデータはロードできません。";
const char kSizeMismatchUtf8[] = "g_SaveFileSize(%d:MenuStr.txt) と \nセーブしたサイズ(%d)が違います。";

SaveFileShape GameShape() {
    return SaveFileShapeOf(g_GameDef.m_saveId, g_GameDef.m_saveIdLength, g_GameDef.m_saveFileSize);
}

void Tell(const char* utf8) {
    ShowMessageDialog(platform::Utf8ToSjis(utf8), "", MB_SET_OK);
}

// The refusals both commands share; true when the command may go on.
bool MayRun(uint16_t command, int availabilityFlag) {
    if (GetCommandAvailability()[static_cast<size_t>(availabilityFlag)]) {
        TraceCommandResult(command, false, "not available now");
        return false;
    }
    if (g_ScriptBusy != 0) {
        TraceCommandResult(command, false, "the script runs");
        return false;
    }
    // An open save or load screen (its comment box too) holds the save file until it closes.
    if (ActiveSaveLoadScreen()) {
        TraceCommandResult(command, false, "a save or load screen is open");
        return false;
    }
    // Other timer work (a transition, start-up, the script's step) is not a state a game can be saved
    // in or loaded over; the redraw step and, for a load, the title timeout give way.
    const bool timerGivesWay =
        g_TimerStep == STEP_NONE || g_TimerStep == STEP_REDRAW ||
        ((command == CMD_QUICK_LOAD || command == CMD_LOAD) && g_TimerStep == STEP_TITLE_TIMEOUT);
    if (!timerGivesWay) {
        TraceCommandResult(command, false, "timer work runs");
        return false;
    }
    if ((command == CMD_QUICK_SAVE || command == CMD_SAVE) && !GameRecordResumes(g_AppState)) {
        TraceCommandResult(command, false, "a game in this state cannot be resumed from a record yet");
        return false;
    }
    if (g_StartedFromDisc && SaveFolderOverride().empty()) {
        TraceCommandResult(command, false, "the game runs from a disc");
        Tell(kDiscSaveUtf8);
        return false;
    }
    TraceCommandResult(command, true);
    return true;
}

std::vector<uint8_t> SceneThumbnail() {
    if (!g_Renderer) return {};
    SceneLayout layout = CurrentSceneLayout();
    const auto thumbnail = MakeThumbnail(*g_Renderer, layout);
    return {thumbnail.begin(), thumbnail.end()};
}

// Digests of the quick saves the file holds now.
std::vector<uint64_t> QuickRecordDigests(const SaveFileShape& shape) {
    const SaveFileRead file = ReadSaveFile(shape, SaveFileKind::QuickSaves);
    std::vector<uint64_t> digests;
    for (size_t i = 0; i < file.records; ++i)
        digests.push_back(RecordDigest(RecordOf(file, shape, i)));
    return digests;
}

// The save event's note on the fight kept beside the record.
void NoteFight(platform::trace::Fields& fields, const FightKeeping& keeping) {
    fields["fight"] = keeping.kept ? "kept" : keeping.problem.empty() ? "none" : "failed";
    if (!keeping.problem.empty()) fields["fightWhy"] = keeping.problem;
}

// The fight kept for a record that is about to be loaded.  A record saved at the battle's action panel
// whose fight is missing or damaged cannot go on and is refused (false); any other record with a
// damaged fight is loaded without it, after saying so.
bool FightAllowsLoad(std::span<const uint8_t> record, SavedFightKind kind, uint32_t slot,
                     FightToResume& fight) {
    fight = FindFightForRecord(kind, slot, record);
    const bool atPanel = SaveRecordView(record).Unsigned(SaveField::AppState) == APPSTATE_BATTLE_PANEL;
    if (fight.problem.empty() && (fight.found || !atPanel)) return true;
    platform::trace::Emit(
        "battle", {{"what", "resume"},
                   {"result", atPanel ? "refused" : "without the fight"},
                   {"why", fight.problem.empty() ? "no fight is kept for the record" : fight.problem}});
    Tell(atPanel ? kFightMissingUtf8 : kFightDamagedUtf8);
    return !atPanel;
}

// Puts a checked record back into the engine: every screen closes and play goes on where it was saved,
// with the fight kept for it when there is one.
void LoadRecord(std::span<const uint8_t> record, const FightToResume& fight) {
    // The redraw step or the title timeout stops first: stopping it later would put back the AppState
    // it started in over the loaded one.
    if (g_TimerStep != STEP_NONE) SetStepTimer(1, 0, 0);
    // Rebuilding the scene pumps messages: until the load is done no click may enter the script machine,
    // no command may start and the engine does not count as waiting for the player.
    g_CommandBusy = 1;
    g_ScriptBusy = 1;
    g_ScriptBlocked = 1;
    DestroyScreens();
    // The battle's screens close with the others; a kept fight brings its own back.
    if (fight.found)
        ResumeFight(fight);
    else
        DestroyGauge();
    RestoreGameRecord(record);
    FinishResumingFight(fight, g_AppState == APPSTATE_BATTLE_PANEL);
    g_ScriptBlocked = 0;
    g_ScriptBusy = 0;
    g_CommandBusy = 0;
    // The loaded game waits for the player with the click-wait indicator moving.
    if (g_AppState == APPSTATE_IDLE) SetStepTimer(0, STEP_REDRAW, 100);
}

// --- The save and load screens opened by the commands.
// The AppState the game was in when the command opened the screen, and the scene's thumbnail then
// (every save from one visit carries it).
uint8_t g_StateBeforeScreen = APPSTATE_IDLE;
std::vector<uint8_t> g_ScreenThumbnail;
// The random pool then: a fight saved from the screen draws after a load what it would have drawn had
// the screen not been opened (its fades stir the pool).
RandomPoolState g_ScreenRandom;
// The left button is down for the second time of a double click.
bool g_DoubleClickPressed = false;

bool ScreenOfScenario() {
    return g_PendingOpcode == kScenarioLoadOpcode;
}

// The slot file may be shown: a foreign one is moved aside when the player agrees, a damaged or
// unreadable one is refused with the game's message.
bool SlotFileUsable(const SaveFileShape& shape) {
    const SaveFileRead file = ReadSaveFile(shape, SaveFileKind::Slots);
    if (file.state == SaveFileState::Ready || file.state == SaveFileState::Missing) return true;
    if (file.state == SaveFileState::Foreign) {
        const std::string name = "SaveData.SAV";
        char question[512];
        std::snprintf(question, sizeof question, platform::Utf8ToSjis(kForeignQuestionUtf8).c_str(),
                      name.c_str(), g_GameDef.m_title.c_str(), name.c_str());
        if (ShowMessageDialog(question, "", MB_SET_YESNO) == DIALOG_YES) {
            const auto moved = MoveSaveFileAside();
            platform::trace::Emit("save", {{"what", "move aside"},
                                           {"result", moved ? "moved" : "failed"},
                                           {"to", moved ? *moved : std::string()}});
            if (moved) return true;
        }
        return false;
    }
    platform::trace::Emit("load", {{"slot", nullptr}, {"result", "refused"}, {"why", file.problem}});
    Tell(kOpenFailedUtf8);
    return false;
}

void OpenSaveLoadScreen(bool saveMode) {
    const uint16_t command = saveMode ? CMD_SAVE : CMD_LOAD;
    if (!MayRun(command, saveMode ? AVAIL_SAVE : AVAIL_LOAD)) return;
    const SaveFileShape shape = GameShape();
    if (shape.recordBytes != kSaveRecordBytes) {
        platform::trace::Emit(saveMode ? "save" : "load",
                              {{"slot", nullptr}, {"result", "refused"}, {"why", "record size"}});
        return;
    }
    if (!SlotFileUsable(shape)) return;
    g_StateBeforeScreen = g_AppState;
    g_ScreenThumbnail = SceneThumbnail();
    g_ScreenRandom = CurrentRandomState();
    if (g_TimerStep != STEP_NONE) SetStepTimer(1, 0, 0);
    SetAppState(saveMode ? APPSTATE_SAVE_SCREEN : APPSTATE_LOAD_SCREEN);
    RaiseSaveLoadScreen(saveMode, g_GameStarted != 0);
    UpdateMenus();
}

// Back to the game where the screen was opened; the scenario's load screen completes its instruction.
void CloseSaveLoadScreen() {
    TakeDownSaveLoadScreen();
    if (ScreenOfScenario()) {
        if (g_ScriptBusy == 0) RunScript();
        UpdateMenus();
        return;
    }
    SetAppState(g_StateBeforeScreen);
    if (g_AppState == APPSTATE_IDLE) SetStepTimer(0, STEP_REDRAW, 100);
    if (g_AppState == APPSTATE_TITLE_MENU) SetStepTimer(0, STEP_TITLE_TIMEOUT, 100);
    // The screen was raised over the battle's action panel, which is raised again as it was.
    if (g_AppState == APPSTATE_BATTLE_PANEL && ActiveActionPanel()) RaiseActionPanel(g_Battle);
    UpdateMenus();
}

void SaveIntoSlot(SaveLoadScreen& screen) {
    const SaveFileShape shape = GameShape();
    const int slot = screen.RecordNumber(screen.Selected());
    if (screen.Slot(screen.Selected()).used) {
        if (ShowMessageDialog(platform::Utf8ToSjis(kOverwriteQuestionUtf8), "", MB_SET_YESNO) != DIALOG_YES) {
            platform::trace::Emit("save", {{"slot", slot}, {"result", "declined"}});
            return;
        }
    }
    // The record holds the game as it was when the screen opened, not the screen itself.
    const uint8_t shown = g_AppState;
    g_AppState = g_StateBeforeScreen;
    const std::vector<uint8_t> record =
        BuildGameRecord(LocalSaveDate(), screen.CommentInHand(), g_ScreenThumbnail);
    g_AppState = shown;
    const SaveWriteResult written = WriteSlotRecord(shape, static_cast<size_t>(slot), record);
    platform::trace::Fields fields = {
        {"slot", slot}, {"bytes", written.bytes}, {"result", written.ok ? "written" : "failed"}};
    if (!written.ok) fields["why"] = written.problem;
    // The fight is kept as the game was when the screen opened (at the action panel or not).
    g_AppState = g_StateBeforeScreen;
    if (written.ok) NoteFight(fields, KeepFightWithSlot(static_cast<uint32_t>(slot), record, g_ScreenRandom));
    g_AppState = shown;
    platform::trace::Emit("save", fields);
    if (!written.ok) Tell(kOpenFailedUtf8);
    screen.Refresh();
}

void LoadFromScreen(SaveLoadScreen& screen) {
    const SaveFileShape shape = GameShape();
    const bool quick = screen.QuickPage();
    const int number = screen.RecordNumber(screen.Selected());
    const char* key = quick ? "quick" : "slot";
    const SaveFileRead file = ReadSaveFile(shape, quick ? SaveFileKind::QuickSaves : SaveFileKind::Slots);
    const auto record = RecordOf(file, shape, static_cast<size_t>(number));
    std::string problem;
    if (file.state != SaveFileState::Ready) {
        problem = file.problem.empty() ? "the file is missing" : file.problem;
    } else if (record.empty() || SaveRecordView(record).IsEmpty()) {
        problem = "the slot is empty";
    } else {
        CheckGameRecord(record, problem);
    }
    if (!problem.empty()) {
        platform::trace::Emit("load", {{key, number}, {"result", "refused"}, {"why", problem}});
        Tell(kOpenFailedUtf8);
        screen.Refresh();
        return;
    }
    FightToResume fight;
    if (!FightAllowsLoad(record, quick ? SavedFightKind::Quick : SavedFightKind::Slot,
                         static_cast<uint32_t>(number), fight)) {
        platform::trace::Emit("load", {{key, number}, {"result", "refused"}, {"why", "its fight"}});
        screen.Refresh();
        return;
    }
    TakeDownSaveLoadScreen();
    LoadRecord(record, fight);
    platform::trace::Emit("load", {{key, number}, {"result", "loaded"}, {"appState", g_AppState}});
    UpdateMenus();
}

void DeleteFromScreen(SaveLoadScreen& screen) {
    const SaveFileShape shape = GameShape();
    const bool quick = screen.QuickPage();
    const int number = screen.RecordNumber(screen.Selected());
    const char* key = quick ? "quick" : "slot";
    if (ShowMessageDialog(platform::Utf8ToSjis(kDeleteQuestionUtf8), "", MB_SET_YESNO) != DIALOG_YES) {
        platform::trace::Emit("save", {{key, number}, {"what", "delete"}, {"result", "declined"}});
        return;
    }
    const SaveWriteResult written = quick ? DeleteQuickSave(shape, static_cast<size_t>(number))
                                          : WriteSlotRecord(shape, static_cast<size_t>(number),
                                                            std::vector<uint8_t>(shape.recordBytes, 0));
    platform::trace::Fields fields = {
        {key, number}, {"what", "delete"}, {"result", written.ok ? "deleted" : "failed"}};
    if (!written.ok) fields["why"] = written.problem;
    if (written.ok) {
        const std::string forgot = quick ? ForgetDroppedQuickFights(QuickRecordDigests(shape))
                                         : ForgetFightOfSlot(static_cast<uint32_t>(number));
        if (!forgot.empty()) fields["fightWhy"] = forgot;
    }
    platform::trace::Emit("save", fields);
    if (!written.ok) Tell(kOpenFailedUtf8);
    screen.Refresh();
    if (screen.SaveMode() || screen.PageHasRecords(screen.Page())) return;
    // Loading shows a page with something to load, or ends when nothing is left.
    for (int page = screen.Page() - 1; page >= 0; --page) {
        if (screen.PageHasRecords(page)) {
            screen.ShowPage(page);
            return;
        }
    }
    if (screen.PageHasRecords(kQuickSavePage)) {
        screen.ShowPage(kQuickSavePage);
        return;
    }
    for (int page = screen.Page() + 1; page < kSlotPages; ++page) {
        if (screen.PageHasRecords(page)) {
            screen.ShowPage(page);
            return;
        }
    }
    Tell(kNothingToLoadUtf8);
    CloseSaveLoadScreen();
}

void SwitchSaveAndLoad(SaveLoadScreen& screen) {
    const bool toSave = !screen.SaveMode();
    if (toSave && (ScreenOfScenario() || !GameRecordResumes(g_StateBeforeScreen))) {
        platform::trace::Emit(
            "screen", {{"what", "refused"}, {"screen", "save"}, {"why", "the game cannot be saved here"}});
        return;
    }
    TakeDownSaveLoadScreen();
    SetAppState(toSave ? APPSTATE_SAVE_SCREEN : APPSTATE_LOAD_SCREEN);
    RaiseSaveLoadScreen(toSave, g_GameStarted != 0);
    UpdateMenus();
}

void RunSaveLoadAction(SaveLoadAction action) {
    SaveLoadScreen* screen = ActiveSaveLoadScreen();
    if (!screen || action == SaveLoadAction::None) return;
    platform::trace::Emit(
        "widget", {{"what", "action"}, {"screen", screen->Name()}, {"action", SaveLoadActionName(action)}});
    switch (action) {
        case SaveLoadAction::Activate:
            if (screen->SaveMode())
                SaveIntoSlot(*screen);
            else
                LoadFromScreen(*screen);
            return;
        case SaveLoadAction::Delete:
            DeleteFromScreen(*screen);
            return;
        case SaveLoadAction::EditComment:
            if (screen->OpenCommentBox()) {
                SetAppState(APPSTATE_KEYBOARD);
                UpdateMenus();
            }
            return;
        case SaveLoadAction::SwitchMode:
            SwitchSaveAndLoad(*screen);
            return;
        case SaveLoadAction::SwitchStyle:
            // A new thumbnail of the scene for the screen made again.
            g_ScreenThumbnail = SceneThumbnail();
            SwitchSaveLoadStyle();
            UpdateMenus();
            return;
        case SaveLoadAction::Close:
            CloseSaveLoadScreen();
            return;
        case SaveLoadAction::BackToMenu:
            CloseSaveLoadScreen();
            OnCommand(CMD_BACK_TO_MENU);
            return;
        case SaveLoadAction::Help:
            OnCommand(CMD_HELP);
            return;
        case SaveLoadAction::EndGame:
            OnCommand(CMD_EXIT);
            return;
        case SaveLoadAction::None:
            return;
    }
}

// Input reaches the screen only while nothing else runs (a dialog, a load in progress).
bool ScreenTakesInput() {
    return ActiveSaveLoadScreen() != nullptr && g_CommandBusy == 0 && g_ScriptBusy == 0;
}

// The comment box has the keyboard and the pointer (AppState 17).
TextInput* CommentField() {
    SaveLoadScreen* screen = ActiveSaveLoadScreen();
    if (!screen || !screen->Comment() || g_AppState != APPSTATE_KEYBOARD) return nullptr;
    return &screen->Comment()->Field();
}

// Enter saves the selected slot with the typed comment; Esc keeps the slot as it was.
void EndComment(bool accept) {
    SaveLoadScreen* screen = ActiveSaveLoadScreen();
    if (!screen || !screen->Comment()) return;
    screen->CloseCommentBox(accept);
    SetAppState(APPSTATE_SAVE_SCREEN);
    UpdateMenus();
    if (accept) RunSaveLoadAction(SaveLoadAction::Activate);
}

}  // namespace

void SaveCommand() {
    OpenSaveLoadScreen(true);
}

void LoadCommand() {
    OpenSaveLoadScreen(false);
}

void SaveLoadHover(int x, int y) {
    if (TextInput* field = CommentField()) {
        field->Move(x, y);
        return;
    }
    if (ScreenTakesInput() && ActiveSaveLoadScreen()->Hover(x, y) != -1 && g_Renderer) g_Renderer->Redraw();
}

void SaveLoadPress(int x, int y) {
    if (TextInput* field = CommentField()) {
        field->Press(x, y);
        return;
    }
    if (ScreenTakesInput() && ActiveSaveLoadScreen()->Press(x, y) >= 0 && g_Renderer) g_Renderer->Redraw();
}

void SaveLoadClick(int x, int y) {
    const bool doubleClick = g_DoubleClickPressed;
    g_DoubleClickPressed = false;
    if (TextInput* field = CommentField()) {
        field->Release();
        return;
    }
    if (ScreenTakesInput()) RunSaveLoadAction(ActiveSaveLoadScreen()->OnClick(x, y, doubleClick));
}

void SaveLoadDoubleClick(int x, int y) {
    SaveLoadPress(x, y);
    g_DoubleClickPressed = ScreenTakesInput() && !CommentField();
}

void SaveLoadKey(int virtualKey) {
    if (TextInput* field = CommentField()) {
        const int result = field->KeyUp(virtualKey);
        if (result != 0) EndComment(result == TextInput::kAccept);
        return;
    }
    if (ScreenTakesInput()) RunSaveLoadAction(ActiveSaveLoadScreen()->OnKey(virtualKey));
}

void SaveLoadWheel(int distance) {
    if (distance != 0) SaveLoadKey(distance > 0 ? platform::vk::Up : platform::vk::Down);
}

void SaveLoadKeyDown(int virtualKey, bool shift) {
    if (TextInput* field = CommentField()) {
        field->KeyDown(virtualKey, shift);
        ActiveSaveLoadScreen()->CommentTyped();
    }
}

void SaveLoadChar(uint8_t byte) {
    SaveLoadScreen* screen = ActiveSaveLoadScreen();
    if (TextInput* field = CommentField()) {
        field->Char(byte);
        screen->CommentTyped();
    }
}

void SaveLoadComposition() {
    if (TextInput* field = CommentField()) field->Composition();
}

void SaveLoadRightClick() {
    if (CommentField()) {
        EndComment(false);
        return;
    }
    if (ScreenTakesInput()) RunSaveLoadAction(SaveLoadAction::Close);
}

void QuickSaveCommand() {
    if (!MayRun(CMD_QUICK_SAVE, AVAIL_QUICK_SAVE)) return;
    const SaveFileShape shape = GameShape();
    if (shape.recordBytes != kSaveRecordBytes) {
        // A record of another size would tear the file for every reader: the size message, and no write.
        char text[160];
        std::snprintf(text, sizeof text, platform::Utf8ToSjis(kSizeMismatchUtf8).c_str(),
                      static_cast<int>(shape.recordBytes), static_cast<int>(kSaveRecordBytes));
        platform::trace::Emit("save", {{"quick", nullptr}, {"result", "refused"}, {"why", "record size"}});
        ShowMessageDialog(text, "", MB_SET_OK);
        return;
    }
    const std::vector<uint8_t> record =
        BuildGameRecord(LocalSaveDate(), platform::Utf8ToSjis(kQuickCommentUtf8), SceneThumbnail());
    const SaveWriteResult written = AppendQuickSave(shape, record);
    const SaveFileRead after = ReadSaveFile(shape, SaveFileKind::QuickSaves);
    platform::trace::Fields fields = {{"quick", written.ok ? static_cast<int>(after.records) - 1 : -1},
                                      {"bytes", written.bytes},
                                      {"result", written.ok ? "written" : "failed"}};
    if (!written.ok) fields["why"] = written.problem;
    if (written.ok)
        NoteFight(fields, KeepFightWithQuickSave(record, QuickRecordDigests(shape), CurrentRandomState()));
    platform::trace::Emit("save", fields);
    if (!written.ok) Tell(kOpenFailedUtf8);
    UpdateMenus();
}

void QuickLoadCommand() {
    if (!MayRun(CMD_QUICK_LOAD, AVAIL_QUICK_LOAD)) return;
    const SaveFileShape shape = GameShape();
    const SaveFileRead file = ReadSaveFile(shape, SaveFileKind::QuickSaves);
    if (file.state != SaveFileState::Ready) {
        platform::trace::Emit("load", {{"quick", nullptr}, {"result", "refused"}, {"why", file.problem}});
        Tell(kOpenFailedUtf8);
        return;
    }
    if (file.records == 0) {
        platform::trace::Emit("load", {{"quick", nullptr}, {"result", "none"}});
        return;
    }
    const size_t newest = file.records - 1;
    const auto record = RecordOf(file, shape, newest);
    std::string problem;
    if (!CheckGameRecord(record, problem)) {
        platform::trace::Emit("load", {{"quick", newest}, {"result", "refused"}, {"why", problem}});
        Tell(kOpenFailedUtf8);
        return;
    }
    const SaveRecordView view(record);
    char question[256];
    std::snprintf(question, sizeof question, platform::Utf8ToSjis(kQuickLoadQuestionUtf8).c_str(),
                  view.Unsigned(SaveField::Year), view.Unsigned(SaveField::Month),
                  view.Unsigned(SaveField::Day), view.Unsigned(SaveField::Hour),
                  view.Unsigned(SaveField::Minute));
    g_CommandBusy = 1;
    const int answer = ShowMessageDialog(question, "", MB_SET_YESNO);
    g_CommandBusy = 0;
    if (answer != DIALOG_YES) {
        platform::trace::Emit("load", {{"quick", newest}, {"result", "declined"}});
        return;
    }
    FightToResume fight;
    if (!FightAllowsLoad(record, SavedFightKind::Quick, 0, fight)) {
        platform::trace::Emit("load", {{"quick", newest}, {"result", "refused"}, {"why", "its fight"}});
        return;
    }
    LoadRecord(record, fight);
    platform::trace::Emit("load", {{"quick", newest}, {"result", "loaded"}, {"appState", g_AppState}});
    UpdateMenus();
}

}  // namespace tsumugi
