// SDL keys to the virtual-key numbers that key messages carry and the settings file stores.
#include <gtest/gtest.h>

#include "platform/Keys.h"
#include "platform/sdl/SdlKeyMap.h"

namespace tsumugi::platform {
namespace {

// name becomes the gtest parameter name through the generator below, so it has to be unique and
// made only of letters, digits and underscores. expected is the virtual-key code, and 0 means the
// key has no code.
struct KeyCase {
    const char* name;
    SDL_Keycode key;
    SDL_Scancode scancode;
    Uint16 modifiers;
    int expected;
};

// Looks a key's code up by its settings-file name. An unknown name gives -1, which differs from
// the 0 that unmapped keys produce, so a misspelt name fails the test instead of matching "no
// key".
int Vk(const char* name) {
    return vk::FromName(name).value_or(-1);
}

class SdlKeyMapCases : public ::testing::TestWithParam<KeyCase> {};

// The keycode, scancode and modifier mask go to VirtualKeyFromSdl together. On a mismatch, the
// expected key's name is printed to make the failure readable.
TEST_P(SdlKeyMapCases, GivesTheVirtualKey) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(VirtualKeyFromSdl(c.key, c.scancode, c.modifiers), c.expected)
        << "expected " << vk::ToName(c.expected);
}

// Letters follow the keycode, so AzertyA (keycode a, scancode Q) gives A. The digit row follows
// the scancode, so AzertyDigit1 (ampersand on scancode 1) gives 1. With Num Lock, keypad keys give
// numpad codes even with Shift held; without it, they give navigation keys. A keycode outside
// every known key, with no scancode, gives 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SdlKeyMapCases,
    ::testing::Values(
        // Letters follow the layout's label; a non-Latin layout falls back to the key's position.
        KeyCase{"LetterA", SDLK_a, SDL_SCANCODE_A, 0, Vk("A")},
        KeyCase{"LetterZ", SDLK_z, SDL_SCANCODE_Z, 0, Vk("Z")},
        KeyCase{"AzertyA", SDLK_a, SDL_SCANCODE_Q, 0, Vk("A")},
        KeyCase{"CyrillicAtA", 0x0444, SDL_SCANCODE_A, 0, Vk("A")},
        // The digit row gives its digit even where the layout puts symbols first.
        KeyCase{"Digit1", SDLK_1, SDL_SCANCODE_1, 0, Vk("1")},
        KeyCase{"Digit0", SDLK_0, SDL_SCANCODE_0, 0, Vk("0")},
        KeyCase{"AzertyDigit1", SDLK_AMPERSAND, SDL_SCANCODE_1, 0, Vk("1")},
        // Keypad: numpad codes with Num Lock, navigation keys without.
        KeyCase{"Numpad3", SDLK_KP_3, SDL_SCANCODE_KP_3, KMOD_NUM, Vk("Numpad3")},
        KeyCase{"Numpad0", SDLK_KP_0, SDL_SCANCODE_KP_0, KMOD_NUM | KMOD_LSHIFT, Vk("Numpad0")},
        KeyCase{"Numpad9", SDLK_KP_9, SDL_SCANCODE_KP_9, KMOD_NUM, Vk("Numpad9")},
        KeyCase{"Keypad8NoNumLock", SDLK_KP_8, SDL_SCANCODE_KP_8, 0, Vk("Up")},
        KeyCase{"Keypad0NoNumLock", SDLK_KP_0, SDL_SCANCODE_KP_0, 0, Vk("Insert")},
        KeyCase{"KeypadEnter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0, Vk("Return")},
        KeyCase{"F1", SDLK_F1, SDL_SCANCODE_F1, 0, Vk("F1")},
        KeyCase{"F10", SDLK_F10, SDL_SCANCODE_F10, 0, Vk("F10")},
        KeyCase{"F12", SDLK_F12, SDL_SCANCODE_F12, 0, Vk("F12")},
        KeyCase{"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, 0, Vk("Left")},
        KeyCase{"Up", SDLK_UP, SDL_SCANCODE_UP, 0, Vk("Up")},
        KeyCase{"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0, Vk("Right")},
        KeyCase{"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, 0, Vk("Down")},
        KeyCase{"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, 0, Vk("Return")},
        KeyCase{"Escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, Vk("Escape")},
        KeyCase{"Space", SDLK_SPACE, SDL_SCANCODE_SPACE, 0, Vk("Space")},
        KeyCase{"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0, Vk("Backspace")},
        KeyCase{"Tab", SDLK_TAB, SDL_SCANCODE_TAB, 0, Vk("Tab")},
        KeyCase{"PageDown", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0, Vk("PageDown")},
        // Both keys of a modifier give the generic code, as the key messages of the game carry it.
        KeyCase{"LeftShift", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, Vk("Shift")},
        KeyCase{"RightShift", SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 0, Vk("Shift")},
        KeyCase{"LeftCtrl", SDLK_LCTRL, SDL_SCANCODE_LCTRL, 0, Vk("Ctrl")},
        KeyCase{"RightCtrl", SDLK_RCTRL, SDL_SCANCODE_RCTRL, 0, Vk("Ctrl")},
        KeyCase{"LeftAlt", SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT, Vk("Alt")},
        KeyCase{"RightAlt", SDLK_RALT, SDL_SCANCODE_RALT, 0, Vk("Alt")},
        KeyCase{"Semicolon", SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 0, 0xBA},
        KeyCase{"Henkan", SDLK_UNKNOWN, SDL_SCANCODE_INTERNATIONAL4, 0, 0x1C},
        // Without a scancode the keycode's own key decides; keys with no code give 0.
        KeyCase{"ReturnWithoutScancode", SDLK_RETURN, SDL_SCANCODE_UNKNOWN, 0, Vk("Return")},
        KeyCase{"F5WithoutScancode", SDLK_F5, SDL_SCANCODE_UNKNOWN, 0, Vk("F5")},
        KeyCase{"Digit7WithoutScancode", SDLK_7, SDL_SCANCODE_UNKNOWN, 0, Vk("7")},
        KeyCase{"NothingAtAll", SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0, 0},
        KeyCase{"BrowserBack", SDLK_AC_BACK, SDL_SCANCODE_AC_BACK, 0, 0},
        KeyCase{"ScancodeOutOfRange", static_cast<SDL_Keycode>(0x7FFFFFFF), SDL_SCANCODE_UNKNOWN, 0, 0}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// The code comes from the scancode alone. Each of the six modifier scancodes gets a distinct code
// with the left key before the right, while a letter scancode gives 0.
TEST(SdlKeyMap, ModifierSidesHaveTheirOwnCodes) {
    EXPECT_EQ(SidedVirtualKeyFromScancode(SDL_SCANCODE_LSHIFT), 0xA0);
    EXPECT_EQ(SidedVirtualKeyFromScancode(SDL_SCANCODE_RSHIFT), 0xA1);
    EXPECT_EQ(SidedVirtualKeyFromScancode(SDL_SCANCODE_LCTRL), 0xA2);
    EXPECT_EQ(SidedVirtualKeyFromScancode(SDL_SCANCODE_RCTRL), 0xA3);
    EXPECT_EQ(SidedVirtualKeyFromScancode(SDL_SCANCODE_LALT), 0xA4);
    EXPECT_EQ(SidedVirtualKeyFromScancode(SDL_SCANCODE_RALT), 0xA5);
    EXPECT_EQ(SidedVirtualKeyFromScancode(SDL_SCANCODE_A), 0);
}

// Every letter, digit and function key maps onto the code its settings-file name stands for.
TEST(SdlKeyMap, WholeRowsMapOntoTheirNames) {
    // SDL's letter keycodes run from 'a' to 'z' and its scancodes from A to Z, so one offset i
    // walks both rows together.
    for (int i = 0; i < 26; ++i) {
        const std::string name(1, static_cast<char>('A' + i));
        EXPECT_EQ(VirtualKeyFromSdl(SDLK_a + i, static_cast<SDL_Scancode>(SDL_SCANCODE_A + i), 0),
                  Vk(name.c_str()));
    }
    // SDL numbers the digit-row scancodes 1 to 9 and then 0, and the keypad ones KP_1 to KP_9 and
    // then KP_0. Indexing these arrays by d keeps each digit paired with its own key.
    const SDL_Scancode digitRow[] = {SDL_SCANCODE_0, SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3,
                                     SDL_SCANCODE_4, SDL_SCANCODE_5, SDL_SCANCODE_6, SDL_SCANCODE_7,
                                     SDL_SCANCODE_8, SDL_SCANCODE_9};
    const SDL_Scancode keypad[] = {SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_3,
                                   SDL_SCANCODE_KP_4, SDL_SCANCODE_KP_5, SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_7,
                                   SDL_SCANCODE_KP_8, SDL_SCANCODE_KP_9};
    for (int d = 0; d < 10; ++d) {
        const std::string digit = std::to_string(d);
        EXPECT_EQ(VirtualKeyFromSdl(SDLK_0 + d, digitRow[d], 0), Vk(digit.c_str()));
        // SDL_SCANCODE_TO_KEYCODE gives the keycode SDL reports for keys without a character. With
        // KMOD_NUM set, each keypad digit has to give its Numpad code.
        EXPECT_EQ(VirtualKeyFromSdl(SDL_SCANCODE_TO_KEYCODE(keypad[d]), keypad[d], KMOD_NUM),
                  Vk(("Numpad" + digit).c_str()));
    }
    // SDL's F1 to F12 scancodes are contiguous, so F1 + f - 1 reaches Ff.
    for (int f = 1; f <= 12; ++f) {
        const auto scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + f - 1);
        EXPECT_EQ(VirtualKeyFromSdl(SDL_SCANCODE_TO_KEYCODE(scancode), scancode, 0),
                  Vk(("F" + std::to_string(f)).c_str()));
    }
}

}  // namespace
}  // namespace tsumugi::platform
