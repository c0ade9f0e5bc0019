// The 3D device and the draw target: following a change of target, the viewport, clearing, and the
// capture of a rectangle of the target into a 3D graph's textures by the first method that works.
#include <algorithm>

#include "library/core/log.h"
#include "library/core/window.h"
#include "library/graphics/d3dstate.h"
#include "library/graphics/graph.h"
#include "library/graphics/imageload.h"
#include "library/graphics/pixelconvert.h"
#include "library/graphics/screen.h"
#include "library/graphics/surface2d.h"
#include "platform/sys/codepage.h"

namespace {

// The part of a capture rectangle that falls on one piece: where it is on the target and where it
// goes in the piece's texture.
struct PiecePart {
    d3d::Rect src;
    int32_t dstX, dstY;
};

// The capture rectangle and the draw target it is read from.
struct Capture {
    int32_t x1, y1, x2, y2;  // on the target, moved by the client offset and clipped to it
    int32_t targetWidth, targetHeight;
    d3d::Surface* target;
};

// Checks common to every method. The rectangle may reach past the target (that part is not
// copied), but must start on it and fit in the graph.
bool PrepareCapture(int x1, int y1, int x2, int y2, const GraphRecord* g, Capture* c) {
    int tw = 0, th = 0;
    GetGraphSize(GetDrawState().drawTarget, &tw, &th);
    if (x1 < 0 || y1 < 0 || x1 >= x2 || y1 >= y2 || x1 >= tw || y1 >= th) return false;
    if (x2 - x1 > g->width || y2 - y1 > g->height) return false;
    c->target = DrawTargetSurface3D();
    if (!c->target) return false;
    const DrawState& ds = GetDrawState();
    c->targetWidth = int32_t(c->target->Width());
    c->targetHeight = int32_t(c->target->Height());
    c->x1 = x1 + ds.clientRect[0];
    c->y1 = y1 + ds.clientRect[1];
    c->x2 = std::min(x2 + ds.clientRect[0], c->targetWidth);
    c->y2 = std::min(y2 + ds.clientRect[1], c->targetHeight);
    return c->x2 > c->x1 && c->y2 > c->y1;
}

// The part of the capture for the piece; false when none of it falls on the piece.
bool PartFor(const Capture& c, const Surface3DDataRecord& p, PiecePart* out) {
    const int32_t left = std::max(c.x1, c.x1 + p.x), top = std::max(c.y1, c.y1 + p.y);
    const int32_t right = std::min(c.x2, c.x1 + p.x + p.width), bottom = std::min(c.y2, c.y1 + p.y + p.height);
    if (right <= left || bottom <= top) return false;
    out->src = d3d::Rect{left, top, right, bottom};
    out->dstX = p.texX + (left - (c.x1 + p.x));
    out->dstY = p.texY + (top - (c.y1 + p.y));
    return true;
}

// Runs fill on the part of the capture of each piece of the graph; stops at the first failure.
template <class Fill> int ForEachPart(const Capture& c, const GraphRecord* g, Fill fill) {
    for (int i = 0; i < g->pieceCount; ++i) {
        const Surface3DDataRecord* p = GetSurface3DData(g->pieces[i]);
        if (!p || !p->texture || !p->texture->surface) return -1;
        PiecePart part;
        if (!PartFor(c, *p, &part)) continue;
        if (const int r = fill(*p, part); r != 0) return r;
    }
    return 0;
}

const ColorData& TextureColorData(const Surface3DDataRecord& p) {
    return GetDirect3DState().formats[p.texture->formatIndex].colorData;
}

// The front screen of a window is read whole-desktop by the methods that can; here it is the front
// image at its own size.
bool FrontOfWindow(int front) {
    return front == 0 && GetDrawState().drawTarget == kDrawTargetFront && GetWindowModeFlag() == 1;
}

// Through a system-memory copy of the rectangle, converted into each piece's texture.
int CaptureThroughWorkSurface(int x1, int y1, int x2, int y2, GraphRecord* g, int front) {
    if (FrontOfWindow(front)) return -1;
    Capture c;
    if (!PrepareCapture(x1, y1, x2, y2, g, &c)) return -1;
    const d3d::PixelFormat& f = c.target->Format();
    const d3d::SurfaceDesc desc{uint32_t(c.x2 - c.x1), uint32_t(c.y2 - c.y1), f, d3d::kCapsSystemMemory};
    d3d::Surface* work = nullptr;
    if (d3d::Surface::Create(desc, &work) != d3d::kOk) return -1;
    const d3d::Rect whole{c.x1, c.y1, c.x2, c.y2};
    int r = work->BltFast(0, 0, c.target, &whole, d3d::kBltFastNoColorKey | d3d::kBltFastWait);
    d3d::LockedRect wl;
    if (r == d3d::kOk) r = work->Lock(nullptr, &wl, d3d::kLockWait | d3d::kLockWriteOnly);
    if (r != d3d::kOk) {
        LogPrintf(SJ("Error  G_D3D_GetDrawScreenGraphFunction5 　作業用テクスチャサーフェスのロックに失敗しました  Lock  ReturnValue:%d"), r);
        work->Release();
        return -1;
    }
    const ColorData* src = GetStandardColorData(f.bitCount == 16 ? kMemImgKind565 : kMemImgKind32, 0, 0);
    const int result = ForEachPart(c, g, [&](const Surface3DDataRecord& p, const PiecePart& part) {
        d3d::LockedRect tl;
        if (const int lr = p.texture->surface->Lock(nullptr, &tl, d3d::kLockWait | d3d::kLockWriteOnly); lr != d3d::kOk) {
            LogPrintf(SJ("Error  G_D3D_GetDrawScreenGraphFunction5 　転送先テクスチャサーフェスのロックに失敗しました  Lock  ReturnValue:%d"), lr);
            return -1;
        }
        const ImageRect sr{part.src.left - c.x1, part.src.top - c.y1, part.src.right - c.x1, part.src.bottom - c.y1};
        ConvertPixelFormatBlt(tl.bits, tl.pitch, &TextureColorData(p), wl.bits, wl.pitch, src, nullptr, 0, nullptr,
                              part.dstX, part.dstY, &sr, 0, 0, 0, 0, 0, 0, 0);
        p.texture->surface->Unlock();
        return 0;
    });
    work->Unlock();
    work->Release();
    return result;
}

// A straight copy from the target into each piece's texture (the device converts formats). The
// target's colour key must not cut the copy.
int CaptureByBltFast(int x1, int y1, int x2, int y2, GraphRecord* g, int) {
    Capture c;
    if (!PrepareCapture(x1, y1, x2, y2, g, &c)) return -1;
    return ForEachPart(c, g, [&](const Surface3DDataRecord& p, const PiecePart& part) {
        const int r = p.texture->surface->BltFast(part.dstX, part.dstY, c.target, &part.src,
                                                  d3d::kBltFastNoColorKey | d3d::kBltFastWait);
        if (r == d3d::kOk) return 0;
        LogPrintf(SJ("Error G_D3D_GetDrawScreenGraphFunction1  BltFast ReturnValue:%d"), r);
        return -1;
    });
}

// The three methods that read the target through a GDI device context. The device layer has no
// device contexts, so each stops at its first step.
int CaptureThroughDc(int x1, int y1, int x2, int y2, GraphRecord* g, const char* message) {
    Capture c;
    if (!PrepareCapture(x1, y1, x2, y2, g, &c)) return -1;
    void* dc = nullptr;
    const int r = c.target->GetDC(&dc);
    if (r == d3d::kOk) return -1;  // never: there is nothing to copy through
    LogPrintf(message, r);
    return -1;
}
int CaptureByDcBlit(int x1, int y1, int x2, int y2, GraphRecord* g, int) {
    return CaptureThroughDc(x1, y1, x2, y2, g,
                            SJ("Error  G_D3D_GetDrawScreenGraphFunction2  ＤＣ取得に失敗しました  GetDC ReturnValue:%d"));
}
int CaptureByDcConvert(int x1, int y1, int x2, int y2, GraphRecord* g, int) {
    return CaptureThroughDc(x1, y1, x2, y2, g,
                            SJ("Error  G_D3D_GetDrawScreenGraphFunction3 　ＤＣ取得に失敗しました  GetDC  ReturnValue:%d"));
}
int CaptureByDcLoad(int x1, int y1, int x2, int y2, GraphRecord* g, int) {
    return CaptureThroughDc(x1, y1, x2, y2, g,
                            SJ("Error  G_D3D_GetDrawScreenGraphFunction4 　ＤＣ取得に失敗しました  GetDC  ReturnValue:%d"));
}

using CaptureMethod = int (*)(int x1, int y1, int x2, int y2, GraphRecord* g, int front);
// In the order they are tried: the one that works on most devices first.
constexpr CaptureMethod kCaptureMethods[] = {CaptureThroughWorkSurface, CaptureByBltFast, CaptureByDcConvert,
                                            CaptureByDcBlit, CaptureByDcLoad, nullptr};

}  // namespace

