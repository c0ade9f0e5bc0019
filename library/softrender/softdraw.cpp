// The software graph and shape draws: the stretched graph draw, filled boxes and box frames, each
// drawn straight into the target's image in direct software mode, else inside the software draw
// frame of the graphics subsystem.
#include <algorithm>
#include <cstdint>

#include "library/graphics/drawstate.h"
#include "library/graphics/memimg.h"
#include "library/softrender/frame.h"
#include "library/softrender/seam.h"
#include "library/softrender/softrender.h"

// A function-local static, so every caller shares one table; it is value-initialised, so each
// entry stays null until the graphics subsystem fills it.
SoftwareDrawSeam& GetSoftwareDrawSeam() {
    static SoftwareDrawSeam seam{};
    return seam;
}

// Draws the graph stretched onto x1, y1..x2, y2, and a reversed pair mirrors that axis. Returns 0,
// or -1 when nothing can be drawn. In direct software mode it stretches straight into the target.
// Otherwise it leaves the 3D scene and hands an unmirrored same-size draw to the 2D surface draw.
// For any other draw it works out the part of the piece that the clipped rectangle needs, and
// stretches it inside a software draw frame.
int DrawGraphStretchedSoft(int x1, int y1, int x2, int y2, const GraphRecord* graph, int transFlag, int intFlag,
                           int pieceHandle) {
    (void)intFlag;
    const ScreenFrameState& f = GetScreenFrameState();
    const SoftwareDrawSeam& seam = GetSoftwareDrawSeam();
    if (!HasSoftwareRenderer(f)) return -1;
    const int32_t L = std::min(x1, x2), R = std::max(x1, x2), T = std::min(y1, y2), B = std::max(y1, y2);
    const bool mirrorX = x1 > x2, mirrorY = y1 > y2;
    GraphPiece gp;
    if (!gp.Find(seam, graph)) return -1;
    // A given piece handle draws that piece in place of the graph's first.
    if (pieceHandle != -1 && (seam.getPieceSource(pieceHandle, &gp.src) != 0 || !gp.src.image)) return -1;
    const int piece = pieceHandle != -1 ? pieceHandle : gp.handle;
    const int srcW = gp.graphWidth, srcH = gp.graphHeight;
    const MEMIMG* blend = seam.getBlendGraphMemImg ? seam.getBlendGraphMemImg() : nullptr;
    const int32_t rect[4] = {x1, y1, x2, y2};

    if (IsDirectSoftwareMode(f)) {
        const MEMIMG* src = gp.Image();
        MEMIMG* dst = DirectDrawTarget(f, seam);
        if (!dst) return -1;
        DrawStretchMemImg(dst, src, rect, transFlag, blend);
        return 0;
    }

    LeaveScene3DForSoftware(f, seam);
    // Widths are formed in 64 bits so that extreme coordinates cannot overflow the subtraction.
    const int64_t W = int64_t(R) - L, H = int64_t(B) - T;
    if (W == 0 || H == 0) return -1;
    if (W == srcW && H == srcH && !mirrorX && !mirrorY)
        return seam.drawGraphBySurface2D ? seam.drawGraphBySurface2D(x1, y1, graph, transFlag, 1) : -1;
    // 16.16 factors formed in 32 bits: larger rectangles or zero factors cannot be drawn.
    if (W > 32767 || H > 32767 || srcW <= 0 || srcH <= 0) return -1;
    // The factors are in 16.16. For example, W 200 over srcW 100 gives 131072, which is 2.0. A
    // factor is 0 only when the rectangle is more than 65536 times smaller than the piece.
    const int32_t sx = int32_t((W << 16) / srcW), sy = int32_t((H << 16) / srcH);
    if (sx == 0 || sy == 0) return -1;
    int32_t clip[4] = {L, T, R, B};
    ClipRectUnlocked(clip, GetDrawState().drawArea);
    if (clip[2] - clip[0] == 0 || clip[3] - clip[1] == 0) return -1;
    // This is the first source column under the clipped left edge, rounded down. With the left
    // edge clipped by 10 and sx 131072, (10 << 16) / 131072 gives column 5.
    uint32_t sx0 = L < clip[0] ? (uint32_t(clip[0] - L) << 16) / uint32_t(sx) : 0;
    uint32_t sy0 = T < clip[1] ? (uint32_t(clip[1] - T) << 16) / uint32_t(sy) : 0;
    // The source width is rounded up so the last partly covered column is included. For example, a
    // clipped width of 15 at factor 2.0 gives ceil(7.5), which is 8.
    uint32_t sw = ((uint32_t(clip[2] - clip[0]) << 16) + uint32_t(sx) - 1) / uint32_t(sx);
    uint32_t sh = ((uint32_t(clip[3] - clip[1]) << 16) + uint32_t(sy) - 1) / uint32_t(sy);
    // Rounding the factor down can make the needed part reach one pixel past the piece.
    sx0 = std::min(sx0, uint32_t(srcW));
    sy0 = std::min(sy0, uint32_t(srcH));
    sw = std::min(sw, uint32_t(srcW) - sx0);
    sh = std::min(sh, uint32_t(srcH) - sy0);
    int32_t srcRect[4] = {int32_t(sx0), int32_t(sy0), int32_t(sx0 + sw), int32_t(sy0 + sh)};
    // A mirrored draw takes the same span counted from the far edge. With srcW 100, sx0 5 and sw
    // 8, the span becomes columns 87..95.
    if (mirrorX) {
        srcRect[0] = srcW - int32_t(sx0 + sw);
        srcRect[2] = srcW - int32_t(sx0);
    }
    if (mirrorY) {
        srcRect[1] = srcH - int32_t(sy0 + sh);
        srcRect[3] = srcH - int32_t(sy0);
    }
    // The frame is opened on the source part and the clipped rectangle. The stretch still gets the
    // unclipped rectangle, because the frame's images address draw-target and piece coordinates.
    if (BeginSoftDraw(seam, piece, 0, srcRect, clip, 0, nullptr, nullptr) < 0) return -1;
    if (f.softDrawImage && f.softSourceImage) DrawStretchMemImg(f.softDrawImage, f.softSourceImage, rect, transFlag, blend);
    FlushSoftDraw(seam);
    return 0;
}

