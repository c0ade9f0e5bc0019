// The textured span shared by the triangle and the rotated blit: one row of destination pixels that
// steps a 14.18 source position, tests it against the source, fetches the nearest texel and runs
// the pixel body of the draw's case, fixed at compile time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "library/graphics/colordata.h"
#include "library/graphics/memimg.h"
#include "library/softrender/blitloops.h"
#include "library/softrender/simd.h"

// 14.18 fixed point: one pixel.
constexpr int kFixShift = 18;
constexpr int32_t kFixOne = 1 << kFixShift;

// px(): the whole pixel of a 14.18 value, by a division that truncates toward zero.
inline int32_t FixToPixel(uint32_t v) { return int32_t(v) / kFixOne; }

// What a span reads, settled once per draw.
struct TexSource {
    const uint8_t* pixels;
    ptrdiff_t pitch;
    const uint8_t* blend;  // blend image pixels, or null
    ptrdiff_t blendPitch;
    const uint8_t* palette;
    uint32_t key;   // the transparent value, compared with the stored texel
    uint32_t ulim;  // width << 18 and height << 18, compared as unsigned
    uint32_t vlim;
    PixelTables t;
};

// One destination pixel from the texel at (u >> 18, v >> 18), which must lie inside the source.
// An alpha source has no colour key but the alpha rules of the blits.
template <int Kind, int Src, uint32_t Mode, bool Bright, bool Blend, bool Trans>
inline void TexPixel(const TexSource& s, uint8_t* d, uint32_t u, uint32_t v) {
    using S = SrcPix<Kind, Src>;
    constexpr int nw = Blend ? 1 : 0;
    const uint32_t tx = u >> kFixShift, ty = v >> kFixShift;
    const uint32_t raw = S::Raw(s.pixels + ptrdiff_t(ty) * s.pitch + ptrdiff_t(tx) * S::kBpp);
    uint32_t w = 1;
    if constexpr (Blend) w = s.t.graphMap[s.blend[ptrdiff_t(ty) * s.blendPitch + tx]];
    const uint32_t c = S::Colour(raw, s.palette);
    if constexpr (Src == kSrcAlpha) {
        AlphaSourcePixel<Kind, Mode, Bright, Blend, Trans>(s.t, d, c, S::Alpha(raw), w);
    } else {
        if constexpr (Trans)
            if (raw == s.key) return;
        BlendPixel<Kind, Mode, Bright, nw>(s.t, d, c, w);
    }
}

// n pixels, every source position tested as one unsigned comparison per axis.
template <int Kind, int Src, uint32_t Mode, bool Bright, bool Blend, bool Trans>
inline void TexRunTested(const TexSource& src, uint8_t* d, uint32_t u, uint32_t v, uint32_t du, uint32_t dv, int n) {
    const TexSource s = src;  // a local copy: the pixel stores cannot alias it, so it stays in registers
    for (; n > 0; --n, d += kDstBpp<Kind>, u += du, v += dv)
        if (u < s.ulim && v < s.vlim) TexPixel<Kind, Src, Mode, Bright, Blend, Trans>(s, d, u, v);
}

