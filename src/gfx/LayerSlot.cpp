/*
 * Implements the slot's loads, drawing and in-place texture edits. Every load empties the texture,
 * then hands a texture factory's result to Adopt, which copies the texture and picture sizes or
 * zeroes them when there is none. Drawing goes through DrawPosition. Draw stores the colour it is
 * given, while DrawIfVisible and VisibleSprite use the stored colour. Edits reach the TextureEdit
 * functions only when a texture exists.
 */
#include "gfx/LayerSlot.h"

#include "gfx/DisplayGeometry.h"
#include "gfx/SpriteDraw.h"
#include "gfx/TextureFactory.h"

namespace tsumugi {

std::array<float, 3> LayerSlot::DrawPosition() const {
    // The four terms are summed in 64 bits, so large int32 values cannot overflow before the
    // conversion to float; e.g. x 100, offset 12, shift −4 and display offset 80 draw at 188.
    const int64_t x = int64_t{m_x} + m_offsetX + m_shiftX + g_DisplayOffsetX;
    const int64_t y = int64_t{m_y} + m_offsetY + m_shiftY + g_DisplayOffsetY;
    return {static_cast<float>(x), static_cast<float>(y), 0.0f};
}

bool LayerSlot::Adopt(std::optional<Texture> texture) {
    m_texture = std::move(texture);
    if (!m_texture) {
        m_textureWidth = m_textureHeight = 0;
        m_pictureWidth = m_pictureHeight = 0;
        return false;
    }
    m_textureWidth = m_texture->Width();
    m_textureHeight = m_texture->Height();
    m_pictureWidth = m_texture->PictureWidth();
    m_pictureHeight = m_texture->PictureHeight();
    return true;
}

bool LayerSlot::LoadPlain(std::span<const uint8_t> data) {
    // Resetting first releases the old texture before the new one is built, so the two never exist
    // at once.
    m_texture.reset();
    return Adopt(TextureFromPicture(data, false));
}

bool LayerSlot::LoadMasked(std::span<const uint8_t> data) {
    m_texture.reset();
    return Adopt(TextureFromPicture(data, true, CurrentWindowAlphaRule()));
}

bool LayerSlot::LoadSolid(int width, int height) {
    m_texture.reset();
    return Adopt(SolidTexture(width, height));
}

bool LayerSlot::LoadFrame(int width, int height, int holeX, int holeY, int holeWidth, int holeHeight) {
    m_texture.reset();
    return Adopt(FrameTexture(width, height, TextureRect{holeX, holeY, holeWidth, holeHeight}));
}

void LayerSlot::SetName(std::string_view name) {
    // Longer names are cut to kMaxNameBytes; a 300-byte name keeps its first 259 bytes.
    m_name.assign(name.substr(0, kMaxNameBytes));
}

bool LayerSlot::SetNameAndLoad(std::string_view name, std::span<const uint8_t> data) {
    SetName(name);
    return LoadPlain(data);
}

bool LayerSlot::SetNameAndLoadMasked(std::string_view name, std::span<const uint8_t> data) {
    SetName(name);
    return LoadMasked(data);
}

void LayerSlot::SetPosition(int32_t x, int32_t y) {
    m_x = x;
    m_y = y;
}

void LayerSlot::SetOffsets(int32_t offsetX, int32_t offsetY) {
    m_offsetX = offsetX;
    m_offsetY = offsetY;
}

void LayerSlot::SetShift(int32_t shiftX, int32_t shiftY) {
    m_shiftX = shiftX;
    m_shiftY = shiftY;
}

void LayerSlot::DrawAt(const FrameSurface& target, float x, float y, uint32_t colour, float scaleX,
                       float scaleY) const {
    // Colour 0 means hidden, so a hidden slot or one without a texture draws nothing.
    if (colour == 0 || !m_texture) return;
    DrawSprite(target, *m_texture, x, y, colour, scaleX, scaleY);
}

void LayerSlot::Draw(const FrameSurface& target, uint32_t colour) {
    // The stored colour is what later DrawIfVisible and VisibleSprite calls use.
    m_colour = colour;
    const auto position = DrawPosition();
    DrawAt(target, position[0], position[1], m_colour, 1.0f, 1.0f);
}

void LayerSlot::DrawIfVisible(const FrameSurface& target) {
    if (const auto s = VisibleSprite()) DrawSprite(target, *s->texture, s->x, s->y, s->colour);
}

std::optional<Sprite> LayerSlot::VisibleSprite() const {
    // This is the same test as DrawAt's. The Sprite's texture pointer points into m_texture, so it
    // stays usable only until the slot's texture is released or replaced.
    if (m_colour == 0 || !m_texture) return std::nullopt;
    const auto position = DrawPosition();
    return Sprite{&*m_texture, position[0], position[1], m_colour};
}

// Unlike a failed load, this keeps the sizes, so TextureWidth still reports the old size while
// HasTexture is false.
void LayerSlot::ReleaseTextures() {
    m_texture.reset();
}

void LayerSlot::Clear() {
    m_x = m_y = 0;
    m_offsetX = m_offsetY = 0;
    m_textureWidth = m_textureHeight = 0;
    m_name.clear();
    m_shiftX = m_shiftY = 0;
    m_pictureWidth = m_pictureHeight = 0;
    m_colour = 0;
    m_texture.reset();
}

bool LayerSlot::RefreshMask(std::span<const uint8_t> image) {
    // Without a texture this short-circuits to false and the edit is not called.
    return m_texture && tsumugi::RefreshMask(*m_texture, image);
}

bool LayerSlot::UpdateRects(std::span<const uint8_t> picture, std::span<const RectRecord> rects,
                            bool masked) {
    return m_texture && tsumugi::UpdateRects(*m_texture, picture, rects, masked);
}

void LayerSlot::CopyRects(std::span<const uint32_t> pixels, size_t pitch, std::span<const RectRecord> rects) {
    if (m_texture) tsumugi::CopyRects(*m_texture, pixels, pitch, rects);
}

}  // namespace tsumugi
