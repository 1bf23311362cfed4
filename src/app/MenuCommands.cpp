// The menu commands: from the menu bar, the accelerator table, the keys and the buttons that post them.
// Each is traced as a `menu` event, accepted or refused with the reason.
#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "app/BacklogCommands.h"
#include "app/DisplayMode.h"
#include "app/Input.h"
#include "app/MessageInput.h"
#include "app/SaveCommands.h"
#include "app/SettingsCommands.h"
#include "app/Shell.h"
#include "core/AppState.h"
#include "core/GameDefinition.h"
#include "core/Menu.h"
#include "core/ShellServices.h"
#include "gfx/LayerRecord.h"
#include "gfx/Renderer.h"
#include "gfx/Screenshot.h"
#include "platform/FileSystem.h"
#include "platform/Platform.h"
#include "platform/ShiftJis.h"
#include "platform/Trace.h"
#include "script/CommandAvailability.h"
#include "script/ReturnToStart.h"
#include "script/ScriptMachine.h"
#include "sound/VoiceEntry.h"

namespace tsumugi {
namespace {

// The exit command: asks, then ends the program or goes back to where the player was.
void ExitCommand() {
    if (g_AppState == APPSTATE_DIALOG || g_AppState == APPSTATE_SUBSCREEN) {
        TraceCommandResult(CMD_EXIT, false, "a dialog or sub-screen is open");
        return;
    }
    if (!g_MenuEnabled && g_AppState != APPSTATE_LOAD_SCREEN && g_AppState != APPSTATE_SAVE_SCREEN &&
        g_AppState != APPSTATE_SETTINGS1 && g_AppState != APPSTATE_SETTINGS2) {
        TraceCommandResult(CMD_EXIT, false, "menu disabled");
        return;
    }
    TraceCommandResult(CMD_EXIT, true);
    g_CommandBusy = 1;
    const int answer = ShowMessageDialog(QuitQuestion(), g_GameDef.m_title, MB_SET_YESNO);
    g_CommandBusy = 0;
    if (answer == DIALOG_YES) {
        StopVoice();
        ApplyOpenSettingsScreen();
        DestroyScreens();
        DestroyEngine();
        g_RunMessageLoop = 0;
        return;
    }
    AnswerScriptQuitRequest();
    if (g_AppState == APPSTATE_IDLE && g_ScriptBusy != 2)
        SetStepTimer(0, STEP_REDRAW, 100);
    else if (g_AppState == APPSTATE_TITLE_MENU)
        ArmTitleTimeout();
}

// The two return-to-start commands (the second marked as a return to the title menu): every screen
// closes and the scenario starts again.  Not while the script's instructions run (they would go on
// from a machine reset under them) or while a dialog or sub-screen is open.
void RestartCommand(uint16_t command) {
    if (g_AppState == APPSTATE_DIALOG || g_AppState == APPSTATE_SUBSCREEN) {
        TraceCommandResult(command, false, "a dialog or sub-screen is open");
        return;
    }
    if (g_ScriptBusy == 2) {
        TraceCommandResult(command, false, "the script runs");
        return;
    }
    TraceCommandResult(command, true);
    ReturnToStart();
}

// A name taken from game data may only name a file in the game folder: no folder parts, nothing empty.
bool PlainFileName(const std::string& name) {
    return !name.empty() && name.find_first_of("/\\") == std::string::npos && name != "." && name != "..";
}

// The help file: "<data name>.chm" of the game definition, or a README of the game folder.  The path
// handed to the desktop's opener is absolute, so no name can pass for an option of the opener.
std::optional<std::string> HelpFile() {
    std::vector<std::string> candidates;
    const std::string base = platform::SjisToUtf8(g_GameDef.m_dataName);
    if (PlainFileName(base)) candidates.push_back(base + ".chm");
    for (const char* readme : {"README.txt", "README.html", "README.md", "README"})
        candidates.emplace_back(readme);
    for (const auto& name : candidates) {
        if (!platform::fs::Exists(name) || platform::fs::IsDirectory(name)) continue;
        std::error_code error;
        if (auto path = platform::fs::Resolve(name)) {
            const auto absolute = std::filesystem::absolute(*path, error);
            if (!error) return absolute.string();
        }
    }
    return std::nullopt;
}

// The scene as a BMP file ("BMP\" + the shown pictures' names); SaveScreenshot tells the player how it
// went.
void ScreenshotCommand() {
    if (!g_Renderer) {
        TraceCommandResult(CMD_SCREENSHOT, false, "no renderer");
        return;
    }
    TraceCommandResult(CMD_SCREENSHOT, true);
    SceneLayout layout = CurrentSceneLayout();
    SaveScreenshot(*g_Renderer, layout);
}

void HelpCommand() {
    if (CommandBlocked(COMMAND_GROUP_HELP, g_AppState)) {
        TraceCommandResult(CMD_HELP, false, "refused in this state");
        return;
    }
    const auto path = HelpFile();
    if (!path) {
        TraceCommandResult(CMD_HELP, false, "no help file in the game folder");
        return;
    }
    const bool opened = platform::Sys().OpenWithDesktop(*path);
    TraceCommandResult(CMD_HELP, opened, opened ? nullptr : "the desktop's opener failed");
    platform::trace::Emit("help", {{"file", *path}, {"opened", opened}});
}

}  // namespace

void TraceCommandResult(uint16_t command, bool accepted, const char* why) {
    platform::trace::Fields f = {{"command", command}, {"accepted", accepted}, {"appState", g_AppState}};
    if (why) f["why"] = why;
    platform::trace::Emit("menu", f);
}

std::string QuitQuestion() {
    std::string text = platform::Utf8ToSjis("\n　　　　　");
    text += g_GameDef.m_title;
    text += platform::Utf8ToSjis("を終了します。\n\n　　　　　よろしいですか？");
    return text;
}

intptr_t OnCommand(uint16_t command) {
    if (g_CommandBusy) {
        TraceCommandResult(command, false, "a command runs");
        return 0;
    }
    switch (command) {
        case CMD_EXIT:
            ExitCommand();
            return 0;
        case CMD_FULLSCREEN:
            TraceCommandResult(command, true);
            ToggleFullScreen();
            return 0;
        case CMD_SKIP:
            SkipCommand();
            return 0;
        case CMD_AUTO:
            AutoCommand();
            return 0;
        case CMD_HIDE_WINDOW:
            HideWindowCommand();
            return 0;
        case CMD_HELP:
            HelpCommand();
            return 0;
        case CMD_RESTART:
        case CMD_BACK_TO_MENU:
            RestartCommand(command);
            return 0;
        case CMD_BACK_TO_MENU_UNUSED:
        case CMD_SCREEN_2_SHORT:
        case CMD_PARAMETERS:
            TraceCommandResult(command, true);
            return 0;
        case CMD_SCREENSHOT:
            ScreenshotCommand();
            return 0;
        case CMD_QUICK_SAVE:
            QuickSaveCommand();
            return 0;
        case CMD_QUICK_LOAD:
            QuickLoadCommand();
            return 0;
        case CMD_SAVE:
            SaveCommand();
            return 0;
        case CMD_LOAD:
            LoadCommand();
            return 0;
        case CMD_REWIND:
            RewindCommand();
            return 0;
        case CMD_SETTINGS_1:
        case CMD_SETTINGS_2:
            SettingsCommand(command);
            return 0;
        default:
            TraceCommandResult(command, false, "not available");
            return 0;
    }
}

}  // namespace tsumugi
