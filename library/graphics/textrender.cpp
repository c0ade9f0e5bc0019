// The text renderer: lays out a Shift-JIS string with a font's glyph cache and measures it, writes
// its pixels into a memory image (memory font) or draws each character from the cache graphs
// (texture font); and the string draw onto the draw target that sits on top of it.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "library/core/init.h"
#include "library/graphics/colordata.h"
#include "library/graphics/d3dstate.h"
#include "library/graphics/drawstate.h"
#include "library/graphics/font.h"
#include "library/graphics/memimg.h"
#include "library/graphics/surface2d.h"
#include "library/softrender/frame.h"
#include "library/softrender/seam.h"
#include "platform/sys/codepage.h"

namespace {

// Colour components in 0..255, as Brightened produces them, before they are packed into a target
// pixel.
struct Rgb {
    int r, g, b;
};

// A colour code's components scaled by the draw brightness (each channel x brightness / 255).
Rgb Brightened(uint32_t code) {
    Rgb c{};
    GetColorComponentsUnlocked(code, &c.r, &c.g, &c.b);
    const DrawState& ds = GetDrawState();
    // Brightness is stored blue, green, red, so index 2 scales red. For example, red 200 at
    // brightness 128 becomes 200 × 128 / 255 = 100.
    c.r = c.r * ds.brightness[2] / 255;
    c.g = c.g * ds.brightness[1] / 255;
    c.b = c.b * ds.brightness[0] / 255;
    return c;
}

// Looks in the cache first and renders only the one missing glyph. If rendering fails, the program
// ends, so callers never receive null.
GlyphRecord* CachedOrRendered(int handle, FontRecord* f, const CharCell& c) {
    if (GlyphRecord* r = FindCachedGlyph(f, c)) return r;
    GlyphRecord* r = RenderGlyphsToTextCache(handle, 1, &c);
    if (!r) FatalErrorExit(SJ("テキストキャッシュの作成に失敗しました"));
    return r;
}

// Writes one pixel of text: a = -1 is opaque without alpha; otherwise the alpha 0..255. A target
// with alpha keeps it (the string is blended later, as a whole); on a target without alpha the
// pixel is blended over what is there now, which gives the same picture; a one-byte target takes
// it only when it is at least half covered.
void PutPixel(MEMIMG* t, int x, int y, Rgb c, int a) {
    // The row address is computed once. Both the blend read and the final write use the same row.
    uint8_t* p = t->pixels + static_cast<ptrdiff_t>(t->pitch) * y;
    if (a >= 0 && !t->useAlpha) {
        // An integer lerp: under 0, over 255 and a 128 give 0 + 255 × 128 / 255 = 128.
        const auto mix = [a](int under, int over) { return under + (over - under) * a / 255; };
        if (t->kind == kMemImgKind32) {
            const uint32_t u = reinterpret_cast<uint32_t*>(p)[x];
            c = Rgb{mix(int(u >> 16 & 255), c.r), mix(int(u >> 8 & 255), c.g), mix(int(u & 255), c.b)};
        } else if (t->kind == kMemImgKind565) {
            const uint32_t u = reinterpret_cast<uint16_t*>(p)[x];
            // Widens 565 channels to 0..255 before blending. A red of 31 becomes 255, and a green
            // of 63 becomes 255.
            const int ur = int(u >> 11) * 255 / 31, ug = int(u >> 5 & 63) * 255 / 63,
                      ub = int(u & 31) * 255 / 31;
            c = Rgb{mix(ur, c.r), mix(ug, c.g), mix(ub, c.b)};
        } else if (a < 128) {
            return;
        }
        // The blended colour already contains the alpha, so it is written as an opaque pixel.
        a = -1;
    }
    switch (t->kind) {
    case kMemImgKind32: {
        // A -1 alpha becomes 0xFF in the top byte. Without alpha, the top byte is cleared.
        const uint32_t v =
            uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b) | uint32_t(a < 0 ? 0xFF : a) << 24;
        reinterpret_cast<uint32_t*>(p)[x] = t->useAlpha ? v : (v & 0xFFFFFF);
        break;
    }
    case kMemImgKind565: {
        // Truncates to 565: 255 >> 3 gives 31 for red and blue, and 255 >> 2 gives 63 for green.
        const uint32_t v = uint32_t(c.r >> 3) << 11 | uint32_t(c.g >> 2) << 5 | uint32_t(c.b >> 3);
        // A 565 target with alpha holds each pixel in four bytes, with the alpha in bits 16..23.
        if (t->useAlpha)
            reinterpret_cast<uint32_t*>(p)[x] = v | uint32_t(a < 0 ? 0xFF : a) << 16;
        else
            reinterpret_cast<uint16_t*>(p)[x] = uint16_t(v);
        break;
    }
    default:
        // One byte a pixel: the colour code's low byte.
        p[x] = uint8_t(GetColorCodeUnlocked(c.r, c.g, c.b));
        break;
    }
}

