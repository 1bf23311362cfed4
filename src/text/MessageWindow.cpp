#include "text/MessageWindow.h"

namespace tsumugi {

uint8_t g_WindowShown = 0;

std::string MakePicturePath(std::string_view name) { return "CG\\" + std::string(name); }

// The frame, plate, text layers and bar are drawn by the message window drawable; until it is built
// the window is only a flag, so opening and closing change nothing else.
void OpenMessageWindow() { g_WindowShown = 1; }

void CloseMessageWindow() { g_WindowShown = 0; }

void ClearPage(bool /*clearLines*/) {}

void ResetMessageWindow() { g_WindowShown = 0; }

}  // namespace tsumugi
