// Where the message window and its text stand: the message font the script chose (kind, line height h,
// weight), the click-wait indicator's offsets that come with it, the window rectangle in force (the game
// definition's numbers, changed by the alternative window style) and the places of the text layer and
// the name plate inside the window.
//
// Text geometry: line n of a page is drawn at (0, n × (h + 2)) of the 792 × 120 text images; a
// two-byte character advances the pen by h + 2, a one-byte character by (h + 2) / 2.  The click-wait
// indicator stands at (window left + A − (h + 2) / 2 + 110, window top + B − (h + 2) / 2 + 22) with
// A = 27h − (3h + 6) / 2 + 52 and B = 116, the offsets the font instruction sets.
#pragma once

#include <cstdint>
#include <string>

namespace tsumugi {

// The message text images.
constexpr int kTextImageWidth = 792;
constexpr int kTextImageHeight = 120;
constexpr int kPageLineCount = 4;
// Font heights the script may ask for: a cell is drawn up to this size (GlyphDraw.h).
constexpr int32_t kMaxMessageFontHeight = 256;
constexpr int32_t kMaxFontWeight = 900;

// The text layer's place inside the window: 20 pixels in from the left (the game definition gives the
// text area's width as m_textRight − m_msgLeft − 20) and below the name plate, whose name (20 pixels
// high with its shadow) stands at the plate's offsets (8, 8).
constexpr int32_t kTextOffsetX = 20;
constexpr int32_t kTextOffsetY = 36;
constexpr int32_t kPlateOffsetX = 8;
constexpr int32_t kPlateOffsetY = 8;

struct MessageFont {
    int32_t kind = 0;
    int32_t height = 24;
    int32_t weight = 400;
};

struct WindowRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// ---- Per-game message layout (reset by ResetMessageLayout) ----
// The message font: a kind, line height and weight of 24 and 400 until the script sets its own.
extern MessageFont g_MessageFont;
extern int32_t g_ClickWaitX;  // A
extern int32_t g_ClickWaitY;  // B

// The font instruction: kind, height (1..kMaxMessageFontHeight, checked by the caller) and weight
// (capped at 900); sets the click-wait offsets and the renderer's font with the CCOLOR pair.
void SetMessageFont(int32_t kind, int32_t height, int32_t weight);
// h + 2: the line step and the advance of a two-byte character.
int32_t MessageLineStep();

// The window rectangle of the game definition in force.
WindowRect MessageWindowRect();
// "WAKU20" while the alternative style is on, else "WAKU%d0" with the option WINDWALLP.
std::string WindowFramePicture();

// The alternative window style (opcode 178): on ≠ 0 keeps the window numbers, the click-wait offsets and
// the places of bar buttons 2 to 10 (their x, and button 6's y) and narrows the text area by 40; 0 puts
// kept values back and empties the slots.
void SetWindowStyle(uint16_t on);
// Puts a kept layout back (the return to the start).
void RestoreWindowStyleLayout();

void ResetMessageLayout();

}  // namespace tsumugi
