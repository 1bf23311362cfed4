/*
 * Makes textures from parsed pictures, DDS images or plain geometry. Each path calls
 * Texture::Create, fills the picture area row by row through MutableRow, and ends with one Touched
 * over that area so the content bounds and runs are correct. WindowAlphaRule rewrites the
 * alpha-254 texels of masked window-frame pictures.
 */
#include "gfx/TextureFactory.h"

#include <algorithm>

#include "core/Settings.h"
#include "gfx/BmpImage.h"
#include "gfx/DdsImage.h"
#include "gfx/PictureStore.h"

namespace tsumugi {

uint8_t WindowAlphaRule::Apply(uint8_t alpha) const {
    // With transparency 100, alpha 254 becomes 155; a transparency of 300 is clamped to 255 and
    // gives 0. Every other alpha passes through unchanged.
    if (!follows || alpha != 254) return alpha;
    return static_cast<uint8_t>(255 - std::clamp(transparency, 0, 255));
}

WindowAlphaRule CurrentWindowAlphaRule() {
    // The rule is returned by value, a snapshot of the flag and the option at this call.
    return WindowAlphaRule{g_FollowsWindowAlpha, Option(OptionKey::WINDWPNTR)};
}

std::optional<Texture> TextureFromPicture(std::span<const uint8_t> data, bool masked, WindowAlphaRule rule) {
    auto picture = PictureView::Parse(data);
    if (!picture) return std::nullopt;
    const BmpImage& colour = picture->colour;
    auto texture = Texture::Create(colour.width, colour.height);
    if (!texture) return std::nullopt;
    // Pictures without a mask (backgrounds) are opaque; so is a picture asked for with its mask when
    // no mask follows it.
    const BmpImage* mask = masked && picture->mask ? &*picture->mask : nullptr;
    // Resetting the mask lets the row conversion below treat the picture as unmasked.
    if (!mask) picture->mask.reset();
    // Straight into the texture's rows: no picture-sized copy in between.
    const bool ruleApplies = mask && rule.follows;
    for (int y = 0; y < colour.height; ++y) {
        uint32_t* row = texture->MutableRow(y);
        ToArgbRow(*picture, y, row);
        if (!ruleApplies) continue;
        for (int x = 0; x < colour.width; ++x)
            row[x] = (row[x] & 0x00FFFFFFu) |
                     (static_cast<uint32_t>(rule.Apply(static_cast<uint8_t>(row[x] >> 24))) << 24);
    }
    // One Touched after all rows are written covers the whole picture area.
    texture->Touched({0, 0, colour.width, colour.height});
    return texture;
}

std::optional<Texture> TextureFromDds(std::span<const uint8_t> data) {
    auto dds = DdsImage::Parse(data);
    if (!dds) return std::nullopt;
    auto texture = Texture::Create(dds->width, dds->height);
    if (!texture) return std::nullopt;
    const ArgbImage argb = ToArgb(*dds);
    for (int y = 0; y < argb.height; ++y) {
        std::copy_n(argb.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(argb.width), argb.width,
                    texture->MutableRow(y));
    }
    texture->Touched({0, 0, dds->width, dds->height});
    return texture;
}

std::optional<Texture> SolidTexture(int width, int height) {
    // An empty hole makes holeRow false on every row, so the whole area is opaque black.
    return FrameTexture(width, height, TextureRect{});
}

std::optional<Texture> FrameTexture(int width, int height, const TextureRect& hole) {
    auto texture = Texture::Create(width, height);
    if (!texture) return std::nullopt;
    // Only the width × height picture area is written; the rest of the texture is left as Create
    // made it.
    for (int y = 0; y < height; ++y) {
        uint32_t* row = texture->MutableRow(y);
        const bool holeRow = !hole.Empty() && y >= hole.y && y < hole.y + hole.height;
        for (int x = 0; x < width; ++x) {
            const bool inHole = holeRow && x >= hole.x && x < hole.x + hole.width;
            // For example, hole {2,2,4,4} leaves rows 2–5, columns 2–5 at 0. Parts of a hole
            // outside the picture area are never reached.
            row[x] = inHole ? 0u : 0xFF000000u;
        }
    }
    texture->Touched({0, 0, width, height});
    return texture;
}

}  // namespace tsumugi
