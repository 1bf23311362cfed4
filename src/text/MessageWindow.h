// The message window's entry points that other subsystems call: showing and hiding the window,
// clearing the page, and the picture-name prefix every picture request goes through.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tsumugi {

// ---- Per-game message-window state (reset by ResetMessageWindow) ----
extern uint8_t g_WindowShown;  // 1 while the frame is shown

// "CG\" + name: every picture name the scenario gives is looked up in the CG folder.
std::string MakePicturePath(std::string_view name);

void OpenMessageWindow();
void CloseMessageWindow();
// Clears the text images and, with clearLines, the page text.
void ClearPage(bool clearLines);

void ResetMessageWindow();

}  // namespace tsumugi
