// Small services of the shell that every subsystem uses: the message dialog, the message pump, deadline
// waits, the mouse-click poll, the random pool, the cursor stack and the ratio reducer.  Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace tsumugi {

// Button sets and answers of ShowMessageDialog.
constexpr int MB_SET_OK = 0;
constexpr int MB_SET_OKCANCEL = 1;
constexpr int MB_SET_YESNOCANCEL = 3;
constexpr int MB_SET_YESNO = 4;
constexpr int DIALOG_OK = 1;
constexpr int DIALOG_CANCEL = 2;
constexpr int DIALOG_YES = 6;
constexpr int DIALOG_NO = 7;

// Shows a modal message (text and caption in Shift-JIS, lines separated by '\n') and returns the
// button chosen.  While no Renderer exists the system message box stands in for the in-game dialog.
int ShowMessageDialog(std::string_view text, std::string_view caption, int buttonSet);
// The system message box alone (the dialog before the renderer exists, or without its picture).
int ShowSystemMessageBox(std::string_view text, std::string_view caption, int buttonSet);
// The `msgbox` trace event of an answered dialog; `picture` names the drawn dialog's picture, if any.
// "ok", "cancel", "yes", "no" ("none" for anything else), as the trace names answers.
const char* DialogAnswerName(int answer);
// The system box's buttons for one of the button sets above.
platform::MessageBoxButtons ToPlatformButtons(int buttonSet);
void TraceDialogAnswer(const std::string& textUtf8, const std::string& captionUtf8, int buttonSet, int answer,
                       const char* picture);

// Dispatches every queued message to the window procedure.  Returns 0 when it took the quit message.
int PumpMessages();

// Deadline waits: mode 0 arms the deadline now + value ms; mode 1 waits for it with wait kind `value`
// and returns 1 when the wait was cut short.
int TimedWait(int mode, uint32_t value);
// The wait kind of the running TimedWait (99 once a click has cut a kind-1 or kind-2 wait short).
extern int32_t g_WaitKind;

// 1 when a mouse button message for the main window arrived since the last call.
int PollMouseClick();

constexpr int RANDOM_POOL_SIZE = 50;
// n = 0 seeds the pool from the clock and returns 0; n > 0 returns a value in 0..n-1.
int32_t Random(int32_t n);
extern std::array<int32_t, RANDOM_POOL_SIZE> g_RandomPool;
// The C library generator the pool draws from: 15-bit results, seeded by SeedCRand.
void SeedCRand(uint32_t seed);
int32_t CRand();

// Cursor stack: moves the pointer to a default button and back (only with the option AUTOMCUR).
void PushCursor(int x, int y, bool remember);
void PopCursor();
void ResetCursorStack();
extern int32_t g_CursorLevel;

// Reduces a/b; a reduced numerator of 8 is widened to 16/(2·b).
void ReduceRatio(int32_t a, int32_t b, int32_t out[2]);

void ResetShellServices();

}  // namespace tsumugi
