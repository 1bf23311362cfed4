// The pixel arithmetic of frame composition, in one place: how a texel is tinted by a slot's colour,
// how a textured quad mixes its texture with the vertex colour, and how a pixel is laid over the frame.
//
// Pixels are 0xAARRGGBB.  Every product of two 8-bit values is brought back to 8 bits with Div255,
// which rounds to the nearest integer (no ties can occur), so that 255 is an exact identity and 0 an
// exact zero on both sides:
//
//   Modulate(t, c)         each channel (alpha included):  Div255(t × c)
//   Over(s, d)             with a = alpha of s, each colour channel:  Div255(s × a + d × (255 − a));
//                          the result is opaque (the frame has no alpha of its own)
//   DiffuseAlphaMix(t, d)  with A = alpha of d, each channel (alpha included):
//                          Div255(t × A + d × (255 − A))  — the texture where the vertex colour is
//                          opaque, the vertex colour itself where it is transparent
//
// A slot draw is Over(Modulate(texel, colour), frame); a quad draw is Over(DiffuseAlphaMix(texel,
// diffuse), frame).  The row functions give exactly the same results as these per-pixel definitions;
// they skip fully transparent pixels, copy fully opaque ones, and use SSE2 where the processor has it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tsumugi::blend {

// round(x / 255) for x in 0 .. 255 × 255 (+ 128 of headroom).
constexpr uint32_t Div255(uint32_t x) {
    const uint32_t t = x + 128;
    return (t + (t >> 8)) >> 8;
}

constexpr uint32_t Channel(uint32_t pixel, int shift) {
    return (pixel >> shift) & 0xFF;
}

constexpr uint32_t Modulate(uint32_t texel, uint32_t colour) {
    if (colour == 0xFFFFFFFFu) return texel;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        out |= Div255(Channel(texel, shift) * Channel(colour, shift)) << shift;
    }
    return out;
}

constexpr uint32_t Over(uint32_t src, uint32_t dst) {
    const uint32_t a = src >> 24;
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        out |= Div255(Channel(src, shift) * a + Channel(dst, shift) * (255 - a)) << shift;
    }
    return out;
}

constexpr uint32_t DiffuseAlphaMix(uint32_t texel, uint32_t diffuse) {
    const uint32_t a = diffuse >> 24;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        out |= Div255(Channel(texel, shift) * a + Channel(diffuse, shift) * (255 - a)) << shift;
    }
    return out;
}

// dst[i] = Over(src[i], dst[i]).
void OverRow(uint32_t* dst, const uint32_t* src, size_t count);
// dst[i] = Over(Modulate(src[i], colour), dst[i]).
void OverRowModulated(uint32_t* dst, const uint32_t* src, size_t count, uint32_t colour);
// dst[i] = Over(Modulate(srcRow[columns[i]], colour), dst[i]): a row sampled at given texel columns.
void OverRowSampled(uint32_t* dst, const uint32_t* srcRow, const int32_t* columns, size_t count,
                    uint32_t colour);

// The plain per-pixel loops (no skipping, no SIMD): the reference the fast paths are held to.
void OverRowReference(uint32_t* dst, const uint32_t* src, size_t count, uint32_t colour);

}  // namespace tsumugi::blend
