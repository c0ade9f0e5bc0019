// Vector forms of the hottest loops, giving the same bytes as the per-pixel rules: the store of a
// 32-bit alpha source with transparency (alpha 0 leaves, 255 copies the whole pixel, others mix
// the colour bytes by alpha and keep the destination's fourth byte) and the alpha fill.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>

// Pixels as 16-bit lanes, a translucent or transparent source over the destination: d + floor((c - d)
// x a / 256) in the colour lanes, the destination's own fourth byte. (c - d) x 128 and 2a fit in
// 16 bits, and the high half of their product is that floor.
inline __m128i AlphaOver16(__m128i c16, __m128i d16) {
    const __m128i colourLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(c16, 0xFF), 0xFF);
    const __m128i a2 = _mm_and_si128(_mm_slli_epi16(a, 1), colourLanes);
    return _mm_add_epi16(d16, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(c16, d16), 7), a2));
}

// Four pixels c of a 32-bit alpha source stored onto d under the alpha rules of StoreAlphaSpan32:
// opaque pixels whole, transparent ones skipped, the others mixed by their alpha.
inline void StoreAlpha4x32(uint8_t* d, __m128i c) {
    const __m128i amask = _mm_set1_epi32(int(0xFF000000u));
    const __m128i zero = _mm_setzero_si128();
    const __m128i ca = _mm_and_si128(c, amask);
    const __m128i opaque = _mm_cmpeq_epi32(ca, amask);
    if (_mm_movemask_epi8(opaque) == 0xFFFF) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), c);
        return;
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(ca, zero)) == 0xFFFF) return;
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    const __m128i mixed = _mm_packus_epi16(AlphaOver16(_mm_unpacklo_epi8(c, zero), _mm_unpacklo_epi8(dv, zero)),
                                           AlphaOver16(_mm_unpackhi_epi8(c, zero), _mm_unpackhi_epi8(dv, zero)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_or_si128(_mm_and_si128(opaque, c), _mm_andnot_si128(opaque, mixed)));
}
#endif

// Whether the processor has 256-bit integer vectors (the kernels that use them check it).
bool HasWideVectors();

// n pixels of a 32-bit alpha source stored onto a 32-bit destination under the alpha rules.
void StoreAlphaSpan32(uint8_t* d, const uint8_t* s, int n);

// n pixels of a 16-bit alpha source (5:6:5 colour, alpha in the third byte) stored onto a 5:6:5
// destination under the same rules, the fields mixed in their own widths.
void StoreAlphaSpan16(uint8_t* d, const uint8_t* s, int n);

// The vector part of the 32-bit alpha-source blits in the alpha (AlphaSpan32) and add (AddSpan32)
// modes at parameter p, under the alpha rules: alpha 0 leaves the pixel, alpha 255 weighs by p
// alone, other alphas by alpha x p. Both give the bytes of the per-pixel rules; they return the
// number of leading pixels done (a multiple of 4), the rest is the caller's.
int AlphaSpan32(uint8_t* d, const uint8_t* s, int n, uint32_t p);
int AddSpan32(uint8_t* d, const uint8_t* s, int n, uint32_t p);

// n pixels of a 32-bit row mixed with colour c at weight p (1..255): each colour byte becomes
// (c x p + d x (256 - p)) >> 8 and the fourth byte is kept.
void FillLerpSpan32(uint8_t* d, int n, uint32_t c, uint32_t p);
