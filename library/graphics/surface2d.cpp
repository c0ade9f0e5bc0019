// Surface data records (memory images shared by reference count) and 2D surfaces: creation,
// deletion, fills, transfers of decoded images, the blit onto the draw target and screen capture.
#include "library/graphics/surface2d.h"

#include <cstring>

#include "library/core/handle.h"
#include "library/core/log.h"
#include "library/graphics/drawstate.h"
#include "library/graphics/graph.h"
#include "library/graphics/imageload.h"
#include "library/graphics/screen.h"
#include "library/softrender/softrender.h"
#include "platform/display/display.h"
#include "platform/sys/codepage.h"

namespace {

// Built on the first call as a function-local static, so the table exists before any surface data
// call, whatever the order of static initialisation.
HandleTable<SurfaceDataRecord>& DataTable() {
    static HandleTable<SurfaceDataRecord> t(kHandleKindSurfaceData, kHandleLimitSurfaceData,
                                            HandleSlotChoice::UsedEnd);
    return t;
}
// Built on the first call like the data table, so surface calls made early in start-up still find
// it.
HandleTable<Surface2DRecord>& SurfaceTable() {
    static HandleTable<Surface2DRecord> t(kHandleKindSurface2D, kHandleLimitSurface2D, HandleSlotChoice::UsedEnd);
    return t;
}

// True when the screen state holds either an object or a software renderer; creation, transfers,
// blits and restore refuse to work without one.
bool HasBackEnd() { return GetScreenState().object || GetScreenState().softwareRender; }

}  // namespace

// Packs the bits that AddSurfaceData decodes. For example, drawValid 0, alpha 1, alphaTest 0 and
// depth 32 give 2 | 32 << 8 = 0x2002. The depth is read back as one byte, so only its low eight
// bits survive.
uint32_t MakeFormatFlags(int drawValid, int alpha, int alphaTest, int depth) {
    return uint32_t(drawValid ? 1 : 0) | uint32_t(alpha ? 2 : 0) | uint32_t(alphaTest ? 4 : 0) | uint32_t(depth) << 8;
}

// Returns the new handle or -1. The caller sets the starting reference count; AddSurface2D passes
// 1 for a fresh piece. The count limit is checked before a slot is taken.
int AddSurfaceData(int refCount, int width, int height, int useTransColor, uint32_t flags) {
    if (DataTable().Count() >= kHandleLimitSurfaceData) {
        LogWrite(SJ("サーフェスのデータ数が許容量を越えました。\n"));
        return -1;
    }
    const int h = DataTable().Add(-1);
    if (h == -1) {
        LogWrite(SJ("サーフェス用データを保存するメモリ領域の確保に失敗しました\n"));
        return -1;
    }
    SurfaceDataRecord* d = DataTable().Get(h);
    d->drawValid = flags & 1;
    // A drawable surface never keeps an alpha channel, whatever bit 1 of the flags says.
    d->alphaChFlag = d->drawValid ? 0 : ((flags >> 1) & 1);
    d->alphaTestFlag = (flags >> 2) & 1;
    d->colorBitDepth = uint8_t(flags >> 8);
    // Every surface data is a memory image here: the display layer keeps no pieces in video memory.
    d->heldAsMemImg = 1;
    d->width = width;
    d->height = height;
    d->refCount = refCount;
    d->useTransColor = useTransColor;
    // A depth of 16 selects the 565 image kind; every other depth gives a 32-bit image.
    const int kind = d->colorBitDepth == 16 ? kMemImgKind565 : kMemImgKind32;
    // The image is zeroed before creation so it starts from known fields. If creation fails, the
    // record is deleted so that no half-built entry stays in the table.
    std::memset(&d->image, 0, sizeof d->image);
    if (CreateMemImg(&d->image, width, height, -1, 0, kind, 0, d->alphaChFlag, 1) != 0) {
        LogWrite(SJ("メモリイメージの作成に失敗しました\n"));
        DataTable().Delete(h);
        return -1;
    }
    const uint32_t tc = GetGraphManageState().transColor;
    // The transparent colour is kept as 0xRRGGBB and converted into this image's own pixel format.
    // For example, 0xFF00FF splits into r 255, g 0, b 255.
    d->image.transColor = PackColor(d->image.colorData, int(tc >> 16 & 255), int(tc >> 8 & 255), int(tc & 255), 0);
    // A new image starts out fully transparent: 0 when it has an alpha channel, otherwise the
    // transparent colour.
    FillMemImgRect(&d->image, nullptr, d->alphaChFlag ? 0 : d->image.transColor);
    return h;
}

