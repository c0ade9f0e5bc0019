// The software-draw bridge: opens a draw frame on the target (a locked display surface wrapped as a
// memory image, or the target graph's own image), closes it, and fills the software renderer's seam.
#include <cstring>

#include "library/graphics/drawstate.h"
#include "library/graphics/graph.h"
#include "library/graphics/screen.h"
#include "library/graphics/surface2d.h"
#include "library/softrender/seam.h"
#include "library/softrender/softrender.h"
#include "platform/display/display.h"

namespace {

struct SoftDrawFrame {
    int open;
    display::Surface* locked;
    MEMIMG drawImage;    // over the locked surface's pixels
    MEMIMG sourceView;   // the piece's rectangle of its surface data
};
SoftDrawFrame g_frame;

int GetGraphFirstPieceSeam(const GraphRecord* g, int* piece, int* width, int* height) {
    if (!g || g->uses3D || g->pieceCount < 1) return -1;
    *piece = g->pieces[0];
    *width = g->width;
    *height = g->height;
    return 0;
}

int GetPieceSourceSeam(int handle, PieceSource* out) {
    const Surface2DRecord* s = GetSurface2D(handle);
    if (!s) return -1;
    SurfaceDataRecord* d = GetSurfaceData(s->surfaceData);
    if (!d || !IsMemImgValid(&d->image)) return -1;
    out->image = &d->image;
    out->x = s->x;
    out->y = s->y;
    out->width = s->width;
    out->height = s->height;
    out->imageWidth = d->image.width;
    out->imageHeight = d->image.height;
    return 0;
}

MEMIMG* NoMask() { return nullptr; }
void FlushVerticesSeam() { FlushVertices3D(); }
void EndSceneSeam() { EndScene3D(); }

}  // namespace

int BeginSoftwareDraw(int pieceHandle, int surfaceCopy, const int32_t* srcRect, const int32_t* dstRect, int ownFormat,
                      uint32_t* colour1, uint32_t* colour2) {
    (void)surfaceCopy, (void)srcRect, (void)ownFormat, (void)colour1, (void)colour2;
    ScreenFrameState& f = GetScreenFrameState();
    if (GetScreenState().softwareRender) return 0;
    if (g_frame.open) FlushSoftwareDraw();
    FlushVertices3D();
    EndScene3D();
    if (dstRect) {
        int32_t clip[4] = {dstRect[0], dstRect[1], dstRect[2], dstRect[3]};
        NormalizeRect(clip);
        ClipRectUnlocked(clip, GetDrawState().drawArea);
        if (clip[2] - clip[0] <= 0 || clip[3] - clip[1] <= 0) return -1;
    }
    const DrawTargetBinding& b = GetDrawTargetBinding();
    MEMIMG* target = nullptr;
    if (b.surface) {
        // The whole surface is locked and wrapped: draw coordinates address it directly and the
        // renderer's clipping to the draw area keeps every write inside it.
        void* pixels;
        int pitch;
        if (display::Lock(b.surface, &pixels, &pitch) != 0) return -1;
        std::memset(&g_frame.drawImage, 0, sizeof g_frame.drawImage);
        g_frame.drawImage.pixels = static_cast<uint8_t*>(pixels);
        const int kind = display::GetFormat(b.surface).bits == 16 ? kMemImgKind565 : kMemImgKind32;
        if (CreateMemImg(&g_frame.drawImage, display::Width(b.surface), display::Height(b.surface), pitch, 0, kind, 0,
                         0, 0) != 0) {
            display::Unlock(b.surface);
            return -1;
        }
        g_frame.locked = b.surface;
        target = &g_frame.drawImage;
    } else if (b.image) {
        target = b.image;
        target->runTableValid = 0;
        target->premulValid = 0;
    } else {
        return -1;
    }
    MEMIMG* source = nullptr;
    if (pieceHandle != -1) {
        PieceSource ps{};
        if (GetPieceSourceSeam(pieceHandle, &ps) != 0) {
            if (g_frame.locked) {
                ReleaseMemImg(&g_frame.drawImage);
                display::Unlock(g_frame.locked);
                g_frame.locked = nullptr;
            }
            return -1;
        }
        if (ps.width == ps.imageWidth && ps.height == ps.imageHeight) {
            source = ps.image;
        } else {
            std::memset(&g_frame.sourceView, 0, sizeof g_frame.sourceView);
            InitMemImgView(&g_frame.sourceView, ps.image, ps.x, ps.y, ps.width, ps.height);
            source = &g_frame.sourceView;
        }
    }
    f.softDrawImage = target;
    f.softSourceImage = source;
    g_frame.open = 1;
    return 0;
}

int FlushSoftwareDraw() {
    if (GetScreenState().softwareRender || !g_frame.open) return 0;
    if (g_frame.locked) {
        ReleaseMemImg(&g_frame.drawImage);
        display::Unlock(g_frame.locked);
        g_frame.locked = nullptr;
    }
    ScreenFrameState& f = GetScreenFrameState();
    f.softDrawImage = nullptr;
    f.softSourceImage = nullptr;
    g_frame.open = 0;
    return 0;
}

const MEMIMG* GetBlendGraphMemImg() {
    const int bg = GetDrawState().blendGraph;
    if (bg == -1) return nullptr;
    return GetGraphMemImg(GetGraphRecord(bg));
}

int DrawLineListSoftBridge(const LineItem* items, int count) {
    const ScreenState& ss = GetScreenState();
    if (!ss.object && !ss.softwareRender) return -1;
    ScreenFrameState& f = GetScreenFrameState();
    if (IsDirectSoftwareMode(f)) {
        if (!f.drawTargetImage) return -1;
        DrawLineListMemImg(f.drawTargetImage, items, count);
        return 0;
    }
    FlushVertices3D();
    EndScene3D();
    int32_t rect[4];
    if (LineListFrameRect(items, count, rect) != 0) return 0;
    if (BeginSoftwareDraw(-1, 0, nullptr, rect, 0, nullptr, nullptr) != 0) return 0;
    if (f.softDrawImage) DrawLineListMemImg(f.softDrawImage, items, count);
    FlushSoftwareDraw();
    return 0;
}

void FillSoftwareDrawSeam() {
    SoftwareDrawSeam& seam = GetSoftwareDrawSeam();
    seam.flushVertices3D = FlushVerticesSeam;
    seam.endScene3D = EndSceneSeam;
    seam.beginSoftwareDraw = BeginSoftwareDraw;
    seam.flushSoftwareDraw = FlushSoftwareDraw;
    seam.getMaskMemImage = NoMask;
    seam.getBlendGraphMemImg = GetBlendGraphMemImg;
    seam.drawGraphBySurface2D = DrawGraphBySurface2D;
    seam.drawLineListSoft = DrawLineListSoftBridge;
    seam.getGraphFirstPiece = GetGraphFirstPieceSeam;
    seam.getPieceSource = GetPieceSourceSeam;
}
