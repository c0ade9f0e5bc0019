// The rotated blit's rows of a 32-bit alpha source with 256-bit vectors: each row's columns that can
// read inside the source are bounded from its position, then eight columns a step are tested
// exactly as the per-pixel span tests them, their texels gathered and mixed by the alpha rules.
#include "library/softrender/rotatespan.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "library/graphics/drawstate.h"
#include "library/softrender/simd.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace {

#define SV_WIDE __attribute__((target("avx2"))) inline

// Positions along one axis: p0 + r x pRow + k x d at row r and column k, wrapping in 32 bits.
struct Axis {
    uint32_t p0, pRow, d, lim;
    double inv;  // 1 / d as a signed value; 0 when d is 0

    // True when no position of the w x h rows leaves the signed 32-bit range (so none wraps) and
    // lim is at most 2^31: the unsigned test p < lim is then 0 <= p < lim on plain integers.
    bool Plain(int32_t w, int32_t h) const {
        if (lim > 0x80000000u) return false;
        for (int64_t r : {int64_t(0), int64_t(h - 1)})
            for (int64_t k : {int64_t(0), int64_t(w - 1)}) {
                const int64_t p = int64_t(int32_t(p0)) + r * int32_t(pRow) + k * int32_t(d);
                if (p < INT32_MIN || p > INT32_MAX) return false;
            }
        return true;
    }
    // Narrows [*lo, *hi] to the columns around those where 0 <= p + k d < lim, p a row's start.
    void Narrow(int32_t p, double* lo, double* hi) const {
        if (int32_t(d) == 0) {
            if (p < 0 || uint32_t(p) >= lim) *hi = -8.0;
            return;
        }
        double t1 = -double(p) * inv, t2 = (double(lim) - double(p)) * inv;
        if (t1 > t2) std::swap(t1, t2);
        *lo = std::max(*lo, t1);
        *hi = std::min(*hi, t2);
    }
};

// The three ways of mixing eight gathered texels c into the destination pixels at d; in holds the
// lanes that read inside the source. Pixels are taken apart into 16-bit lanes four at a time.
SV_WIDE __m256i AlphaLanesWide(__m256i c16) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(c16, 0xFF), 0xFF);
}
SV_WIDE __m256i ColourLanes() {
    return _mm256_set_epi16(0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1);
}

// d + floor((c - d) x a / 256) in the colour lanes, the destination's fourth byte kept: (c - d) x 128
// and 2a fit in 16 bits, and the high half of their product is that floor.
SV_WIDE __m256i AlphaOverWide(__m256i c16, __m256i d16) {
    const __m256i a2 = _mm256_and_si256(_mm256_slli_epi16(AlphaLanesWide(c16), 1), ColourLanes());
    return _mm256_add_epi16(d16, _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(c16, d16), 7), a2));
}

// The alpha mode's lerp: weight k = alpha x p, and 256 x p for alpha 255, then
// d + floor((c - d) x k / 65536) with (c - d) x k split as (c - d) x 128 x 2(k >> 8) + (c - d) x (k & 255),
// so that one multiply-add gives it exactly in 32 bits.
SV_WIDE __m256i AlphaLerpWide(__m256i c16, __m256i d16, __m256i pv) {
    const __m256i a = AlphaLanesWide(c16);
    const __m256i a1 = _mm256_sub_epi16(a, _mm256_cmpeq_epi16(a, _mm256_set1_epi16(255)));
    const __m256i k = _mm256_and_si256(_mm256_mullo_epi16(a1, pv), ColourLanes());
    const __m256i diff = _mm256_sub_epi16(c16, d16);
    const __m256i hi = _mm256_slli_epi16(diff, 7);
    const __m256i kh2 = _mm256_slli_epi16(_mm256_srli_epi16(k, 8), 1);
    const __m256i kl = _mm256_and_si256(k, _mm256_set1_epi16(255));
    const __m256i lo32 =
        _mm256_srai_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(hi, diff), _mm256_unpacklo_epi16(kh2, kl)), 16);
    const __m256i hi32 =
        _mm256_srai_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(hi, diff), _mm256_unpackhi_epi16(kh2, kl)), 16);
    return _mm256_add_epi16(d16, _mm256_packs_epi32(lo32, hi32));
}