// n pixels known to read inside the source.
template <int Kind, int Src, uint32_t Mode, bool Bright, bool Blend, bool Trans>
inline void TexRun(const TexSource& src, uint8_t* d, uint32_t u, uint32_t v, uint32_t du, uint32_t dv, int n) {
    using S = SrcPix<Kind, Src>;
    const TexSource s = src;  // a local copy: the pixel stores cannot alias it, so it stays in registers
    // The alpha store under the transparency flag (every sprite): 32-bit texels gathered four at a
    // time into the vector kernel of the unscaled blit, which follows the same rules; 16-bit ones
    // gathered into a row for its vector span.
    if constexpr (Src == kSrcAlpha && Mode == kBlendNone && !Bright && !Blend && Trans) {
        auto texel = [&](uint32_t tu, uint32_t tv) {
            return s.pixels + ptrdiff_t(tv >> kFixShift) * s.pitch + ptrdiff_t(tu >> kFixShift) * 4;
        };
#if defined(__SSE2__)
        if constexpr (Kind == kPix32) {
            for (; n >= 4; n -= 4, d += 16, u += 4 * du, v += 4 * dv) {
                const __m128i c = _mm_set_epi32(int(Load32(texel(u + 3 * du, v + 3 * dv))), int(Load32(texel(u + 2 * du, v + 2 * dv))),
                                                int(Load32(texel(u + du, v + dv))), int(Load32(texel(u, v))));
                StoreAlpha4x32(d, c);
            }
            for (; n > 0; --n, d += 4, u += du, v += dv) TexPixel<Kind, Src, Mode, Bright, Blend, Trans>(s, d, u, v);
            return;
        }
#endif
        constexpr int kChunk = 64;
        uint8_t row[kChunk * 4];
        while (n > 0) {
            const int m = n < kChunk ? n : kChunk;
            for (int k = 0; k < m; ++k, u += du, v += dv) std::memcpy(row + 4 * k, texel(u, v), 4);
            if constexpr (Kind == kPix32) StoreAlphaSpan32(d, row, m);
            else StoreAlphaSpan16(d, row, m);
            d += ptrdiff_t(m) * kDstBpp<Kind>;
            n -= m;
        }
        return;
    }
    // A store of whole pixels at one texel per pixel along a row is a row copy.
    if constexpr (Src == kSrcDir && Mode == kBlendNone && !Bright && !Blend && !Trans) {
        if (du == uint32_t(kFixOne) && dv == 0) {
            std::memcpy(d, s.pixels + ptrdiff_t(v >> kFixShift) * s.pitch + ptrdiff_t(u >> kFixShift) * S::kBpp,
                        size_t(n) * S::kBpp);
            return;
        }
    }
    for (; n > 0; --n, d += kDstBpp<Kind>, u += du, v += dv) TexPixel<Kind, Src, Mode, Bright, Blend, Trans>(s, d, u, v);
}

// A column step of a draw with its reciprocal, taken once per draw for the span range estimates.
struct SpanStep {
    uint32_t d;
    double inv;  // 1 / d as a signed value; 0 when d is 0
};
inline SpanStep MakeSpanStep(uint32_t d) { return {d, int32_t(d) != 0 ? 1.0 / double(int32_t(d)) : 0.0}; }

// floor(num / den) for den > 0, from a floating estimate corrected exactly.
inline int64_t FloorDiv(int64_t num, int64_t den, double inv) {
    int64_t q = int64_t(double(num) * inv);
    while (q * den > num) --q;
    while ((q + 1) * den <= num) ++q;
    return q;
}

// The steps k in [0, n) at which the wrapping position p + k x step passes the unsigned test
// p < lim, as [*k0, *k1] (empty when *k0 > *k1). False when the position may wrap within the span
// or lim exceeds 2^31: there the set need not be one interval and the caller tests every pixel.
__attribute__((always_inline)) inline bool StepsInRange(uint32_t p, const SpanStep& step, uint32_t lim, int n,
                                                        int* k0, int* k1) {
    if (lim > 0x80000000u) return false;
    const int64_t p0 = int32_t(p), d = int32_t(step.d), hi = int64_t(lim) - 1;
    const int64_t pend = p0 + int64_t(n - 1) * d;
    if (pend < INT32_MIN || pend > INT32_MAX) return false;
    const bool in0 = p0 >= 0 && p0 <= hi, inEnd = pend >= 0 && pend <= hi;
    if (in0 && inEnd) {  // the positions are monotone, so the whole span is inside
        *k0 = 0;
        *k1 = n - 1;
        return true;
    }
    if ((p0 < 0 && pend < 0) || (p0 > hi && pend > hi) || d == 0) {
        *k0 = 0;
        *k1 = -1;
        return true;
    }
    // 0 <= p0 + k d <= hi: for d > 0, k from ceil(-p0 / d) to floor((hi - p0) / d); for d < 0 the
    // same with the signs of d and of the bounds turned.
    int64_t lo, up;
    if (d > 0) {
        lo = -FloorDiv(p0, d, step.inv);
        up = FloorDiv(hi - p0, d, step.inv);
    } else {
        lo = -FloorDiv(hi - p0, -d, -step.inv);
        up = FloorDiv(p0, -d, -step.inv);
    }
    *k0 = int(lo < 0 ? 0 : lo);
    *k1 = int(up > n - 1 ? n - 1 : up);
    return true;
}

