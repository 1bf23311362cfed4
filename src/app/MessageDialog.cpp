// ShowMessageDialog: the engine's modal message.  Before the renderer exists it is the system message
// box; the in-game dialog drawn from "MSGDLG" takes over once the renderer and widgets are built.
#include "app/Shell.h"
#include "app/ShellServices.h"
#include "platform/Platform.h"
#include "platform/ShiftJis.h"
#include "platform/Trace.h"
#include "script/ScriptMachine.h"

namespace tsumugi {
namespace {

const char* ButtonSetName(int buttonSet) {
    switch (buttonSet) {
        case MB_SET_OKCANCEL: return "okcancel";
        case MB_SET_YESNOCANCEL: return "yesnocancel";
        case MB_SET_YESNO: return "yesno";
        default: return "ok";
    }
}

const char* AnswerName(int answer) {
    switch (answer) {
        case DIALOG_OK: return "ok";
        case DIALOG_CANCEL: return "cancel";
        case DIALOG_YES: return "yes";
        case DIALOG_NO: return "no";
        default: return "none";
    }
}

platform::MessageBoxButtons ToPlatformButtons(int buttonSet) {
    switch (buttonSet) {
        case MB_SET_OKCANCEL: return platform::MessageBoxButtons::OkCancel;
        case MB_SET_YESNOCANCEL: return platform::MessageBoxButtons::YesNoCancel;
        case MB_SET_YESNO: return platform::MessageBoxButtons::YesNo;
        default: return platform::MessageBoxButtons::Ok;
    }
}

}  // namespace

int ShowMessageDialog(std::string_view text, std::string_view caption, int buttonSet) {
    auto& sys = platform::Sys();
    g_LastStopTime = sys.TimeMs();
    const std::string textUtf8 = platform::SjisToUtf8(text);
    const std::string captionUtf8 = platform::SjisToUtf8(caption);
    const int answer = sys.MessageBox(textUtf8, captionUtf8, ToPlatformButtons(buttonSet));
    platform::trace::Emit("msgbox", {{"text", textUtf8},
                                     {"caption", captionUtf8},
                                     {"buttons", ButtonSetName(buttonSet)},
                                     {"answer", AnswerName(answer)}});
    return answer;
}

}  // namespace tsumugi