// The add mode's colour: c x alpha x p >> 16, and c x p / 255 rounded down (x x 32897 >> 23) for
// alpha 255.
SV_WIDE __m256i AddColourWide(__m256i c16, __m256i pv) {
    const __m256i opaque = _mm256_cmpeq_epi16(AlphaLanesWide(c16), _mm256_set1_epi16(255));
    const __m256i weighted = _mm256_mulhi_epu16(c16, _mm256_mullo_epi16(AlphaLanesWide(c16), pv));
    const __m256i scaled =
        _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_mullo_epi16(c16, pv), _mm256_set1_epi16(int16_t(32897))), 7);
    return _mm256_blendv_epi8(weighted, scaled, opaque);
}

// Store: alpha 0 leaves the pixel, 255 copies it whole, others mix the colour bytes by alpha.
SV_WIDE void StoreEight(uint8_t* d, __m256i c, __m256i in) {
    const __m256i amask = _mm256_set1_epi32(int(0xFF000000u)), zero = _mm256_setzero_si256();
    const __m256i ca = _mm256_and_si256(c, amask);
    const __m256i opaque = _mm256_cmpeq_epi32(ca, amask);
    const __m256i write = _mm256_andnot_si256(_mm256_cmpeq_epi32(ca, zero), in);
    if (_mm256_movemask_epi8(write) == 0) return;
    if (_mm256_movemask_epi8(_mm256_and_si256(opaque, in)) == -1) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), c);
        return;
    }
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
    const __m256i mixed = _mm256_packus_epi16(AlphaOverWide(_mm256_unpacklo_epi8(c, zero), _mm256_unpacklo_epi8(dv, zero)),
                                              AlphaOverWide(_mm256_unpackhi_epi8(c, zero), _mm256_unpackhi_epi8(dv, zero)));
    const __m256i pixel = _mm256_blendv_epi8(mixed, c, opaque);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_blendv_epi8(dv, pixel, write));
}

// Alpha at p: alpha 0 leaves the pixel, the others lerp by alpha x p (AlphaLerpWide).
SV_WIDE void AlphaEight(uint8_t* d, __m256i c, __m256i in, __m256i pv) {
    const __m256i amask = _mm256_set1_epi32(int(0xFF000000u)), zero = _mm256_setzero_si256();
    const __m256i write = _mm256_andnot_si256(_mm256_cmpeq_epi32(_mm256_and_si256(c, amask), zero), in);
    if (_mm256_movemask_epi8(write) == 0) return;
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
    const __m256i mixed = _mm256_packus_epi16(AlphaLerpWide(_mm256_unpacklo_epi8(c, zero), _mm256_unpacklo_epi8(dv, zero), pv),
                                              AlphaLerpWide(_mm256_unpackhi_epi8(c, zero), _mm256_unpackhi_epi8(dv, zero), pv));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_blendv_epi8(dv, mixed, write));
}

// Add at p: alpha 0 leaves the pixel, the others get the added colour (AddColourWide) by the packed
// add (PackedAdd32).
SV_WIDE void AddEight(uint8_t* d, __m256i c, __m256i in, __m256i pv) {
    const __m256i amask = _mm256_set1_epi32(int(0xFF000000u)), zero = _mm256_setzero_si256();
    const __m256i write = _mm256_andnot_si256(_mm256_cmpeq_epi32(_mm256_and_si256(c, amask), zero), in);
    if (_mm256_movemask_epi8(write) == 0) return;
    const __m256i add = _mm256_packus_epi16(AddColourWide(_mm256_unpacklo_epi8(c, zero), pv),
                                            AddColourWide(_mm256_unpackhi_epi8(c, zero), pv));
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
    const __m256i sum = _mm256_add_epi32(_mm256_and_si256(dv, _mm256_set1_epi32(0xFEFEFF)),
                                         _mm256_and_si256(add, _mm256_set1_epi32(0xFEFEFF)));
    const __m256i v = _mm256_and_si256(sum, _mm256_set1_epi32(0x1010100));
    const __m256i lows = _mm256_and_si256(_mm256_or_si256(dv, add), _mm256_set1_epi32(0x10100));
    const __m256i added = _mm256_or_si256(_mm256_or_si256(_mm256_sub_epi32(v, _mm256_srli_epi32(v, 8)), lows), sum);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_blendv_epi8(dv, added, write));
}