SurfaceDataRecord* GetSurfaceData(int handle) { return DataTable().Get(handle); }
int GetSurfaceDataCount() { return DataTable().Count(); }

// Frees the image no matter what the reference count is. Callers release their reference first and
// delete only when the count reaches zero or less.
int DeleteSurfaceData(int handle) {
    SurfaceDataRecord* d = DataTable().Get(handle);
    if (!d) return -1;
    ReleaseMemImg(&d->image);
    return DataTable().Delete(handle);
}

// Returns the new count, or -1 for an unknown handle.
int AddSurfaceDataReference(int handle) {
    SurfaceDataRecord* d = DataTable().Get(handle);
    return d ? ++d->refCount : -1;
}
// Only lowers the count and never frees anything; the caller deletes the data when the returned
// count is zero or less.
int ReleaseSurfaceDataReference(int handle) {
    SurfaceDataRecord* d = DataTable().Get(handle);
    return d ? --d->refCount : -1;
}

int FillSurfaceData(int handle, int r, int g, int b, int a) {
    SurfaceDataRecord* d = DataTable().Get(handle);
    if (!d) return -1;
    FillMemImgRect(&d->image, nullptr, PackColor(d->image.colorData, r, g, b, a));
    // The fill rewrites every pixel, so the two validity flags kept beside the pixels are cleared.
    d->image.runTableValid = 0;
    d->image.premulValid = 0;
    return 0;
}

// --- 2D surfaces ---

int AddSurface2D(int width, int height, int pieceX, int pieceY, uint32_t formatFlags, const Surface2DRecord* source,
                 int srcX, int srcY, int32_t* out) {
    // With a source, the new surface shares the source's surface data and takes one more reference
    // on it. Without a source, it gets fresh data with a count of 1. If no surface slot is free,
    // that reference is undone, and the data is deleted once nothing else holds it.
    if (!HasBackEnd()) {
        LogWrite(SJ("REdivuvが初期化されていません\n"));
        return -1;
    }
    if (SurfaceTable().Count() >= kHandleLimitSurface2D) {
        LogWrite(SJ("２Ｄグラフィックの量が許容量を越えました\n"));
        return -1;
    }
    int data;
    if (source) {
        data = source->surfaceData;
        if (AddSurfaceDataReference(data) < 0) return -1;
    } else {
        data = AddSurfaceData(1, width, height, 1, formatFlags);
        if (data == -1) {
            LogWrite(SJ("メモリの確保に失敗しました in AddSurface2D \n"));
            return -1;
        }
    }
    const int h = SurfaceTable().Add(-1);
    if (h == -1) {
        if (ReleaseSurfaceDataReference(data) <= 0) DeleteSurfaceData(data);
        return -1;
    }
    Surface2DRecord* s = SurfaceTable().Get(h);
    s->pieceX = pieceX;
    s->pieceY = pieceY;
    // Offsets add up through sharing. For example, a source at x 16 with srcX 8 places the new
    // surface at x 24 inside the same data.
    s->x = source ? source->x + srcX : 0;
    s->y = source ? source->y + srcY : 0;
    s->width = width;
    s->height = height;
    s->formatFlags = formatFlags;
    s->surfaceData = data;
    // The handle goes both to out, when it is given, and to the return value.
    if (out) *out = h;
    return h;
}

Surface2DRecord* GetSurface2D(int handle) { return SurfaceTable().Get(handle); }
int GetSurface2DCount() { return SurfaceTable().Count(); }

int DeleteSurface2D(int handle) {
    Surface2DRecord* s = SurfaceTable().Get(handle);
    if (!s) return 0;
    // The data reference is dropped while the record is still readable. The record is deleted
    // afterwards.
    if (ReleaseSurfaceDataReference(s->surfaceData) <= 0) DeleteSurfaceData(s->surfaceData);
    // Sets the flag of whoever registered a pointer here, so that they can tell this surface is
    // gone.
    if (s->deletedFlag) *s->deletedFlag = 1;
    SurfaceTable().Delete(handle);
    return 0;
}

// Returns -1 only when there is no back end and no surfaces. UsedEnd is read again on each pass,
// and HandleAt gives -1 for empty slots, which are skipped.
int DeleteAllSurface2D() {
    if (!HasBackEnd() && SurfaceTable().Count() == 0) return -1;
    for (int slot = 0; slot < SurfaceTable().UsedEnd(); ++slot) {
        const int h = SurfaceTable().HandleAt(slot);
        if (h != -1) DeleteSurface2D(h);
    }
    return 0;
}

