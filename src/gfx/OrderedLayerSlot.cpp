/*
 * Implements the character and overlap slot on top of LayerSlot by keeping a per-slot scale beside
 * the base class's texture and position. The loads (Load, LoadAny) put the scale back to 1 before
 * filling the texture, while Refill leaves it alone. Draw stores its colour, and DrawScaledX later
 * reuses that stored colour, so a squeezed draw keeps the tint of the last ordinary draw.
 * VisibleSprite lays the scale over the base class's sprite, so DrawIfVisible draws at the slot's
 * scale.
 */
#include "gfx/OrderedLayerSlot.h"

#include <cmath>

#include "gfx/DisplayGeometry.h"
#include "gfx/TextureFactory.h"

namespace tsumugi {

bool OrderedLayerSlot::Load(std::span<const uint8_t> data) {
    m_scaleX = m_scaleY = 1.0f;
    return LoadMasked(data);
}

bool OrderedLayerSlot::LoadAny(std::span<const uint8_t> data, PictureKind kind) {
    m_scaleX = m_scaleY = 1.0f;
    switch (kind) {
        case PictureKind::Dds:
            // The old texture is released before TextureFromDds runs and its result is adopted.
            m_texture.reset();
            return Adopt(TextureFromDds(data));
        case PictureKind::Masked:
            return LoadMasked(data);
        case PictureKind::Plain:
            return LoadPlain(data);
    }
    // Only a value cast to PictureKind outside the three enumerators gets here.
    return Adopt(std::nullopt);
}

bool OrderedLayerSlot::Refill(std::span<const uint8_t> data, bool masked) {
    // Neither load touches m_scaleX or m_scaleY, so the slot's scale survives the refill.
    return masked ? LoadMasked(data) : LoadPlain(data);
}

void OrderedLayerSlot::SetScale(float scaleX, float scaleY) {
    m_scaleX = scaleX;
    m_scaleY = scaleY;
}

void OrderedLayerSlot::Draw(const FrameSurface& target, uint32_t colour) {
    // The colour is kept so that DrawScaledX, which takes none, draws with it later.
    m_colour = colour;
    const auto position = DrawPosition();
    DrawAt(target, position[0], position[1], m_colour, m_scaleX, m_scaleY);
}

void OrderedLayerSlot::DrawIfVisible(const FrameSurface& target) {
    if (const auto s = VisibleSprite())
        DrawSprite(target, *s->texture, s->x, s->y, s->colour, s->scaleX, s->scaleY);
}

std::optional<Sprite> OrderedLayerSlot::VisibleSprite() const {
    auto sprite = LayerSlot::VisibleSprite();
    if (sprite) {
        sprite->scaleX = m_scaleX;
        sprite->scaleY = m_scaleY;
    }
    return sprite;
}

void OrderedLayerSlot::DrawScaledX(const FrameSurface& target, int32_t a, int32_t b) {
    // Returning before the division means nothing is drawn and the scale is not reset.
    if (b == 0) return;
    const float s = static_cast<float>(a) / static_cast<float>(b);
    float x = 0.0f;
    // When s is 0, x stays 0 and the division by s is skipped. Example: offsetX 100, m_x 0,
    // display offset 0, s 0.5 gives lead 300, centred 300 + (100 − 150) = 250, and x = 500.
    if (s != 0.0f) {
        const float lead = static_cast<float>(kScaleCentreX - m_offsetX);
        const float centred = lead + (static_cast<float>(m_offsetX) - s * lead) + static_cast<float>(m_x) +
                              static_cast<float>(g_DisplayOffsetX);
        x = std::trunc(centred / s);
    }
    // The offsets and display offsets are left out of the position here: x already holds them.
    const float drawX = x + static_cast<float>(m_shiftX);
    // The sum is taken in 64 bits, so four int32 terms cannot overflow before the conversion to
    // float.
    const float drawY = static_cast<float>(int64_t{m_y} + g_DisplayOffsetY + m_offsetY + m_shiftY);
    DrawAt(target, drawX, drawY, m_colour, s, 1.0f);
    // The reset makes the squeeze last for this one draw only.
    m_scaleX = m_scaleY = 1.0f;
}

void OrderedLayerSlot::ClearAlpha(int x, int y, int width, int height) {
    // A slot without a texture is left as it is.
    if (Texture* texture = MutableTexture()) tsumugi::ClearAlpha(*texture, TextureRect{x, y, width, height});
}

std::optional<size_t> OrderedLayerSlot::SnapshotToDds(std::span<uint8_t> target) const {
    const Texture* texture = GetTexture();
    if (!texture) return std::nullopt;
    return tsumugi::SnapshotToDds(*texture, target);
}

void OrderedLayerSlot::Clear() {
    LayerSlot::Clear();
    m_scaleX = m_scaleY = 1.0f;
}

}  // namespace tsumugi
