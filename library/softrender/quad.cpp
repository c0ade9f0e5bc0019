// DrawQuadMemImg and the software four-corner and triangle graph draws: quads split into the
// triangles (1, 2, 3) and (2, 3, 4), drawn straight into the target's image in direct software mode,
// else inside the graphics subsystem's software draw frame.
#include "library/softrender/quad.h"

#include <algorithm>
#include <cstdint>

#include "library/core/number.h"
#include "library/softrender/frame.h"
#include "library/softrender/texspan.h"
#include "library/softrender/triangle.h"

namespace {

// The four vertices of a quad: the points with the source corners (0, 0), (w, 0), (0, h), (w, h).
void QuadVertices(const int32_t* pt, int32_t w, int32_t h, int32_t v[16]) {
    const int32_t su[4] = {0, w, 0, w}, sv[4] = {0, 0, h, h};
    for (int i = 0; i < 4; ++i) {
        v[4 * i] = pt[2 * i];
        v[4 * i + 1] = pt[2 * i + 1];
        v[4 * i + 2] = su[i];
        v[4 * i + 3] = sv[i];
    }
}

int32_t Saturate(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

void DrawQuadMemImg(MEMIMG* dst, const MEMIMG* src, const int32_t* points, int transFlag, const MEMIMG* blend) {
    int32_t pt[8];
    std::copy(points, points + 8, pt);
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int i = 1; i < 4; ++i) {
        if (pt[2 * i] < pt[2 * minX]) minX = i;
        if (pt[2 * i] > pt[2 * maxX]) maxX = i;
        if (pt[2 * i + 1] < pt[2 * minY + 1]) minY = i;
        if (pt[2 * i + 1] > pt[2 * maxY + 1]) maxY = i;
    }
    // The box only decides whether anything is drawn; the triangles are passed on whole.
    int32_t box[4] = {Saturate(int64_t(pt[2 * minX]) - 2), Saturate(int64_t(pt[2 * minY + 1]) - 2),
                      Saturate(int64_t(pt[2 * maxX]) + 4), Saturate(int64_t(pt[2 * maxY + 1]) + 4)};
    int32_t area[4];
    DrawAreaWithin(dst, GetDrawState(), area);
    ClipRectUnlocked(box, area);
    if (box[0] == box[2] || box[1] == box[3]) return;
    int32_t v[16];
    QuadVertices(pt, src->width, src->height, v);
    DrawTriangleMemImg(dst, src, v, transFlag, blend, 0);
    DrawTriangleMemImg(dst, src, v + 4, transFlag, blend, 0);
}

int DrawGraphTriangleSoft(const int32_t* v, const GraphRecord* graph, int transFlag, uint32_t colour) {
    const ScreenFrameState& f = GetScreenFrameState();
    const SoftwareDrawSeam& seam = GetSoftwareDrawSeam();
    if (!HasSoftwareRenderer(f)) return -1;
    GraphPiece piece;
    const MEMIMG* blend = nullptr;
    if (graph) {
        if (!piece.Find(seam, graph)) return -1;
        blend = seam.getBlendGraphMemImg ? seam.getBlendGraphMemImg() : nullptr;
    }
    if (IsDirectSoftwareMode(f)) {
        MEMIMG* dst = DirectDrawTarget(f, seam);
        if (!dst) return -1;
        DrawTriangleMemImg(dst, graph ? piece.Image() : nullptr, v, transFlag, blend, colour);
        return 0;
    }

    LeaveScene3DForSoftware(f, seam);
    int32_t dstRect[4] = {1000000, 1000000, -1000000, -1000000};
    int32_t srcRect[4] = {1000000, 1000000, -1000000, -1000000};
    auto fold = [](int32_t* r, int32_t x, int32_t y) {
        if (x < r[0]) r[0] = x;
        if (y < r[1]) r[1] = y;
        if (x > r[2]) r[2] = x;
        if (y > r[3]) r[3] = y;
    };
    for (int i = 0; i < 3; ++i) {
        fold(dstRect, v[4 * i], v[4 * i + 1]);
        fold(srcRect, v[4 * i + 2], v[4 * i + 3]);
    }
    // Spans include their right end and a top vertex above row 0 moves the rows down one, so the
    // largest x and y are drawn: the rectangle's exclusive right and bottom lie one beyond them.
    dstRect[2] = Saturate(int64_t(dstRect[2]) + 1);
    dstRect[3] = Saturate(int64_t(dstRect[3]) + 1);
    if (BeginSoftDraw(seam, graph ? piece.handle : -1, 0, graph ? srcRect : nullptr, dstRect, 0, nullptr, nullptr) < 0)
        return -1;
    if (f.softDrawImage && (!graph || f.softSourceImage))
        DrawTriangleMemImg(f.softDrawImage, graph ? f.softSourceImage : nullptr, v, transFlag, blend, colour);
    FlushSoftDraw(seam);
    return 0;
}

int DrawGraphFourCornerSoftInt(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4,
                               int32_t y4, const GraphRecord* graph, int transFlag) {
    const SoftwareDrawSeam& seam = GetSoftwareDrawSeam();
    int piece = -1, w = 0, h = 0;
    if (!graph || !seam.getGraphFirstPiece || seam.getGraphFirstPiece(graph, &piece, &w, &h) != 0) return -1;
    const int32_t pt[8] = {x1, y1, x2, y2, x3, y3, x4, y4};
    int32_t v[16];
    QuadVertices(pt, w, h, v);
    const int first = DrawGraphTriangleSoft(v, graph, transFlag, 0);
    const int second = DrawGraphTriangleSoft(v + 4, graph, transFlag, 0);
    return first == -1 && second == -1 ? -1 : 0;
}

int DrawGraphFourCornerSoft(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                            const GraphRecord* graph, int transFlag) {
    return DrawGraphFourCornerSoftInt(FloatToIntTrunc(x1), FloatToIntTrunc(y1), FloatToIntTrunc(x2),
                                      FloatToIntTrunc(y2), FloatToIntTrunc(x3), FloatToIntTrunc(y3),
                                      FloatToIntTrunc(x4), FloatToIntTrunc(y4), graph, transFlag);
}