int SetDrawTarget3D(int target, int old) {
    (void)old;
    Direct3DState& st = GetDirect3DState();
    if (!st.direct3D) return 0;
    EndScene3D();
    ReleaseDrawTarget3D();
    SetDeviceTexture(st.currentDevice, nullptr);
    st.unavailable3D = 0;
    if (target == kDrawTargetFront || target == kDrawTargetBack) {
        st.endSceneEachDraw = target == kDrawTargetFront ? 1 : 0;
        return 0;
    }
    const GraphRecord* g = GetGraphRecord(target);
    if (!g) return -1;
    st.endSceneEachDraw = 0;
    if (g->uses3D) {
        // Textures are never draw targets: the device draws into draw-target graphs' own memory.
        // A graph of several pieces has no single surface to draw into either.
        if (g->pieceCount > 1) st.unavailable3D = 1;
        return -1;
    }
    // A graph whose memory the device cannot draw into (alpha channel, palette).
    const MEMIMG* img = GetGraphMemImg(g);
    if (!img || img->usePalette || img->useAlpha || (img->kind != kMemImgKind565 && img->kind != kMemImgKind32)) {
        st.unavailable3D = 1;
        return -1;
    }
    return 0;
}

int SetDrawAreaViewport3D(int maskFlag) {
    (void)maskFlag;  // there is no mask screen
    if (!GetDirect3DState().direct3D) return -1;
    FlushVertices3D();
    // The draw area of the target, moved by the client offset; an empty area sets none.
    if (!DrawTargetSurface3D()) return 0;
    SetViewportRect3D();
    return 0;
}

int ClearDrawTarget3D() {
    if (!GetDirect3DState().direct3D) return -1;
    if (GetDrawState().drawDisabled) return 0;
    // Every target the device draws into is memory that the 2D clear fills; the device's copy follows.
    EndScene3D();
    return 0;
}

int GetDrawScreenGraph3D(int x1, int y1, int x2, int y2, GraphRecord* g, int front) {
    Direct3DState& st = GetDirect3DState();
    if (!st.direct3D) return -1;
    if (st.unavailable3D) return 0;
    EndScene3D();
    const Surface3DDataRecord* first = g->pieceCount > 0 ? GetSurface3DData(g->pieces[0]) : nullptr;
    if (!first || !first->texture) return -1;
    int32_t& slot = st.captureMethod[first->texture->alphaChFlag || first->texture->alphaTestFlag ? 1 : 0];
    if (slot >= 0) {
        const int r = kCaptureMethods[slot](x1, y1, x2, y2, g, front);
        if (r >= 0) return r;
    }
    int r = -1;
    for (int i = 0; kCaptureMethods[i]; ++i) {
        r = kCaptureMethods[i](x1, y1, x2, y2, g, front);
        if (r == 0) {
            slot = i;
            return 0;
        }
    }
    slot = -1;
    return r;
}
