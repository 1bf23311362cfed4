/*
 * Ties a TextEditBuffer to a TextLabel and to the platform's text input so a field can be typed
 * in, clicked, dragged over and drawn. Typed bytes, keys, compositions and pointer events go to
 * the buffer first; whenever it reports a change, Changed rebuilds the label from the shown string
 * (the text with the composition spliced in at the caret), traces the state, moves the input
 * method's window and asks for a redraw. Pen positions come from summing glyph advances over the
 * shown string, so hit testing, the selection mark, the underline and the caret share one measure.
 * Draw layers the selection mark, the label, the underline and the caret in that order.
 */
#include "screens/TextInput.h"

#include <algorithm>

#include "gfx/DisplayGeometry.h"
#include "gfx/Renderer.h"
#include "platform/Keys.h"
#include "platform/Platform.h"
#include "platform/ShiftJis.h"
#include "platform/TextInputPort.h"
#include "platform/Trace.h"
#include "text/GlyphPen.h"

namespace tsumugi {
namespace {

// The selection mark: the field's pixels half covered with blue.
constexpr uint32_t kSelectionColour = 0x3060E0;
constexpr int kSelectionAlpha = 128;

// Lays `rgb` (0xRRGGBB) over a rectangle of the frame with `alpha` of 255, clipped to the frame.
void FillRect(const FrameSurface& target, int x, int y, int width, int height, uint32_t rgb, int alpha) {
    // Empty or negative sizes draw nothing; a rectangle wholly off the frame leaves the clipped
    // loops below empty.
    if (!target.Valid() || width <= 0 || height <= 0) return;
    // Positions arrive in game-area pixels; the display offset turns them into frame pixels before
    // clipping.
    x += g_DisplayOffsetX;
    y += g_DisplayOffsetY;
    const int left = std::max(0, x), top = std::max(0, y);
    const int right = std::min(target.width, x + width), bottom = std::min(target.height, y + height);
    for (int row = top; row < bottom; ++row) {
        uint32_t* pixels = target.Row(row);
        for (int col = left; col < right; ++col) {
            uint32_t out = 0xFF000000u;
            // Blends each of the three channels with rounding and writes the pixel fully opaque;
            // e.g. a channel of 224 over 0 at alpha 128 gives (224·128 + 127) / 255 = 112.
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t s = (rgb >> shift) & 0xFF, d = (pixels[col] >> shift) & 0xFF;
                out |=
                    ((s * static_cast<uint32_t>(alpha) + d * static_cast<uint32_t>(255 - alpha) + 127) / 255)
                    << shift;
            }
            pixels[col] = out;
        }
    }
}

// 0x00BBGGRR (the font's colours) as 0xRRGGBB.
uint32_t FontRgb(uint32_t bgr) {
    // Swaps the low and high bytes and keeps the middle one; e.g. 0x0000FF becomes 0xFF0000.
    return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

}  // namespace

TextInput::TextInput(int x, int y, int width, int height, const FontState& font, size_t maxTyped,
                     size_t maxComposed)
    : m_edit(maxTyped, maxComposed),
      m_font(font),
      m_x(x),
      m_y(y),
      m_width(std::max(1, width)),
      m_height(std::max(1, height)) {
    m_label.Create(m_width, m_height);
    m_label.SetPosition(m_x, m_y);
}

TextInput::~TextInput() {
    if (m_open && platform::HasPlatform()) platform::Sys().StopTextInput();
}

void TextInput::Open(std::string_view initial) {
    // The buffer takes the text before Changed so the first label and trace already show it.
    m_edit.SetText(initial);
    m_open = true;
    m_dragging = false;
    if (platform::HasPlatform()) platform::Sys().StartTextInput();
    Changed("open");
}

void TextInput::Close() {
    if (!m_open) return;
    m_open = false;
    m_dragging = false;
    if (platform::HasPlatform()) platform::Sys().StopTextInput();
    // An empty composition ends any composition the input method left running.
    m_edit.SetComposition({}, 0);
}

int TextInput::Char(uint8_t byte) {
    if (!m_open) return 0;
    const auto result = m_edit.Char(byte);
    // Accept and Cancel both come back as -1 here; KeyUp is where they are told apart.
    if (result == TextEditBuffer::Result::Accept || result == TextEditBuffer::Result::Cancel) return -1;
    if (result == TextEditBuffer::Result::Changed) Changed("type");
    return 0;
}

void TextInput::KeyDown(int virtualKey, bool shift) {
    // Shift counts as held from its own press to its release as the messages bring them, whatever the
    // keyboard's state is by the time a later key is handled.
    if (virtualKey == platform::vk::Shift) {
        m_shiftHeld = true;
        return;
    }
    // Shift applies when either the caller's keyboard state or the remembered press says it is
    // down.
    if (m_open && m_edit.KeyDown(virtualKey, shift || m_shiftHeld) == TextEditBuffer::Result::Changed)
        Changed("key");
}

int TextInput::KeyUp(int virtualKey) {
    // The release is noted even while the field is closed, so a later Open does not start with a
    // stale held Shift.
    if (virtualKey == platform::vk::Shift) m_shiftHeld = false;
    if (!m_open) return 0;
    switch (m_edit.KeyUp(virtualKey)) {
        case TextEditBuffer::Result::Accept:
            return kAccept;
        case TextEditBuffer::Result::Cancel:
            return kCancel;
        case TextEditBuffer::Result::Changed:
            Changed("key");
            return 0;
        case TextEditBuffer::Result::None:
            return 0;
    }
    // Reached only for a Result outside the four listed values.
    return 0;
}

void TextInput::Composition() {
    // The flag keeps a call made while this one is still running from re-entering it.
    if (!m_open || m_inComposition || !platform::HasPlatform()) return;
    platform::TextInputPort* port = platform::TextInputOf(platform::Sys());
    if (!port) return;
    m_inComposition = true;
    const platform::TextComposition composition = port->Composition();
    // The platform gives UTF-8 while the buffer counts Shift-JIS bytes, so the text is converted
    // before the byte limit is applied.
    const std::string sjis = platform::Utf8ToSjis(composition.textUtf8);
    // The room left is all a composition may take: what does not fit is not shown, and a commit of it
    // stops at the same limit.
    const bool cut = m_edit.SetComposition(sjis, composition.cursor);
    if (cut)
        platform::trace::Emit("textinput",
                              {{"what", "composition cut"}, {"kept", m_edit.Composition().size()}});
    Changed("compose");
    m_inComposition = false;
}

bool TextInput::Contains(int x, int y) const {
    return x >= m_x && y >= m_y && x - m_x < m_width && y - m_y < m_height;
}

bool TextInput::Press(int x, int y) {
    if (!m_open || !Contains(x, y)) return false;
    // A click during a composition is claimed as inside the field but moves nothing.
    if (m_edit.Composing()) return true;
    m_edit.PlaceCaret(BoundaryAtPen(x));
    m_dragging = true;
    Changed("click");
    return true;
}

void TextInput::Move(int x, int y) {
    if (!m_open || !m_dragging || m_edit.Composing()) return;
    (void)y;
    const size_t best = BoundaryAtPen(x);
    if (best == m_edit.Caret()) return;
    m_edit.SelectTo(best);
    Changed("select");
}

size_t TextInput::BoundaryAtPen(int x) const {
    // Past a character's middle means after it.
    const std::string& text = m_edit.Text();
    size_t best = 0;
    // Only Press and Move call this, and both return while composing, so the shown string that
    // PenAt measures equals the text indexed here.
    for (size_t at = 0; at < text.size();) {
        const size_t next =
            std::min(text.size(), at + static_cast<size_t>(CodeLength(static_cast<uint8_t>(text[at]))));
        // Stops at the first character whose midpoint lies right of x; e.g. a character spanning
        // pen 0 to 16 has midpoint (0 + 16 + 1) / 2 = 8, so x 7 leaves the caret before it and x 8
        // puts it after.
        if (x - m_x < (PenAt(at) + PenAt(next) + 1) / 2) break;
        best = next;
        at = next;
    }
    return best;
}

std::string TextInput::Shown() const {
    std::string shown = m_edit.Text();
    shown.insert(m_edit.Caret(), m_edit.Composition());
    return shown;
}

size_t TextInput::ShownCaret() const {
    // The input method's cursor counts from the composition's start, which sits at the caret.
    return m_edit.Caret() + m_edit.CompositionCaret();
}

int TextInput::PenAt(size_t index) const {
    const std::string shown = Shown();
    const int height = std::max(1, m_font.height);
    int pen = 0;
    // Each step adds a whole character's advance, so an index inside a two-byte character counts
    // that character fully.
    for (size_t at = 0; at < shown.size() && at < index;) {
        const int length = CodeLength(static_cast<uint8_t>(shown[at]));
        pen += PenAdvance(length, height);
        at += static_cast<size_t>(length);
    }
    return pen;
}

void TextInput::Changed(const char* what) {
    m_label.SetText(Shown(), m_font);
    const size_t caret = ShownCaret();
    platform::trace::Emit("textinput", {{"what", what},
                                        {"text", platform::SjisToUtf8(m_edit.Text())},
                                        {"composition", platform::SjisToUtf8(m_edit.Composition())},
                                        {"caret", caret}});
    if (m_open && platform::HasPlatform()) {
        if (platform::TextInputPort* port = platform::TextInputOf(platform::Sys()))
            port->SetTextInputRect(m_x + PenAt(caret), m_y, 2, m_height);
    }
    if (g_Renderer) g_Renderer->Redraw();
}

void TextInput::Draw(const FrameSurface& target) {
    const std::string& composition = m_edit.Composition();
    const size_t caret = m_edit.Caret();
    // Bytes after the caret stand behind the composition in the shown string.
    auto shownIndex = [&](size_t i) { return i <= caret ? i : i + composition.size(); };
    if (m_edit.HasSelection()) {
        const int from = PenAt(shownIndex(m_edit.SelectionFirst()));
        const int to = PenAt(shownIndex(m_edit.SelectionLast()));
        // Clipped at the field's right edge; a selection starting beyond it gives a negative width
        // and draws nothing.
        FillRect(target, m_x + from, m_y, std::min(to, m_width) - from, m_height, kSelectionColour,
                 kSelectionAlpha);
    }
    m_label.Draw(target);
    const uint32_t ink = FontRgb(m_font.textColour);
    if (!composition.empty()) {
        // The composition is underlined where it stands.
        const int from = PenAt(caret);
        const int to = std::min(PenAt(caret + composition.size()), m_width);
        // A one-pixel line on the field's second-lowest row, cut at the field's width.
        FillRect(target, m_x + from, m_y + m_height - 2, to - from, 1, ink, 255);
    }
    if (m_open) {
        // Capped at width - 1 so a caret past the right edge still shows on the last column.
        const int pen = std::min(PenAt(ShownCaret()), m_width - 1);
        FillRect(target, m_x + pen, m_y, 1, m_height, ink, 255);
    }
}

nlohmann::ordered_json TextInput::Describe() const {
    return {{"text", platform::SjisToUtf8(m_edit.Text())},
            {"composition", platform::SjisToUtf8(m_edit.Composition())},
            {"caret", m_edit.Caret()},
            {"selection", {m_edit.SelectionStart(), m_edit.SelectionLength()}},
            {"open", m_open}};
}

}  // namespace tsumugi
