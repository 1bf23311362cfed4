// The message modes shared by the message window, the input handlers and the instructions: normal,
// skip and auto, the read-skip of auto mode and the held skip key, and the fast-forward condition
// under which nothing waits and transitions run with no duration.
#pragma once

#include <cstdint>

namespace tsumugi {

// ---- Per-game message-mode state (reset by ResetMessageMode) ----
extern int32_t g_MessageMode;  // 0 normal, 1 skip, -1 auto; 2 and -2 ask for skip and auto
extern uint8_t g_ReadSkip;
extern uint8_t g_HeldSkip;  // 0, 1 while the skip key is held, 2 armed by the key
extern uint8_t g_MessageRead;

// Skip mode, auto mode with read-skip, or the skip key held.
bool FastForwardHolds();

// Changes g_MessageMode and traces the change ({"ev":"mode","mode":...,"why":...}).
void SetMessageMode(int32_t mode, const char* why);
// "normal", "skip", "auto", "skip requested", "auto requested".
const char* MessageModeName(int32_t mode);

void ResetMessageMode();

}  // namespace tsumugi
