/*
 * Paints the menu strip and the open pop-up onto surfaces the renderer hands over. Positions come
 * from MenuBar's rectangle functions, and the open menu and highlight come from its accessors, so
 * painting never changes menu state. Each strip paint records a string of what the strip showed,
 * which MenuStripLooksChanged compares with the current model to decide whether a repaint is
 * needed.
 */
#include "app/MenuBarPainter.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "core/Menu.h"
#include "app/MenuBar.h"
#include "app/MenuText.h"

namespace tsumugi {
namespace {

// A light menu bar in the desktop's classic colours.
constexpr uint32_t kStripBack = 0xFFF0F0F0u;
constexpr uint32_t kStripEdge = 0xFFD4D4D4u;
constexpr uint32_t kText = 0xFF000000u;
constexpr uint32_t kGreyText = 0xFF8D8D8Du;
constexpr uint32_t kEmboss = 0xFFFFFFFFu;
constexpr uint32_t kHighlight = 0xFF3875D7u;
constexpr uint32_t kHighlightText = 0xFFFFFFFFu;
constexpr uint32_t kPopupBack = 0xFFF7F7F7u;
constexpr uint32_t kPopupEdge = 0xFF828282u;
constexpr uint32_t kSeparator = 0xFFC6C6C6u;

// Text sits this far below the top of a title or an item.
constexpr int kTextTop = 4;
// The check mark: pixels relative to its top-left corner.
constexpr std::array<std::pair<int, int>, 14> kCheckMark = {{{6, 0},
                                                             {5, 1},
                                                             {6, 1},
                                                             {0, 2},
                                                             {4, 2},
                                                             {5, 2},
                                                             {0, 3},
                                                             {1, 3},
                                                             {3, 3},
                                                             {4, 3},
                                                             {1, 4},
                                                             {2, 4},
                                                             {3, 4},
                                                             {2, 5}}};

// ---- Per-process painter state (reset by ResetMenuBarPainter) ----
std::string g_LastStrip;  // what the strip showed when it was last painted

// Clips to the surface, and max(x0, x1) turns a rectangle entirely off the surface or of width ≤ 0
// into no pixels. For example, x −5 with width 10 fills columns 0 to 4.
void Fill(const FrameSurface& s, int x, int y, int width, int height, uint32_t colour) {
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + width, s.width), y1 = std::min(y + height, s.height);
    for (int row = y0; row < y1; ++row)
        std::fill(s.Row(row) + x0, s.Row(row) + std::max(x0, x1), colour);
}

// Each point is clipped on its own, so a check mark can be partly off the surface.
void Plot(const FrameSurface& s, int x, int y, uint32_t colour) {
    if (x >= 0 && y >= 0 && x < s.width && y < s.height) s.Row(y)[x] = colour;
}

// A one-pixel outline drawn as four clipped fills; the corners are painted twice.
void Frame(const FrameSurface& s, int x, int y, int width, int height, uint32_t colour) {
    Fill(s, x, y, width, 1, colour);
    Fill(s, x, y + height - 1, width, 1, colour);
    Fill(s, x, y, 1, height, colour);
    Fill(s, x + width - 1, y, 1, height, colour);
}

// Text in its state: grey text gets the classic white emboss unless it stands on the highlight.
void Text(const FrameSurface& s, int x, int y, std::string_view sjis, bool grey, bool highlighted) {
    // The emboss is drawn first, offset by one pixel, so the grey text lies over it.
    if (grey) {
        if (!highlighted) DrawMenuText(s, x + 1, y + 1, sjis, kEmboss);
        DrawMenuText(s, x, y, sjis, kGreyText);
    } else {
        DrawMenuText(s, x, y, sjis, highlighted ? kHighlightText : kText);
    }
}

// Covers only the enabled flag, the open index, and each title with its grey bit. The highlight is
// not included, because the strip does not show it.
std::string StripState() {
    std::string state = std::to_string(g_MenuEnabled) + "/" + std::to_string(OpenMenuIndex());
    for (const PopupMenu& menu : g_MainMenu) {
        state += "/" + menu.title;
        state += menu.grey ? "1" : "0";
    }
    return state;
}

}  // namespace

