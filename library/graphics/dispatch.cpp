// The draw operations: each checks the draw state and the graph, keeps the software front screen
// current, and hands the draw to the 2D-surface blit or the software renderer (the 3D batch joins
// once a Direct3D device exists).
#include "library/graphics/dispatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "library/core/log.h"
#include "library/core/message.h"
#include "library/core/number.h"
#include "library/graphics/font.h"
#include "library/graphics/d3dstate.h"
#include "library/graphics/graph.h"
#include "library/graphics/movie.h"
#include "library/graphics/screen.h"
#include "library/graphics/surface2d.h"
#include "library/softrender/quad.h"
#include "library/softrender/rotate.h"
#include "library/softrender/softrender.h"
#include "platform/sys/codepage.h"

namespace {

bool SoftwareFront() {
    const ScreenState& ss = GetScreenState();
    return ss.softwareRender && ss.depth != 8 && GetDrawState().drawTarget == kDrawTargetFront;
}

// The common frame of a graph draw: checks, the inactive wait and the software front's upkeep.
// Null when the draw must not happen; result then holds what to return.
const GraphRecord* BeginGraphDraw(int graph, int* result) {
    const DrawState& ds = GetDrawState();
    *result = 0;
    if (ds.drawDisabled || ds.drawAreaEmpty) return nullptr;
    const GraphRecord* g = GetGraphRecord(graph);
    *result = -1;
    if (!g) return nullptr;
    if (ds.blendGraph != -1 && CheckDrawSourceSize(g) != 0) return nullptr;
    WaitWhileInactive();
    if (g->movieHandle != -1 && GetMovieRecord(g->movieHandle)) UpdateMovieFrame(graph, 0);
    if (SoftwareFront()) PrepareFrontScreenDraw();
    return g;
}

void EndGraphDraw(const int32_t* rect) {
    if (SoftwareFront()) OutputFrontScreenRect(rect);
}

void SaveArea(int32_t* area, float* areaF) {
    std::memcpy(area, GetDrawState().drawArea, sizeof(int32_t) * 4);
    std::memcpy(areaF, GetDrawState().drawAreaF, sizeof(float) * 4);
}
void RestoreArea(const int32_t* area, const float* areaF) {
    std::memcpy(GetDrawState().drawArea, area, sizeof(int32_t) * 4);
    std::memcpy(GetDrawState().drawAreaF, areaF, sizeof(float) * 4);
}
// Narrows the draw area to rect inside the saved one; false when nothing is left.
bool NarrowArea(int32_t* rect, const int32_t* saved) {
    ClipRectUnlocked(rect, saved);
    DrawState& ds = GetDrawState();
    for (int i = 0; i < 4; ++i) {
        ds.drawArea[i] = rect[i];
        ds.drawAreaF[i] = float(rect[i]);
    }
    return rect[2] > rect[0] && rect[3] > rect[1];
}

}  // namespace

int DrawGraphAtUnlocked(int x, int y, int graph, int transparent) {
    int result;
    const GraphRecord* g = BeginGraphDraw(graph, &result);
    if (!g) return result;
    const int32_t rect[4] = {x, y, x + g->width, y + g->height};
    result = g->uses3D ? DrawGraphAt3D(float(x), float(y), g, transparent, 1) : DrawGraphBySurface2D(x, y, g, transparent, 1);
    EndGraphDraw(rect);
    return result;
}

int DrawGraphStretched(int x1, int y1, int x2, int y2, int graph, int transparent) {
    int result;
    const GraphRecord* g = BeginGraphDraw(graph, &result);
    if (!g) return result;
    const int32_t rect[4] = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    result = g->uses3D ? DrawGraphStretched3D(float(x1), float(y1), float(x2), float(y2), g, transparent, 1)
                       : DrawGraphStretchedSoft(x1, y1, x2, y2, g, transparent, 1, -1);
    EndGraphDraw(rect);
    return result;
}

int DrawGraphMirrored(int x, int y, int graph, int transparent) {
    const GraphRecord* g = GetGraphRecord(graph);
    if (!g) return GetDrawState().drawDisabled ? 0 : -1;
    return DrawGraphStretched(x + g->width, y, x, y + g->height, graph, transparent);
}

