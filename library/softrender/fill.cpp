// FillRectMemImg: filled rectangles under the blend mode, clipped by the draw area.
#include <algorithm>
#include <cstddef>

#include "library/graphics/colordata.h"
#include "library/graphics/memimg.h"
#include "library/softrender/blitloops.h"
#include "library/softrender/simd.h"
#include "library/softrender/softrender.h"
#include "library/softrender/solid.h"

namespace {

// Fills h rows of w pixels, stepping row by pitch, with one store form per kind and mode fixed at
// compile time.
template <int Kind, uint32_t Mode>
void FillRows(uint8_t* row, int pitch, int w, int h, const SolidColour& k) {
    constexpr int bpp = kDstBpp<Kind>;
    for (int y = 0; y < h; ++y, row += pitch) {
        if constexpr (Mode == kBlendNone && Kind == kPix32) {
            uint8_t* d = row;
            for (int x = 0; x < w; ++x, d += 4) Store32(d, k.c);
        } else if constexpr (Mode == kBlendAlpha && Kind == kPix32) {
            // The 32-bit alpha fill mixes the whole row as one vector span, weighted by k.p.
            FillLerpSpan32(row, w, k.c, k.p);
        } else if constexpr (Mode == kBlendNone) {
            // Two pixels per 32-bit store, then the odd last one.
            const uint32_t pair = k.c | k.c << 16;
            uint8_t* d = row;
            for (int x = 0; x < w / 2; ++x, d += 4) Store32(d, pair);
            // After w / 2 pair stores, d points at the last pixel; w = 5 writes 4 pixels in two
            // stores, then one 16-bit store.
            if (w & 1) Store16(d, k.c);
        } else {
            uint8_t* d = row;
            // Remaining modes go through SolidPixel one pixel at a time.
            for (int x = 0; x < w; ++x, d += bpp) SolidPixel<Kind, Mode>(k, d);
        }
    }
}

}  // namespace

void FillRectMemImg(MEMIMG* img, const int32_t* rect, uint32_t colour) {
    if (img->usePalette == 1 || img->useAlpha == 1) return;
    // Without a rectangle the whole image is filled. The given corners may come in any order, so
    // {10, 5, 2, 8} becomes {2, 5, 10, 8}.
    int32_t rc[4] = {0, 0, img->width, img->height};
    if (rect) {
        rc[0] = std::min(rect[0], rect[2]);
        rc[2] = std::max(rect[0], rect[2]);
        rc[1] = std::min(rect[1], rect[3]);
        rc[3] = std::max(rect[1], rect[3]);
    }
    const DrawState& st = GetDrawState();
    ClipRectUnlocked(rc, st.drawArea);
    const int w = rc[2] - rc[0], h = rc[3] - rc[1];
    if (w <= 0 || h <= 0) return;
    if (img->kind != kPix16 && img->kind != kPix32) return;
    SolidColour k;
    // A negative mode means the settings draw nothing, and the fill returns.
    const int mode = PrepareSolidColour(img->kind, st, colour, &k);
    if (mode < 0) return;
    const int bpp = img->colorData->pixelBytes;
    // The first pixel is taken from the clipped left and top, not from the requested rectangle.
    uint8_t* row = img->pixels + std::ptrdiff_t(rc[1]) * img->pitch + std::ptrdiff_t(rc[0]) * bpp;
    WithMode(uint32_t(mode), [&](auto M) {
        if (img->kind == kPix32) FillRows<kPix32, M()>(row, img->pitch, w, h, k);
        else FillRows<kPix16, M()>(row, img->pitch, w, h, k);
    });
}