// The graph gets one piece at offset (0, 0) that covers the whole graph, backed by new data of the
// graph's size.
int AddGraphSurface2D(GraphRecord* g) {
    const uint32_t flags = MakeFormatFlags(g->drawValid, g->alphaChFlag, g->alphaTestFlag, g->colorBitDepth);
    if (AddSurface2D(g->width, g->height, 0, 0, flags, nullptr, 0, 0, &g->pieces[0]) == -1) return -1;
    g->pieceCount = 1;
    return 0;
}

// Needs the source's first piece. The new piece reads the source's pixels at (srcX, srcY) without
// copying them, because the two pieces share one surface data.
int AddGraphSurface2DShared(GraphRecord* g, int srcX, int srcY, int width, int height, const GraphRecord* source) {
    if (source->pieceCount < 1) return -1;
    const Surface2DRecord* src = GetSurface2D(source->pieces[0]);
    if (!src) return -1;
    const uint32_t flags = MakeFormatFlags(g->drawValid, g->alphaChFlag, g->alphaTestFlag, g->colorBitDepth);
    if (AddSurface2D(width, height, 0, 0, flags, src, srcX, srcY, &g->pieces[0]) == -1) return -1;
    g->pieceCount = 1;
    return 0;
}

int DeleteGraphSurfaces2D(GraphRecord* g) {
    int r = 0;
    for (int i = 0; i < g->pieceCount; ++i) r |= DeleteSurface2D(g->pieces[i]);
    // The piece count is reset even when a delete reports failure.
    g->pieceCount = 0;
    return r;
}

int FillGraphSurfaces2D(GraphRecord* g, int r, int gr, int b, int a) {
    // Any open 3D scene is ended and queued vertices are flushed, so that work already queued is
    // drawn before the pixels change.
    EndScene3D();
    FlushVertices3D();
    int res = 0;
    for (int i = 0; i < g->pieceCount; ++i) {
        const Surface2DRecord* s = GetSurface2D(g->pieces[i]);
        if (!s) return -1;
        SurfaceDataRecord* d = GetSurfaceData(s->surfaceData);
        if (!d) return -1;
        MEMIMG view{};
        // A view limited to this surface's rectangle keeps the fill off the parts of shared data
        // that other surfaces use. If a piece is missing, the function returns -1, and earlier
        // pieces are already filled.
        InitMemImgView(&view, &d->image, s->x, s->y, s->width, s->height);
        FillMemImgRect(&view, nullptr, PackColor(d->image.colorData, r, gr, b, a));
        d->image.runTableValid = 0;
        d->image.premulValid = 0;
    }
    return res;
}

// Returns the image of the whole surface data, not only the first piece's rectangle. It returns
// null for a null or 3D graph, a graph with no pieces, or an invalid image.
MEMIMG* GetGraphMemImg(const GraphRecord* g) {
    if (!g || g->uses3D || g->pieceCount < 1) return nullptr;
    const Surface2DRecord* s = GetSurface2D(g->pieces[0]);
    if (!s) return nullptr;
    SurfaceDataRecord* d = GetSurfaceData(s->surfaceData);
    return d && IsMemImgValid(&d->image) ? &d->image : nullptr;
}

int TransferImageToGraphSurfaces2D(const GraphImage* image, const GraphImage* alphaImage, int srcX, int srcY,
                                   GraphRecord* g, int conversionFlag) {
    (void)conversionFlag;
    // conversionFlag is ignored. When drawing is disabled, the function reports success without
    // copying anything.
    if (!HasBackEnd()) return -1;
    if (GetDrawState().drawDisabled) return 0;
    for (int i = 0; i < g->pieceCount; ++i) {
        const Surface2DRecord* s = GetSurface2D(g->pieces[i]);
        if (!s) return -1;
        SurfaceDataRecord* d = GetSurfaceData(s->surfaceData);
        if (!d) return -1;
        // Each piece reads the source image at its own place in the graph and writes into its
        // rectangle of the data. For example, a piece with pieceX 256 and srcX 0 reads from source
        // column 256.
        if (TransferImageToMemImg(image, alphaImage, &d->image, srcX + s->pieceX, srcY + s->pieceY, s->width,
                                  s->height, s->x, s->y, 1) != 0)
            return -1;
    }
    return 0;
}

