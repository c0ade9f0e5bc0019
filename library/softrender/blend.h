// BlendPixel: one destination pixel of a software blit under a blend mode fixed at compile time,
// from the colour, the product of the per-pixel weights and the draw's table rows. Every blit loop
// (unscaled, run table, stretched; triangles and rotation too) is an instance of it.
#pragma once

#include <cstdint>
#include <cstring>

#include "library/graphics/drawstate.h"
#include "library/softrender/blendtables.h"
#include "library/softrender/pixel.h"

// Pixel kinds as MEMIMG names them.
constexpr int kPix16 = 0;
constexpr int kPix32 = 1;

// The table rows of one draw, taken once before its loops.
struct PixelTables {
    const uint32_t* bright[3];  // BlendScaleTable rows of the blue, green and red brightness bytes
    const uint32_t* scaleP;     // BlendScaleTable row of p
    const int32_t* mixP;        // centre of BlendMixTable row p
    const uint8_t* mix6;        // AlphaMix6Table block of p / 4
    const uint8_t* graphMap;    // BlendGraphMap
    uint32_t p;
    uint32_t brightRgb;         // 0xRRGGBB
    bool hasBright;             // brightness is not 0xFFFFFF

    static PixelTables FromState(const DrawState& s) {
        PixelTables t;
        t.p = uint32_t(s.blendParam) & 255;
        t.brightRgb = DrawBrightnessRgb(s);
        t.hasBright = t.brightRgb != kNoBrightness;
        for (int i = 0; i < 3; ++i) t.bright[i] = BlendScaleTableRow(s.brightness[i]);
        t.scaleP = BlendScaleTableRow(t.p);
        t.mixP = BlendMixTableCentre(t.p);
        t.mix6 = AlphaMix6Block(t.p);
        t.graphMap = GetBlendGraphMap();
        return t;
    }
};

// Loop variants that depart from the general rule of a mode.
enum class PixelSpecial {
    kNone,
    kHalf,      // alpha at p = 128: half sum of whole values
    kMix6,      // 16-bit alpha through AlphaMix6Table
    kPlain255,  // p = 255 on the raw colour: plain add (32-bit) or packed subtract
    kSat255,    // p = 255 on the raw colour: packed-byte saturation on all four bytes
    kPair255,   // 16-bit p = 255 on the raw colour, a pixel done alone in the pair loops
};

inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
inline uint32_t Load16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline void Store16(uint8_t* p, uint32_t v) {
    uint16_t x = uint16_t(v);
    std::memcpy(p, &x, 2);
}

// The lerp d + floor((c - d) x w / 256) on the three colour bytes at once (red and blue share one
// multiply: each lane stays below 65536); the fourth byte of d is kept.
inline uint32_t Lerp8Pixel32(uint32_t c, uint32_t d, uint32_t w) {
    const uint32_t iw = 256 - w;
    const uint32_t rb = (((c & 0xFF00FF) * w + (d & 0xFF00FF) * iw) >> 8) & 0xFF00FF;
    const uint32_t g = (((c & 0xFF00) * w + (d & 0xFF00) * iw) >> 8) & 0xFF00;
    return (d & 0xFF000000) | rb | g;
}

