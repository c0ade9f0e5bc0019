// The rotated blit's rows for the commonest sprite draw, eight pixels a step: a 32-bit source with
// alpha under the transparency flag onto a 32-bit destination, stored, alpha-blended or added,
// without brightness or blend image. Same bytes as the per-pixel span.
#pragma once

#include <cstddef>
#include <cstdint>

struct RotatedRows {
    uint8_t* dst;  // the first pixel of the first row
    ptrdiff_t dstPitch;
    int32_t w, h;             // pixels per row, rows
    uint32_t u, v;            // source position (14.18) of the first pixel
    uint32_t duRow, dvRow;    // added per row
    uint32_t du, dv;          // added per pixel
    const uint8_t* src;
    ptrdiff_t srcPitch;
    uint32_t ulim, vlim;      // source width and height << 18, compared as unsigned
    uint32_t mode;            // kBlendNone, kBlendAlpha (0 < p < 255) or kBlendAdd (0 < p)
    uint32_t p;
};

// Draws the rows and returns true; returns false without drawing where the processor lacks 256-bit
// integer vectors or the images do not suit (rows narrower than eight pixels, a source whose byte
// offsets do not fit 31 bits).
bool DrawRotatedAlphaRows(const RotatedRows& r);
