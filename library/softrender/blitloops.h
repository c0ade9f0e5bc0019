// The source readers and the loop templates of the unscaled blit (per pixel, 16-bit pairs, run
// table) and the helpers that turn a draw's settings into template arguments once per draw.
#pragma once

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <type_traits>

#include "library/softrender/blend.h"
#include "library/softrender/simd.h"

// Source variants within a kind.
constexpr int kSrcPal = 0;    // one index byte per pixel
constexpr int kSrcDir = 1;    // direct colour
constexpr int kSrcAlpha = 2;  // direct colour with alpha (4 bytes per pixel in both kinds)

template <int Kind, int Src>
struct SrcPix {
    static constexpr int kBpp = Src == kSrcPal ? 1 : (Kind == kPix32 || Src == kSrcAlpha) ? 4 : 2;
    // The stored value: what transparency compares.
    static uint32_t Raw(const uint8_t* s) {
        if constexpr (kBpp == 1) return *s;
        else if constexpr (kBpp == 2) return Load16(s);
        else return Load32(s);
    }
    static uint32_t Colour(uint32_t raw, const uint8_t* palette) {
        if constexpr (Src == kSrcPal) return Kind == kPix32 ? Load32(palette + 4 * raw) : Load16(palette + 2 * raw);
        else if constexpr (Src == kSrcAlpha && Kind == kPix16) return raw & 0xFFFF;
        else return raw;
    }
    static uint32_t Alpha(uint32_t raw) { return Kind == kPix32 ? raw >> 24 : (raw >> 16) & 255; }
};

template <int Kind>
constexpr int kDstBpp = Kind == kPix32 ? 4 : 2;

// Everything an unscaled loop needs, settled before it runs.
struct BlitRun {
    uint8_t* dst;
    int dstSkip;  // bytes added at the end of each row
    const uint8_t* src;
    int srcSkip;
    const uint8_t* blend;
    int blendSkip;
    int w, h;
    uint32_t key;  // transparent value as the selected loop compares it
    const uint8_t* palette;
    const uint8_t* runTable;
    PixelTables t;
};

// Copies a short run of whole pixels in 16-byte moves: runs are at most 64 pixels, where a string
// move costs more to start than it saves.
inline void CopyRun(uint8_t* d, const uint8_t* s, size_t bytes) {
    size_t i = 0;
    for (; i + 16 <= bytes; i += 16) std::memcpy(d + i, s + i, 16);
    for (; i + 4 <= bytes; i += 4) std::memcpy(d + i, s + i, 4);
    if (i < bytes) std::memcpy(d + i, s + i, 2);
}

// One pixel of a source with alpha under the transparency rules: with the flag, alpha 0 skips and
// alpha 255 leaves alpha out of the weights; without it alpha always weighs.
template <int Kind, uint32_t Mode, bool Bright, bool Blend, bool Trans, bool AlphaFirst = false>
inline void AlphaSourcePixel(const PixelTables& t, uint8_t* d, uint32_t c, uint32_t a, uint32_t w) {
    constexpr int nw = Blend ? 1 : 0;
    if constexpr (Trans) {
        if (a == 0) return;
        if (a == 255) {
            BlendPixel<Kind, Mode, Bright, nw>(t, d, c, w);
            return;
        }
    }
    BlendPixel<Kind, Mode, Bright, nw + 1, PixelSpecial::kNone, AlphaFirst>(t, d, c, AlphaFirst ? a : w * a);
}

// The 32-bit alpha-source draws of the alpha and add modes without brightness or blend image
// have a vector span form.
template <int Kind, int Src, uint32_t Mode, bool Bright, bool Blend>
constexpr bool kAlphaVectorSpans =
    Kind == kPix32 && Src == kSrcAlpha && (Mode == kBlendAlpha || Mode == kBlendAdd) && !Bright && !Blend;

// n pixels of such a draw under the alpha rules: vector groups, then single pixels.
template <uint32_t Mode>
void AlphaSourceSpan32(const PixelTables& t, uint8_t* d, const uint8_t* s, int n) {
    int i = Mode == kBlendAlpha ? AlphaSpan32(d, s, n, t.p) : AddSpan32(d, s, n, t.p);
    for (; i < n; ++i) {
        const uint32_t c = Load32(s + 4 * i);
        AlphaSourcePixel<kPix32, Mode, false, false, true>(t, d + 4 * i, c, c >> 24, 1);
    }
}