int DrawGraphRotatedF(float x, float y, double scale, double angle, int graph, int transparent, int turn) {
    int result;
    const GraphRecord* g = BeginGraphDraw(graph, &result);
    if (!g) return result;
    result = g->uses3D ? DrawGraphRotated3D(x, y, scale, angle, g, transparent, turn)
                       : DrawGraphRotatedSoft(x, y, scale, angle, g, transparent, turn);
    // The box of the turned corners, worked out only where the software front screen needs it.
    if (SoftwareFront()) {
        float s, c;
        SinCosFloat(float(angle), &s, &c);
        const int w = g->width, h = g->height;
        const float cx[4] = {float(-w / 2), float(w - w / 2), float(w - w / 2), float(-w / 2)};
        const float cy[4] = {float(-h / 2), float(-h / 2), float(h - h / 2), float(h - h / 2)};
        float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
        for (int i = 0; i < 4; ++i) {
            const float px = float((cx[i] * c - cy[i] * s) * scale) + x, py = float((cx[i] * s + cy[i] * c) * scale) + y;
            minX = std::min(minX, px), maxX = std::max(maxX, px), minY = std::min(minY, py), maxY = std::max(maxY, py);
        }
        const int32_t rect[4] = {int32_t(minX), int32_t(minY), int32_t(maxX), int32_t(maxY)};
        OutputFrontScreenRect(rect);
    }
    return result;
}

int DrawGraphRotatedUnlocked(int x, int y, double scale, double angle, int graph, int transparent, int turn) {
    return DrawGraphRotatedF(float(x), float(y), scale, angle, graph, transparent, turn);
}

int DrawGraphFourCorner(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, int graph,
                        int transparent) {
    int result;
    const GraphRecord* g = BeginGraphDraw(graph, &result);
    if (!g) return result;
    const float xs[4] = {x1, x2, x3, x4}, ys[4] = {y1, y2, y3, y4};
    int32_t rect[4] = {int32_t(*std::min_element(xs, xs + 4)), int32_t(*std::min_element(ys, ys + 4)),
                       int32_t(*std::max_element(xs, xs + 4)), int32_t(*std::max_element(ys, ys + 4))};
    rect[2] = std::max(rect[2], 0), rect[3] = std::max(rect[3], 0);
    rect[0] = std::min(rect[0], 0xFFFFFF), rect[1] = std::min(rect[1], 0xFFFFFF);
    // The back ends take the corners as top-left, top-right, bottom-left, bottom-right.
    const float cx[4] = {x1, x2, x4, x3}, cy[4] = {y1, y2, y4, y3};
    result = g->uses3D ? DrawGraphFourCorner3D(cx, cy, g, transparent)
                       : DrawGraphFourCornerSoft(x1, y1, x2, y2, x4, y4, x3, y3, g, transparent);
    EndGraphDraw(rect);
    return result;
}

int DrawGraphSourceRectUnlocked(int dx, int dy, int sx, int sy, int width, int height, int graph, int transparent,
                                int turn) {
    int32_t saved[4];
    float savedF[4];
    SaveArea(saved, savedF);
    int32_t rect[4] = {dx, dy, dx + width, dy + height};
    int result = 0;
    // An empty narrowed area draws nothing: the back ends never see an empty clip.
    if (NarrowArea(rect, saved)) {
        if (turn) {
            const GraphRecord* g = GetGraphRecord(graph);
            result = g ? DrawGraphMirrored(dx - g->width + sx + width, dy - sy, graph, transparent) : -1;
        } else {
            result = DrawGraphAtUnlocked(dx - sx, dy - sy, graph, transparent);
        }
    } else if (!GetGraphRecord(graph)) {
        result = -1;
    }
    RestoreArea(saved, savedF);
    return result;
}

int DrawGraphStretchedSourceRect(int x1, int y1, int x2, int y2, int sx, int sy, int sw, int sh, int graph,
                                 int transparent) {
    const GraphRecord* g = GetGraphRecord(graph);
    if (!g) return -1;
    // A source of no width or height has no scale factor.
    if (sw <= 0 || sh <= 0) return -1;
    const bool revX = x1 > x2, revY = y1 > y2;
    if (revX) std::swap(x1, x2);
    if (revY) std::swap(y1, y2);
    int32_t saved[4];
    float savedF[4];
    SaveArea(saved, savedF);
    int32_t rect[4] = {x1, y1, x2, y2};
    int result = 0;
    if (NarrowArea(rect, saved)) {
        const double fx = double(x2 - x1) / sw, fy = double(y2 - y1) / sh;
        auto t = [](double v) { return int(std::trunc(v)); };
        const int left = revX ? x2 + t(sx * fx) : x1 - t(sx * fx);
        const int right = revX ? x2 - t((g->width - sx) * fx) : x1 + t((g->width - sx) * fx);
        const int top = revY ? y2 + t(sy * fy) : y1 - t(sy * fy);
        const int bottom = revY ? y2 - t((g->height - sy) * fy) : y1 + t((g->height - sy) * fy);
        result = DrawGraphStretched(left, top, right, bottom, graph, transparent);
    }
    RestoreArea(saved, savedF);
    return result;
}

