// ConvertPixelFormatBlt: copies a rectangle between two images of any two ColorData formats.
#pragma once

#include <cstdint>

#include "library/graphics/colordata.h"

// Left, top, right, bottom; right and bottom exclusive.
struct ImageRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// Returns 0; the 8-bit to 8-bit copy returns the largest value it copied. No clipping: the rectangle
// and the destination position must lie inside both images. A rectangle with right <= left or
// bottom <= top copies nothing.
int ConvertPixelFormatBlt(void* dstPixels, int dstPitch, const ColorData* dstFormat, const void* srcPixels,
                          int srcPitch, const ColorData* srcFormat, const void* alphaPixels, int alphaPitch,
                          const ColorData* alphaFormat, int dstX, int dstY, const ImageRect* srcRect,
                          int mirror, int keyToAlpha, uint32_t keyColor, int dither, int alphaOnly,
                          int alphaFromRed, int transparentCopy);

// The same conversion with every case after the 8-bit and same-format copies done by the per-pixel
// path that defines the results; the faster loops must match it byte for byte.
int ConvertPixelFormatBltGeneral(void* dstPixels, int dstPitch, const ColorData* dstFormat,
                                 const void* srcPixels, int srcPitch, const ColorData* srcFormat,
                                 const void* alphaPixels, int alphaPitch, const ColorData* alphaFormat,
                                 int dstX, int dstY, const ImageRect* srcRect, int mirror, int keyToAlpha,
                                 uint32_t keyColor, int dither, int alphaOnly, int alphaFromRed,
                                 int transparentCopy);
