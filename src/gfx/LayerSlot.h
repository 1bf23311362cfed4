// LayerSlot: one picture slot of the renderer — a texture, where it stands on the screen, and the colour
// it is drawn with.  The background slots, the event slot and the border slots are LayerSlots; the
// character and overlap slots are OrderedLayerSlots (OrderedLayerSlot.h), which add a drawing order
// and scaling.
//
// Position: the picture's top-left is drawn at drawPosition = (x + offsetX + shiftX + g_DisplayOffsetX,
// y + offsetY + shiftY + g_DisplayOffsetY): x, y is where the layer code puts the picture, offsetX/Y are
// normally the picture's own offsets from its file (trimmed pictures), shiftX/Y are set by effects
// (shakes, slides), and the display offsets centre the game area in a larger full-screen output.
// DrawPosition() computes it from the current values, so it always holds.
//
// Colour: the slot's texels are tinted by it (Blend.h); 0 means hidden.  Draw stores it and draws;
// DrawIfVisible draws with the stored one.  A slot draws only when its colour is non-zero and it has a
// texture.
//
// Name: the picture's name, kept so that the renderer can rebuild the texture from it (Restore); an
// empty name means the slot is free.  At most 259 bytes are kept.
//
// Loads take the picture's bytes (the in-memory picture at the front of the decode buffer, or a DDS
// image); each releases the old texture first.  A picture that is not valid leaves the slot without a
// texture (nothing drawn) and its sizes 0.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "gfx/FrameSurface.h"
#include "gfx/SpriteDraw.h"
#include "gfx/Texture.h"
#include "gfx/TextureEdit.h"

namespace tsumugi {

class LayerSlot {
  public:
    static constexpr size_t kMaxNameBytes = 259;

    LayerSlot() = default;
    LayerSlot(LayerSlot&&) = default;
    LayerSlot& operator=(LayerSlot&&) = default;

    int32_t X() const { return m_x; }
    int32_t Y() const { return m_y; }
    int32_t OffsetX() const { return m_offsetX; }
    int32_t OffsetY() const { return m_offsetY; }
    int32_t ShiftX() const { return m_shiftX; }
    int32_t ShiftY() const { return m_shiftY; }
    int32_t TextureWidth() const { return m_textureWidth; }
    int32_t TextureHeight() const { return m_textureHeight; }
    int32_t PictureWidth() const { return m_pictureWidth; }
    int32_t PictureHeight() const { return m_pictureHeight; }
    const std::string& Name() const { return m_name; }
    uint32_t Colour() const { return m_colour; }
    bool HasTexture() const { return m_texture.has_value(); }
    const Texture* GetTexture() const { return m_texture ? &*m_texture : nullptr; }
    Texture* MutableTexture() { return m_texture ? &*m_texture : nullptr; }
    // (x, y, 0) where the picture's top-left is drawn.
    std::array<float, 3> DrawPosition() const;

    // --- Loads.  True when the slot has a texture afterwards.
    // A BMP colour image, opaque.
    bool LoadPlain(std::span<const uint8_t> data);
    // A BMP colour image followed by its mask: alpha = 255 − mask (with the window-frame alpha rule).
    bool LoadMasked(std::span<const uint8_t> data);
    // Opaque black of width × height.
    bool LoadSolid(int width, int height);
    // Opaque black of width × height with a fully transparent hole.
    bool LoadFrame(int width, int height, int holeX, int holeY, int holeWidth, int holeHeight);
    bool SetNameAndLoad(std::string_view name, std::span<const uint8_t> data);
    bool SetNameAndLoadMasked(std::string_view name, std::span<const uint8_t> data);
    void SetName(std::string_view name);

    void SetPosition(int32_t x, int32_t y);
    void SetOffsets(int32_t offsetX, int32_t offsetY);
    void SetShift(int32_t shiftX, int32_t shiftY);
    void SetColour(uint32_t colour) { m_colour = colour; }

    // Stores the colour, then draws.
    void Draw(const FrameSurface& target, uint32_t colour);
    void DrawIfVisible(const FrameSurface& target);
    // What DrawIfVisible would draw now; nothing when it would draw nothing.
    std::optional<Sprite> VisibleSprite() const;

    // Releases the texture and keeps every other field (the renderer rebuilds it from the name).
    void ReleaseTextures();
    // Zeroes position, offsets, sizes, shift, colour and name, and releases the texture.
    void Clear();

    // --- Rewriting the texture in place (TextureEdit.h); nothing without a texture.
    bool RefreshMask(std::span<const uint8_t> image);
    bool UpdateRects(std::span<const uint8_t> picture, std::span<const RectRecord> rects, bool masked);
    void CopyRects(std::span<const uint32_t> pixels, size_t pitch, std::span<const RectRecord> rects);

  protected:
    // Takes a newly made texture (or none) as the slot's texture and sizes.
    bool Adopt(std::optional<Texture> texture);
    // Draws the texture at a given position and scale with a given colour (no stored state changes).
    void DrawAt(const FrameSurface& target, float x, float y, uint32_t colour, float scaleX,
                float scaleY) const;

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
    uint32_t m_colour = 0;
    std::optional<Texture> m_texture;
};

}  // namespace tsumugi
