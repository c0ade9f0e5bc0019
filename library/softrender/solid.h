// One pixel of a single-colour draw (fills and lines): the colour is brightened in the shift form
// and, for add and subtract, scaled once per draw; each pixel then takes the mode's rule.
#pragma once

#include <cstdint>

#include "library/softrender/blend.h"

struct SolidColour {
    uint32_t c;          // the colour after brightness, in the image's format
    uint32_t s;          // add and subtract: the colour scaled through row p
    uint32_t p;
    const int32_t* mixP; // centre of BlendMixTable row p
};

// The effective mode (alpha at 255 is store) for a kind 0 or 1 image, or -1 when the draw draws
// nothing; fills *out.
inline int PrepareSolidColour(int kind, const DrawState& st, uint32_t colour, SolidColour* out) {
    const uint32_t bright = DrawBrightnessRgb(st);
    if (bright != kNoBrightness) colour = kind == kPix32 ? BrightShift32(colour, bright) : BrightShift565(colour, bright);
    out->c = colour;
    out->p = uint32_t(st.blendParam) & 255;
    out->mixP = BlendMixTableCentre(out->p);
    const uint32_t* row = BlendScaleTableRow(out->p);
    out->s = kind == kPix32 ? Pack888(row[Byte(colour, 2)], row[Byte(colour, 1)], row[Byte(colour, 0)], 0)
                            : Pack565(row[Red565(colour)], row[Green565(colour)], row[Blue565(colour)]);
    if (st.blendMode > kBlendMul) return -1;
    if (st.blendMode != kBlendNone && st.blendMode != kBlendMul && out->p == 0) return -1;
    if (st.blendMode == kBlendAlpha && out->p == 255) return int(kBlendNone);
    return int(st.blendMode);
}

template <int Kind, uint32_t Mode>
inline void SolidPixel(const SolidColour& k, uint8_t* dst) {
    if constexpr (Kind == kPix32) {
        if constexpr (Mode == kBlendNone) {
            Store32(dst, k.c);
        } else {
            const uint32_t d = Load32(dst);
            if constexpr (Mode == kBlendAlpha) Store32(dst, Lerp8Pixel32(k.c, d, k.p));
            else if constexpr (Mode == kBlendAdd) Store32(dst, PackedAdd32(d, k.s));
            else if constexpr (Mode == kBlendSub) Store32(dst, PackedSub32(d, k.s));
            else
                Store32(dst, Pack888((Byte(d, 2) * Byte(k.c, 2)) >> 8, (Byte(d, 1) * Byte(k.c, 1)) >> 8,
                                     (Byte(d, 0) * Byte(k.c, 0)) >> 8, d >> 24));
        }
    } else {
        if constexpr (Mode == kBlendNone) {
            Store16(dst, k.c);
        } else {
            const uint32_t d = Load16(dst);
            const uint32_t dr = Red565(d), dg = Green565(d), db = Blue565(d);
            const uint32_t cr = Red565(k.c), cg = Green565(k.c), cb = Blue565(k.c);
            if constexpr (Mode == kBlendAlpha)
                Store16(dst, Pack565(dr + k.mixP[int(cr) - int(dr)], dg + k.mixP[int(cg) - int(dg)],
                                     db + k.mixP[int(cb) - int(db)]));
            else if constexpr (Mode == kBlendAdd) Store16(dst, PackedAdd565(d, k.s));
            else if constexpr (Mode == kBlendSub) Store16(dst, PackedSub565(d, k.s));
            else Store16(dst, Pack565((dr * cr) >> 5, (dg * cg) >> 6, (db * cb) >> 5));
        }
    }
}
