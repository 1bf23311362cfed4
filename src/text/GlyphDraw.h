// Drawing one Shift-JIS character into a square cell of the selected text images and, optionally,
// of two textures.  The cell is g_FontState.height pixels square at (x, y) in the text image; its drop
// shadow is the same cell at (x + 2, y + 2) in the shadow image, in the shadow colour.  Colours are
// 0x00BBGGRR; a pixel gets the colour with the glyph's alpha.
//
// The four ways to draw:
// - DrawGlyph: story text with FONTSMTH on.  Anti-aliased from the outline (65 grey levels), cached.
// - DrawGlyphGdi: widget text with FONTSMTH on.  A monochrome drawing softened by a software filter
//   (the gothic kind 0 drawn at twice the height and box-filtered, the others edge-filtered), cached
//   in the same cache as DrawGlyph; also what DrawGlyph falls back on when the outline cannot be had.
// - DrawGlyphPlain: story and widget text with FONTSMTH 0.  Monochrome, alpha 0 or 255, not cached.
// - DrawNameGlyph: the speaker-name plate.  Filtered like DrawGlyphGdi but written straight into the
//   two name textures (no images, no cache).
//
// Usage by the message window and the widgets: select the pair of images with SetTextImages, SetFont,
// then per character at the pen: a tab moves the pen with TabStop; any other character is drawn with
// the cell at the pen and the pen moves by PenAdvance(CodeLength(byte), height) (GlyphPen.h).  The
// `pitch` and `rows` arguments are the selected text image's width and height: writes into the text
// image stay inside them, and writes into either image inside the image.
//
// Textures: they may be null; then only the images (and the cache) are written.  When given, the
// glyph's cell is copied from the images into them (text at (x, y), shadow at (x + 2, y + 2)), each
// copy between one Lock and one Unlock, unless the upload hold says the caller will copy whole images
// itself (fast-forward, bulk redraw); a glyph that DrawGlyph has just rasterised from the outline is
// copied regardless.
//
// `code` starts at the character (more bytes may follow and are ignored).  A lead byte takes the next
// byte with it, or 0 when there is none.  Bytes that are no character of code page 932 draw nothing
// (the cell is cleared).  A cell height that is not positive, or above kMaxGlyphHeight, draws nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "text/GlyphTexture.h"
#include "text/TextImage.h"

namespace tsumugi {

// Cells taller than this are drawn by nothing; no text image of the game comes near it.
inline constexpr int kMaxGlyphHeight = 256;
// Glyphs of a taller cell than the cache bitmap are drawn afresh every time instead of being cached:
// the cache keeps only the top-left 32 x 32 pixels, and a hit would show the glyph cut off.
inline constexpr int kMaxCachedGlyphHeight = 32;
// The faces have no bold member; at this effective weight and above the outline is thickened.
inline constexpr int32_t kBoldWeight = 600;

void SetTextImages(TextImage* textImage, TextImage* shadowImage);
TextImage* SelectedTextImage();
TextImage* SelectedShadowImage();

// The upload hold: while it returns true, cached glyphs and the TextOut-style paths leave the textures
// alone.  The message window sets it (its fast-forward and bulk-redraw conditions); null: never held.
using GlyphUploadHold = bool (*)();
void SetGlyphUploadHold(GlyphUploadHold hold);

void DrawGlyph(GlyphTexture* textTexture, GlyphTexture* shadowTexture, std::string_view code, int x, int y,
               int pitch, int rows, uint32_t textColour, uint32_t shadowColour);
void DrawGlyphGdi(GlyphTexture* textTexture, GlyphTexture* shadowTexture, std::string_view code, int x, int y,
                  int pitch, int rows, uint32_t textColour, uint32_t shadowColour);
void DrawGlyphPlain(GlyphTexture* textTexture, GlyphTexture* shadowTexture, std::string_view code, int x,
                    int y, int pitch, int rows, uint32_t textColour, uint32_t shadowColour);
// `width` and `height` are the name textures' size; nothing is drawn when either is 0.
void DrawNameGlyph(GlyphTexture* textTexture, GlyphTexture* shadowTexture, std::string_view code, int x,
                   int y, int width, int height, uint32_t textColour, uint32_t shadowColour);

// The weight a glyph is drawn with.  The smoothed paths (DrawGlyph, DrawGlyphGdi) lighten the gothic
// kind 0 above a cell height of 20 to 3/5 of the weight; the plain and name paths always lighten kind 0
// so; other kinds keep the weight.
enum class GlyphPath { Outline, Filtered, Plain, Name };
int32_t EffectiveWeight(GlyphPath path, int32_t kind, int32_t height, int32_t weight);

// A clean slate (for tests; the renderer's teardown only needs ClearGlyphCache): both cache sets empty, the
// font zeroed, no images selected, no upload hold, the faces closed (opened again on the next glyph).
void ResetGlyphDrawing();

}  // namespace tsumugi