// One span of n destination pixels from d, source position (u, v) at its first pixel.
template <int Kind, int Src, uint32_t Mode, bool Bright, bool Blend, bool Trans>
inline void TexSpan(const TexSource& s, uint8_t* d, uint32_t u, uint32_t v, const SpanStep& du, const SpanStep& dv,
                    int n) {
    int a0, a1, b0, b1;
    if (!StepsInRange(v, dv, s.vlim, n, &b0, &b1)) {
        TexRunTested<Kind, Src, Mode, Bright, Blend, Trans>(s, d, u, v, du.d, dv.d, n);
        return;
    }
    if (b0 > b1) return;  // the whole row above or below the source
    if (!StepsInRange(u, du, s.ulim, n, &a0, &a1)) {
        TexRunTested<Kind, Src, Mode, Bright, Blend, Trans>(s, d, u, v, du.d, dv.d, n);
        return;
    }
    const int k0 = a0 > b0 ? a0 : b0, k1 = a1 < b1 ? a1 : b1;
    if (k0 > k1) return;
    TexRun<Kind, Src, Mode, Bright, Blend, Trans>(s, d + ptrdiff_t(k0) * kDstBpp<Kind>, u + uint32_t(k0) * du.d,
                                                  v + uint32_t(k0) * dv.d, du.d, dv.d, k1 - k0 + 1);
}

// Sets up the source side of a span from the images and the draw state; false when the blend image
// is narrower or lower than the source, or not one byte per pixel (nothing is drawn then).
inline bool PrepareTexSource(TexSource* s, const MEMIMG* src, const MEMIMG* blend, const DrawState& st) {
    if (blend && (blend->width < src->width || blend->height < src->height ||
                  (blend->colorData && blend->colorData->pixelBytes != 1)))
        return false;
    s->pixels = src->pixels;
    s->pitch = src->pitch;
    s->blend = blend ? blend->pixels : nullptr;
    s->blendPitch = blend ? blend->pitch : 0;
    s->palette = src->palette;
    s->key = src->transColor;
    s->ulim = uint32_t(src->width) << kFixShift;
    s->vlim = uint32_t(src->height) << kFixShift;
    s->t = PixelTables::FromState(st);
    return true;
}

// Calls f(kind, source variant, mode, brightness, blend image, transparency) with each as a
// compile-time constant, choosing the loop of one draw.
template <class F>
inline void WithTexCase(int kind, int variant, int mode, bool bright, bool blend, bool trans, F&& f) {
    WithKindSrc(kind, variant, [&](auto K, auto S) {
        WithMode(uint32_t(mode), [&](auto M) {
            WithBool(bright, [&](auto B) {
                WithBool(blend, [&](auto BL) { WithBool(trans, [&](auto T) { f(K, S, M, B, BL, T); }); });
            });
        });
    });
}

// The draw area as the primitives clip to it: the draw state's area, kept within the destination
// image (the mask image of direct mode may be smaller than the draw target).
inline void DrawAreaWithin(const MEMIMG* dst, const DrawState& st, int32_t area[4]) {
    const int32_t whole[4] = {0, 0, dst->width, dst->height};
    for (int i = 0; i < 4; ++i) area[i] = st.drawArea[i];
    ClipRectUnlocked(area, whole);
}
