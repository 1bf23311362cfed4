// Making textures: from an in-memory picture (a BMP colour image, optionally followed by its mask), from
// a 32-bit DDS image, as a solid black picture, or as a black frame with a transparent hole.  Sizes
// follow the texture-size rule (Texture.h); the picture lies in the top-left corner.
//
// Alpha of a picture texture: 255 without a mask, 255 − the mask byte with one.  The window-frame
// pictures (those loaded while g_FollowsWindowAlpha is set) follow the player's window transparency:
// with a mask, a texel of alpha 254 gets 255 − WINDWPNTR instead.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "gfx/Texture.h"

namespace tsumugi {

// The alpha-254 rule of the window-frame pictures.
struct WindowAlphaRule {
    bool follows = false;  // the picture is a window-frame picture
    int transparency = 0;  // the option WINDWPNTR (0 opaque .. 255 invisible)

    uint8_t Apply(uint8_t alpha) const;
};
// The rule in force for the picture being loaded now (g_FollowsWindowAlpha and WINDWPNTR).
WindowAlphaRule CurrentWindowAlphaRule();

// A texture from a picture in memory: the colour image at the front of `data` and, when `masked` and
// a mask image follows it, alpha from the mask.  nullopt when the colour image is not a valid BMP (or
// its mask does not match it) or the texture would be too large.
std::optional<Texture> TextureFromPicture(std::span<const uint8_t> data, bool masked,
                                          WindowAlphaRule rule = {});
// A texture from a 32-bit DDS image (a file without the alpha flag is opaque).
std::optional<Texture> TextureFromDds(std::span<const uint8_t> data);
// Opaque black over the picture area of width × height.
std::optional<Texture> SolidTexture(int width, int height);
// Opaque black over width × height except the hole, which stays fully transparent.
std::optional<Texture> FrameTexture(int width, int height, const TextureRect& hole);

}  // namespace tsumugi
