// Translation of SDL's keys into the virtual-key codes the engine's key messages carry.
//
// The settings file stores the hold-to-skip key as a virtual-key number, so a key must give the same
// number here as on the system the game was written for: letters and digits give their upper-case
// character, the digit row gives its digit on every layout, the keypad gives the numpad codes (or the
// navigation keys while Num Lock is off), and both Shift, Ctrl and Alt keys give the generic codes.
#pragma once

#include <SDL.h>

namespace tsumugi::platform {

// The virtual key of an SDL key event (keycode, scancode and the modifier state at the event, of which
// only Num Lock matters); 0 when the key has no virtual-key code.
int VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scancode, Uint16 modifiers);

// The side-specific code of a modifier scancode (left / right Shift, Ctrl, Alt); 0 for any other key.
// Key messages never carry these, but the engine may ask whether one of them is held.
int SidedVirtualKeyFromScancode(SDL_Scancode scancode);

}  // namespace tsumugi::platform
