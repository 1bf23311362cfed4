// The headless back-end's input script: one command a line, '#' starts a comment.
//
//   wait MS              let MS milliseconds of virtual time pass (0..4294967295)
//   wait idle            wait until the input sent so far is handled and the engine waits for the player
//   click X Y [BUTTON]   press and release (1 ms apart) at a game-area point (-32768..32767);
//                        BUTTON left|right|middle
//   dblclick X Y         two clicks, the second one a double click
//   press X Y BUTTON     press only;  release X Y BUTTON  release only
//   move X Y             move the pointer
//   wheel NOTCHES        turn the wheel: positive away from the player (up), negative towards (down);
//                        -100..100, not 0
//   key NAME             press and release (1 ms apart); NAME may carry modifiers: Ctrl+S, Alt+Return
//   keydown NAME / keyup NAME
//   menu NUMBER          choose a menu command (0..65535)
//   choose N             click the centre of the Nth item (1..10) of the open choice panel, title menu or
//                        four-button panel
//
// Numbers are whole decimal numbers; one outside its range is refused with its line, so that no wait
// can overflow the virtual clock.
//   answer yes|no|ok|cancel   the answer to the next message box (unanswered boxes take their first button)
//                        or to the next drawn dialog (which otherwise waits for a click on a button)
//   focus on|off         the window gains or loses the focus
//   frame FILE.png       write the last presented frame
//   state FILE.json      write a snapshot of the engine state
//   quit                 close the window (the engine asks for confirmation as usual)
//   text "TEXT"          type committed text into the open text field (UTF-8 here, Shift-JIS characters
//                        to the engine); it ends a running composition first
//   compose "TEXT"       the input method composes TEXT (its cursor at the end); compose "" ends it
// In TEXT, \" stands for a quote and \\ for a backslash; '#' inside the quotes is text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tsumugi::platform::headless {

enum class CommandKind {
    WaitMs,
    WaitIdle,
    Click,
    DoubleClick,
    Press,
    Release,
    Move,
    Wheel,
    Key,
    KeyDown,
    KeyUp,
    Menu,
    Choose,
    Answer,
    Focus,
    Frame,
    State,
    Quit,
    Text,
    Compose,
};

enum class MouseButton { Left, Right, Middle };

// The ranges of the numbers a script gives.  A wait is at most the engine's 32-bit millisecond clock.
inline constexpr int64_t kMaxWaitMs = 4294967295;
inline constexpr int64_t kMinCoordinate = -32768;
inline constexpr int64_t kMaxCoordinate = 32767;
inline constexpr int64_t kMaxWheelNotches = 100;

struct ScriptCommand {
    CommandKind kind = CommandKind::WaitMs;
    int line = 0;
    int64_t number = 0;  // ms, notches, menu command, item, focus on (1) / off (0), answer code
    int x = 0;
    int y = 0;
    MouseButton button = MouseButton::Left;
    std::vector<int> keys;  // modifiers first, the key last
    std::string file;
    std::string text;  // text and compose: UTF-8
};

struct ParsedScript {
    std::vector<ScriptCommand> commands;
    std::string error;  // "line N: ..." when parsing failed
    bool ok() const { return error.empty(); }
};

ParsedScript ParseInputScript(std::string_view text);

}  // namespace tsumugi::platform::headless
