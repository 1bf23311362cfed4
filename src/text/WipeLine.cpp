/*
 * Reveals one line of message text over several frames. WipeLine first draws every glyph into the
 * text and shadow images through DrawMessageGlyph. It then grows the revealed width by one line
 * step per frame, each step copying and fading pixels into the window's textures with
 * RevealWipeStep using the profile from LoadWipeProfile. Each frame pumps messages and checks the
 * window and g_WaitState, so a click or deactivation stops the reveal. Whatever ends the loop, the
 * whole line is copied at the end so no half-faded pixels remain.
 */
#include "text/WipeLine.h"

#include <algorithm>

#include "core/ShellHooks.h"
#include "core/ShellServices.h"
#include "core/ShellState.h"
#include "core/WaitState.h"
#include "gfx/BmpImage.h"
#include "gfx/Renderer.h"
#include "platform/Trace.h"
#include "text/GlyphPen.h"
#include "text/MessageLayout.h"
#include "text/MessageWindow.h"
#include "text/MessageWindowDrawable.h"
#include "text/PageText.h"

namespace tsumugi {
namespace {

constexpr std::string_view kProfilePicture = "MSGGR";
// TimedWait kind that ends early when a click asks for the rest of the page (g_WaitState 2).
constexpr uint32_t kWipePrintWaitKind = 4;

uint32_t WithAlpha(uint32_t pixel, uint32_t alpha) {
    // Keeps the colour bits and swaps in the new alpha byte.
    return (pixel & 0x00FFFFFFu) | (alpha << 24);
}

// The line's rows from `left` to the image's right edge, as they are.
void CopyRows(Texture& texture, const TextImage& image, int left, int top, int h) {
    const int x0 = std::max(left, 0);
    const int x1 = std::min(image.Width(), texture.Width());
    const int y0 = std::max(top, 0);
    const int y1 = std::min({top + h, image.Height(), texture.Height()});
    if (x1 <= x0 || y1 <= y0) return;
    for (int row = y0; row < y1; ++row)
        std::copy(image.Row(row) + x0, image.Row(row) + x1, texture.MutableRow(row) + x0);
    texture.Touched({x0, y0, x1 - x0, y1 - y0});
}

}  // namespace

void RevealWipeStep(Texture& texture, const TextImage& image, int left, int top, int h, int revealedLength,
                    int lineWidth, const WipeProfile& profile) {
    // The copy never goes past the line's width, while the fade still follows revealedLength, so
    // the tail fades out beyond the last glyph.
    const int shown = std::min(revealedLength, lineWidth);
    const int x0 = std::max(left, 0);
    const int x1 = std::min({left + shown, image.Width(), texture.Width()});
    const int y0 = std::max(top, 0);
    const int y1 = std::min({top + h, image.Height(), texture.Height()});
    if (x1 <= x0 || y1 <= y0) return;
    for (int row = y0; row < y1; ++row) {
        const uint32_t* src = image.Row(row);
        uint32_t* dst = texture.MutableRow(row);
        for (int px = x0; px < x1; ++px) {
            // With left 0 and revealedLength 100: pixel 99 has k 0 and takes profile[95]; pixel 4
            // has k 95 and takes profile[0]; pixel 3 has k 96 and is copied unfaded.
            const int k = revealedLength - 1 - (px - left);  // distance from the leading edge
            uint32_t pixel = src[px];
            if (k < kWipeProfileLength) {
                const uint32_t alpha =
                    (pixel >> 24) * profile[static_cast<size_t>(kWipeProfileLength - 1 - k)] / 255;
                pixel = WithAlpha(pixel, alpha);
            }
            dst[px] = pixel;
        }
    }
    texture.Touched({x0, y0, x1 - x0, y1 - y0});
}

WipeProfile LoadWipeProfile() {
    WipeProfile profile;
    profile.fill(255);
    if (!g_Renderer) return profile;
    const PictureLoad load = g_Renderer->LoadPicture(MakePicturePath(kProfilePicture));
    if (load.IsEmpty()) return profile;
    const auto picture = PictureView::Parse(g_Renderer->Pictures().DecodedPicture());
    if (!picture || !picture->mask) return profile;
    const BmpImage& mask = *picture->mask;
    // The mask must hold at least 96 bytes before its first stored row is copied; a smaller mask
    // leaves the profile at 255.
    if (mask.RowBytes() * static_cast<size_t>(mask.height) < profile.size()) return profile;
    std::copy_n(mask.StoredRow(0), profile.size(), profile.begin());
    return profile;
}

void WipeLine(int x, int y, std::string_view text) {
    const int h = g_MessageFont.height;
    const int step = MessageLineStep();
    // 1. Every glyph of the line into the images, nothing uploaded yet.
    int pen = x;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<uint8_t>(text[i]);
        const size_t length = std::min(static_cast<size_t>(CodeLength(lead)), text.size() - i);
        // A tab moves the pen to the next stop and draws nothing.
        if (lead == '\t') {
            pen = TabStop(pen, h);
        } else {
            DrawMessageGlyph(text.substr(i, length), pen, y, nullptr, nullptr);
            pen += PenAdvance(static_cast<int>(length), h);
        }
        i += length;
    }
    // A line whose pen never moved right reveals nothing but the fade tail.
    const int width = std::max(pen - x, 0);
    // 2. The profile; 3. the reveal.
    const WipeProfile profile = LoadWipeProfile();
    const int32_t speed = ActiveSpeed();
    MessageWindowDrawable* window = MessageWindowObject();
    const TextImage& textImage = MessageTextImage();
    const TextImage& shadowImage = MessageShadowImage();
    bool inactive = false;
    // The loop runs 96 pixels past the width so the fade tail passes the line's end and the last
    // glyphs reach full alpha.
    for (int revealed = 0; revealed < width + kWipeProfileLength;) {
        // The step is added before the first reveal, so the first frame already shows one step's
        // width.
        revealed += step;
        PumpMessages();
        if (!g_WindowActive) {
            inactive = true;
            break;
        }
        // Any wait state other than 1 (a click asking for the rest of the page) ends the reveal.
        if (g_WaitState != 1) break;
        TimedWait(0, static_cast<uint32_t>(speed));
        if (window && window->TextTexture())
            RevealWipeStep(*window->TextTexture(), textImage, x, y, h, revealed, width, profile);
        if (window && window->ShadowTexture())
            RevealWipeStep(*window->ShadowTexture(), shadowImage, x + 2, y + 2, h, revealed, width, profile);
        if (platform::trace::FamilyEnabled("wipe")) {
            platform::trace::Emit("wipe", {{"x", x}, {"y", y}, {"revealed", revealed}, {"width", width}});
        }
        // This wait is of the kind a click cuts short, so the line can be finished at once.
        if (speed > 0) TimedWait(1, kWipePrintWaitKind);
        if (g_Renderer) g_Renderer->Redraw();
    }
    // 4./5. Done or cut short: the whole line as it is.
    if (window && window->TextTexture()) CopyRows(*window->TextTexture(), textImage, x, y, h);
    // Starting at x covers the shadow's two-pixel shift as well, since the copy runs to the
    // image's right edge; the rows still start two lower.
    if (window && window->ShadowTexture()) CopyRows(*window->ShadowTexture(), shadowImage, x, y + 2, h);
    // An inactive window is not presented; its textures are already up to date for when it
    // returns.
    if (!inactive && g_Renderer) g_Renderer->Redraw();
}

}  // namespace tsumugi