// One cell pixel of a memory font into the target.
void PutCellPixel(MEMIMG* t, int x, int y, int type, int v, Rgb text, Rgb edge, int skipEmpty) {
    // An empty cell pixel is skipped when skipEmpty is set. Otherwise it is written as black,
    // transparent on alpha targets and opaque elsewhere.
    if (v == 0) {
        if (!skipEmpty) PutPixel(t, x, y, Rgb{0, 0, 0}, t->useAlpha ? 0 : -1);
        return;
    }
    switch (type) {
    case 0:
        PutPixel(t, x, y, text, -1);
        break;
    case 1:
        PutPixel(t, x, y, v == 1 ? text : edge, -1);
        break;
    case 2:
        // Grey levels are turned into alpha. For example, a level of 8 gives 128.
        PutPixel(t, x, y, text, v * 16);
        break;
    default: {
        // The low nibble is glyph coverage and the high nibble is edge coverage. When both are 0,
        // nothing is written.
        const int g = v & 15, e = v >> 4;
        if (g == 0) {
            if (e) PutPixel(t, x, y, edge, e * 16);
        } else if (g == 15) {
            PutPixel(t, x, y, text, 255);
        } else {
            // Because g is at least 1 here, a is at least 16, so the division is well defined. For
            // example, g 8 and e 15 give a = 7 × 15 + 128 = 233 and s = 8 × 4096 / 233 = 140, so
            // text gets 140/256 of the colour mix.
            const int a = (15 - g) * e + 16 * g;
            const int s = g * 4096 / a;
            const Rgb mixed{edge.r + (text.r - edge.r) * s / 256, edge.g + (text.g - edge.g) * s / 256,
                            edge.b + (text.b - edge.b) * s / 256};
            PutPixel(t, x, y, mixed, a);
        }
        break;
    }
    }
}

// A memory font's glyph into the target; the box is always kept inside the image as well as the
// clip rectangle.
void DrawCellToMemImg(const FontRecord* f, const GlyphRecord* r, int left, int top, int vertical, MEMIMG* t,
                      const int32_t* clip, Rgb text, Rgb edge, int skipEmpty) {
    // Vertical writing swaps the glyph's width and height on the target.
    const int w = vertical ? r->height : r->width, h = vertical ? r->width : r->height;
    int32_t box[4] = {left, top, left + w, top + h};
    const int32_t bounds[4] = {0, 0, t->width, t->height};
    // The box is clipped first to the caller's rectangle and then to the image, so every index in
    // the loop lies inside the image.
    if (clip) ClipRectUnlocked(box, clip);
    ClipRectUnlocked(box, bounds);
    if (box[2] <= box[0] || box[3] <= box[1]) return;
    // Each cache slot holds cellSize rows of bitmapPitch bytes.
    const uint8_t* cell = f->glyphBitmap + static_cast<size_t>(r->cacheSlot) * f->cellSize * f->bitmapPitch;
    for (int y = box[1]; y < box[3]; ++y)
        for (int x = box[0]; x < box[2]; ++x) {
            // Vertical writing turns the cell clockwise: its left column becomes the top row.
            const int cx = vertical ? y - top : x - left;
            // For example, with a glyph height of 16, the target column at left reads cell row 15,
            // so the cell's bottom row lands leftmost.
            const int cy = vertical ? r->height - 1 - (x - left) : y - top;
            const uint8_t* row = cell + static_cast<size_t>(cy) * f->bitmapPitch;
            // Font type 0 packs one bit per pixel, most significant bit first: cx 10 reads byte 1
            // shifted right by 5. Every other type uses one byte per pixel.
            const int v = f->fontType == 0 ? (row[cx >> 3] >> (7 - (cx & 7))) & 1 : row[cx];
            PutCellPixel(t, x, y, f->fontType, v, text, edge, skipEmpty);
        }
}

