/*
 * Shows a message dialog for the script engine and traces the answer of the system box.
 * ShowMessageDialog stamps g_LastStopTime, then hands the Shift-JIS text to the shell hook when
 * one is installed; otherwise ShowSystemMessageBox converts text and caption to UTF-8, asks the
 * platform message box and emits a "msgbox" trace with text, caption, button set and answer.
 * Unknown button-set values fall back to a single OK button in both the platform call and the
 * trace.
 */
#include <string>

#include "core/ScriptState.h"
#include "core/ShellHooks.h"
#include "core/ShellServices.h"
#include "platform/Platform.h"
#include "platform/ShiftJis.h"
#include "platform/Trace.h"

namespace tsumugi {
namespace {

// Any unknown button-set value is named "ok", matching the single OK button that ToPlatformButtons
// falls back to.
const char* ButtonSetName(int buttonSet) {
    switch (buttonSet) {
        case MB_SET_OKCANCEL:
            return "okcancel";
        case MB_SET_YESNOCANCEL:
            return "yesnocancel";
        case MB_SET_YESNO:
            return "yesno";
        default:
            return "ok";
    }
}

}  // namespace

const char* DialogAnswerName(int answer) {
    switch (answer) {
        case DIALOG_OK:
            return "ok";
        case DIALOG_CANCEL:
            return "cancel";
        case DIALOG_YES:
            return "yes";
        case DIALOG_NO:
            return "no";
        default:
            return "none";
    }
}

platform::MessageBoxButtons ToPlatformButtons(int buttonSet) {
    switch (buttonSet) {
        case MB_SET_OKCANCEL:
            return platform::MessageBoxButtons::OkCancel;
        case MB_SET_YESNOCANCEL:
            return platform::MessageBoxButtons::YesNoCancel;
        case MB_SET_YESNO:
            return platform::MessageBoxButtons::YesNo;
        default:
            return platform::MessageBoxButtons::Ok;
    }
}

// picture is nullptr for the system box; only when it is given is a "dialog" field added to the
// trace.
void TraceDialogAnswer(const std::string& textUtf8, const std::string& captionUtf8, int buttonSet, int answer,
                 const char* picture) {
    platform::trace::Fields f = {{"text", textUtf8},
                                 {"caption", captionUtf8},
                                 {"buttons", ButtonSetName(buttonSet)},
                                 {"answer", DialogAnswerName(answer)}};
    if (picture) f["dialog"] = picture;
    platform::trace::Emit("msgbox", f);
}

// Text and caption are converted to UTF-8 once, and the same strings go to both the platform box
// and the trace.
int ShowSystemMessageBox(std::string_view text, std::string_view caption, int buttonSet) {
    const std::string textUtf8 = platform::SjisToUtf8(text);
    const std::string captionUtf8 = platform::SjisToUtf8(caption);
    const int answer = platform::Sys().MessageBox(textUtf8, captionUtf8, ToPlatformButtons(buttonSet));
    TraceDialogAnswer(textUtf8, captionUtf8, buttonSet, answer, nullptr);
    return answer;
}

int ShowMessageDialog(std::string_view text, std::string_view caption, int buttonSet) {
    // The stop time is stamped before either path is taken, so it is updated whether the hook or
    // the system box answers.
    g_LastStopTime = platform::Sys().TimeMs();
    if (g_ShellHooks.showMessageDialog) return g_ShellHooks.showMessageDialog(text, caption, buttonSet);
    return ShowSystemMessageBox(text, caption, buttonSet);
}

}  // namespace tsumugi
