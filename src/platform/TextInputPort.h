// The text input that a back-end offers the input field beside the Platform interface: the input
// method's composition and the place of its window.  Between Platform::StartTextInput and StopTextInput,
// committed text arrives as msg::Char, one Shift-JIS byte a message (after their key press, Backspace,
// Tab, Enter and Esc arrive as the characters 8, 9, 13 and 27 too), and each change of the composition
// as msg::ImeComposition, after which Composition() holds the new one; a commit ends the composition
// (an ImeComposition with an empty one) before its characters arrive.
//
// Both back-ends implement it; TextInputOf gives the running back-end's, or nullptr for a back-end
// without one (the field then takes committed text only).
#pragma once

#include <string>

#include "platform/Platform.h"

namespace tsumugi::platform {

// The composition as the back-end last heard of it: the text being composed (empty when none runs) and
// the input method's cursor in it, counted in characters.
struct TextComposition {
    std::string textUtf8;
    int cursor = 0;
};

class TextInputPort {
  public:
    virtual ~TextInputPort() = default;
    virtual TextComposition Composition() = 0;
    // Where the input method's own window goes: the caret's rectangle, in game-area pixels.
    virtual void SetTextInputRect(int x, int y, int width, int height) = 0;
};

inline TextInputPort* TextInputOf(Platform& platform) {
    return dynamic_cast<TextInputPort*>(&platform);
}

}  // namespace tsumugi::platform