template <uint32_t Mode>
__attribute__((target("avx2"))) void DrawRows(const RotatedRows& r, const Axis& au, const Axis& av, bool plain) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i laneDu = _mm256_mullo_epi32(lane, _mm256_set1_epi32(int(r.du)));
    const __m256i laneDv = _mm256_mullo_epi32(lane, _mm256_set1_epi32(int(r.dv)));
    const __m256i sign = _mm256_set1_epi32(INT_MIN);
    const __m256i ulim = _mm256_set1_epi32(int(r.ulim ^ 0x80000000u)), vlim = _mm256_set1_epi32(int(r.vlim ^ 0x80000000u));
    const __m256i pitch = _mm256_set1_epi32(int(r.srcPitch));
    const __m256i pv = _mm256_set1_epi16(int16_t(r.p));
    const int* src = reinterpret_cast<const int*>(r.src);
    uint32_t uRow = r.u, vRow = r.v;
    uint8_t* row = r.dst;
    for (int32_t y = 0; y < r.h; ++y, uRow += r.duRow, vRow += r.dvRow, row += r.dstPitch) {
        int32_t k0 = 0, k1 = r.w - 1;
        if (plain) {
            const double edge = double(r.w) + 4.0;
            double lo = -4.0, hi = edge;
            au.Narrow(int32_t(uRow), &lo, &hi);
            av.Narrow(int32_t(vRow), &lo, &hi);
            // A column more on each side: the bounds are estimates, the lane test decides.
            k0 = std::max(k0, int32_t(std::floor(std::clamp(lo, -4.0, edge))) - 1);
            k1 = std::min(k1, int32_t(std::ceil(std::clamp(hi, -8.0, edge))) + 1);
        }
        for (int32_t k = k0; k <= k1; k += 8) {
            // The last step of a row ends on its last column; columns done before are left out.
            const int32_t g = std::min(k, r.w - 8);
            const __m256i u = _mm256_add_epi32(_mm256_set1_epi32(int(uRow + uint32_t(g) * r.du)), laneDu);
            const __m256i v = _mm256_add_epi32(_mm256_set1_epi32(int(vRow + uint32_t(g) * r.dv)), laneDv);
            __m256i in = _mm256_and_si256(_mm256_cmpgt_epi32(ulim, _mm256_xor_si256(u, sign)),
                                          _mm256_cmpgt_epi32(vlim, _mm256_xor_si256(v, sign)));
            if (g < k) in = _mm256_and_si256(in, _mm256_cmpgt_epi32(lane, _mm256_set1_epi32(k - g - 1)));
            if (_mm256_movemask_epi8(in) == 0) continue;
            const __m256i offset = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(v, 18), pitch),
                                                    _mm256_slli_epi32(_mm256_srli_epi32(u, 18), 2));
            const __m256i c = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), src, offset, in, 1);
            uint8_t* d = row + ptrdiff_t(g) * 4;
            if constexpr (Mode == kBlendNone) StoreEight(d, c, in);
            else if constexpr (Mode == kBlendAlpha) AlphaEight(d, c, in, pv);
            else AddEight(d, c, in, pv);
        }
    }
}

}  // namespace

bool DrawRotatedAlphaRows(const RotatedRows& r) {
    if (r.w < 8 || r.h <= 0 || !HasWideVectors()) return false;
    if (r.mode != kBlendNone && r.mode != kBlendAlpha && r.mode != kBlendAdd) return false;
    if (r.mode == kBlendAlpha && (r.p == 0 || r.p >= 255)) return false;
    if (r.mode == kBlendAdd && (r.p == 0 || r.p > 255)) return false;
    // Every texel's byte offset must fit a signed 32-bit gather index.
    const int64_t height = r.vlim >> 18, width = r.ulim >> 18;
    if (r.srcPitch <= 0 || int64_t(r.srcPitch) * height > INT32_MAX || 4 * width > INT32_MAX) return false;
    const auto inverse = [](uint32_t d) { return int32_t(d) != 0 ? 1.0 / double(int32_t(d)) : 0.0; };
    const Axis au{r.u, r.duRow, r.du, r.ulim, inverse(r.du)};
    const Axis av{r.v, r.dvRow, r.dv, r.vlim, inverse(r.dv)};
    const bool plain = au.Plain(r.w, r.h) && av.Plain(r.w, r.h);
    switch (r.mode) {
    case kBlendNone: DrawRows<kBlendNone>(r, au, av, plain); break;
    case kBlendAlpha: DrawRows<kBlendAlpha>(r, au, av, plain); break;
    default: DrawRows<kBlendAdd>(r, au, av, plain); break;
    }
    return true;
}

#else

bool DrawRotatedAlphaRows(const RotatedRows&) { return false; }

#endif