namespace {

// A box through one of the software renderer's box draws.
int DrawBox(int x1, int y1, int x2, int y2, uint32_t colour, int (*draw)(int, int, int, int, uint32_t)) {
    const DrawState& ds = GetDrawState();
    if (ds.drawDisabled || ds.drawAreaEmpty) return 0;
    WaitWhileInactive();
    int32_t rect[4] = {x1, y1, x2, y2};
    NormalizeRect(rect);
    if (SoftwareFront()) PrepareFrontScreenDraw();
    const int result = draw(rect[0], rect[1], rect[2], rect[3], colour);
    EndGraphDraw(rect);
    return result;
}

// Boxes go to the 3D device while it draws the graphs.
bool BoxesBy3D() { return IsDraw3DActive() && GetDirect3DState().direct3D; }

}  // namespace

int DrawBoxFilled(int x1, int y1, int x2, int y2, uint32_t colour) {
    return DrawBox(x1, y1, x2, y2, colour, BoxesBy3D() ? DrawBoxFilled3D : DrawBoxFilledSoft);
}

int DrawBoxFrame(int x1, int y1, int x2, int y2, uint32_t colour) {
    return DrawBox(x1, y1, x2, y2, colour, BoxesBy3D() ? DrawBoxFrame3D : DrawBoxFrameSoft);
}

int DrawBoxShapeUnlocked(int x1, int y1, int x2, int y2, uint32_t colour, int fill) {
    return fill ? DrawBoxFilled(x1, y1, x2, y2, colour) : DrawBoxFrame(x1, y1, x2, y2, colour);
}

int DrawStringWithFontHandleUnlocked(int x, int y, const char* text, uint32_t colour, int font, uint32_t edgeColour,
                                     int vertical) {
    if (!text || !*text) return 0;
    const DrawState& ds = GetDrawState();
    if (ds.drawDisabled || ds.drawAreaEmpty) return 0;
    if (!IsValidFontHandle(font)) {
        LogWrite(SJ("フォントハンドル値が異常です\n"));
        return -1;
    }
    WaitWhileInactive();
    int32_t rect[4];
    StringDrawRect(font, x, y, vertical, rect);
    if (rect[0] >= ds.drawArea[2]) return 0;
    if (SoftwareFront()) PrepareFrontScreenDraw();
    const int result = DrawStringWorker(x, y, text, colour, font, edgeColour, vertical);
    EndGraphDraw(rect);
    return result;
}

int SetDrawTargetUnlocked(int target) {
    DrawState& ds = GetDrawState();
    if (!GetGraphManageState().initialised) return -1;
    if (ds.drawDisabled) return 0;
    WaitWhileInactive();
    // A graph target must pass the full handle check (and be a draw-target graph).
    if (target != kDrawTargetBack && target != kDrawTargetFront) {
        const GraphRecord* g = GetGraphRecord(target);
        if (!g || !g->drawValid) return -1;
    }
    const int old = ds.drawTarget;
    // The 3D device follows every change; the device draws into the memory that the 2D selection
    // binds, so only that selection decides whether the target can be drawn to at all.
    const auto select = [old](int t) {
        if (GetGraphManageState().direct3DEnabled) SetDrawTarget3D(t, old);
        return SelectDrawTargetSurface(t, old);
    };
    if (select(target) != 0) {
        // Back to the old target once; when that fails too, the front screen.
        if (select(old) != 0) {
            select(kDrawTargetFront);
            ds.drawTarget = kDrawTargetFront;
        }
        return -1;
    }
    ds.drawTarget = target;
    std::memset(ds.clientRect, 0, sizeof ds.clientRect);
    int w, h;
    GetGraphSize(target, &w, &h);
    const bool same = w == ds.targetSize[0] && h == ds.targetSize[1];
    ds.targetSize[0] = w;
    ds.targetSize[1] = h;
    if (!same) SetDrawArea(0, 0, w, h);
    SetDefaultCamera(w, h);
    return 0;
}

int ClearScreenUnlocked() {
    if (GetDrawState().drawDisabled) return 0;
    WaitWhileInactive();
    if (GetGraphManageState().direct3DEnabled) ClearDrawTarget3D();
    ClearDrawTarget();
    if (SoftwareFront()) {
        int w, h;
        GetScreenSize(&w, &h);
        const int32_t rect[4] = {0, 0, w, h};
        OutputFrontScreenRect(rect);
    }
    return 0;
}