// A texture font's glyph from the cache graphs: the edge first, then the glyph, each under its
// colour as the draw brightness.
void DrawCellFromGraphs(const FontRecord* f, const GlyphRecord* r, double penX, int x, int y, int vertical,
                        bool scaled, double sx, double sy, uint32_t textRgb, uint32_t edgeRgb) {
    const FontGraphBackend& b = GetFontGraphBackend();
    const int cell = f->cellSize;
    // Slots run down columns of the cache graph. For example, with 8 cells per column, a cell size
    // of 32 and slot 19, the source is x 64, y 96.
    const int srcX = r->cacheSlot / f->cellsPerColumn * cell, srcY = r->cacheSlot % f->cellsPerColumn * cell;
    DrawState& ds = GetDrawState();
    // Brightness and the blend graph are saved here and restored after both passes. While the
    // glyph is drawn, the blend graph is switched off and the brightness carries each pass's
    // colour.
    const uint32_t savedBrightness = DrawBrightnessRgb(ds);
    const int savedBlend = ds.blendGraph;
    ds.blendGraph = -1;
    const int pen = static_cast<int>(penX);
    const bool edged = (f->fontType & kFontTypeEdge) != 0;
    // Edge fonts draw the edge graph first and the glyph over it; other fonts skip pass 0.
    for (int pass = edged ? 0 : 1; pass < 2; ++pass) {
        const int graph = pass == 0 ? f->edgeGraph : f->cacheGraph;
        SetDrawBrightnessRgb(ds, pass == 0 ? edgeRgb : textRgb);
        if (!vertical && !scaled) {
            if (b.drawGraphRect)
                b.drawGraphRect(x + pen + r->xOffset, y + r->yOffset, srcX, srcY, r->width, r->height, graph);
        } else if (!vertical) {
            // penX arrives already scaled by the caller, so only the glyph's own offsets and size
            // are multiplied here.
            const int left = x + static_cast<int>(r->xOffset * sx + penX),
                      top = y + static_cast<int>(r->yOffset * sy);
            if (b.drawGraphStretchedRect)
                b.drawGraphStretchedRect(left, top, left + static_cast<int>(r->width * sx),
                                         top + static_cast<int>(r->height * sy), srcX, srcY, r->width,
                                         r->height, graph);
        } else if (b.deriveGraph && b.drawGraphFourCorner) {
            // The turned box: horizontally it spans lineHeight minus the glyph's y offset and
            // height, and vertically it starts at the pen plus the x offset and runs for the
            // glyph's width.
            const float left = float(x + f->lineHeight - r->yOffset - r->height);
            const float right = float(x + f->lineHeight - r->yOffset);
            const float top = float(y + pen + r->xOffset), bottom = top + float(r->width);
            const int derived = b.deriveGraph(srcX, srcY, r->width, r->height, graph);
            if (derived != -1) {
                int32_t area[4];
                std::memcpy(area, ds.drawArea, sizeof area);
                // The draw area is narrowed to the glyph's box, widened by one pixel on each side
                // and clipped to the current area, then restored after the draw.
                int32_t narrow[4] = {int32_t(left) - 1, int32_t(top), int32_t(right) + 1, int32_t(bottom)};
                ClipRectUnlocked(narrow, area);
                if (b.setDrawArea) b.setDrawArea(narrow[0], narrow[1], narrow[2], narrow[3]);
                // The glyph's top-left corner goes to the box's top-right, which gives the
                // clockwise turn used by memory fonts too.
                b.drawGraphFourCorner(right - 0.5f, top - 0.5f, right - 0.5f, bottom - 0.5f, left - 0.5f,
                                      bottom - 0.5f, left - 0.5f, top - 0.5f, derived);
                if (b.setDrawArea) b.setDrawArea(area[0], area[1], area[2], area[3]);
                // The derived graph lives only for one pass.
                if (b.deleteGraph) b.deleteGraph(derived);
            }
        }
    }
    SetDrawBrightnessRgb(ds, savedBrightness);
    ds.blendGraph = savedBlend;
}

} // namespace

