/*
 * Holds the Shift-JIS text of a panel's 15 rows and, after any change, redraws every row into new
 * text and shadow images that become the textures of the two slots. Render borrows the global
 * text-image selection for its glyph calls and gives it back before the textures are made. Draw
 * then only blends the slots onto a frame.
 */
#include "movie/CreditPanel.h"

#include <algorithm>

#include "core/Settings.h"
#include "gfx/TextureFactory.h"
#include "text/FontState.h"
#include "text/GlyphDraw.h"
#include "text/GlyphPen.h"
#include "text/TextImage.h"

namespace tsumugi {

void CreditPanel::Create(int width) {
    // A width under 1 is raised to 1 before Render sizes its images from it.
    m_width = std::max(1, width);
    for (std::string& row : m_rows)
        row.clear();
    Render();
}

void CreditPanel::SetPosition(int x, int y) {
    m_x = x;
    m_y = y;
    m_text.SetPosition(x, y);
    m_shadow.SetPosition(x, y);
}

void CreditPanel::SetRow(int row, std::string_view text) {
    if (row < 0 || row >= kCreditRows) return;
    // Only the text before the first NUL is kept, and each change redraws all 15 rows.
    m_rows[static_cast<size_t>(row)] = std::string(text.substr(0, text.find('\0')));
    Render();
}

void CreditPanel::Render() {
    TextImage text(m_width, kCreditPanelHeight);
    TextImage shadow(m_width, kCreditPanelHeight);
    TextImage* previousText = SelectedTextImage();
    TextImage* previousShadow = SelectedShadowImage();
    // The glyph calls draw into whatever images are selected, so the panel's own images stay
    // selected until the loop ends.
    SetTextImages(&text, &shadow);
    FontState font;
    GetFont(font);
    const bool smooth = Option(OptionKey::FONTSMTH) != 0;
    const int height = std::max(1, font.height);
    for (int row = 0; row < kCreditRows; ++row) {
        const std::string& line = m_rows[static_cast<size_t>(row)];
        int pen = kCreditLineX;
        for (size_t at = 0; at < line.size() && pen < m_width;) {
            const uint8_t lead = static_cast<uint8_t>(line[at]);
            // The code length from the lead byte is cut to the bytes left, so a double-byte code
            // truncated at the row's end reads no further than the string.
            const int length = std::min<int>(CodeLength(lead), static_cast<int>(line.size() - at));
            const std::string_view code(line.data() + at, static_cast<size_t>(length));
            if (smooth)
                DrawGlyphGdi(nullptr, nullptr, code, pen, row * kCreditRowHeight, m_width, kCreditPanelHeight,
                             font.textColour, font.shadowColour);
            else
                DrawGlyphPlain(nullptr, nullptr, code, pen, row * kCreditRowHeight, m_width,
                               kCreditPanelHeight, font.textColour, font.shadowColour);
            pen += PenAdvance(CodeLength(lead), height);
            at += static_cast<size_t>(length);
        }
    }
    SetTextImages(previousText, previousShadow);
    m_text.Take(TextureFromDds(text.Bytes()));
    m_shadow.Take(TextureFromDds(shadow.Bytes()));
    SetPosition(m_x, m_y);
}

void CreditPanel::Draw(const FrameSurface& target) {
    if (Option(OptionKey::FONTSHADOW) != 0) m_shadow.Draw(target, 0xFFFFFFFFu);
    m_text.Draw(target, 0xFFFFFFFFu);
}

void CreditPanel::Release() {
    m_text.Clear();
    m_shadow.Clear();
    for (std::string& row : m_rows)
        row.clear();
}

}  // namespace tsumugi
