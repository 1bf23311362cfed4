// One of the ending roll's three text panels: the screen width wide, 302 pixels high, 15 rows of 20
// pixels, each row holding one credit line drawn at x = 28 with the font in effect when it was set.
// The rows are drawn into the panel's own text and shadow images, so the message window's images are
// untouched.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "gfx/FrameSurface.h"
#include "gfx/LayerSlot.h"

namespace tsumugi {

constexpr int kCreditRows = 15;
constexpr int kCreditRowHeight = 20;
constexpr int kCreditPanelHeight = 302;
constexpr int kCreditLineX = 28;

class CreditPanel {
  public:
    void Create(int width);
    void SetPosition(int x, int y);
    // Row `row` (0..14) shows `text` (Shift-JIS); an empty text clears the row.
    void SetRow(int row, std::string_view text);
    // The shadow first when FONTSHADOW is on, then the text.
    void Draw(const FrameSurface& target);
    void Release();

    int Y() const { return m_y; }
    const std::string& Row(int row) const { return m_rows[static_cast<size_t>(row)]; }

  private:
    class Slot final : public LayerSlot {
      public:
        bool Take(std::optional<Texture> texture) { return Adopt(std::move(texture)); }
    };
    void Render();

    int m_width = 0;
    int m_x = 0;
    int m_y = 0;
    std::array<std::string, kCreditRows> m_rows;
    Slot m_text;
    Slot m_shadow;
};

}  // namespace tsumugi
