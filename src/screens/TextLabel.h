// TextLabel: a sprite that shows one line of Shift-JIS text drawn by the glyph rasteriser, for the
// widgets that carry text (text buttons, text lines).  The text is drawn into the label's own text and
// shadow images with a font record of its own, so the message window's font and images are untouched.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "gfx/LayerSlot.h"
#include "text/FontState.h"

namespace tsumugi {

class TextLabel {
  public:
    TextLabel() = default;
    TextLabel(TextLabel&&) = default;
    TextLabel& operator=(TextLabel&&) = default;

    // A label of width × height pixels (both at least 1; smaller sizes are raised to 1).
    void Create(int width, int height);
    void SetPosition(int x, int y);
    // Draws `text` (Shift-JIS, up to its first NUL) with `font` from the label's top-left; tabs move
    // the pen to the next tab stop.  The shadow is drawn one pixel down and right when FONTSHADOW is on.
    void SetText(std::string_view text, const FontState& font);
    void SetVisible(bool visible) { m_visible = visible; }
    bool Visible() const { return m_visible; }
    // The shadow first (when drawn), then the text, each tinted by `colour`.
    void Draw(const FrameSurface& target, uint32_t colour = 0xFFFFFFFFu);
    // Only the centred part (partX × partY of the label) at its place: text revealed from the middle.
    void DrawCentredPart(const FrameSurface& target, uint32_t colour, float partX, float partY);
    // Draws the text again from what the label keeps (after the renderer's textures were rebuilt).
    void Reload();
    void Release();

    const std::string& Text() const { return m_text; }
    const FontState& Font() const { return m_font; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

  private:
    class Slot final : public LayerSlot {
      public:
        bool Take(std::optional<Texture> texture) { return Adopt(std::move(texture)); }
    };

    int m_width = 0;
    int m_height = 0;
    int m_x = 0;
    int m_y = 0;
    bool m_visible = true;
    bool m_shadowDrawn = false;
    std::string m_text;
    FontState m_font;
    Slot m_textSlot;
    Slot m_shadowSlot;
};

}  // namespace tsumugi
