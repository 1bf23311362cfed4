// OrderedLayerSlot: a LayerSlot for characters and overlap pictures.  It adds the drawing order among
// the character slots (`priority`, 0 = not drawn by the scene), the pairing with an overlap slot during
// an expression change (`overlapIndex`, -1 = none), a scale applied to its draws (SetScale) and the
// horizontal squeeze used by entrances and exits (DrawScaledX).  Load always takes the mask.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "gfx/LayerSlot.h"

namespace tsumugi {

// What LoadAny is given.
enum class PictureKind : int32_t { Dds = -1, Plain = 0, Masked = 1 };

class OrderedLayerSlot : public LayerSlot {
  public:
    // Screen column about which DrawScaledX squeezes: the middle of the 800-pixel-wide scene the
    // character pictures are laid out for.
    static constexpr int32_t kScaleCentreX = 400;

    int32_t Priority() const { return m_priority; }
    void SetPriority(int32_t priority) { m_priority = priority; }
    int32_t OverlapIndex() const { return m_overlapIndex; }
    void SetOverlapIndex(int32_t index) { m_overlapIndex = index; }
    float ScaleX() const { return m_scaleX; }
    float ScaleY() const { return m_scaleY; }

    // The picture with its mask (a new texture starts unscaled).
    bool Load(std::span<const uint8_t> data);
    // DDS, plain BMP or BMP with mask.
    bool LoadAny(std::span<const uint8_t> data, PictureKind kind);
    // Replaces the texture's contents with a new picture (our textures live in our memory, so this is a
    // load that keeps the slot's scale).
    bool Refill(std::span<const uint8_t> data, bool masked);

    // The scale applied to every following draw (position included, see SpriteDraw.h).
    void SetScale(float scaleX, float scaleY);
    // Draws with the stored colour, squeezed or stretched horizontally by a / b about screen column 400:
    // x' = trunc(((400 − offsetX) + (offsetX − s·(400 − offsetX)) + x + g_DisplayOffsetX) / s) with
    // s = a / b (0 when s is 0), drawn at (x' + shiftX, y + offsetY + shiftY + g_DisplayOffsetY) scaled by
    // (s, 1).  Afterwards the scale is back to 1.  Nothing is drawn when b is 0.
    void DrawScaledX(const FrameSurface& target, int32_t a, int32_t b);
    // Draws with the stored colour at the slot's position and scale.
    void Draw(const FrameSurface& target, uint32_t colour);
    void DrawIfVisible(const FrameSurface& target);
    // What DrawIfVisible would draw now (at the slot's scale); nothing when it would draw nothing.
    std::optional<Sprite> VisibleSprite() const;

    // Sets the alpha of a rectangle of the texture to 0.
    void ClearAlpha(int x, int y, int width, int height);
    // The picture area as a DDS image at the front of `target`; its size, or nullopt.
    std::optional<size_t> SnapshotToDds(std::span<uint8_t> target) const;

    // LayerSlot::Clear, and the scale goes back to 1.  Priority and overlap index are the layer code's
    // and stay as they are.
    void Clear();

  private:
    int32_t m_priority = 0;
    int32_t m_overlapIndex = -1;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
};

}  // namespace tsumugi
