// Vector kernels of the software renderer, chosen by what the processor has; every form gives the
// bytes of the scalar rules.
#include "library/softrender/simd.h"

#include <cstring>

#include "library/softrender/pixel.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace {

// AlphaOver16 on eight pixels, with each pixel's alpha already in its colour lanes (a byte
// shuffle puts it there in one step).
__attribute__((target("avx2"))) __m256i AlphaOver16Wide(__m256i c16, __m256i d16, __m256i a) {
    return _mm256_add_epi16(d16, _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(c16, d16), 7), _mm256_add_epi16(a, a)));
}

// Eight pixels a step where the processor has 256-bit integer vectors; returns the pixels done.
__attribute__((target("avx2"))) int StoreAlphaSpan32Wide(uint8_t* d, const uint8_t* s, int n) {
    const __m256i amask = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i zero = _mm256_setzero_si256();
    // The alpha byte of the first two and of the last two pixels of each 128-bit half, as 16-bit
    // lanes beside their colour lanes (the fourth lane 0), matching the byte unpacks.
    const __m256i alphaLo = _mm256_setr_epi8(3, -1, 3, -1, 3, -1, -1, -1, 7, -1, 7, -1, 7, -1, -1, -1, 3, -1, 3, -1, 3, -1,
                                             -1, -1, 7, -1, 7, -1, 7, -1, -1, -1);
    const __m256i alphaHi = _mm256_setr_epi8(11, -1, 11, -1, 11, -1, -1, -1, 15, -1, 15, -1, 15, -1, -1, -1, 11, -1, 11,
                                             -1, 11, -1, -1, -1, 15, -1, 15, -1, 15, -1, -1, -1);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * i));
        const __m256i ca = _mm256_and_si256(c, amask);
        const __m256i opaque = _mm256_cmpeq_epi32(ca, amask);
        if (_mm256_movemask_epi8(opaque) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * i), c);
            continue;
        }
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(ca, zero)) == -1) continue;
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + 4 * i));
        const __m256i lo = AlphaOver16Wide(_mm256_unpacklo_epi8(c, zero), _mm256_unpacklo_epi8(dv, zero),
                                           _mm256_shuffle_epi8(c, alphaLo));
        const __m256i hi = AlphaOver16Wide(_mm256_unpackhi_epi8(c, zero), _mm256_unpackhi_epi8(dv, zero),
                                           _mm256_shuffle_epi8(c, alphaHi));
        const __m256i mixed = _mm256_packus_epi16(lo, hi);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * i),
                            _mm256_or_si256(_mm256_and_si256(opaque, c), _mm256_andnot_si256(opaque, mixed)));
    }
    return i;
}

bool HasWideVectors() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

}  // namespace
#endif

void StoreAlphaSpan32(uint8_t* d, const uint8_t* s, int n) {
    int i = 0;
#if defined(__x86_64__)
    if (n >= 8 && HasWideVectors()) i = StoreAlphaSpan32Wide(d, s, n);
#endif
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4) StoreAlpha4x32(d + 4 * i, _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i)));
#endif
    for (; i < n; ++i) {
        uint32_t c, dd;
        std::memcpy(&c, s + 4 * i, 4);
        const uint32_t a = c >> 24;
        if (a == 0) continue;
        if (a == 255) {
            std::memcpy(d + 4 * i, &c, 4);
            continue;
        }
        std::memcpy(&dd, d + 4 * i, 4);
        const uint32_t r = Pack888(LerpChannel(Byte(c, 2), Byte(dd, 2), a, 8), LerpChannel(Byte(c, 1), Byte(dd, 1), a, 8),
                                   LerpChannel(Byte(c, 0), Byte(dd, 0), a, 8), dd >> 24);
        std::memcpy(d + 4 * i, &r, 4);
    }
}

void FillLerpSpan32(uint8_t* d, int n, uint32_t c, uint32_t p) {
    int i = 0;
#if defined(__SSE2__)
    // 16-bit lanes: the colour lanes weigh p, the fourth lane 0, so the destination's fourth byte
    // comes back unchanged; every lane stays below 65536.
    const short w = short(p), iw = short(256 - p);
    const __m128i cw = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_set1_epi32(int(c)), _mm_setzero_si128()),
                                       _mm_set_epi16(0, w, w, w, 0, w, w, w));
    const __m128i dw = _mm_set_epi16(256, iw, iw, iw, 256, iw, iw, iw);
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 4 * i));
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(cw, _mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), dw)), 8);
        const __m128i hi = _mm_srli_epi16(_mm_add_epi16(cw, _mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), dw)), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) {
        uint32_t dd;
        std::memcpy(&dd, d + 4 * i, 4);
        const uint32_t r = Pack888(LerpChannel(Byte(c, 2), Byte(dd, 2), p, 8), LerpChannel(Byte(c, 1), Byte(dd, 1), p, 8),
                                   LerpChannel(Byte(c, 0), Byte(dd, 0), p, 8), dd >> 24);
        std::memcpy(d + 4 * i, &r, 4);
    }
}

void StoreAlphaSpan16(uint8_t* d, const uint8_t* s, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i byte = _mm_set1_epi32(0xFF);
    const __m128i ff = _mm_set1_epi16(255), one = _mm_set1_epi16(1), k256 = _mm_set1_epi16(256);
    const __m128i m5 = _mm_set1_epi16(31), m6 = _mm_set1_epi16(63);
    for (; i + 8 <= n; i += 8) {
        const __m128i s0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
        const __m128i s1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i + 16));
        // Eight alphas and colours as 16-bit lanes (the colour sign-extended so the signed pack
        // keeps its bits).
        const __m128i a = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(s0, 16), byte),
                                          _mm_and_si128(_mm_srli_epi32(s1, 16), byte));
        const __m128i c = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(s0, 16), 16),
                                          _mm_srai_epi32(_mm_slli_epi32(s1, 16), 16));
        const __m128i opaque = _mm_cmpeq_epi16(a, ff);
        if (_mm_movemask_epi8(opaque) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * i), c);
            continue;
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(a, _mm_setzero_si128())) == 0xFFFF) continue;
        const __m128i w = _mm_add_epi16(a, _mm_and_si128(opaque, one));
        const __m128i iw = _mm_sub_epi16(k256, w);
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 2 * i));
        auto mix = [&](__m128i cf, __m128i df) {
            return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(cf, w), _mm_mullo_epi16(df, iw)), 8);
        };
        const __m128i r = mix(_mm_srli_epi16(c, 11), _mm_srli_epi16(dv, 11));
        const __m128i g = mix(_mm_and_si128(_mm_srli_epi16(c, 5), m6), _mm_and_si128(_mm_srli_epi16(dv, 5), m6));
        const __m128i b = mix(_mm_and_si128(c, m5), _mm_and_si128(dv, m5));
        const __m128i out = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, 11), _mm_slli_epi16(g, 5)), b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * i), out);
    }
#endif
    for (; i < n; ++i) {
        uint32_t v;
        std::memcpy(&v, s + 4 * i, 4);
        const uint32_t a = (v >> 16) & 255, c = v & 0xFFFF;
        if (a == 0) continue;
        uint16_t out = uint16_t(c);
        if (a != 255) {
            uint16_t dd;
            std::memcpy(&dd, d + 2 * i, 2);
            out = uint16_t(Pack565(LerpChannel(Red565(c), Red565(dd), a, 8), LerpChannel(Green565(c), Green565(dd), a, 8),
                                   LerpChannel(Blue565(c), Blue565(dd), a, 8)));
        }
        std::memcpy(d + 2 * i, &out, 2);
    }
}
