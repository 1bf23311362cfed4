#include "app/SaveCommands.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/Input.h"
#include "core/AppState.h"
#include "core/GameDefinition.h"
#include "core/Menu.h"
#include "core/ScriptState.h"
#include "core/ShellHooks.h"
#include "core/ShellServices.h"
#include "core/ShellState.h"
#include "gfx/LayerRecord.h"
#include "gfx/Renderer.h"
#include "gfx/Screenshot.h"
#include "platform/ShiftJis.h"
#include "platform/Trace.h"
#include "save/SaveFolder.h"
#include "save/SaveRecordLayout.h"
#include "save/SaveStore.h"
#include "script/CommandAvailability.h"
#include "script/GameRecord.h"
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
    // Other timer work (a transition, start-up, the script's step) is not a state a game can be saved
    // in or loaded over; the redraw step and, for a load, the title timeout give way.
    const bool timerGivesWay = g_TimerStep == STEP_NONE || g_TimerStep == STEP_REDRAW ||
                               (command == CMD_QUICK_LOAD && g_TimerStep == STEP_TITLE_TIMEOUT);
    if (!timerGivesWay) {
        TraceCommandResult(command, false, "timer work runs");
        return false;
    }
    if (command == CMD_QUICK_SAVE && !GameRecordResumes(g_AppState)) {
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

}  // namespace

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
    // The redraw step or the title timeout stops first: stopping it later would put back the AppState
    // it started in over the loaded one.
    if (g_TimerStep != STEP_NONE) SetStepTimer(1, 0, 0);
    // Rebuilding the scene pumps messages: until the load is done no click may enter the script machine,
    // no command may start and the engine does not count as waiting for the player.
    g_CommandBusy = 1;
    g_ScriptBusy = 1;
    g_ScriptBlocked = 1;
    DestroyScreens();
    RestoreGameRecord(record);
    g_ScriptBlocked = 0;
    g_ScriptBusy = 0;
    g_CommandBusy = 0;
    // The loaded game waits for the player with the click-wait indicator moving.
    if (g_AppState == APPSTATE_IDLE) SetStepTimer(0, STEP_REDRAW, 100);
    platform::trace::Emit("load", {{"quick", newest}, {"result", "loaded"}, {"appState", g_AppState}});
    UpdateMenus();
}

}  // namespace tsumugi
