// Keyboard, mouse and menu commands: the window procedure hands every input message here, and the
// handlers turn it into the player's actions according to AppState.
#pragma once

#include <cstdint>
#include <string>

#include "core/ShellState.h"

#include "script/CommandAvailability.h"  // UpdateMenus

namespace tsumugi {

// ---- Per-process input state (reset by ResetInput) ----
extern uint32_t g_LastMessageTime;  // time of the message being dispatched
extern int32_t g_ClickPending;
extern uint8_t g_CommandBusy;
extern uint8_t g_KeyBusy;
extern int8_t g_MouseMoveCounter;
extern uint8_t g_SkipKeyState;  // 1 while the skip key's press is handled, 2 when its release came meanwhile
extern uint8_t g_HiddenFromState;  // the AppState the hide-window command left

void OnKeyDown(int virtualKey, int repeat, intptr_t lParam);
// The accelerator table translated this key's press into a command: its release does not act again
// (Left would otherwise hide the window and show it at once, Right advance an auto page twice).
void NoteAcceleratedKey(int virtualKey);
void ResetKeyInput();
void OnKeyUp(int virtualKey, intptr_t lParam);
void OnMouseMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
// A menu or accelerator command; returns the window procedure's result.
intptr_t OnCommand(uint16_t command);

// A click made up by the program: g_ClickPending = 2 and a left-button release at (−1, −1) is posted, so
// that it is handled like the player's click once the current handler has returned.
void PostClick();
// The quit-refused handling: when the scenario's quit instruction (opcode 32) asked, its mark is cleared
// and a click is made, which lets the waiting instruction complete.
void AnswerScriptQuitRequest();

// The hide-window command (32926): in AppState 18 or 19 it brings the window back; otherwise, where
// allowed, it hides the message window, its name plate and bar (AppState 18) until the next click.
void HideWindowCommand();
// The next click after the hide command: the state before it returns, the window shows again.
void ShowHiddenWindow();

// The exit command's question, asked with the game title (Shift-JIS).
std::string QuitQuestion();

// Trace events: `input` (what arrived, where, in which AppState) and `menu` (a command accepted or
// refused, and why).
void TraceInput(const char* what, int x, int y);
void TraceCommandResult(uint16_t command, bool accepted, const char* why = nullptr);

void ResetInput();

}  // namespace tsumugi