int DrawBoxFilledSoft(int x1, int y1, int x2, int y2, uint32_t colour) {
    const ScreenFrameState& f = GetScreenFrameState();
    const SoftwareDrawSeam& seam = GetSoftwareDrawSeam();
    if (!HasSoftwareRenderer(f)) return -1;
    int32_t rect[4] = {x1, y1, x2, y2};
    if (IsDirectSoftwareMode(f)) {
        MEMIMG* dst = DirectDrawTarget(f, seam);
        if (!dst) return -1;
        FillRectMemImg(dst, rect, colour);
        return 0;
    }
    LeaveScene3DForSoftware(f, seam);
    // Writing the screen's own format skips the brightness conversion, so only an unbrightened
    // fill may take that shortcut.
    const int ownFormat = DrawBrightnessRgb(GetDrawState()) == kNoBrightness ? 1 : 0;
    // Begin gets the colour's address, so the fill uses the value as it stands after Begin
    // returns.
    if (BeginSoftDraw(seam, -1, 0, nullptr, rect, ownFormat, &colour, nullptr) < 0) return -1;
    if (f.softDrawImage) FillRectMemImg(f.softDrawImage, rect, colour);
    FlushSoftDraw(seam);
    return 0;
}

// Strokes the box as four lines at the current blend parameter. The far edges are exclusive, so
// (0, 0, 10, 5) runs through the corners (0,0), (9,0), (9,4) and (0,4). Returns -1 when no line
// draw is set.
int DrawBoxFrameSoft(int x1, int y1, int x2, int y2, uint32_t colour) {
    const SoftwareDrawSeam& seam = GetSoftwareDrawSeam();
    const int32_t p = GetDrawState().blendParam;
    const LineItem items[4] = {
        {x1, y1, x2 - 1, y1, colour, p},
        {x2 - 1, y1, x2 - 1, y2 - 1, colour, p},
        {x2 - 1, y2 - 1, x1, y2 - 1, colour, p},
        {x1, y2 - 1, x1, y1, colour, p},
    };
    return seam.drawLineListSoft ? seam.drawLineListSoft(items, 4) : -1;
}

// Returns the bounding box of every line's endpoints, widened by 1 before and 2 after, or -1 for
// an empty list. For example, one line from (3,4) to (7,2) gives {2, 1, 9, 6}.
int LineListFrameRect(const LineItem* items, int count, int32_t* rect) {
    if (count <= 0) return -1;
    int64_t x1 = INT32_MAX, y1 = INT32_MAX, x2 = INT32_MIN, y2 = INT32_MIN;
    for (int i = 0; i < count; ++i) {
        x1 = std::min<int64_t>({x1, items[i].x1, items[i].x2});
        y1 = std::min<int64_t>({y1, items[i].y1, items[i].y2});
        x2 = std::max<int64_t>({x2, items[i].x1, items[i].x2});
        y2 = std::max<int64_t>({y2, items[i].y1, items[i].y2});
    }
    // The margins are added in 64 bits and then clamped, so coordinates near the int32 limits
    // saturate instead of wrapping.
    auto sat = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    rect[0] = sat(x1 - 1);
    rect[1] = sat(y1 - 1);
    rect[2] = sat(x2 + 2);
    rect[3] = sat(y2 + 2);
    return 0;
}
