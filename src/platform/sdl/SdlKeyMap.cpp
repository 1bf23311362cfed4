/*
 * Maps SDL keyboard events onto the virtual-key codes of Keys.h and the extra codes below.
 * VirtualKeyFromSdl tries four steps in order. Letters come from the keycode; KeypadKey handles
 * the keypad keys that depend on Num Lock; ScancodeKey handles other keys by position. When SDL
 * gives no scancode, ImpliedScancode recovers one from the keycode and the lookup is retried.
 * SidedVirtualKeyFromScancode is separate: it gives left or right codes for Shift, Ctrl and Alt,
 * which the other path reports without a side. Each function returning an int returns 0 when it
 * knows no code.
 */
#include "platform/sdl/SdlKeyMap.h"

#include "platform/Keys.h"

namespace tsumugi::platform {
namespace {

// Codes beyond the named ones of Keys.h, with the values the settings file expects.
constexpr int kClear = 0x0C;
constexpr int kCapsLock = 0x14;
constexpr int kKana = 0x15;
constexpr int kKanji = 0x19;
constexpr int kConvert = 0x1C;
constexpr int kNonConvert = 0x1D;
constexpr int kPrintScreen = 0x2C;
constexpr int kHelp = 0x2F;
constexpr int kLeftWindows = 0x5B;
constexpr int kRightWindows = 0x5C;
constexpr int kApplication = 0x5D;
constexpr int kMultiply = 0x6A;
constexpr int kAdd = 0x6B;
constexpr int kSubtract = 0x6D;
constexpr int kDecimal = 0x6E;
constexpr int kDivide = 0x6F;
constexpr int kNumLock = 0x90;
constexpr int kScrollLock = 0x91;
// Only SidedVirtualKeyFromScancode uses these six sided codes.
constexpr int kLeftShift = 0xA0;
constexpr int kRightShift = 0xA1;
constexpr int kLeftControl = 0xA2;
constexpr int kRightControl = 0xA3;
constexpr int kLeftAlt = 0xA4;
constexpr int kRightAlt = 0xA5;
constexpr int kVolumeMute = 0xAD;
constexpr int kVolumeDown = 0xAE;
constexpr int kVolumeUp = 0xAF;
constexpr int kMediaNext = 0xB0;
constexpr int kMediaPrevious = 0xB1;
constexpr int kMediaStop = 0xB2;
constexpr int kMediaPlayPause = 0xB3;
// Punctuation keys, by their position on a US keyboard.
constexpr int kOemSemicolon = 0xBA;
constexpr int kOemPlus = 0xBB;
constexpr int kOemComma = 0xBC;
constexpr int kOemMinus = 0xBD;
constexpr int kOemPeriod = 0xBE;
constexpr int kOemSlash = 0xBF;
constexpr int kOemGrave = 0xC0;
constexpr int kOemOpenBracket = 0xDB;
constexpr int kOemBackslash = 0xDC;
constexpr int kOemCloseBracket = 0xDD;
constexpr int kOemQuote = 0xDE;
constexpr int kOem102 = 0xE2;

// The keypad keys whose meaning follows Num Lock.  Without it they are the navigation keys, as the
// keyboard driver the game was written for reports them.
int KeypadKey(SDL_Scancode scancode, bool numLock) {
    struct Pad {
        SDL_Scancode scancode;
        int withNumLock;
        int withoutNumLock;
    };
    // vk::Numpad0 + n relies on the ten numpad codes being consecutive. Without Num Lock, KP_5
    // gives kClear and KP_PERIOD gives Delete.
    static constexpr Pad kPad[] = {
        {SDL_SCANCODE_KP_0, vk::Numpad0 + 0, vk::Insert}, {SDL_SCANCODE_KP_1, vk::Numpad0 + 1, vk::End},
        {SDL_SCANCODE_KP_2, vk::Numpad0 + 2, vk::Down},   {SDL_SCANCODE_KP_3, vk::Numpad0 + 3, vk::Next},
        {SDL_SCANCODE_KP_4, vk::Numpad0 + 4, vk::Left},   {SDL_SCANCODE_KP_5, vk::Numpad0 + 5, kClear},
        {SDL_SCANCODE_KP_6, vk::Numpad0 + 6, vk::Right},  {SDL_SCANCODE_KP_7, vk::Numpad0 + 7, vk::Home},
        {SDL_SCANCODE_KP_8, vk::Numpad0 + 8, vk::Up},     {SDL_SCANCODE_KP_9, vk::Numpad0 + 9, vk::Prior},
        {SDL_SCANCODE_KP_PERIOD, kDecimal, vk::Delete},
    };
    for (const Pad& p : kPad) {
        if (p.scancode == scancode) return numLock ? p.withNumLock : p.withoutNumLock;
    }
    // Any other scancode gives 0, so VirtualKeyFromSdl moves on to ScancodeKey, which handles
    // keypad Enter, plus, minus, multiply and divide.
    return 0;
}

int ScancodeKey(SDL_Scancode sc) {
    // Relies on both the SDL letter scancodes and the vk letter codes running consecutively.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return vk::LetterA + (sc - SDL_SCANCODE_A);
    // The digit row runs 1..9 then 0 in scancode order.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return vk::Digit0 + 1 + (sc - SDL_SCANCODE_1);
    if (sc == SDL_SCANCODE_0) return vk::Digit0;
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return vk::F1 + (sc - SDL_SCANCODE_F1);
    // The codes continue after F12: F13 gives F1 + 12.
    if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24) return vk::F1 + 12 + (sc - SDL_SCANCODE_F13);
    switch (sc) {
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_RETURN2:
        // Keypad Enter is reported as the main Enter key.
        case SDL_SCANCODE_KP_ENTER:
            return vk::Return;
        case SDL_SCANCODE_ESCAPE:
            return vk::Escape;
        case SDL_SCANCODE_BACKSPACE:
            return vk::Back;
        case SDL_SCANCODE_TAB:
            return vk::Tab;
        case SDL_SCANCODE_SPACE:
            return vk::Space;
        case SDL_SCANCODE_LEFT:
            return vk::Left;
        case SDL_SCANCODE_UP:
            return vk::Up;
        case SDL_SCANCODE_RIGHT:
            return vk::Right;
        case SDL_SCANCODE_DOWN:
            return vk::Down;
        case SDL_SCANCODE_INSERT:
            return vk::Insert;
        case SDL_SCANCODE_DELETE:
            return vk::Delete;
        case SDL_SCANCODE_HOME:
            return vk::Home;
        case SDL_SCANCODE_END:
            return vk::End;
        case SDL_SCANCODE_PAGEUP:
            return vk::Prior;
        case SDL_SCANCODE_PAGEDOWN:
            return vk::Next;
        case SDL_SCANCODE_PAUSE:
            return vk::Pause;
        // Both sides give one code here; SidedVirtualKeyFromScancode is the one that keeps the
        // side.
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT:
            return vk::Shift;
        case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_RCTRL:
            return vk::Control;
        case SDL_SCANCODE_LALT:
        case SDL_SCANCODE_RALT:
            return vk::Menu;
        case SDL_SCANCODE_LGUI:
            return kLeftWindows;
        case SDL_SCANCODE_RGUI:
            return kRightWindows;
        case SDL_SCANCODE_APPLICATION:
            return kApplication;
        case SDL_SCANCODE_CAPSLOCK:
            return kCapsLock;
        case SDL_SCANCODE_NUMLOCKCLEAR:
            return kNumLock;
        case SDL_SCANCODE_SCROLLLOCK:
            return kScrollLock;
        case SDL_SCANCODE_PRINTSCREEN:
            return kPrintScreen;
        case SDL_SCANCODE_HELP:
            return kHelp;
        case SDL_SCANCODE_KP_MULTIPLY:
            return kMultiply;
        case SDL_SCANCODE_KP_PLUS:
            return kAdd;
        case SDL_SCANCODE_KP_MINUS:
            return kSubtract;
        case SDL_SCANCODE_KP_DIVIDE:
            return kDivide;
        case SDL_SCANCODE_SEMICOLON:
            return kOemSemicolon;
        case SDL_SCANCODE_EQUALS:
            return kOemPlus;
        case SDL_SCANCODE_COMMA:
            return kOemComma;
        case SDL_SCANCODE_MINUS:
            return kOemMinus;
        case SDL_SCANCODE_PERIOD:
            return kOemPeriod;
        case SDL_SCANCODE_SLASH:
            return kOemSlash;
        case SDL_SCANCODE_GRAVE:
            return kOemGrave;
        case SDL_SCANCODE_LEFTBRACKET:
            return kOemOpenBracket;
        case SDL_SCANCODE_BACKSLASH:
            return kOemBackslash;
        case SDL_SCANCODE_RIGHTBRACKET:
            return kOemCloseBracket;
        case SDL_SCANCODE_APOSTROPHE:
            return kOemQuote;
        case SDL_SCANCODE_NONUSBACKSLASH:
            return kOem102;
        // Japanese keyboards: Ro, Katakana/Hiragana, Yen, Henkan, Muhenkan, Hankaku/Zenkaku.
        case SDL_SCANCODE_INTERNATIONAL1:
            return kOem102;
        case SDL_SCANCODE_INTERNATIONAL2:
            return kKana;
        case SDL_SCANCODE_INTERNATIONAL3:
            // Shares kOemBackslash with the US backslash key, just as INTERNATIONAL1 shares
            // kOem102 with the non-US backslash key.
            return kOemBackslash;
        case SDL_SCANCODE_INTERNATIONAL4:
            return kConvert;
        case SDL_SCANCODE_INTERNATIONAL5:
            return kNonConvert;
        case SDL_SCANCODE_LANG5:
            return kKanji;
        case SDL_SCANCODE_MUTE:
        case SDL_SCANCODE_AUDIOMUTE:
            return kVolumeMute;
        case SDL_SCANCODE_VOLUMEDOWN:
            return kVolumeDown;
        case SDL_SCANCODE_VOLUMEUP:
            return kVolumeUp;
        case SDL_SCANCODE_AUDIONEXT:
            return kMediaNext;
        case SDL_SCANCODE_AUDIOPREV:
            return kMediaPrevious;
        case SDL_SCANCODE_AUDIOSTOP:
            return kMediaStop;
        case SDL_SCANCODE_AUDIOPLAY:
            return kMediaPlayPause;
        default:
            return 0;
    }
}

// The scancode a keycode stands for on a US keyboard, without asking SDL's keyboard map (which only
// exists while the video subsystem runs).
SDL_Scancode ImpliedScancode(SDL_Keycode key) {
    // Keycodes carrying the mask hold their scancode in the low bits. Zero and values from
    // SDL_NUM_SCANCODES up give UNKNOWN, so the retry never sees a scancode out of range.
    if (key & SDLK_SCANCODE_MASK) {
        const int sc = key & ~SDLK_SCANCODE_MASK;
        return sc > 0 && sc < SDL_NUM_SCANCODES ? static_cast<SDL_Scancode>(sc) : SDL_SCANCODE_UNKNOWN;
    }
    // Other keycodes are characters, and '1'..'9' are consecutive. Letters never get here, because
    // VirtualKeyFromSdl returns them first. Punctuation and other characters give UNKNOWN, which
    // leads to 0.
    if (key >= SDLK_1 && key <= SDLK_9) return static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (key - SDLK_1));
    switch (key) {
        case SDLK_0:
            return SDL_SCANCODE_0;
        case SDLK_RETURN:
            return SDL_SCANCODE_RETURN;
        case SDLK_ESCAPE:
            return SDL_SCANCODE_ESCAPE;
        case SDLK_BACKSPACE:
            return SDL_SCANCODE_BACKSPACE;
        case SDLK_TAB:
            return SDL_SCANCODE_TAB;
        case SDLK_SPACE:
            return SDL_SCANCODE_SPACE;
        case SDLK_DELETE:
            return SDL_SCANCODE_DELETE;
        default:
            return SDL_SCANCODE_UNKNOWN;
    }
}

}  // namespace

int VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scancode, Uint16 modifiers) {
    // Letters follow the layout (the key labelled A gives 'A' on AZERTY too); a layout whose letters are
    // not Latin falls back to the key's position below.
    if (key >= SDLK_a && key <= SDLK_z) return vk::LetterA + (key - SDLK_a);
    // The keypad comes before ScancodeKey because only KeypadKey maps the keypad digits and
    // period.
    if (const int pad = KeypadKey(scancode, (modifiers & KMOD_NUM) != 0)) return pad;
    if (const int byPosition = ScancodeKey(scancode)) return byPosition;
    // Keys the keyboard map does not know (synthetic input, unusual keyboards) arrive with a keycode but
    // no scancode; the position the keycode stands for then decides.
    if (scancode == SDL_SCANCODE_UNKNOWN) {
        const SDL_Scancode implied = ImpliedScancode(key);
        // The recursion goes at most one level deep, because the retry has a known scancode and
        // skips this branch. Example: SDLK_F5 with no scancode implies SDL_SCANCODE_F5, which
        // gives vk::F1 + 4.
        if (implied != SDL_SCANCODE_UNKNOWN) return VirtualKeyFromSdl(key, implied, modifiers);
    }
    return 0;
}

// Only the six modifier scancodes have a sided code; every other scancode gives 0.
int SidedVirtualKeyFromScancode(SDL_Scancode scancode) {
    switch (scancode) {
        case SDL_SCANCODE_LSHIFT:
            return kLeftShift;
        case SDL_SCANCODE_RSHIFT:
            return kRightShift;
        case SDL_SCANCODE_LCTRL:
            return kLeftControl;
        case SDL_SCANCODE_RCTRL:
            return kRightControl;
        case SDL_SCANCODE_LALT:
            return kLeftAlt;
        case SDL_SCANCODE_RALT:
            return kRightAlt;
        default:
            return 0;
    }
}

}  // namespace tsumugi::platform
