// MessageWindowDrawable: what the renderer draws of the message window — the frame picture, the text
// and drop-shadow layers, the speaker-name plate (text and shadow), the button-bar strip and the twelve
// click-wait pictures.  The message window (MessageWindow.h) decides what is shown and composes text
// into the two text images; this object turns those images into textures and draws them with quads
// (Renderer::DrawQuad), frame first, then the plate (shadow, text), then the text (shadow, text), then
// the bar.  Shadows are drawn only with the option FONTSHADOW on.
//
// Geometry: the frame stands at (x, y) plus the picture's own offsets, the whole frame texture; the
// text layer at (x, y) + the text offsets, the texture-size rule applied to 27 × (h + 2) by
// 4 × (h + 2); the plate at (x, y) + the plate offsets, the rule applied to 27 × (h + 2) by h + 46.
// Every position adds the display offsets.  The text quad maps the text texture one texel to one
// pixel: for a font whose layer size differs from the texture's (the text texture is always the size
// rule of 792 × 120, i.e. 1024 × 128), the quad shows the top-left part of the texture at its own size
// instead of squeezing or repeating the texture into the layer.
//
// Frame alpha: 255 − the mask byte; a mask byte of 1 takes 255 − WINDWPNTR (the player's window
// transparency), read each time the frame is made, so that Reload follows a changed option.
//
// One instance, owned by the message window from start-up step 0 (CreateMessageWindow) and handed to
// the renderer as its message window overlay.  Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "gfx/OrderedLayerSlot.h"
#include "gfx/Overlay.h"
#include "gfx/PictureBlock.h"
#include "gfx/QuadDraw.h"
#include "gfx/Texture.h"
#include "text/ButtonBar.h"
#include "text/GlyphTexture.h"

namespace tsumugi {

// A texture of ours seen as glyph drawing's texture rows (nothing is written while it is absent).
class TextureGlyphTarget final : public GlyphTexture {
  public:
    explicit TextureGlyphTarget(std::optional<Texture>& texture) : m_texture(texture) {}
    TextureRows Lock() override;
    void Unlock(const GlyphRect& written) override;

  private:
    std::optional<Texture>& m_texture;
};

// The voice-replay button in the name plate: where it stands in the plate, its size, and where its
// picture is cut from "WAKUB" (the cell after the ten bar buttons in the first row).
struct VoiceButtonRecord {
    int32_t x, y, width, height, sourceX, sourceY;
};
inline constexpr VoiceButtonRecord kVoiceButton = {200, 0, 40, 20, 400, 0};

class MessageWindowDrawable final : public MessageWindowOverlay {
  public:
    static constexpr int kClickWaitFrames = 12;

    MessageWindowDrawable();
    MessageWindowDrawable(const MessageWindowDrawable&) = delete;
    MessageWindowDrawable& operator=(const MessageWindowDrawable&) = delete;

    // --- The frame.
    // Takes the frame picture (its bytes and numbers as loaded), the position and the text offsets,
    // makes the window visible and builds every texture and quad (CreateResources).
    void LoadWindowFrame(std::string_view name, std::span<const uint8_t> data, const PictureNumbers& numbers,
                         int32_t x, int32_t y, int32_t textOffsetX, int32_t textOffsetY);
    void CreateResources(std::span<const uint8_t> data);
    // The window was closed: the frame texture and its name are given up and nothing is drawn.
    void ReleaseFrame();
    void SetPosition(int32_t x, int32_t y);
    int32_t X() const { return m_x; }
    int32_t Y() const { return m_y; }
    const std::string& FrameName() const { return m_name; }
    bool HasFrame() const { return m_frameTexture.has_value(); }
    // The window transparency (WINDWPNTR) the frame texture was made with, -1 without a frame.
    int32_t FrameTransparency() const { return m_frameTexture ? m_frameTransparency : -1; }
    bool Visible() const override { return m_visible; }
    void SetVisible(bool visible) override { m_visible = visible; }
    void CloseWindow() override;

    // --- The text layers.
    // Copies the two text images into the text textures, makes the window visible and redraws.
    void UploadTextImages();
    // The copy alone.
    void CopyTextImages();
    void ClearTextTextures();
    GlyphTexture* TextTarget() { return &m_textTarget; }
    GlyphTexture* ShadowTarget() { return &m_shadowTarget; }
    Texture* TextTexture() { return m_textTexture ? &*m_textTexture : nullptr; }
    Texture* ShadowTexture() { return m_shadowTexture ? &*m_shadowTexture : nullptr; }
    int32_t TextWidth() const { return m_textWidth; }
    int32_t TextHeight() const { return m_textHeight; }