// Kind: kPix16 or kPix32. Mode: kBlendNone..kBlendMul (kBlendAlpha means 0 < p < 255). NW: the
// number of weights in W besides p (blend weight, source alpha). AlphaFirst: the 16-bit add and
// subtract of a translucent run without blend image, where the alpha scales the colour before the
// brightness (W is then the alpha).
template <int Kind, uint32_t Mode, bool Bright, int NW, PixelSpecial Sp = PixelSpecial::kNone, bool AlphaFirst = false>
inline void BlendPixel(const PixelTables& t, uint8_t* dst, uint32_t c, uint32_t W) {
    static_assert(NW >= 0 && NW <= 2);
    constexpr int kShift = 8 * NW;
    if constexpr (Kind == kPix32) {
        const uint32_t d = Load32(dst);
        if constexpr (Sp == PixelSpecial::kHalf) {
            Store32(dst, HalfSum32(c, d));
            return;
        } else if constexpr (Sp == PixelSpecial::kPlain255) {
            Store32(dst, Mode == kBlendAdd ? PlainAdd32(d, c) : PackedSub32(d, c));
            return;
        } else if constexpr (Sp == PixelSpecial::kSat255) {
            Store32(dst, Mode == kBlendAdd ? SatAdd32(d, c) : SatSub32(d, c));
            return;
        } else {
            uint32_t cb = Byte(c, 0), cg = Byte(c, 1), cr = Byte(c, 2);
            if constexpr (Bright) {
                cb = t.bright[0][cb];
                cg = t.bright[1][cg];
                cr = t.bright[2][cr];
            }
            const uint32_t db = Byte(d, 0), dg = Byte(d, 1), dr = Byte(d, 2), d4 = d >> 24;
            if constexpr (Mode == kBlendNone) {
                if constexpr (NW == 0) {
                    Store32(dst, Bright ? Pack888(cr, cg, cb, d4) : c);
                } else if constexpr (NW == 1) {
                    Store32(dst, Lerp8Pixel32(Pack888(cr, cg, cb, 0), d, W));
                } else {
                    Store32(dst, Pack888(LerpChannel(cr, dr, W, kShift), LerpChannel(cg, dg, W, kShift),
                                         LerpChannel(cb, db, W, kShift), d4));
                }
            } else if constexpr (Mode == kBlendAlpha && NW == 0) {
                Store32(dst, Lerp8Pixel32(Pack888(cr, cg, cb, 0), d, t.p));
            } else if constexpr (Mode == kBlendAlpha) {
                const uint32_t k = W * t.p;
                Store32(dst, Pack888(LerpChannel(cr, dr, k, kShift + 8), LerpChannel(cg, dg, k, kShift + 8),
                                     LerpChannel(cb, db, k, kShift + 8), d4));
            } else if constexpr (Mode == kBlendAdd || Mode == kBlendSub) {
                uint32_t s;
                if constexpr (NW == 0) {
                    s = Pack888(t.scaleP[cr], t.scaleP[cg], t.scaleP[cb], 0);
                } else {
                    const uint32_t k = W * t.p;
                    s = Pack888((cr * k) >> (kShift + 8), (cg * k) >> (kShift + 8), (cb * k) >> (kShift + 8), 0);
                }
                Store32(dst, Mode == kBlendAdd ? PackedAdd32(d, s) : PackedSub32(d, s));
            } else {
                static_assert(Mode == kBlendMul);
                Store32(dst, Pack888((cr * dr * W) >> (kShift + 8), (cg * dg * W) >> (kShift + 8),
                                     (cb * db * W) >> (kShift + 8), d4));
            }
        }
    } else {
        const uint32_t d = Load16(dst);
        if constexpr (Sp == PixelSpecial::kHalf) {
            Store16(dst, HalfSum565(c, d));
            return;
        } else if constexpr (Sp == PixelSpecial::kPair255) {
            Store16(dst, Mode == kBlendAdd ? SingleAdd565(d, c) : PackedSub565(d, c));
            return;
        } else if constexpr (Sp == PixelSpecial::kPlain255) {
            static_assert(Mode == kBlendSub);
            Store16(dst, PackedSub565(d, c));
            return;
        } else {
            uint32_t cr = Red565(c), cg = Green565(c), cb = Blue565(c);
            const uint32_t dr = Red565(d), dg = Green565(d), db = Blue565(d);
            if constexpr (AlphaFirst) {
                // Alpha, then brightness, then p: only in the 16-bit translucent add and subtract.
                cr = (cr * W) >> 8;
                cg = (cg * W) >> 8;
                cb = (cb * W) >> 8;
            }
            if constexpr (Bright) {
                cb = t.bright[0][cb];
                cg = t.bright[1][cg];
                cr = t.bright[2][cr];
            }
            if constexpr (Mode == kBlendNone) {
                if constexpr (NW == 0) {
                    Store16(dst, Bright ? Pack565(cr, cg, cb) : c);
                } else {
                    Store16(dst, Pack565(LerpChannel(cr, dr, W, kShift), LerpChannel(cg, dg, W, kShift),
                                         LerpChannel(cb, db, W, kShift)));
                }
            } else if constexpr (Mode == kBlendAlpha) {
                if constexpr (Sp == PixelSpecial::kMix6) {
                    Store16(dst, Pack565(t.mix6[cr * 64 + dr], t.mix6[cg * 64 + dg], t.mix6[cb * 64 + db]));
                } else if constexpr (NW == 0) {
                    Store16(dst, Pack565(dr + t.mixP[int(cr) - int(dr)], dg + t.mixP[int(cg) - int(dg)],
                                         db + t.mixP[int(cb) - int(db)]));
                } else {
                    const uint32_t k = W * t.p;
                    Store16(dst, Pack565(LerpChannel(cr, dr, k, kShift + 8), LerpChannel(cg, dg, k, kShift + 8),
                                         LerpChannel(cb, db, k, kShift + 8)));
                }
            } else if constexpr (Mode == kBlendAdd || Mode == kBlendSub) {
                if constexpr (NW > 0 && !AlphaFirst) {
                    cr = (cr * W) >> kShift;
                    cg = (cg * W) >> kShift;
                    cb = (cb * W) >> kShift;
                }
                const uint32_t s = Pack565(t.scaleP[cr], t.scaleP[cg], t.scaleP[cb]);
                Store16(dst, Mode == kBlendAdd ? PackedAdd565(d, s) : PackedSub565(d, s));
            } else {
                static_assert(Mode == kBlendMul);
                Store16(dst, Pack565((cr * dr * W) >> (kShift + 5), (cg * dg * W) >> (kShift + 6),
                                     (cb * db * W) >> (kShift + 5)));
            }
        }
    }
}
