// Drawing a whole texture as a sprite onto the frame: the texture's top-left texel at (x, y), each texel
// tinted by the colour and laid over the frame (Blend.h), optionally scaled.
//
// Geometry: the sprite is the rectangle from (x, y) to (x + texture width, y + texture height), then
// scaled about the frame's origin by (scaleX, scaleY) — the scaling applies to the position as well.
// A frame pixel (i, j) is covered when its sample point (i, j) lies inside the rectangle, left and top
// edges inclusive, right and bottom exclusive; it takes the nearest texel below and left of the sample
// point, floor(i / scaleX − x) (nearest-neighbour sampling).  At scale 1 and whole-pixel positions this
// is a one-to-one copy.  Scales of 0 or less draw nothing.
#pragma once

#include <cstdint>
#include <span>

#include "gfx/FrameSurface.h"
#include "gfx/Texture.h"

namespace tsumugi {

void DrawSprite(const FrameSurface& target, const Texture& texture, float x, float y, uint32_t colour,
                float scaleX = 1.0f, float scaleY = 1.0f);

// One DrawSprite call's arguments.
struct Sprite {
    const Texture* texture = nullptr;
    float x = 0.0f;
    float y = 0.0f;
    uint32_t colour = 0xFFFFFFFFu;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
};

// The sprites in order, with the very result of DrawSprite for each in turn, but without drawing the
// pixels that a later sprite covers with opaque texels drawn untinted at scale 1 (it replaces them
// whole): a scene's background under a full-screen picture or a band across the screen is not drawn.
void DrawSprites(const FrameSurface& target, std::span<const Sprite> sprites);

}  // namespace tsumugi
