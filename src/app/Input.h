// Keyboard, mouse and menu commands: the window procedure hands every input message here, and the
// handlers turn it into the player's actions according to AppState.
#pragma once

#include <cstdint>
#include <string>

#include "app/CommandAvailability.h"  // UpdateMenus

namespace tsumugi {

// ---- Per-process input state (reset by ResetInput) ----
extern uint32_t g_LastMessageTime;  // time of the message being dispatched
extern int32_t g_ClickPending;
extern uint8_t g_CommandBusy;
extern uint8_t g_KeyBusy;
extern int8_t g_MouseMoveCounter;
extern uint8_t g_QuitByScript;

void OnKeyDown(int virtualKey, int repeat, intptr_t lParam);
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

// The exit command's question, asked with the game title (Shift-JIS).
std::string QuitQuestion();

void ResetInput();

}  // namespace tsumugi