// Only mode 1 draws; other modes only measure. Returns the total advance and, through sizeOut, the
// advance along the writing direction and lineHeight across it.
int RenderStringWithTextCache(int mode, int x, int y, int scaleFlag, double scaleX, double scaleY,
                              const char* text, uint32_t color, MEMIMG* target, const int32_t* clip,
                              int skipEmpty, int handle, uint32_t edgeColor, int length, int vertical,
                              int32_t* sizeOut) {
    if (GetDrawState().drawDisabled || !HasSoftwareRenderer(GetScreenFrameState())) return -1;
    FontRecord* f = GetFontRecord(handle);
    if (!f) return -1;
    // Empty text returns 0 and leaves sizeOut untouched.
    if (!text || !*text) return 0;
    // Scale applies only to texture-cache fonts in mode 0 or when scaleFlag is set; otherwise both
    // factors are 1.
    const bool useScale = f->textureCache && (mode == 0 || scaleFlag);
    if (!useScale) scaleX = scaleY = 1.0;
    const double step = vertical ? scaleY : scaleX;
    const Rgb textRgb = Brightened(color), edgeRgb = Brightened(edgeColor);
    const auto argb = [](Rgb c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b); };

    std::vector<CharCell> cells;
    int count = 0;
    if (CacheStringGlyphs(handle, text, length, &cells, &count) != 0) return -1;
    double pen = 0.0;
    for (const CharCell& c : cells) {
        GlyphRecord* r = CachedOrRendered(handle, f, c);
        // Spaces and zero-size glyphs are not drawn, but they still advance the pen.
        if (mode == 1 && !IsSpaceChar(c) && (r->width != 0 || r->height != 0)) {
            const int p = static_cast<int>(pen);
            if (target) {
                // With a target, only fonts that keep a glyph bitmap draw. Without one, only fonts
                // with a texture cache graph draw.
                if (f->glyphBitmap) {
                    const int left =
                        vertical ? x + f->lineHeight - r->yOffset - r->height : x + p + r->xOffset;
                    const int top = vertical ? y + p + r->xOffset : y + r->yOffset;
                    DrawCellToMemImg(f, r, left, top, vertical, target, clip, textRgb, edgeRgb, skipEmpty);
                }
            } else if (f->textureCache && f->cacheGraph != -1) {
                DrawCellFromGraphs(f, r, pen, x, y, vertical, useScale && (scaleX != 1.0 || scaleY != 1.0),
                                   scaleX, scaleY, 0xFF000000u | argb(textRgb), 0xFF000000u | argb(edgeRgb));
            }
        }
        // For example, an advance of 12, spacing of 2 and scale of 1.5 move the pen by 21. The pen
        // is truncated only where it is used.
        pen += (r->advance + f->spacing) * step;
    }
    const int total = static_cast<int>(pen);
    if (sizeOut) {
        sizeOut[vertical ? 1 : 0] = total;
        sizeOut[vertical ? 0 : 1] = f->lineHeight;
    }
    return total;
}

// The rectangle the software draw opens for a string. Horizontal text runs to the draw area's
// right edge with a height of size + 3: size 16 at y 100 gives a bottom of 119. Vertical text is
// lineHeight wide and runs to the area's bottom.
int StringDrawRect(int handle, int x, int y, int vertical, int32_t* rect) {
    const FontRecord* f = GetFontRecord(handle);
    if (!f) return -1;
    const DrawState& ds = GetDrawState();
    if (vertical) {
        rect[0] = x, rect[1] = y, rect[2] = x + f->lineHeight, rect[3] = ds.drawArea[3];
    } else {
        rect[0] = x, rect[1] = y, rect[2] = ds.drawArea[2], rect[3] = y + f->size + 3;
    }
    return 0;
}

int DrawStringWorker(int x, int y, const char* text, uint32_t color, int handle, uint32_t edgeColor,
                     int vertical) {
    FontRecord* f = GetFontRecord(handle);
    if (!f) return -1;
    ScreenFrameState& frame = GetScreenFrameState();
    if (!HasSoftwareRenderer(GetScreenFrameState())) return -1;
    const DrawState& ds = GetDrawState();
    // Texture fonts draw through the cache graphs, so no target image is given.
    if (f->textureCache) {
        // The glyphs live in textures: without the 3D device there is nothing to draw them with.
        const Direct3DState& st = GetDirect3DState();
        if (!st.direct3D || st.unavailable3D) return -1;
        if (SetupFontCacheScreen(handle) != 0) return -1;
        RenderStringWithTextCache(1, x, y, 0, 1.0, 1.0, text, color, nullptr, ds.drawArea, 1, handle,
                                  edgeColor, -1, vertical, nullptr);
        return 0;
    }
    if (SetupFontCacheScreen(handle) != 0) return -1;
    // Direct software mode writes straight onto the draw target.
    if (IsDirectSoftwareMode(frame)) {
        MEMIMG* target = DirectDrawTarget(frame, GetSoftwareDrawSeam());
        if (!target) return -1;
        RenderStringWithTextCache(1, x, y, 0, 1.0, 1.0, text, color, target, ds.drawArea, 1, handle,
                                  edgeColor, -1, vertical, nullptr);
        return 0;
    }
    // Otherwise the text goes into a software draw opened over the string's rectangle and is
    // flushed afterwards. Failing to open the draw returns 0 with nothing drawn.
    int32_t rect[4];
    StringDrawRect(handle, x, y, vertical, rect);
    if (BeginSoftwareDraw(-1, 0, nullptr, rect, 1, nullptr, nullptr) != 0) return 0;
    if (frame.softDrawImage)
        RenderStringWithTextCache(1, x, y, 0, 1.0, 1.0, text, color, frame.softDrawImage, ds.drawArea, 1,
                                  handle, edgeColor, -1, vertical, nullptr);
    FlushSoftwareDraw();
    return 0;
}
