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

}  // namespace

bool HasWideVectors() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#else
bool HasWideVectors() { return false; }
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

#if defined(__SSE2__)
namespace {

// Each pixel's alpha in its four 16-bit lanes (pixels as 16-bit lanes).
inline __m128i AlphaLanes(__m128i c16) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(c16, 0xFF), 0xFF); }

// Both modes leave a group whose four alphas are 0 alone; groups whose four alphas are 255 take
// the p-only forms.
inline int AlphaBits(__m128i c, int alpha) {
    const __m128i amask = _mm_set1_epi32(int(0xFF000000u));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(c, amask), _mm_set1_epi32(int(uint32_t(alpha) << 24))));
}
inline bool AllTransparent(__m128i c) { return AlphaBits(c, 0) == 0xFFFF; }
inline bool AllOpaque(__m128i c) { return AlphaBits(c, 255) == 0xFFFF; }

// d + floor((c - d) x k / 65536) on two pixels as 16-bit lanes, k per lane below 65536 (0 in the
// fourth lane keeps the destination's fourth byte). (c - d) x k is split as
// (c - d) x 128 x 2(k >> 8) + (c - d) x (k & 255), every factor a signed 16-bit value, so one
// multiply-add gives it exactly in 32 bits.
inline __m128i LerpK16(__m128i c16, __m128i d16, __m128i k) {
    const __m128i diff = _mm_sub_epi16(c16, d16);
    const __m128i hi = _mm_slli_epi16(diff, 7);
    const __m128i kh2 = _mm_slli_epi16(_mm_srli_epi16(k, 8), 1);
    const __m128i kl = _mm_and_si128(k, _mm_set1_epi16(255));
    const __m128i lo32 = _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(hi, diff), _mm_unpacklo_epi16(kh2, kl)), 16);
    const __m128i hi32 = _mm_srai_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(hi, diff), _mm_unpackhi_epi16(kh2, kl)), 16);
    return _mm_add_epi16(d16, _mm_packs_epi32(lo32, hi32));
}

// The weight of the alpha mode: alpha x p, and 256 x p for alpha 255 (the p-only lerp
// (c x p + d x (256 - p)) >> 8 is the same lerp in 16 bits); 0 in the fourth lane.
inline __m128i AlphaWeight16(__m128i c16, __m128i p) {
    const __m128i colourLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    const __m128i a = AlphaLanes(c16);
    const __m128i a1 = _mm_sub_epi16(a, _mm_cmpeq_epi16(a, _mm_set1_epi16(255)));
    return _mm_and_si128(_mm_mullo_epi16(a1, p), colourLanes);
}

// c x p / 255 rounded down, as x x 32897 >> 23 (exact for every x below 65536).
inline __m128i ScaleColour16(__m128i c16, __m128i p) {
    return _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(c16, p), _mm_set1_epi16(int16_t(32897))), 7);
}

// The added colour of the add mode on two pixels as 16-bit lanes: c x alpha x p >> 16, and
// c x p / 255 (rounded down) for alpha 255.
inline __m128i AddColour16(__m128i c16, __m128i p) {
    const __m128i a = AlphaLanes(c16);
    const __m128i opaque = _mm_cmpeq_epi16(a, _mm_set1_epi16(255));
    const __m128i weighted = _mm_mulhi_epu16(c16, _mm_mullo_epi16(a, p));
    const __m128i scaled = ScaleColour16(c16, p);
    return _mm_or_si128(_mm_and_si128(opaque, scaled), _mm_andnot_si128(opaque, weighted));
}

}  // namespace
#endif

int AlphaSpan32(uint8_t* d, const uint8_t* s, int n, uint32_t p) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), pv = _mm_set1_epi16(int16_t(p));
    // d + floor((c - d) x p / 256) as in AlphaOver16: (c - d) x 128 and 2p fit in 16 bits.
    const short p2 = short(2 * p);
    const __m128i p2v = _mm_set_epi16(0, p2, p2, p2, 0, p2, p2, p2);
    for (; i + 4 <= n; i += 4) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 4 * i));
        if (AllOpaque(c)) {
            const __m128i dl = _mm_unpacklo_epi8(dv, zero), dh = _mm_unpackhi_epi8(dv, zero);
            const __m128i lo = _mm_add_epi16(dl, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(c, zero), dl), 7), p2v));
            const __m128i hi = _mm_add_epi16(dh, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(_mm_unpackhi_epi8(c, zero), dh), 7), p2v));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), _mm_packus_epi16(lo, hi));
            continue;
        }
        if (AllTransparent(c)) continue;
        const __m128i cl = _mm_unpacklo_epi8(c, zero), ch = _mm_unpackhi_epi8(c, zero);
        const __m128i lo = LerpK16(cl, _mm_unpacklo_epi8(dv, zero), AlphaWeight16(cl, pv));
        const __m128i hi = LerpK16(ch, _mm_unpackhi_epi8(dv, zero), AlphaWeight16(ch, pv));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), _mm_packus_epi16(lo, hi));
    }
#else
    (void)d, (void)s, (void)n, (void)p;
#endif
    return i;
}

int AddSpan32(uint8_t* d, const uint8_t* s, int n, uint32_t p) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), pv = _mm_set1_epi16(int16_t(p));
    const __m128i low7 = _mm_set1_epi32(0xFEFEFF), carries = _mm_set1_epi32(0x1010100), lows = _mm_set1_epi32(0x10100);
    for (; i + 4 <= n; i += 4) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
        if (AllTransparent(c)) continue;
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 4 * i));
        const __m128i cl = _mm_unpacklo_epi8(c, zero), ch = _mm_unpackhi_epi8(c, zero);
        const __m128i add = AllOpaque(c) ? _mm_packus_epi16(ScaleColour16(cl, pv), ScaleColour16(ch, pv))
                                         : _mm_packus_epi16(AddColour16(cl, pv), AddColour16(ch, pv));
        // PackedAdd32 lane by lane; its fourth byte of the added colour is never read.
        const __m128i sum = _mm_add_epi32(_mm_and_si128(dv, low7), _mm_and_si128(add, low7));
        const __m128i v = _mm_and_si128(sum, carries);
        const __m128i added = _mm_or_si128(_mm_or_si128(_mm_sub_epi32(v, _mm_srli_epi32(v, 8)),
                                                        _mm_and_si128(_mm_or_si128(dv, add), lows)), sum);
        const __m128i transparent = _mm_cmpeq_epi32(_mm_and_si128(c, _mm_set1_epi32(int(0xFF000000u))), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i),
                         _mm_or_si128(_mm_and_si128(transparent, dv), _mm_andnot_si128(transparent, added)));
    }
#else
    (void)d, (void)s, (void)n, (void)p;
#endif
    return i;
}
