/*
 * Renders a label's Shift-JIS text into two fresh images, text and shadow, and turns them into
 * textures held by two layer slots drawn at the label's position. Reload borrows the glyph
 * rasteriser's selected images and font while it draws and puts the previous ones back afterwards,
 * so the caller's drawing state survives. SetText keeps the text and font so Reload can redraw
 * later from them alone.
 */
#include "screens/TextLabel.h"

#include <algorithm>

#include "core/Settings.h"
#include "gfx/TextureFactory.h"
#include "screens/WidgetScreen.h"
#include "text/GlyphDraw.h"
#include "text/GlyphPen.h"
#include "text/TextImage.h"

namespace tsumugi {

void TextLabel::Create(int width, int height) {
    m_width = std::max(1, width);
    m_height = std::max(1, height);
}

void TextLabel::SetPosition(int x, int y) {
    m_x = x;
    m_y = y;
    m_textSlot.SetPosition(x, y);
    m_shadowSlot.SetPosition(x, y);
}

void TextLabel::SetText(std::string_view text, const FontState& font) {
    const size_t end = text.find('\0');
    // With no NUL, find gives npos and substr keeps the whole string.
    m_text = std::string(text.substr(0, end));
    m_font = font;
    Reload();
}

void TextLabel::Reload() {
    if (m_width <= 0 || m_height <= 0) return;
    TextImage text(m_width, m_height);
    TextImage shadow(m_width, m_height);
    // The current images and font are saved because the glyph routines draw through these shared
    // selections; both are restored before the textures are made.
    TextImage* previousText = SelectedTextImage();
    TextImage* previousShadow = SelectedShadowImage();
    FontState saved;
    GetFont(saved);
    SetTextImages(&text, &shadow);
    SetFont(m_font.kind, m_font.height, m_font.weight, m_font.textColour, m_font.shadowColour);
    const bool smooth = Option(OptionKey::FONTSMTH) != 0;
    const int height = std::max(1, m_font.height);
    int pen = 0;
    for (size_t at = 0; at < m_text.size();) {
        const uint8_t lead = static_cast<uint8_t>(m_text[at]);
        // Tabs are handled before the width check, so one may move the pen past the width without
        // ending the loop.
        if (lead == '\t') {
            pen = TabStop(pen, height);
            ++at;
            continue;
        }
        if (pen >= m_width) break;
        // The length is capped at the bytes left, so a lone lead byte at the end is drawn alone,
        // though the pen still advances by a full character's width.
        const int length = std::min<int>(CodeLength(lead), static_cast<int>(m_text.size() - at));
        const std::string_view code(m_text.data() + at, static_cast<size_t>(length));
        if (smooth)
            DrawGlyphGdi(nullptr, nullptr, code, pen, 0, m_width, m_height, m_font.textColour,
                         m_font.shadowColour);
        else
            DrawGlyphPlain(nullptr, nullptr, code, pen, 0, m_width, m_height, m_font.textColour,
                           m_font.shadowColour);
        pen += PenAdvance(CodeLength(lead), height);
        at += static_cast<size_t>(length);
    }
    SetTextImages(previousText, previousShadow);
    SetFont(saved.kind, saved.height, saved.weight, saved.textColour, saved.shadowColour);
    m_textSlot.Take(TextureFromDds(text.Bytes()));
    m_shadowSlot.Take(TextureFromDds(shadow.Bytes()));
    m_textSlot.SetPosition(m_x, m_y);
    m_shadowSlot.SetPosition(m_x, m_y);
}

void TextLabel::Draw(const FrameSurface& target, uint32_t colour) {
    if (!m_visible) return;
    // The shadow goes first so the text lies over it.
    if (Option(OptionKey::FONTSHADOW) != 0) m_shadowSlot.Draw(target, colour);
    m_textSlot.Draw(target, colour);
}

void TextLabel::DrawCentredPart(const FrameSurface& target, uint32_t colour, float partX, float partY) {
    if (!m_visible) return;
    if (Option(OptionKey::FONTSHADOW) != 0)
        tsumugi::DrawCentredPart(m_shadowSlot, target, colour, partX, partY, 1, 1);
    tsumugi::DrawCentredPart(m_textSlot, target, colour, partX, partY, 1, 1);
}

void TextLabel::Release() {
    m_textSlot.Clear();
    m_shadowSlot.Clear();
    m_text.clear();
}

}  // namespace tsumugi
