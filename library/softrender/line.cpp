// Lines and line lists: the ends moved into the draw area along the line in double precision,
// then integer stepping along the major axis; each pixel blended as one fill pixel.
#include <algorithm>
#include <cstddef>

#include "library/core/number.h"
#include "library/graphics/colordata.h"
#include "library/graphics/memimg.h"
#include "library/softrender/blitloops.h"
#include "library/softrender/softrender.h"
#include "library/softrender/solid.h"

namespace {

// Steps one pixel a time along the major axis with an error sum: it writes dx (or dy) pixels from
// d and never the end point, so the end is exclusive. For dx 4 and dy 2 it writes (0,0), (1,0),
// (2,1), (3,1).
template <int Kind, uint32_t Mode>
void StepLine(uint8_t* d, int xStep, int yStep, int dx, int dy, const SolidColour& k) {
    int e = 0;
    if (dx >= dy) {
        for (int i = 0; i < dx; ++i) {
            SolidPixel<Kind, Mode>(k, d);
            e += dy;
            d += xStep;
            // The minor axis moves once the sum reaches the major length, and that length is taken
            // back off.
            if (e >= dx) {
                d += yStep;
                e -= dx;
            }
        }
    } else {
        for (int i = 0; i < dy; ++i) {
            SolidPixel<Kind, Mode>(k, d);
            e += dx;
            d += yStep;
            if (e >= dy) {
                d += xStep;
                e -= dy;
            }
        }
    }
}

// The line's other coordinate at c, truncated toward zero.
int32_t Move(int32_t c, double slope, double intercept) { return DoubleToIntTrunc(double(c) * slope + intercept); }

}  // namespace

void DrawLineMemImg(MEMIMG* img, int x1, int y1, int x2, int y2, uint32_t colour) {
    if (img->kind != kPix16 && img->kind != kPix32) return;
    // Palette and alpha images cannot take a colour's pixels.
    if (img->usePalette == 1 || img->useAlpha == 1) return;
    const DrawState& st = GetDrawState();
    const int32_t ax1 = st.drawArea[0], ay1 = st.drawArea[1], ax2 = st.drawArea[2], ay2 = st.drawArea[3];
    // An empty or inverted draw area draws nothing.
    if (ax2 <= ax1 || ay2 <= ay1) return;
    // The line's bounding box misses the area, so nothing is drawn.
    if (std::min(y1, y2) >= ay2 || std::min(x1, x2) >= ax2 || std::max(y1, y2) < ay1 || std::max(x1, x2) < ax1)
        return;
    // kx is x per unit of y and ky is y per unit of x; either is 0 when its divisor would be 0.
    const double kx = y1 == y2 ? 0.0 : (double(x2) - double(x1)) / (double(y2) - double(y1));
    const double ky = x1 == x2 ? 0.0 : (double(y2) - double(y1)) / (double(x2) - double(x1));
    const double bx = double(x1) - kx * double(y1);
    const double by = double(y1) - ky * double(x1);
    // The start is moved onto the area's first or last column along the line. With the area from x
    // 0 to 100, a start at (-10, 0) and an end at (10, 20), ky is 1 and by is 10, so the start
    // becomes (0, 10).
    if (x1 < ax1) {
        x1 = ax1;
        y1 = Move(ax1, ky, by);
    } else if (x1 >= ax2) {
        x1 = ax2 - 1;
        y1 = Move(ax2 - 1, ky, by);
    }
    // The end is moved one column outside the area, because StepLine never writes it.
    if (x2 < ax1) {
        x2 = ax1 - 1;
        y2 = Move(ax1 - 1, ky, by);
    } else if (x2 >= ax2) {
        x2 = ax2;
        y2 = Move(ax2, ky, by);
    }
    if (y1 < ay1) {
        y1 = ay1;
        x1 = Move(ay1, kx, bx);
    } else if (y1 >= ay2) {
        y1 = ay2 - 1;
        x1 = Move(ay2 - 1, kx, bx);
    }
    if (y2 < ay1) {
        y2 = ay1 - 1;
        x2 = Move(ay1 - 1, kx, bx);
    } else if (y2 >= ay2) {
        y2 = ay2;
        x2 = Move(ay2, kx, bx);
    }
    // Truncation can leave a point off its line, so the start is clamped inside the area and the
    // end to at most one beyond it.
    x1 = std::clamp(x1, ax1, ax2 - 1);
    y1 = std::clamp(y1, ay1, ay2 - 1);
    x2 = std::clamp(x2, ax1 - 1, ax2);
    y2 = std::clamp(y2, ay1 - 1, ay2);
    int dx = x2 - x1, dy = y2 - y1;
    if (dx == 0 && dy == 0) return;
    const int sx = dx >= 0 ? 1 : -1, sy = dy >= 0 ? 1 : -1;
    dx = dx < 0 ? -dx : dx;
    dy = dy < 0 ? -dy : dy;
    SolidColour k;
    // A negative mode means the colour cannot be drawn.
    const int mode = PrepareSolidColour(img->kind, st, colour, &k);
    if (mode < 0) return;
    const int bpp = img->colorData->pixelBytes;
    uint8_t* d = img->pixels + std::ptrdiff_t(y1) * img->pitch + std::ptrdiff_t(x1) * bpp;
    // Signed byte steps, so d walks in any of the four diagonal directions.
    const int xStep = sx * bpp, yStep = sy * img->pitch;
    WithMode(uint32_t(mode), [&](auto M) {
        if (img->kind == kPix32) StepLine<kPix32, M()>(d, xStep, yStep, dx, dy, k);
        else StepLine<kPix16, M()>(d, xStep, yStep, dx, dy, k);
    });
}

// The lines are drawn in order; a count of 0 or less draws none.
void DrawLineListMemImg(MEMIMG* img, const LineItem* items, int count) {
    for (int i = 0; i < count; ++i) DrawLineMemImg(img, items[i].x1, items[i].y1, items[i].x2, items[i].y2, items[i].colour);
}