int BltSurface2DToScreen(int x, int y, int handle, int transparent) {
    if (!HasBackEnd()) return -1;
    const Surface2DRecord* s = GetSurface2D(handle);
    if (!s) return -1;
    SurfaceDataRecord* d = GetSurfaceData(s->surfaceData);
    if (!d) return -1;
    const MEMIMG* blend = GetBlendGraphMemImg();
    ScreenFrameState& f = GetScreenFrameState();
    // In direct software mode, the surface is drawn straight onto the draw target image. A view is
    // built only when the surface covers just part of its data.
    if (IsDirectSoftwareMode(f)) {
        MEMIMG view{};
        const MEMIMG* src = &d->image;
        if (s->width != d->image.width || s->height != d->image.height) {
            InitMemImgView(&view, &d->image, s->x, s->y, s->width, s->height);
            src = &view;
        }
        if (!f.drawTargetImage) return -1;
        DrawMemImg(f.drawTargetImage, src, x, y, transparent, blend);
        return 0;
    }
    EndScene3D();
    FlushVertices3D();
    // The destination is clipped to the draw area, and the source rectangle follows the clip. For
    // example, x -10 with width 50 in an area that starts at 0 gives dst x 0..40 and src x 10..50.
    int32_t dst[4] = {x, y, x + s->width, y + s->height};
    ClipRectUnlocked(dst, GetDrawState().drawArea);
    // A rectangle that is empty after clipping draws nothing and still reports success.
    if (dst[2] - dst[0] <= 0 || dst[3] - dst[1] <= 0) return 0;
    const int32_t src[4] = {dst[0] - x, dst[1] - y, dst[2] - x, dst[3] - y};
    // The software draw is opened over the clipped rectangles, drawn into, and then flushed. A
    // failure to open it returns -1.
    if (BeginSoftwareDraw(handle, 1, src, dst, 0, nullptr, nullptr) < 0) return -1;
    if (f.softDrawImage && f.softSourceImage) DrawMemImg(f.softDrawImage, f.softSourceImage, x, y, transparent, blend);
    FlushSoftwareDraw();
    return 0;
}

// intFlag is ignored, and only the graph's first piece is drawn.
int DrawGraphBySurface2D(int x, int y, const GraphRecord* g, int transparent, int intFlag) {
    (void)intFlag;
    FlushVertices3D();
    if (!g || g->pieceCount < 1) return -1;
    return BltSurface2DToScreen(x, y, g->pieces[0], transparent);
}

bool IsCaptureRectValid(int x1, int y1, int x2, int y2, const GraphRecord* g) {
    int tw, th;
    GetGraphSize(GetDrawState().drawTarget, &tw, &th);
    // The rectangle must match the graph's size exactly and lie inside the draw target. For
    // example, a 64x32 graph at (10, 20) needs x2 74 and y2 52.
    return x2 - x1 > 0 && y2 - y1 > 0 && x2 - x1 == g->width && y2 - y1 == g->height && x1 >= 0 && y1 >= 0 &&
           x2 <= tw && y2 <= th;
}

int CaptureScreenToGraph2D(int x1, int y1, int x2, int y2, GraphRecord* g) {
    if (!IsCaptureRectValid(x1, y1, x2, y2, g)) return -1;
    MEMIMG* dst = GetGraphMemImg(g);
    if (!dst) return -1;
    DrawTargetBinding& b = GetDrawTargetBinding();
    const ImageRect r{x1, y1, x2, y2};
    int res = -1;
    // A target bound to a display surface is locked for reading and unlocked again after the
    // conversion. Its pixel format is 565 when it has 16 bits and 32-bit otherwise.
    if (b.surface) {
        void* pixels;
        int pitch;
        if (display::Lock(b.surface, &pixels, &pitch) != 0) return -1;
        const display::Format fm = display::GetFormat(b.surface);
        const ColorData* cd = GetStandardColorData(fm.bits == 16 ? kMemImgKind565 : kMemImgKind32, 0, 0);
        res = ConvertPixelFormatBlt(dst->pixels, dst->pitch, dst->colorData, pixels, pitch, cd, nullptr, 0, nullptr, 0,
                                    0, &r, 0, 0, 0, 0, 0, 0, 0) < 0 ? -1 : 0;
        display::Unlock(b.surface);
    } else if (b.image) {
        // The front target needs PrepareFrontScreenDraw before its image is read.
        if (GetDrawState().drawTarget == kDrawTargetFront) PrepareFrontScreenDraw();
        res = ConvertMemImgRect(dst, b.image, &r, 0, 0) < 0 ? -1 : 0;
    }
    // The validity flags are cleared whatever the result, including when neither binding is set
    // and the result stays -1.
    dst->runTableValid = 0;
    dst->premulValid = 0;
    return res;
}

// Nothing is ever lost on this display, so there is nothing to restore.
int RestoreAllSurface2D() {
    // The main surfaces are still restored, and the result reports only whether a back end exists.
    RestoreMainSurfaces();
    return HasBackEnd() ? 0 : -1;
}
