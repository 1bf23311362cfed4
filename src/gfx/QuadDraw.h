// Textured quads with a colour per vertex: what the message window and the interface panels draw with.
//
// A quad is four vertices drawn as a strip of two triangles (0, 1, 2) and (1, 3, 2).  The usual layout
// is the template QuadTemplate gives: lower left, upper left, lower right, upper right, with texture
// coordinates (0, 1), (0, 0), (1, 1), (1, 0) and the colour 0xFFFFFFFF; a caller moves the corners with
// SetRect and may change the colours and texture coordinates.
//
// Per frame pixel: the triangle covering its sample point (i, j) (top-left fill rule, so the shared
// diagonal is drawn once) gives the interpolated vertex colour d and texture coordinates (u, v); the
// texel is the nearest one, floor(u × texture width), floor(v × texture height), wrapping outside
// 0..1; the pixel is then Over(DiffuseAlphaMix(texel, d), frame) (Blend.h): the vertex colour's alpha
// mixes the texture with the vertex colour itself, and the result's alpha lays it over the frame.  With
// the template's white the quad shows the texture as it is; a quad covering the texture's size at
// whole-pixel corners maps texels to pixels one to one.
#pragma once

#include <array>
#include <cstdint>

#include "gfx/FrameSurface.h"
#include "gfx/Texture.h"

namespace tsumugi {

// One vertex: screen position (z and rhw are kept for the record; the quads are flat, rhw 1), the
// vertex colour 0xAARRGGBB and the texture coordinates.  28 bytes, as the quads are stored.
struct QuadVertex {
    float x = 0;
    float y = 0;
    float z = 0;
    float rhw = 1;
    uint32_t diffuse = 0xFFFFFFFFu;
    float u = 0;
    float v = 0;
};
static_assert(sizeof(QuadVertex) == 28);

using Quad = std::array<QuadVertex, 4>;

// The template: every vertex at (0, 0), white, texture coordinates as above.
Quad QuadTemplate();
// Places the corners of a strip-ordered quad on the rectangle left..right × top..bottom.
void SetRect(Quad& quad, float left, float top, float right, float bottom);
// Sets all four vertex colours.
void SetDiffuse(Quad& quad, uint32_t colour);

// Draws the quad with the texture; nothing without a texture.
void DrawQuad(const FrameSurface& target, const Quad& quad, const Texture* texture);

}  // namespace tsumugi