    // --- The name plate.
    // Hides the plate and empties it: transparent white text, transparent black shadow.
    void ClearPlate();
    // Hides the plate and redraws.
    void HidePlate();
    bool PlateShown() const { return m_plateShown; }
    void SetPlateShown(bool shown) { m_plateShown = shown; }
    bool HasPlate() const { return m_plateTexture.has_value(); }
    GlyphTexture* PlateTarget() { return &m_plateTarget; }
    GlyphTexture* PlateShadowTarget() { return &m_plateShadowTarget; }
    const Texture* PlateTexture() const { return m_plateTexture ? &*m_plateTexture : nullptr; }
    int32_t PlateWidth() const { return m_plateWidth; }
    int32_t PlateHeight() const { return m_plateHeight; }

    // --- The voice-replay button in the plate.
    // Copies the button's picture into the plate (pixels whose mask byte is 255 left alone); nothing
    // without a plate or without the picture "WAKUB".
    void ShowVoiceButton();
    // Makes the button's rectangle of the plate transparent.
    void ClearVoiceButton();
    bool VoiceButtonShown() const { return m_voiceButtonShown; }
    // True when the game-area point lies on the button while the window and its plate show it.
    bool VoiceButtonAt(int32_t x, int32_t y) const;

    // --- The click-wait indicator.
    // Loads "CLICK_00" .. "CLICK_11" (again).
    void LoadClickWaitFrames();
    // Loads them unless they are loaded.
    void EnsureClickWaitFrames() {
        if (!m_clickWaitLoaded) LoadClickWaitFrames();
    }
    // -1 hides; otherwise draws frame `frame` at the indicator's place (inside a frame being composed).
    void ShowClickWait(int frame);
    int ClickWaitFrame() const { return m_clickWaitFrame; }
    // Where the indicator's picture stands now.
    std::array<int32_t, 2> ClickWaitPosition() const;

    // --- The overlay.
    void Draw(int focusItem, int state) override;
    // Builds the textures again from the frame's name and the text images (a changed output or window
    // transparency); nothing without a frame.
    void Reload() override;
    OverlayBounds Bounds() const override;
    void AdvanceClickWait() override;

    ButtonBarStrip& Bar() { return m_bar; }
    const Quad& TextQuad() const { return m_textQuad; }
    const Quad& PlateQuad() const { return m_plateQuad; }
    const Quad& FrameQuad() const { return m_frameQuad; }

    void ReleaseTextures();
    // Hidden, quads back to the template, sizes 0, plate offsets (8, 8), textures released.
    void ResetWindow();

  private:
    void WriteQuads();

    // The frame's slot fields: position, picture offsets, texture and picture size, name, shift.
    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_offsetX = 0;
    int32_t m_offsetY = 0;
    int32_t m_textureWidth = 0;
    int32_t m_textureHeight = 0;
    std::string m_name;
    int32_t m_shiftX = 0;
    int32_t m_shiftY = 0;
    int32_t m_pictureWidth = 0;
    int32_t m_pictureHeight = 0;

    bool m_visible = false;
    bool m_plateShown = false;
    int32_t m_textOffsetX = 0;
    int32_t m_textOffsetY = 0;
    int32_t m_textWidth = 0;
    int32_t m_textHeight = 0;
    int32_t m_plateOffsetX = 8;
    int32_t m_plateOffsetY = 8;
    int32_t m_plateWidth = 0;
    int32_t m_plateHeight = 0;

    std::optional<Texture> m_frameTexture;
    int32_t m_frameTransparency = 0;
    std::optional<Texture> m_textTexture;
    std::optional<Texture> m_shadowTexture;
    std::optional<Texture> m_plateTexture;
    std::optional<Texture> m_plateShadowTexture;
    TextureGlyphTarget m_textTarget{m_textTexture};
    TextureGlyphTarget m_shadowTarget{m_shadowTexture};
    TextureGlyphTarget m_plateTarget{m_plateTexture};
    TextureGlyphTarget m_plateShadowTarget{m_plateShadowTexture};

    Quad m_frameQuad;
    Quad m_textQuad;
    Quad m_plateQuad;

    ButtonBarStrip m_bar;
    std::array<OrderedLayerSlot, kClickWaitFrames> m_clickWait;
    bool m_clickWaitLoaded = false;
    std::optional<Texture> m_voiceButtonPicture;  // "WAKUB", loaded at the first button shown
    bool m_voiceButtonShown = false;
    int m_clickWaitFrame = -1;
};

}  // namespace tsumugi
