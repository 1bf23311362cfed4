/*
 * Edits a Shift-JIS line byte by byte while keeping the caret and the selection on character
 * boundaries, which are found by walking from the start with CharacterWidth. Typed bytes arrive
 * through Char, where a lead byte waits in m_pendingLead for its trail; arrows and Delete arrive
 * through KeyDown, and Home and End through KeyUp. Editing is refused while Composing() holds.
 * Typed text is capped at m_maxTyped bytes, and the composition at m_maxComposed bytes together
 * with the text left outside the selection.
 */
#include "screens/TextEditBuffer.h"

#include <algorithm>

#include "platform/Keys.h"
#include "platform/ShiftJis.h"

namespace tsumugi {
namespace {

constexpr uint8_t kBackspace = 8, kEnter = 13, kEscape = 27;

size_t CharacterWidth(std::string_view sjis, size_t at) {
    // A lead byte without its trail at the very end counts as one byte, so that a walk always ends.
    if (platform::IsSjisLeadByte(static_cast<uint8_t>(sjis[at])) && at + 1 < sjis.size()) return 2;
    return 1;
}

}  // namespace

TextEditBuffer::TextEditBuffer(size_t maxTyped, size_t maxComposed)
    : m_maxTyped(maxTyped), m_maxComposed(std::max(maxTyped, maxComposed)) {}

// The walk starts at byte 0 because a trail byte can look like a lead or single byte. For example,
// with a 2-byte character followed by "A", index 1 gives 0 and index 2 gives 2.
size_t TextEditBuffer::BoundaryAtOrBefore(std::string_view sjis, size_t byteIndex) {
    size_t at = 0;
    while (at < sjis.size()) {
        const size_t next = at + CharacterWidth(sjis, at);
        if (next > byteIndex) break;
        at = next;
    }
    return std::min(at, sjis.size());
}

size_t TextEditBuffer::FittingPrefix(std::string_view sjis, size_t limit) {
    return BoundaryAtOrBefore(sjis, limit);
}

void TextEditBuffer::SetText(std::string_view sjis) {
    // Text is cut at the first NUL; when there is none, find gives npos and the text stays whole.
    sjis = sjis.substr(0, sjis.find('\0'));
    m_text.assign(sjis.substr(0, FittingPrefix(sjis, m_maxTyped)));
    // A lead byte left at the end without its trail is no character: it goes.
    if (!m_text.empty() && BoundaryAtOrBefore(m_text, m_text.size() - 1) == m_text.size() - 1 &&
        platform::IsSjisLeadByte(static_cast<uint8_t>(m_text.back())))
        m_text.pop_back();
    m_caret = m_text.size();
    DropSelection();
    m_composition.clear();
    m_compositionCaret = 0;
    m_pendingLead = -1;
}

size_t TextEditBuffer::SelectionFirst() const {
    if (!HasSelection()) return m_caret;
    return static_cast<size_t>(std::min(m_selStart, m_selStart + m_selLength));
}

size_t TextEditBuffer::SelectionLast() const {
    if (!HasSelection()) return m_caret;
    return static_cast<size_t>(std::max(m_selStart, m_selStart + m_selLength));
}

size_t TextEditBuffer::PreviousBoundary(size_t at) const {
    return at == 0 ? 0 : BoundaryAtOrBefore(m_text, at - 1);
}

size_t TextEditBuffer::NextBoundary(size_t at) const {
    return at >= m_text.size() ? m_text.size() : at + CharacterWidth(m_text, at);
}

void TextEditBuffer::DropSelection() {
    m_selStart = -1;
    m_selLength = 0;
}

void TextEditBuffer::EraseSelection() {
    const size_t first = SelectionFirst();
    const size_t last = SelectionLast();
    m_text.erase(first, last - first);
    m_caret = first;
    DropSelection();
}

void TextEditBuffer::Insert(std::string_view bytes) {
    // What replaces a selection may use its room.
    const size_t selected = HasSelection() ? SelectionLast() - SelectionFirst() : 0;
    // The size check runs before anything is erased, so a refused insert leaves both the selection
    // and the text as they were.
    if (m_text.size() - selected + bytes.size() > m_maxTyped) return;
    if (HasSelection()) EraseSelection();
    m_text.insert(m_caret, bytes);
    m_caret += bytes.size();
}

TextEditBuffer::Result TextEditBuffer::Char(uint8_t byte) {
    if (Composing()) return Result::None;
    if (byte == kEnter || byte == kEscape) {
        m_pendingLead = -1;
        return byte == kEnter ? Result::Accept : Result::Cancel;
    }
    // A waiting lead byte is used up by whatever byte comes next, including Backspace.
    if (m_pendingLead >= 0) {
        const char pair[2] = {static_cast<char>(m_pendingLead), static_cast<char>(byte)};
        m_pendingLead = -1;
        // Only a trail byte completes the character; anything else drops the orphaned lead byte.
        if (byte >= 0x40 && byte != 0x7F) {
            const std::string before = m_text;
            Insert(std::string_view(pair, 2));
            // Changed only if Insert took the bytes; a full buffer gives None.
            return m_text != before ? Result::Changed : Result::None;
        }
    }
    // Backspace removes the whole character before the caret, which is two bytes for a double-byte
    // character.
    if (byte == kBackspace) {
        if (HasSelection()) {
            EraseSelection();
        } else {
            if (m_caret == 0) return Result::None;
            const size_t from = PreviousBoundary(m_caret);
            m_text.erase(from, m_caret - from);
            m_caret = from;
        }
        return Result::Changed;
    }
    if (byte < 0x20 || byte == 0x7F) return Result::None;
    // A lead byte changes nothing until its trail arrives.
    if (platform::IsSjisLeadByte(byte)) {
        m_pendingLead = byte;
        return Result::None;
    }
    const std::string before = m_text;
    const char one = static_cast<char>(byte);
    Insert(std::string_view(&one, 1));
    return m_text != before ? Result::Changed : Result::None;
}

TextEditBuffer::Result TextEditBuffer::KeyDown(int virtualKey, bool shift) {
    if (Composing()) return Result::None;
    switch (virtualKey) {
        case platform::vk::Left:
        case platform::vk::Right: {
            const bool left = virtualKey == platform::vk::Left;
            if (!shift) {
                // Without Shift a selection collapses first, then the caret steps.
                DropSelection();
                const size_t to = left ? PreviousBoundary(m_caret) : NextBoundary(m_caret);
                if (to == m_caret) return Result::None;
                m_caret = to;
                return Result::Changed;
            }
            // With Shift, the first step anchors a selection at the old caret; stepping back onto
            // the anchor drops the selection.
            const size_t to = left ? PreviousBoundary(m_caret) : NextBoundary(m_caret);
            if (to == m_caret) return Result::None;
            SelectTo(to);
            return Result::Changed;
        }
        case platform::vk::Delete:
            if (HasSelection()) {
                EraseSelection();
                return Result::Changed;
            }
            if (m_caret >= m_text.size()) return Result::None;
            // Delete removes the whole character after the caret and leaves the caret where it is.
            m_text.erase(m_caret, NextBoundary(m_caret) - m_caret);
            return Result::Changed;
        default:
            return Result::None;
    }
}

TextEditBuffer::Result TextEditBuffer::KeyUp(int virtualKey) {
    switch (virtualKey) {
        // Return and Escape answer on release even while composing; Home and End move the caret
        // only when not composing.
        case platform::vk::Return:
            return Result::Accept;
        case platform::vk::Escape:
            return Result::Cancel;
        case platform::vk::Home:
        case platform::vk::End:
            if (Composing()) return Result::None;
            PlaceCaret(virtualKey == platform::vk::Home ? 0 : m_text.size());
            return Result::Changed;
        default:
            return Result::None;
    }
}

bool TextEditBuffer::SetComposition(std::string_view sjis, int cursorCharacters) {
    sjis = sjis.substr(0, sjis.find('\0'));
    const size_t selected = HasSelection() ? SelectionLast() - SelectionFirst() : 0;
    // For example, a limit of 20 and a 15-byte text with 3 bytes selected leave 8 bytes. The
    // function returns true when the composition had to be cut.
    const size_t room = m_maxComposed - std::min(m_maxComposed, m_text.size() - selected);
    const size_t fits = FittingPrefix(sjis, room);
    m_composition.assign(sjis.substr(0, fits));
    // The cursor counted in characters becomes a byte index inside what is kept.
    size_t at = 0;
    for (int n = 0; n < cursorCharacters && at < m_composition.size(); ++n)
        at += CharacterWidth(m_composition, at);
    m_compositionCaret = std::min(at, m_composition.size());
    // A composition that is not empty discards any waiting lead byte.
    if (!m_composition.empty()) m_pendingLead = -1;
    return fits < sjis.size();
}

void TextEditBuffer::PlaceCaret(size_t byteIndex) {
    DropSelection();
    m_caret = BoundaryAtOrBefore(m_text, std::min(byteIndex, m_text.size()));
}

void TextEditBuffer::SelectTo(size_t byteIndex) {
    const size_t to = BoundaryAtOrBefore(m_text, std::min(byteIndex, m_text.size()));
    // The anchor is set only on the first extension. m_selLength is signed so the selection can
    // run left of the anchor, and SelectionFirst and SelectionLast put its ends in order.
    if (m_selStart < 0) m_selStart = static_cast<int>(m_caret);
    m_caret = to;
    m_selLength = static_cast<int>(m_caret) - m_selStart;
    if (m_selLength == 0) DropSelection();
}

}  // namespace tsumugi
