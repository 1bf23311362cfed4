#include "gfx/Blend.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tsumugi::blend {
namespace {

// Over() for one pixel with two channels per 32-bit lane: red and blue in one word, green in another.
// Each lane holds at most 255 × 255 + 128 + 255, so nothing carries into the next channel, and
// (t + (t >> 8)) >> 8 per lane is exactly Div255.
inline uint32_t OverPacked(uint32_t src, uint32_t dst) {
    const uint32_t a = src >> 24;
    if (a == 0) return dst | 0xFF000000u;
    if (a == 255) return src;
    const uint32_t ia = 255 - a;
    uint32_t rb = (src & 0xFF00FFu) * a + (dst & 0xFF00FFu) * ia + 0x800080u;
    rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
    uint32_t g = ((src >> 8) & 0xFFu) * a + ((dst >> 8) & 0xFFu) * ia + 0x80u;
    g = ((g + (g >> 8)) >> 8) & 0xFFu;
    return 0xFF000000u | rb | (g << 8);
}

// Modulate() with the same lane split: alpha and green in one word, red and blue in the other.
inline uint32_t ModulatePacked(uint32_t texel, uint32_t colour) {
    uint32_t rb = (texel & 0xFF00FFu);
    uint32_t rbLo = (rb & 0xFFu) * (colour & 0xFFu) + 0x80u;
    uint32_t rbHi = (rb >> 16) * ((colour >> 16) & 0xFFu) + 0x80u;
    rbLo = (rbLo + (rbLo >> 8)) >> 8;
    rbHi = (rbHi + (rbHi >> 8)) >> 8;
    uint32_t g = ((texel >> 8) & 0xFFu) * ((colour >> 8) & 0xFFu) + 0x80u;
    uint32_t a = (texel >> 24) * (colour >> 24) + 0x80u;
    g = (g + (g >> 8)) >> 8;
    a = (a + (a >> 8)) >> 8;
    return (a << 24) | (rbHi << 16) | (g << 8) | rbLo;
}

#if defined(__SSE2__)

// Div255 of eight 16-bit lanes holding x + 128: (t × 257) >> 16 equals (t + (t >> 8)) >> 8 for every
// t below 65536.
inline __m128i Div255Biased(__m128i t) {
    return _mm_mulhi_epu16(t, _mm_set1_epi16(257));
}

inline __m128i BroadcastAlpha(__m128i lanes) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(lanes, 0xFF), 0xFF);
}

// Two pixels widened to 16-bit lanes, laid over two frame pixels.
inline __m128i OverLanes(__m128i s, __m128i d) {
    const __m128i a = BroadcastAlpha(s);
    const __m128i ia = _mm_xor_si128(a, _mm_set1_epi16(0xFF));
    const __m128i x =
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, ia)), _mm_set1_epi16(128));
    return Div255Biased(x);
}

// Four pixels: modulated (when `modulate`) and laid over the frame.  Returns the new frame pixels.
inline __m128i OverFour(__m128i src, __m128i dst, __m128i colourLanes, bool modulate) {
    const __m128i zero = _mm_setzero_si128();
    __m128i sLo = _mm_unpacklo_epi8(src, zero);
    __m128i sHi = _mm_unpackhi_epi8(src, zero);
    if (modulate) {
        const __m128i bias = _mm_set1_epi16(128);
        sLo = Div255Biased(_mm_add_epi16(_mm_mullo_epi16(sLo, colourLanes), bias));
        sHi = Div255Biased(_mm_add_epi16(_mm_mullo_epi16(sHi, colourLanes), bias));
    }
    const __m128i lo = OverLanes(sLo, _mm_unpacklo_epi8(dst, zero));
    const __m128i hi = OverLanes(sHi, _mm_unpackhi_epi8(dst, zero));
    return _mm_or_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(static_cast<int>(0xFF000000u)));
}

void OverRowSse2(uint32_t* dst, const uint32_t* src, size_t count, uint32_t colour) {
    const bool modulate = colour != 0xFFFFFFFFu;
    const __m128i colourLanes =
        _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour)), _mm_setzero_si128());
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i alpha = _mm_and_si128(s, alphaMask);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_setzero_si128())) == 0xFFFF) continue;
        if (!modulate && _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaMask)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
            continue;
        }
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), OverFour(s, d, colourLanes, modulate));
    }
    for (; i < count; ++i) {
        const uint32_t s = modulate ? ModulatePacked(src[i], colour) : src[i];
        if (s >> 24) dst[i] = OverPacked(s, dst[i]);
    }
}

#endif

#if !defined(__SSE2__)
void OverRowScalar(uint32_t* dst, const uint32_t* src, size_t count, uint32_t colour) {
    if (colour == 0xFFFFFFFFu) {
        for (size_t i = 0; i < count; ++i) {
            if (src[i] >> 24) dst[i] = OverPacked(src[i], dst[i]);
        }
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        const uint32_t s = ModulatePacked(src[i], colour);
        if (s >> 24) dst[i] = OverPacked(s, dst[i]);
    }
}
#endif

inline void OverRowAny(uint32_t* dst, const uint32_t* src, size_t count, uint32_t colour) {
#if defined(__SSE2__)
    OverRowSse2(dst, src, count, colour);
#else
    OverRowScalar(dst, src, count, colour);
#endif
}

}  // namespace

void OverRow(uint32_t* dst, const uint32_t* src, size_t count) {
    OverRowAny(dst, src, count, 0xFFFFFFFFu);
}

void OverRowModulated(uint32_t* dst, const uint32_t* src, size_t count, uint32_t colour) {
    if ((colour >> 24) == 0) return;  // every modulated alpha is 0: the frame stays as it is
    OverRowAny(dst, src, count, colour);
}

void OverRowSampled(uint32_t* dst, const uint32_t* srcRow, const int32_t* columns, size_t count,
                    uint32_t colour) {
    if ((colour >> 24) == 0) return;
    constexpr size_t kChunk = 256;
    uint32_t gathered[kChunk];
    for (size_t done = 0; done < count; done += kChunk) {
        const size_t n = std::min(kChunk, count - done);
        for (size_t i = 0; i < n; ++i)
            gathered[i] = srcRow[columns[done + i]];
        OverRowAny(dst + done, gathered, n, colour);
    }
}

void OverRowReference(uint32_t* dst, const uint32_t* src, size_t count, uint32_t colour) {
    for (size_t i = 0; i < count; ++i)
        dst[i] = Over(Modulate(src[i], colour), dst[i]);
}

}  // namespace tsumugi::blend
