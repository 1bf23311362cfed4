// TextEditBuffer: what a one-line text field edits, without drawing — Shift-JIS text with a caret, a
// selection and the input method's composition, under two byte limits.  Every position is a byte index
// on a character boundary; a two-byte character is one step for the caret, Backspace and Delete, and no
// limit ever cuts one in half.
//
// Typed text arrives byte by byte (as characters do from the window messages): the lead byte of a
// two-byte character waits for its trail byte and both go in together, or neither when they do not fit.
// Typing over a selection replaces it.  The composition is shown at the caret; while it runs, typed
// characters and editing keys are ignored, and a composition longer than the room left is cut at the
// last character that fits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tsumugi {

class TextEditBuffer {
  public:
    // What a character or a key did.
    enum class Result { None, Changed, Accept, Cancel };

    // `maxTyped`: the bytes typed characters may fill; `maxComposed`: the bytes the text may reach with
    // a composition.
    TextEditBuffer(size_t maxTyped, size_t maxComposed);

    // Replaces the text (cut at the last character within maxTyped, up to its first NUL); the caret goes
    // to the end, the selection and the composition are dropped.
    void SetText(std::string_view sjis);

    const std::string& Text() const { return m_text; }
    size_t Caret() const { return m_caret; }
    // -1 / 0 when nothing is selected; a negative length selects to the left of the start.
    int SelectionStart() const { return m_selStart; }
    int SelectionLength() const { return m_selLength; }
    bool HasSelection() const { return m_selStart >= 0 && m_selLength != 0; }
    // The selected bytes as [first, last).
    size_t SelectionFirst() const;
    size_t SelectionLast() const;
    bool Composing() const { return !m_composition.empty(); }
    const std::string& Composition() const { return m_composition; }
    // The input method's cursor inside the composition, in bytes.
    size_t CompositionCaret() const { return m_compositionCaret; }
    size_t MaxTyped() const { return m_maxTyped; }

    // One byte of typed text.  Backspace (8) deletes the selection or the character before the caret;
    // Enter (13) and Esc (27) give Accept and Cancel and change nothing; Tab and other control bytes are
    // ignored.  Ignored while a composition runs.
    Result Char(uint8_t byte);
    // A key pressed: Left and Right move the caret by a character (with Shift they extend or shrink the
    // selection instead), Delete removes the selection or the character after the caret.  Ignored while
    // a composition runs.
    Result KeyDown(int virtualKey, bool shift);
    // A key released: Enter accepts, Esc cancels, Home and End move the caret to the start or the end
    // (dropping the selection).
    Result KeyUp(int virtualKey);
    // The input method's composition (Shift-JIS; empty ends it) with its cursor counted in characters.
    // True when it had to be cut to fit maxComposed.
    bool SetComposition(std::string_view sjis, int cursorCharacters);

    // The caret to the character boundary at or before `byteIndex`, the selection dropped.
    void PlaceCaret(size_t byteIndex);
    // The caret to that boundary with the selection stretched from where it started (a drag).
    void SelectTo(size_t byteIndex);

    // The character boundary at or before `byteIndex` in `sjis`.
    static size_t BoundaryAtOrBefore(std::string_view sjis, size_t byteIndex);
    // The longest prefix of `sjis` of at most `limit` bytes that ends on a character boundary.
    static size_t FittingPrefix(std::string_view sjis, size_t limit);

  private:
    size_t PreviousBoundary(size_t at) const;
    size_t NextBoundary(size_t at) const;
    void DropSelection();
    // Removes the selected bytes; the caret goes to where they began.
    void EraseSelection();
    void Insert(std::string_view bytes);

    size_t m_maxTyped;
    size_t m_maxComposed;
    std::string m_text;
    size_t m_caret = 0;
    int m_selStart = -1;
    int m_selLength = 0;
    std::string m_composition;
    size_t m_compositionCaret = 0;
    int m_pendingLead = -1;  // the lead byte of a two-byte character waiting for its trail byte
};

}  // namespace tsumugi