// Per-pixel loop of the unscaled blit. AlphaIgnored: the store without blend image, brightness and
// transparency copies an alpha source's colour whole.
template <int Kind, int Src, uint32_t Mode, bool Bright, bool Blend, bool Trans, PixelSpecial Sp>
void UnscaledLoop(const BlitRun& r) {
    using S = SrcPix<Kind, Src>;
    constexpr int db = kDstBpp<Kind>;
    constexpr bool alphaIgnored = Src == kSrcAlpha && Mode == kBlendNone && !Bright && !Blend && !Trans;
    if constexpr (Src == kSrcAlpha && Mode == kBlendNone && !Bright && !Blend && Trans) {
        uint8_t* d = r.dst;
        const uint8_t* s = r.src;
        for (int y = 0; y < r.h; ++y, d += r.w * db + r.dstSkip, s += r.w * 4 + r.srcSkip) {
            if constexpr (Kind == kPix32) StoreAlphaSpan32(d, s, r.w);
            else StoreAlphaSpan16(d, s, r.w);
        }
        return;
    }
    if constexpr (kAlphaVectorSpans<Kind, Src, Mode, Bright, Blend> && Trans) {
        uint8_t* d = r.dst;
        const uint8_t* s = r.src;
        for (int y = 0; y < r.h; ++y, d += r.w * db + r.dstSkip, s += r.w * 4 + r.srcSkip)
            AlphaSourceSpan32<Mode>(r.t, d, s, r.w);
        return;
    }
    uint8_t* d = r.dst;
    const uint8_t* s = r.src;
    const uint8_t* b = r.blend;
    for (int y = 0; y < r.h; ++y) {
        for (int x = 0; x < r.w; ++x, d += db, s += S::kBpp) {
            const uint32_t raw = S::Raw(s);
            uint32_t w = 1;
            if constexpr (Blend) w = r.t.graphMap[*b++];
            const uint32_t c = S::Colour(raw, r.palette);
            if constexpr (Src == kSrcAlpha && !alphaIgnored) {
                AlphaSourcePixel<Kind, Mode, Bright, Blend, Trans>(r.t, d, c, S::Alpha(raw), w);
            } else {
                if constexpr (Trans && Src != kSrcAlpha)
                    if (raw == r.key) continue;
                BlendPixel<Kind, Mode, Bright, Blend ? 1 : 0, Sp>(r.t, d, c, w);
            }
        }
        d += r.dstSkip;
        s += r.srcSkip;
        if constexpr (Blend) b += r.blendSkip;
    }
}

// Plain store of a direct source without transparency: whole rows.
template <int Kind>
void CopyRowsLoop(const BlitRun& r) {
    const size_t bytes = size_t(r.w) * kDstBpp<Kind>;
    uint8_t* d = r.dst;
    const uint8_t* s = r.src;
    for (int y = 0; y < r.h; ++y) {
        std::memcpy(d, s, bytes);
        d += bytes + r.dstSkip;
        s += bytes + r.srcSkip;
    }
}

// 16-bit add and subtract at p = 255 on raw colours, two pixels per word from the row's first
// drawn pixel; a pixel whose partner is transparent, or the odd last one, is done alone.
template <int Src, uint32_t Mode, bool Trans>
void PairLoop(const BlitRun& r) {
    using S = SrcPix<kPix16, Src>;
    constexpr auto single = [](const PixelTables& t, uint8_t* d, uint32_t c) {
        BlendPixel<kPix16, Mode, false, 0, PixelSpecial::kPair255>(t, d, c, 1);
    };
    uint8_t* d = r.dst;
    const uint8_t* s = r.src;
    for (int y = 0; y < r.h; ++y) {
        int x = 0;
        for (; x + 1 < r.w; x += 2, d += 4, s += 2 * S::kBpp) {
            const uint32_t raw0 = S::Raw(s), raw1 = S::Raw(s + S::kBpp);
            const bool skip0 = Trans && raw0 == r.key, skip1 = Trans && raw1 == r.key;
            const uint32_t c0 = S::Colour(raw0, r.palette), c1 = S::Colour(raw1, r.palette);
            if (!skip0 && !skip1) {
                const uint32_t dd = Load32(d), cc = c0 | c1 << 16;
                Store32(d, Mode == kBlendAdd ? PairAdd565(dd, cc) : PairSub565(dd, cc));
            } else if (!skip0) {
                single(r.t, d, c0);
            } else if (!skip1) {
                single(r.t, d + 2, c1);
            }
        }
        if (x < r.w) {
            const uint32_t raw = S::Raw(s);
            if (!(Trans && raw == r.key)) single(r.t, d, S::Colour(raw, r.palette));
            d += 2;
            s += S::kBpp;
        }
        d += r.dstSkip;
        s += r.srcSkip;
    }
}

