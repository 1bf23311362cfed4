/*
 * Builds and draws the message window's textures. LoadWindowFrame stores the position and offsets
 * and calls CreateResources, which makes the frame texture with the window-transparency alpha
 * rule, the text, shadow and plate textures, the quads, and an empty plate. Glyph drawing writes
 * into those textures through the four TextureGlyphTarget wrappers. Each wrapper holds a reference
 * to its optional texture, so it sees the texture rebuilt by Reload or dropped by ReleaseTextures.
 * The click-wait pictures are kept in ordered layer slots and drawn straight into the renderer's
 * target. Reload rebuilds everything from the stored frame name.
 */
#include "text/MessageWindowDrawable.h"

#include <algorithm>
#include <cstdio>

#include "core/Settings.h"
#include "gfx/DisplayGeometry.h"
#include "gfx/PicturePath.h"
#include "gfx/Renderer.h"
#include "gfx/TextureFactory.h"
#include "sound/VoiceEntry.h"
#include "text/MessageLayout.h"
#include "text/MessageWindow.h"
#include "text/SpeakerName.h"
#include "text/TextImage.h"

namespace tsumugi {
namespace {

// Alpha sits in the top byte, as ShowVoiceButton's test of texel >> 24 shows, so this is white
// with zero alpha.
constexpr uint32_t kPlateTextClear = 0x00FFFFFFu;  // transparent white

int32_t PitchOf(const Texture& texture) {
    // The row stride in texels, measured between rows 0 and 1; a texture of one row uses its width
    // instead.
    return texture.Height() > 1 ? static_cast<int32_t>(texture.Row(1) - texture.Row(0)) : texture.Width();
}

// Corners of a strip-ordered quad at whole pixels, showing the top-left `width` × `height` texels of a
// texture of `texWidth` × `texHeight` one to one.
void PlaceQuad(Quad& quad, int32_t left, int32_t top, int32_t width, int32_t height, int32_t texWidth,
               int32_t texHeight) {
    // Width and height in texels become the fraction of the texture shown. Example: 792 of a
    // 1024-wide texture gives u = 792/1024 ≈ 0.773. A texture size of 0 falls back to the full
    // range 1.0.
    quad = QuadTemplate();
    SetRect(quad, static_cast<float>(left), static_cast<float>(top), static_cast<float>(left + width),
            static_cast<float>(top + height));
    const float u = texWidth > 0 ? static_cast<float>(width) / static_cast<float>(texWidth) : 1.0f;
    const float v = texHeight > 0 ? static_cast<float>(height) / static_cast<float>(texHeight) : 1.0f;
    // Lower left, upper left, lower right, upper right.
    quad[0].u = 0, quad[0].v = v;
    quad[1].u = 0, quad[1].v = 0;
    quad[2].u = u, quad[2].v = v;
    quad[3].u = u, quad[3].v = 0;
}

void FillWindowRect(std::optional<Texture>& texture, uint32_t value) {
    if (!texture) return;
    // Every texel row is filled, including any padding past the picture, and the whole texture is
    // then marked as changed.
    for (int y = 0; y < texture->Height(); ++y)
        std::fill_n(texture->MutableRow(y), texture->Width(), value);
    texture->TouchedAll();
}

// Copies an image into the top-left of a texture.
void CopyImage(const TextImage& image, std::optional<Texture>& texture) {
    if (!texture || image.Empty()) return;
    // The copy is clipped to the smaller of the image and the texture, and only that clipped
    // rectangle is marked as touched.
    const int width = std::min(image.Width(), texture->Width());
    const int height = std::min(image.Height(), texture->Height());
    for (int y = 0; y < height; ++y)
        std::copy_n(image.Row(y), width, texture->MutableRow(y));
    texture->Touched({0, 0, width, height});
}

bool ShadowsDrawn() {
    return Option(OptionKey::FONTSHADOW) != 0;
}

}  // namespace

TextureRows TextureGlyphTarget::Lock() {
    // An absent texture gives empty rows, so glyph drawing has nowhere to write.
    if (!m_texture) return {};
    return TextureRows{m_texture->MutableRow(0), PitchOf(*m_texture), m_texture->Width(),
                       m_texture->Height()};
}

void TextureGlyphTarget::Unlock(const GlyphRect& written) {
    // Only the written rectangle is marked as changed; a write of zero width or height marks
    // nothing.
    if (m_texture && written.width > 0 && written.height > 0)
        m_texture->Touched({written.x, written.y, written.width, written.height});
}

MessageWindowDrawable::MessageWindowDrawable() {
    ResetWindow();
}

void MessageWindowDrawable::LoadWindowFrame(std::string_view name, std::span<const uint8_t> data,
                                            const PictureNumbers& numbers, int32_t x, int32_t y,
                                            int32_t textOffsetX, int32_t textOffsetY) {
    // The stored name is cut to at most 259 characters.
    m_name.assign(name.substr(0, 259));
    m_x = x;
    m_y = y;
    m_offsetX = numbers.offsetX;
    m_offsetY = numbers.offsetY;
    m_textOffsetX = textOffsetX;
    m_textOffsetY = textOffsetY;
    // The window counts as visible even before its resources exist; Draw copes with absent
    // textures by passing null.
    m_visible = true;
    CreateResources(data);
}

void MessageWindowDrawable::CreateResources(std::span<const uint8_t> data) {
    // 1. The frame, its alpha from the mask with the window-transparency rule.
    m_frameTransparency = Option(OptionKey::WINDWPNTR);
    m_frameTexture = TextureFromPicture(data, true, WindowAlphaRule{true, m_frameTransparency});
    // A frame texture that could not be made leaves the sizes at 0, which collapses the frame
    // quad.
    m_textureWidth = m_frameTexture ? m_frameTexture->Width() : 0;
    m_textureHeight = m_frameTexture ? m_frameTexture->Height() : 0;
    m_pictureWidth = m_frameTexture ? m_frameTexture->PictureWidth() : 0;
    m_pictureHeight = m_frameTexture ? m_frameTexture->PictureHeight() : 0;
    // 2.–4. The text layers and the plate, sized from the message font.
    const int32_t step = MessageLineStep();
    // The layer size is the size rule applied to 27 and 4 line steps. The textures themselves are
    // always made at the text-image size, and WriteQuads clips the quad to whichever of the two is
    // smaller.
    m_textWidth = Texture::SizeFor(27 * step);
    m_textHeight = Texture::SizeFor(4 * step);
    m_textTexture = Texture::Create(kTextImageWidth, kTextImageHeight);
    m_shadowTexture = Texture::Create(kTextImageWidth, kTextImageHeight);
    // The current text images are copied at once, so a rebuilt window keeps the text it had.
    CopyTextImages();
    m_plateWidth = Texture::SizeFor(27 * step);
    m_plateHeight = Texture::SizeFor(g_MessageFont.height + 46);
    // The plate textures are made at the unrounded size, while the plate's stored size is the
    // rounded one; WriteQuads uses the smaller.
    m_plateTexture = Texture::Create(27 * step, g_MessageFont.height + 46);
    m_plateShadowTexture = Texture::Create(27 * step, g_MessageFont.height + 46);
    // 5.–7. The quads, 8. an empty plate.
    WriteQuads();
    // This must run after the plate textures exist, since it fills them and may draw the voice
    // button into them.
    ClearPlate();
}

void MessageWindowDrawable::WriteQuads() {
    // Only the frame uses the picture's own offsets and the shift; the text and plate quads are
    // placed from m_x and m_y alone.
    const int32_t left = m_x + m_offsetX + m_shiftX + g_DisplayOffsetX;
    const int32_t top = m_y + m_offsetY + m_shiftY + g_DisplayOffsetY;
    PlaceQuad(m_frameQuad, left, top, m_textureWidth, m_textureHeight, m_textureWidth, m_textureHeight);
    auto place = [&](Quad& quad, int32_t offsetX, int32_t offsetY, int32_t width, int32_t height,
                     const std::optional<Texture>& texture) {
        // Without a texture the quad takes the layer's own size, which makes u and v come out as
        // 1.
        const int32_t texWidth = texture ? texture->Width() : width;
        const int32_t texHeight = texture ? texture->Height() : height;
        // Clipping the size to the texture keeps the mapping one texel per pixel.
        PlaceQuad(quad, m_x + offsetX + g_DisplayOffsetX, m_y + offsetY + g_DisplayOffsetY,
                  std::min(width, texWidth), std::min(height, texHeight), texWidth, texHeight);
    };
    place(m_textQuad, m_textOffsetX, m_textOffsetY, m_textWidth, m_textHeight, m_textTexture);
    place(m_plateQuad, m_plateOffsetX, m_plateOffsetY, m_plateWidth, m_plateHeight, m_plateTexture);
}

void MessageWindowDrawable::ReleaseFrame() {
    // Only the frame texture goes; the text, plate and voice-button textures stay until
    // ReleaseTextures.
    m_frameTexture.reset();
    m_name.clear();
    m_visible = false;
}

void MessageWindowDrawable::SetPosition(int32_t x, int32_t y) {
    m_x = x;
    m_y = y;
    // The click-wait position and the voice-button hit test are worked out from m_x and m_y on
    // demand, so only the quads need rewriting.
    WriteQuads();
}

void MessageWindowDrawable::UploadTextImages() {
    // This makes the window visible again even after ReleaseFrame.
    m_visible = true;
    CopyTextImages();
    if (g_Renderer) g_Renderer->Redraw();
}

void MessageWindowDrawable::CopyTextImages() {
    CopyImage(MessageTextImage(), m_textTexture);
    CopyImage(MessageShadowImage(), m_shadowTexture);
}

void MessageWindowDrawable::ClearTextTextures() {
    // Transparent black is what Texture::Clear leaves, writing only where text was.
    if (m_textTexture) m_textTexture->Clear();
    if (m_shadowTexture) m_shadowTexture->Clear();
}

void MessageWindowDrawable::ClearPlate() {
    m_plateShown = false;
    // The plate text is filled with transparent white and its shadow with 0.
    FillWindowRect(m_plateTexture, kPlateTextClear);
    FillWindowRect(m_plateShadowTexture, 0);
    m_voiceButtonShown = false;
    // With voice replay on, the button is drawn again onto the freshly emptied plate.
    if (VoiceReplayEnabled()) ShowVoiceButton();
}

void MessageWindowDrawable::ShowVoiceButton() {
    if (!m_plateTexture || !g_Renderer) return;
    // The "WAKUB" picture is loaded once and kept until ReleaseTextures drops it.
    if (!m_voiceButtonPicture) {
        const PictureLoad load = g_Renderer->LoadPicture(MakePicturePath("WAKUB"));
        // On a failed load the button is not drawn and m_voiceButtonShown stays false.
        if (load.IsEmpty()) return;
        m_voiceButtonPicture = TextureFromPicture(g_Renderer->Pictures().DecodedPicture(), true);
        if (!m_voiceButtonPicture) return;
    }
    const Texture& source = *m_voiceButtonPicture;
    Texture& plate = *m_plateTexture;
    const VoiceButtonRecord& b = kVoiceButton;
    for (int32_t row = 0; row < b.height; ++row) {
        const int32_t sy = b.sourceY + row, dy = b.y + row;
        // Rows and columns are clipped to both the picture and the plate; the loop stops at the
        // first row or column out of range.
        if (sy >= source.PictureHeight() || dy >= plate.Height()) break;
        uint32_t* out = plate.MutableRow(dy);
        for (int32_t col = 0; col < b.width; ++col) {
            const int32_t sx = b.sourceX + col, dx = b.x + col;
            if (sx >= source.PictureWidth() || dx >= plate.Width()) break;
            const uint32_t texel = source.At(sx, sy);
            // Source texels with zero alpha are skipped, so the plate's own texel stays under
            // them.
            if ((texel >> 24) != 0) out[dx] = texel;
        }
    }
    // The whole button rectangle is marked as touched, even where clipping left part of it
    // uncopied.
    plate.Touched({b.x, b.y, b.width, b.height});
    m_voiceButtonShown = true;
}

void MessageWindowDrawable::ClearVoiceButton() {
    m_voiceButtonShown = false;
    if (!m_plateTexture) return;
    Texture& plate = *m_plateTexture;
    const VoiceButtonRecord& b = kVoiceButton;
    // Each texel keeps its colour and only its alpha byte is zeroed, clipped to the plate.
    for (int32_t dy = b.y; dy < b.y + b.height && dy < plate.Height(); ++dy) {
        uint32_t* out = plate.MutableRow(dy);
        for (int32_t dx = b.x; dx < b.x + b.width && dx < plate.Width(); ++dx)
            out[dx] &= 0x00FFFFFFu;
    }
    plate.Touched({b.x, b.y, b.width, b.height});
}

bool MessageWindowDrawable::VoiceButtonAt(int32_t x, int32_t y) const {
    // The button counts only while the window, the plate and the button are all shown.
    if (!m_visible || !m_plateShown || !m_voiceButtonShown) return false;
    const int32_t left = m_x + m_plateOffsetX + kVoiceButton.x;
    const int32_t top = m_y + m_plateOffsetY + kVoiceButton.y;
    // In game-area coordinates, without the display offsets. Example: m_x 0 with a plate offset of
    // 8 gives left 208, and the button covers x from 208 to 247.
    return x >= left && y >= top && x - left < kVoiceButton.width && y - top < kVoiceButton.height;
}

void MessageWindowDrawable::HidePlate() {
    m_plateShown = false;
    if (g_Renderer) g_Renderer->Redraw();
}

void MessageWindowDrawable::LoadClickWaitFrames() {
    if (!g_Renderer) return;
    for (int i = 0; i < kClickWaitFrames; ++i) {
        char name[16];
        // %02d produces the names "CLICK_00" to "CLICK_11" for the twelve slots.
        std::snprintf(name, sizeof name, "CLICK_%02d", i);
        OrderedLayerSlot& slot = m_clickWait[static_cast<size_t>(i)];
        g_Renderer->LoadIntoSlot(slot, MakePicturePath(name), true);
        slot.SetColour(kOpaqueWhite);
    }
    // The flag is set once the loop ends, whatever the individual slot loads did.
    m_clickWaitLoaded = true;
}

std::array<int32_t, 2> MessageWindowDrawable::ClickWaitPosition() const {
    // Centred by half a line step. Example: a step of 22 gives half 11, so the picture stands at
    // (m_x + g_ClickWaitX + 99, m_y + g_ClickWaitY + 11).
    const int32_t half = MessageLineStep() / 2;
    return {m_x + g_ClickWaitX - half + 110, m_y + g_ClickWaitY - half + 22};
}

void MessageWindowDrawable::ShowClickWait(int frame) {
    // Any value outside 0..11, including -1, only hides the indicator.
    if (frame < 0 || frame >= kClickWaitFrames) {
        m_clickWaitFrame = -1;
        return;
    }
    // The frame number is stored even when nothing can be drawn, so AdvanceClickWait keeps
    // counting.
    m_clickWaitFrame = frame;
    if (!g_Renderer || !m_clickWaitLoaded) return;
    OrderedLayerSlot& slot = m_clickWait[static_cast<size_t>(frame)];
    const auto position = ClickWaitPosition();
    slot.SetPosition(position[0], position[1]);
    // This draws straight into the renderer's target, so it only shows when called while a frame
    // is being composed.
    slot.Draw(g_Renderer->Target(), kOpaqueWhite);
}

void MessageWindowDrawable::CloseWindow() {
    CloseMessageWindow();
}

void MessageWindowDrawable::AdvanceClickWait() {
    if (!m_visible) return;
    // The frames cycle from 11 back to 0; a hidden indicator (-1) starts again at frame 0.
    ShowClickWait(m_clickWaitFrame >= kClickWaitFrames - 1 ? 0 : m_clickWaitFrame + 1);
}

void MessageWindowDrawable::Draw(int /*focusItem*/, int /*state*/) {
    if (!m_visible || !g_Renderer) return;
    // A name waiting for the plate (the plate was rebuilt since it was written) is written first.
    WritePendingSpeakerName();
    const Renderer& r = *g_Renderer;
    // An absent texture is passed to DrawQuad as a null pointer.
    auto texture = [](const std::optional<Texture>& t) { return t ? &*t : nullptr; };
    r.DrawQuad(m_frameQuad, texture(m_frameTexture));
    if (m_plateShown) {
        // Each shadow is drawn before its text, so the text lands on top.
        if (ShadowsDrawn()) r.DrawQuad(m_plateQuad, texture(m_plateShadowTexture));
        r.DrawQuad(m_plateQuad, texture(m_plateTexture));
    }
    if (ShadowsDrawn()) r.DrawQuad(m_textQuad, texture(m_shadowTexture));
    r.DrawQuad(m_textQuad, texture(m_textTexture));
    m_bar.Draw(r.Target());
}

void MessageWindowDrawable::Reload() {
    if (m_name.empty() || !g_Renderer) return;
    // The voice-button picture is released too, so it is loaded again the next time the button is
    // shown.
    ReleaseTextures();
    const PictureLoad load = g_Renderer->LoadPicture(m_name);
    // The offsets are read again from the new load, since the picture's numbers may have changed.
    m_offsetX = load.numbers.offsetX;
    m_offsetY = load.numbers.offsetY;
    CreateResources(g_Renderer->Pictures().DecodedPicture());
    if (m_bar.Exists()) m_bar.Reload();
    // The bar is shown only when it exists and is either slid in or locked.
    m_bar.Show(m_bar.Exists() && (g_BarShown != 0 || BarLocked()));
    // The click-wait pictures are loaded again every time, whether or not they were loaded before.
    LoadClickWaitFrames();
}

OverlayBounds MessageWindowDrawable::Bounds() const {
    // Uses the picture's size rather than the texture's, and leaves out both the shift and the
    // display offsets.
    return OverlayBounds{m_x + m_offsetX, m_y + m_offsetY, m_pictureWidth, m_pictureHeight};
}

void MessageWindowDrawable::ReleaseTextures() {
    m_frameTexture.reset();
    m_textTexture.reset();
    m_shadowTexture.reset();
    m_plateTexture.reset();
    m_plateShadowTexture.reset();
    m_voiceButtonPicture.reset();
    m_voiceButtonShown = false;
}

void MessageWindowDrawable::ResetWindow() {
    m_visible = false;
    m_plateShown = false;
    // Neither m_name, the bar nor the click-wait loaded flag is touched here.
    m_frameQuad = m_textQuad = m_plateQuad = QuadTemplate();
    m_textWidth = m_textHeight = 0;
    m_plateWidth = m_plateHeight = 0;
    m_plateOffsetX = kPlateOffsetX;
    m_plateOffsetY = kPlateOffsetY;
    // Hides the click-wait indicator, so AdvanceClickWait restarts it at frame 0.
    m_clickWaitFrame = -1;
    ReleaseTextures();
}

}  // namespace tsumugi
