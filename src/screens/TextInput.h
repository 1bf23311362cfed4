// TextInput: the one-line text field (widget kind 8) — the save screen's comment box.  It edits a
// TextEditBuffer and shows it with the system's glyphs in a TextLabel: the committed text with the
// input method's composition inline at the caret (underlined, its own cursor shown), a mark over the
// selection and a caret.  While it is open the platform's text input runs and the input method's window
// is kept at the caret.  Every change is traced as a `textinput` event (text, composition, caret) and
// the frame is drawn again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "gfx/FrameSurface.h"
#include "screens/TextEditBuffer.h"
#include "screens/TextLabel.h"
#include "text/FontState.h"

namespace tsumugi {

class TextInput {
  public:
    // Results of KeyUp (and of Char for Enter and Esc).
    static constexpr int kAccept = -2;
    static constexpr int kCancel = -1;

    // A field at (x, y) of width × height game-area pixels, drawing with `font`.
    TextInput(int x, int y, int width, int height, const FontState& font, size_t maxTyped,
              size_t maxComposed);
    // Ends the platform's text input when the field still had it.
    ~TextInput();
    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;

    // Takes the keyboard with `initial` as its text (caret at the end) and starts the platform's text
    // input; Close gives it back.
    void Open(std::string_view initial);
    void Close();
    bool IsOpen() const { return m_open; }

    // A typed character byte: -1 for Enter and Esc (ending is the key release's), else 0.
    int Char(uint8_t byte);
    // `shift`: Shift is down as the keyboard says; a Shift press seen by the field counts too.
    void KeyDown(int virtualKey, bool shift);
    // kAccept for Enter, kCancel for Esc, else 0.
    int KeyUp(int virtualKey);
    // The platform says the composition changed: the field takes the new one.
    void Composition();
    // The left button went down at a point: in the field the caret goes to the nearest character
    // boundary and a drag may start; true when the point lies in the field.
    bool Press(int x, int y);
    // The pointer moved: while a drag runs the selection follows it.
    void Move(int x, int y);
    // The left button came up: the drag ends.
    void Release() { m_dragging = false; }

    const TextEditBuffer& Edit() const { return m_edit; }
    const std::string& Text() const { return m_edit.Text(); }
    // What the label shows: the text with the composition at the caret.
    std::string Shown() const;
    // The pen position (pixels from the field's left edge) of byte `index` of the shown string.
    int PenAt(size_t index) const;
    bool Contains(int x, int y) const;

    void Draw(const FrameSurface& target);
    void Reload() { m_label.Reload(); }

    // Text, composition, caret and selection for the state dump.
    nlohmann::ordered_json Describe() const;

  private:
    // Relabels, traces `what`, moves the input method's window and draws the frame.
    void Changed(const char* what);
    // The byte index of the caret in the shown string.
    size_t ShownCaret() const;
    // The character boundary of the text nearest the game-area x.
    size_t BoundaryAtPen(int x) const;

    TextEditBuffer m_edit;
    TextLabel m_label;
    FontState m_font;
    int m_x, m_y, m_width, m_height;
    bool m_open = false;
    bool m_dragging = false;
    bool m_shiftHeld = false;      // a Shift press came and its release has not
    bool m_inComposition = false;  // the composition handler is running (it may pump messages)
};

}  // namespace tsumugi