// The whole-image run-table walk: skip runs are stepped over, opaque runs drawn without alpha, and
// translucent runs of an alpha source weighted by each pixel's alpha.
template <int Kind, int Src, uint32_t Mode, bool Bright, bool Blend>
void RunTableLoop(const BlitRun& r) {
    using S = SrcPix<Kind, Src>;
    constexpr int db = kDstBpp<Kind>;
    constexpr int nw = Blend ? 1 : 0;
    constexpr bool copyRuns = Mode == kBlendNone && !Bright && !Blend && Src != kSrcPal && S::kBpp == db;
    constexpr bool alphaFirst = Kind == kPix16 && (Mode == kBlendAdd || Mode == kBlendSub) && !Blend;
    const uint8_t* code = r.runTable;
    uint8_t* d = r.dst;
    const uint8_t* s = r.src;
    const uint8_t* b = r.blend;
    if constexpr (Src == kSrcAlpha && Mode == kBlendNone && !Bright && !Blend) {
        // The runs classify exactly as the alpha rules do, and the vector store skips transparent
        // groups as cheaply as the runs would: the per-pixel form gives the same bytes faster.
        UnscaledLoop<Kind, Src, Mode, false, false, true, PixelSpecial::kNone>(r);
        return;
    }
    if constexpr (kAlphaVectorSpans<Kind, Src, Mode, Bright, Blend>) {
        // Skip runs are stepped over; the drawn runs between them (classified by alpha as the
        // rules are) go to the vector span whole.
        for (int y = 0; y < r.h; ++y) {
            int x = 0, start = 0;
            for (;;) {
                const uint32_t cd = *code++;
                const uint32_t type = cd >> 6;
                if ((type == 0 || type == 3) && x > start)
                    AlphaSourceSpan32<Mode>(r.t, d + 4 * start, s + 4 * start, x - start);
                if (type == 3) break;
                x += int(cd & 63) + 1;
                if (type == 0) start = x;
            }
            d += 4 * x + r.dstSkip;
            s += 4 * x + r.srcSkip;
        }
        return;
    }
    for (int y = 0; y < r.h; ++y) {
        for (;;) {
            const uint32_t cd = *code++;
            const uint32_t type = cd >> 6;
            if (type == 3) break;
            const int n = int(cd & 63) + 1;
            if (type == 0) {
                d += n * db;
                s += n * S::kBpp;
                if constexpr (Blend) b += n;
                continue;
            }
            if (Src == kSrcAlpha && type == 2) {
                for (int i = 0; i < n; ++i, d += db, s += S::kBpp) {
                    const uint32_t raw = S::Raw(s);
                    uint32_t w = 1;
                    if constexpr (Blend) w = r.t.graphMap[*b++];
                    const uint32_t a = S::Alpha(raw);
                    BlendPixel<Kind, Mode, Bright, nw + 1, PixelSpecial::kNone, alphaFirst>(
                        r.t, d, S::Colour(raw, r.palette), alphaFirst ? a : w * a);
                }
            } else if constexpr (copyRuns) {
                CopyRun(d, s, size_t(n) * db);
                d += n * db;
                s += n * S::kBpp;
            } else {
                for (int i = 0; i < n; ++i, d += db, s += S::kBpp) {
                    uint32_t w = 1;
                    if constexpr (Blend) w = r.t.graphMap[*b++];
                    BlendPixel<Kind, Mode, Bright, nw>(r.t, d, S::Colour(S::Raw(s), r.palette), w);
                }
            }
        }
        d += r.dstSkip;
        s += r.srcSkip;
        if constexpr (Blend) b += r.blendSkip;
    }
}

// ---- turning settings into template arguments, once per draw ----
template <class F>
inline void WithBool(bool v, F&& f) {
    if (v) f(std::true_type{});
    else f(std::false_type{});
}
template <uint32_t M>
using ModeC = std::integral_constant<uint32_t, M>;
// mode must be 0..4.
template <class F>
inline void WithMode(uint32_t mode, F&& f) {
    switch (mode) {
    case kBlendNone: f(ModeC<kBlendNone>{}); break;
    case kBlendAlpha: f(ModeC<kBlendAlpha>{}); break;
    case kBlendAdd: f(ModeC<kBlendAdd>{}); break;
    case kBlendSub: f(ModeC<kBlendSub>{}); break;
    default: f(ModeC<kBlendMul>{}); break;
    }
}
template <int V>
using IntC = std::integral_constant<int, V>;
// kind 0/1 and src kSrcPal/kSrcDir/kSrcAlpha.
template <class F>
inline void WithKindSrc(int kind, int src, F&& f) {
    if (kind == kPix32) {
        if (src == kSrcPal) f(IntC<kPix32>{}, IntC<kSrcPal>{});
        else if (src == kSrcDir) f(IntC<kPix32>{}, IntC<kSrcDir>{});
        else f(IntC<kPix32>{}, IntC<kSrcAlpha>{});
    } else {
        if (src == kSrcPal) f(IntC<kPix16>{}, IntC<kSrcPal>{});
        else if (src == kSrcDir) f(IntC<kPix16>{}, IntC<kSrcDir>{});
        else f(IntC<kPix16>{}, IntC<kSrcAlpha>{});
    }
}

// The effective mode of a draw (alpha at 255 is store), or -1 when the draw draws nothing:
// modes above 4, and p = 0 in alpha, add and subtract. Every draw of every source kind takes this
// rule: a subtract of nothing run through the packed operation would only disturb low bits.
inline int EffectiveBlendMode(uint32_t mode, uint32_t p) {
    if (mode > kBlendMul) return -1;
    if ((mode == kBlendAlpha || mode == kBlendAdd || mode == kBlendSub) && p == 0) return -1;
    if (mode == kBlendAlpha && p == 255) return int(kBlendNone);
    return int(mode);
}

// The source variant of an image.
inline int SourceVariant(int usePalette, int useAlpha) {
    return usePalette == 1 ? kSrcPal : (useAlpha == 1 ? kSrcAlpha : kSrcDir);
}
