// Window messages as the engine's window procedure receives them, and the helpers that pack and unpack
// their parameters.  The numbers follow the classic window-message numbering the game was written
// against, so ranges (the mouse messages, for instance) keep their meaning.
#pragma once

#include <cstdint>

namespace tsumugi::platform {

struct Message {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    uint32_t time = 0;  // platform clock in ms when the message was posted
};

namespace msg {
constexpr uint32_t Null = 0x0000;
constexpr uint32_t Create = 0x0001;
constexpr uint32_t Destroy = 0x0002;
constexpr uint32_t Move = 0x0003;      // lParam: new client position (x, y)
constexpr uint32_t Size = 0x0005;      // wParam: size kind (SizeRestored, SizeMinimized, SizeMaximized)
constexpr uint32_t Activate = 0x0006;  // wParam low word: ActivateInactive / Active / ClickActive
constexpr uint32_t Paint = 0x000F;
constexpr uint32_t Close = 0x0010;
constexpr uint32_t Quit = 0x0012;  // wParam: exit code
constexpr uint32_t EraseBackground = 0x0014;
constexpr uint32_t ShowWindow = 0x0018;
constexpr uint32_t GetMinMaxInfo = 0x0024;
constexpr uint32_t DisplayChange = 0x007E;
constexpr uint32_t KeyDown = 0x0100;  // wParam: virtual key; lParam: repeat count | flags (KeyFlag*)
constexpr uint32_t KeyUp = 0x0101;
constexpr uint32_t Char = 0x0102;        // wParam: one Shift-JIS byte of typed text
constexpr uint32_t SysKeyDown = 0x0104;  // a key pressed while Alt is held
constexpr uint32_t SysKeyUp = 0x0105;
constexpr uint32_t ImeStartComposition = 0x010D;
constexpr uint32_t ImeEndComposition = 0x010E;
constexpr uint32_t ImeComposition = 0x010F;
constexpr uint32_t Command = 0x0111;     // wParam low word: command number
constexpr uint32_t SysCommand = 0x0112;  // wParam: SysCommandClose, ...
constexpr uint32_t Timer = 0x0113;       // wParam: timer identifier
constexpr uint32_t InitMenuPopup = 0x0117;
constexpr uint32_t MenuSelect = 0x011F;
constexpr uint32_t UninitMenuPopup = 0x0125;
constexpr uint32_t MouseMove = 0x0200;  // wParam: MouseKey* flags; lParam: game-area point
constexpr uint32_t LButtonDown = 0x0201;
constexpr uint32_t LButtonUp = 0x0202;
constexpr uint32_t LButtonDblClk = 0x0203;
constexpr uint32_t RButtonDown = 0x0204;
constexpr uint32_t RButtonUp = 0x0205;
constexpr uint32_t RButtonDblClk = 0x0206;
constexpr uint32_t MButtonDown = 0x0207;
constexpr uint32_t MButtonUp = 0x0208;
constexpr uint32_t MButtonDblClk = 0x0209;
constexpr uint32_t MouseWheel = 0x020A;     // wParam high word: signed distance (120 a notch)
constexpr uint32_t XButtonDblClk = 0x020D;  // the last of the mouse messages
constexpr uint32_t ExitMenuLoop = 0x0212;
constexpr uint32_t Moving = 0x0216;
constexpr uint32_t ExitSizeMove = 0x0232;
constexpr uint32_t ImeSetContext = 0x0281;
constexpr uint32_t ImeNotify = 0x0282;
constexpr uint32_t ImeReserved4C8 = 0x04C8;

// Posted by the sound players' threads to the main window.
constexpr uint32_t WM_WAVEOUT_END = 0xFFF7;
constexpr uint32_t WM_DSOUND_END = 0xFFFB;
}  // namespace msg

constexpr uintptr_t SysCommandClose = 0xF060;
constexpr uintptr_t ActivateInactive = 0;
constexpr uintptr_t ActivateActive = 1;
constexpr uintptr_t ActivateClickActive = 2;
constexpr uintptr_t SizeRestored = 0;
constexpr uintptr_t SizeMinimized = 1;
constexpr uintptr_t SizeMaximized = 2;

// Mouse message wParam flags.
constexpr uintptr_t MouseKeyLeft = 0x0001;
constexpr uintptr_t MouseKeyRight = 0x0002;
constexpr uintptr_t MouseKeyShift = 0x0004;
constexpr uintptr_t MouseKeyControl = 0x0008;
constexpr uintptr_t MouseKeyMiddle = 0x0010;

// Key message lParam flags (above the 16-bit repeat count).
constexpr intptr_t KeyFlagAltDown = intptr_t{1} << 29;
constexpr intptr_t KeyFlagWasDown = intptr_t{1} << 30;

constexpr int WheelDelta = 120;

// A point packed as two signed 16-bit halves: x in the low half, y in the high half.
constexpr intptr_t MakePointParam(int x, int y) {
    return static_cast<intptr_t>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) |
                                 static_cast<uint16_t>(x));
}
constexpr int PointX(intptr_t lParam) {
    return static_cast<int16_t>(static_cast<uint32_t>(lParam) & 0xFFFF);
}
constexpr int PointY(intptr_t lParam) {
    return static_cast<int16_t>((static_cast<uint32_t>(lParam) >> 16) & 0xFFFF);
}
constexpr uintptr_t MakeWheelParam(int distance, uintptr_t keys) {
    return (static_cast<uintptr_t>(static_cast<uint16_t>(distance)) << 16) | (keys & 0xFFFF);
}
constexpr int WheelDistance(uintptr_t wParam) {
    return static_cast<int16_t>((wParam >> 16) & 0xFFFF);
}

}  // namespace tsumugi::platform
