// The page of story text: its lines as printed (PageText), the text printed at a free position, and the
// printing itself — PrintLine puts a line on the page, DrawText draws a string into the message text
// layer character by character or with the wipe (WipeLine.h), DrawTextInstant draws it at once, and
// RedrawPage rebuilds the layer from what the page keeps.
//
// How DrawText shows a string:
// - skip mode: character by character, no waiting, nothing presented until the page end uploads;
// - a page being printed (g_WaitState 1) in normal mode at a text speed SPEED ≠ 0, or in auto mode at
//   ASPEED ≠ 0 without read-skip, and the skip key not held: the wipe, one line at a time;
// - otherwise character by character, each followed by a frame when the active speed is not 0 and a
//   wait of that many milliseconds (cut short when a click sets g_WaitState 2).
// A click during printing (g_WaitState 2) makes the rest show at once: SPEED is kept in g_SavedSpeed
// and set to 0 until the page end (or the click's release) puts it back.  Nothing is presented and no
// glyph is uploaded while fast-forward holds, while the window is inactive or during a bulk redraw.
//
// Colours per character: the RCOLOR pair while a rewind runs; the KCOLOR pair for read text when
// KCOLCHG is on, AppState is 0 and no extras scene replay runs; the CCOLOR pair otherwise.  The face:
// mincho (kind 1) while a named speaker talks, gothic (kind 0) for narration and in the choice state
// (AppState 11); the kind returns to 0 after each string.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/GlyphTexture.h"

namespace tsumugi {

constexpr int kPageLineBytes = 96;  // 95 bytes and a NUL
constexpr size_t kFreeTextBytes = 384;

// The lines of the current page as printed (codes expanded), each cut to 95 bytes.
struct PageText {
    std::array<std::array<char, kPageLineBytes>, 4> lines{};

    bool Empty() const;
    std::string_view Line(int n) const;
    void SetLine(int n, std::string_view text);
    void Clear();
};

struct TextColours {
    uint32_t text = 0;  // COLORREF 0x00BBGGRR
    uint32_t shadow = 0;
};

// ---- Per-game page state (reset by ResetPageText) ----
extern PageText g_PageText;
extern std::array<int32_t, 2> g_FreeTextPos;  // x = −1: the page holds lines, not free text
extern std::string g_FreeText;                // the free-position text (up to 384 bytes)
extern int32_t g_PageCharCount;               // bytes printed on the page since the last page end
extern int32_t g_SavedSpeed;                  // −1, or SPEED kept while the rest of a page shows at once
extern int32_t g_RedrawMarker;                // −1; 99 during RedrawPage; the active speed during a line
extern uint8_t g_SpeakerIndex;                // speaker of the current message, 0 narration

// The face kind for the current speaker and state.
int32_t MessageFontKind();
// The speed in force: ASPEED in auto mode without read-skip, else SPEED (never negative).
int32_t ActiveSpeed();
TextColours ChooseTextColours();
// Draws one character into the selected text images (and the textures given) with the colours in
// force, by FONTSMTH smoothed or plain.
void DrawMessageGlyph(std::string_view code, int x, int y, GlyphTexture* text, GlyphTexture* shadow);
// Makes the message font the renderer's font, with the face kind given.
void ApplyMessageFont(int32_t kind);

void PrintLine(std::string_view text, int n);
void DrawText(std::string_view text, int x, int y, bool remember);
void DrawTextInstant(std::string_view text, int x, int y, bool remember);
void RedrawPage();
// Holds page redraws off while a choice panel is built in the choice font and colours (opcode 206): a
// RedrawPage asked for meanwhile is not run then, but once the hold ends, with the page's own font and
// colours back.  Holds nest.
void HoldPageRedraws();
void ReleasePageRedraws();
bool PageRedrawsHeld();

// A kept text speed goes back into SPEED (page end, the click's release, opcodes 78 and 79).
void RestoreSavedSpeed();
bool PageHasText();
// Empties the page lines and the free-position text.
void ClearPageText();

void ResetPageText();

}  // namespace tsumugi
