#include "gfx/Blend.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TSUMUGI_BLEND_AVX2 1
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

// Two pixels widened to 16-bit lanes, laid over two frame pixels.  s × a + d × (255 − a) is computed as
// d × 255 + (s − d) × a with one multiply: the lanes wrap modulo 2^16 on the way, but the sum itself
// (at most 255 × 255 + 128) fits, so it comes out exact.
inline __m128i OverLanes(__m128i s, __m128i d) {
    const __m128i a = BroadcastAlpha(s);
    const __m128i d255 = _mm_sub_epi16(_mm_slli_epi16(d, 8), d);
    const __m128i x =
        _mm_add_epi16(_mm_add_epi16(d255, _mm_mullo_epi16(_mm_sub_epi16(s, d), a)), _mm_set1_epi16(128));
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

#if defined(TSUMUGI_BLEND_AVX2)

// The same arithmetic as the SSE2 path, eight pixels at a time on processors with AVX2 (chosen at run
// time).  Unpacking and packing work within each 128-bit half, so pixel order is kept.
__attribute__((target("avx2"))) inline __m256i Div255Biased8(__m256i t) {
    return _mm256_mulhi_epu16(t, _mm256_set1_epi16(257));
}

__attribute__((target("avx2"))) inline __m256i OverLanes8(__m256i s, __m256i d) {
    const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
    const __m256i d255 = _mm256_sub_epi16(_mm256_slli_epi16(d, 8), d);
    const __m256i x = _mm256_add_epi16(_mm256_add_epi16(d255, _mm256_mullo_epi16(_mm256_sub_epi16(s, d), a)),
                                       _mm256_set1_epi16(128));
    return Div255Biased8(x);
}

__attribute__((target("avx2"))) void OverRowAvx2(uint32_t* dst, const uint32_t* src, size_t count,
                                                 uint32_t colour) {
    const bool modulate = colour != 0xFFFFFFFFu;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i colourLanes = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(colour)), zero);
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i bias = _mm256_set1_epi16(128);
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i alpha = _mm256_and_si256(s, alphaMask);
        if (_mm256_testz_si256(s, alphaMask)) continue;
        if (!modulate && _mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, alphaMask)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), s);
            continue;
        }
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        __m256i sLo = _mm256_unpacklo_epi8(s, zero);
        __m256i sHi = _mm256_unpackhi_epi8(s, zero);
        if (modulate) {
            sLo = Div255Biased8(_mm256_add_epi16(_mm256_mullo_epi16(sLo, colourLanes), bias));
            sHi = Div255Biased8(_mm256_add_epi16(_mm256_mullo_epi16(sHi, colourLanes), bias));
        }
        const __m256i lo = OverLanes8(sLo, _mm256_unpacklo_epi8(d, zero));
        const __m256i hi = OverLanes8(sHi, _mm256_unpackhi_epi8(d, zero));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                            _mm256_or_si256(_mm256_packus_epi16(lo, hi), alphaMask));
    }
    OverRowSse2(dst + i, src + i, count - i, colour);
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
#if defined(TSUMUGI_BLEND_AVX2)
    static const bool hasAvx2 = __builtin_cpu_supports("avx2");
    if (hasAvx2) {
        OverRowAvx2(dst, src, count, colour);
        return;
    }
#endif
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