// Fills the background and the bottom edge row, records the state, then draws each title centred
// in its rectangle (text width plus padding, so the text starts kTitlePadding in).
void PaintMenuStrip(const FrameSurface& strip) {
    if (!strip.Valid()) return;
    Fill(strip, 0, 0, strip.width, strip.height, kStripBack);
    Fill(strip, 0, strip.height - 1, strip.width, 1, kStripEdge);
    g_LastStrip = StripState();
    for (int menu = 0; menu < static_cast<int>(g_MainMenu.size()); ++menu) {
        MenuBarRect r = MenuTitleRect(menu);
        r.y += kMenuBarHeight;  // game-area rows -20..-1 are strip rows 0..19
        const bool open = menu == OpenMenuIndex();
        // The open title's highlight leaves the top row and the two bottom rows of its rectangle
        // uncovered.
        if (open) Fill(strip, r.x, r.y + 1, r.width, r.height - 3, kHighlight);
        const bool grey = !g_MenuEnabled || g_MainMenu[menu].grey;
        const int textX = r.x + (r.width - MenuTextWidth(g_MainMenu[menu].title)) / 2;
        Text(strip, textX, r.y + kTextTop, g_MainMenu[menu].title, grey, open);
    }
}

void PaintMenuPopup(const FrameSurface& output) {
    const int menu = OpenMenuIndex();
    // Draws nothing unless a valid menu is open and its pop-up has items.
    if (!output.Valid() || menu < 0 || menu >= static_cast<int>(g_MainMenu.size())) return;
    const MenuBarRect popup = MenuPopupRect(menu);
    if (popup.Empty()) return;
    Fill(output, popup.x, popup.y, popup.width, popup.height, kPopupBack);
    Frame(output, popup.x, popup.y, popup.width, popup.height, kPopupEdge);
    const auto& items = g_MainMenu[menu].items;
    const int hintColumn = MenuHintColumn(menu);
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const MenuItem& item = items[i];
        const MenuBarRect r = MenuItemRect(menu, i);
        if (item.command == 0) {
            // A two-row line centred in the 8-pixel separator (rows 3 and 4), inset 3 pixels on
            // each side.
            const int y = r.y + r.height / 2 - 1;
            Fill(output, r.x + 3, y, r.width - 6, 1, kSeparator);
            Fill(output, r.x + 3, y + 1, r.width - 6, 1, kEmboss);
            continue;
        }
        const bool highlighted = i == HighlightedMenuItem();
        // The highlight is inset one pixel on each side within the item.
        if (highlighted) Fill(output, r.x + 1, r.y, r.width - 2, r.height, kHighlight);
        // Grey wins over highlighted for the check mark's colour.
        const uint32_t ink = item.grey ? kGreyText : (highlighted ? kHighlightText : kText);
        if (item.checked) {
            for (const auto& [dx, dy] : kCheckMark)
                Plot(output, r.x + 7 + dx, r.y + 7 + dy, ink);
        }
        const std::string_view text = item.text;
        const size_t tab = text.find('\t');
        // Labels start at the check column and hints at the menu-wide hint column, so all hints
        // line up.
        Text(output, r.x + kMenuCheckColumn, r.y + kTextTop, text.substr(0, tab), item.grey, highlighted);
        if (tab != std::string_view::npos)
            Text(output, r.x + hintColumn, r.y + kTextTop, text.substr(tab + 1), item.grey, highlighted);
    }
}

// After a reset the recorded string is empty, and StripState always contains '/', so this reports
// a change until the first paint.
bool MenuStripLooksChanged() {
    return StripState() != g_LastStrip;
}

// Clearing the record makes the next MenuBarModelChanged repaint the strip.
void ResetMenuBarPainter() {
    g_LastStrip.clear();
}

}  // namespace tsumugi
