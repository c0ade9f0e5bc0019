// DrawRotateMemImg: the rotated and scaled blit's set-up (corners in 14.18 fixed point, the examined
// box, the inverse mapping of its left edge), the mirrored case through DrawQuadMemImg, and the
// choice of one span loop per draw; and the software rotated graph draw.
#include "library/softrender/rotate.h"

#include <cstddef>
#include <cstdint>

#include "library/core/number.h"
#include "library/softrender/frame.h"
#include "library/softrender/quad.h"
#include "library/softrender/rotatespan.h"
#include "library/softrender/texspan.h"

namespace {

struct RotateGeometry {
    int32_t x[4], y[4];  // corners top-left, bottom-left, bottom-right, top-right (14.18)
    int32_t sn, cs;      // sine and cosine of the angle (14.18)
    int32_t snInv;       // sine of the negated angle
    int32_t csInv;       // cosine of the negated angle
    int minX, maxX, minY, maxY;  // corner indices; the earlier corner wins a tie
};

int32_t Fix(float v) { return FloatToIntTrunc(v * 262144.0f); }

RotateGeometry Geometry(uint32_t width, uint32_t height, int32_t cx, int32_t cy, float angle, float scale) {
    RotateGeometry g;
    float s, c;
    SinCosFloat(-angle, &s, &c);
    g.snInv = Fix(s);
    g.csInv = Fix(c);
    SinCosFloat(angle, &s, &c);
    g.sn = Fix(s);
    g.cs = Fix(c);
    const float hw = float(width) * scale * 0.5f, hh = float(height) * scale * 0.5f;
    const float csHw = float(g.cs) * hw, snHw = float(g.sn) * hw, csHh = float(g.cs) * hh, snHh = float(g.sn) * hh;
    const float ox[4] = {snHh - csHw, -csHw - snHh, csHw - snHh, csHw + snHh};
    const float oy[4] = {-csHh - snHw, csHh - snHw, csHh + snHw, snHw - csHh};
    const uint32_t X = uint32_t(cx) << kFixShift, Y = uint32_t(cy) << kFixShift;
    for (int i = 0; i < 4; ++i) {
        g.x[i] = int32_t(X + uint32_t(FloatToIntTrunc(ox[i])));
        g.y[i] = int32_t(Y + uint32_t(FloatToIntTrunc(oy[i])));
    }
    g.minX = g.maxX = g.minY = g.maxY = 0;
    for (int i = 1; i < 4; ++i) {
        if (g.x[i] < g.x[g.minX]) g.minX = i;
        if (g.x[i] > g.x[g.maxX]) g.maxX = i;
        if (g.y[i] < g.y[g.minY]) g.minY = i;
        if (g.y[i] > g.y[g.maxY]) g.maxY = i;
    }
    return g;
}

// The corners' pixel extent with margins of 2 left and up and 4 right and down.
void ExaminedBox(const RotateGeometry& g, int32_t box[4]) {
    box[0] = FixToPixel(uint32_t(g.x[g.minX])) - 2;
    box[1] = FixToPixel(uint32_t(g.y[g.minY])) - 2;
    box[2] = FixToPixel(uint32_t(g.x[g.maxX])) + 4;
    box[3] = FixToPixel(uint32_t(g.y[g.maxY])) + 4;
}

// A 32-bit integer sum of products, to float, times inv, truncated toward zero.
int32_t Inverse(uint32_t sum, float inv) { return FloatToIntTrunc(float(int32_t(sum)) * inv); }

}  // namespace

void RotateExaminedBox(int32_t width, int32_t height, int32_t cx, int32_t cy, float angle, float scale,
                       int32_t box[4]) {
    ExaminedBox(Geometry(uint32_t(width), uint32_t(height), cx, cy, angle, scale), box);
}

void DrawRotateMemImg(MEMIMG* dst, const MEMIMG* src, int32_t cx, int32_t cy, float angle, float scale, int transFlag,
                      int turnFlag, const MEMIMG* blend) {
    if (src->kind != dst->kind || dst->usePalette == 1 || dst->useAlpha == 1) return;
    const uint32_t width = uint32_t(src->width), height = uint32_t(src->height);
    RotateGeometry g = Geometry(width, height, cx, cy, angle, scale);
    if (turnFlag != 0) {
        // The source's left edge onto the rotated right edge: mirrored before the rotation.
        const int order[4] = {3, 0, 2, 1};  // top-right, top-left, bottom-right, bottom-left
        int32_t pts[8];
        for (int i = 0; i < 4; ++i) {
            pts[2 * i] = FixToPixel(uint32_t(g.x[order[i]]));
            pts[2 * i + 1] = FixToPixel(uint32_t(g.y[order[i]]));
        }
        DrawQuadMemImg(dst, src, pts, transFlag, blend);
        return;
    }
    const float inv = 1.0f / scale;
    const uint32_t du = uint32_t(FloatToIntTrunc(float(g.cs) * inv));
    const uint32_t dv = uint32_t(FloatToIntTrunc(float(g.snInv) * inv));

    const DrawState& st = GetDrawState();
    int32_t box[4], area[4];
    ExaminedBox(g, box);
    DrawAreaWithin(dst, st, area);
    ClipRectUnlocked(box, area);
    if (box[0] == box[2] || box[1] == box[3]) return;
    const int32_t x1 = box[0], y1 = box[1], x2 = box[2], y2 = box[3];
    // The row count from the slots of the highest and lowest corner, overwritten with the box's
    // bottom and top: one slot when every corner has the same y (a scale of 0), and then no rows.
    g.y[g.maxY] = int32_t(uint32_t(y2) << kFixShift);
    g.y[g.minY] = int32_t(uint32_t(y1) << kFixShift);
    const int32_t H = FixToPixel(uint32_t(g.y[g.maxY]) - uint32_t(g.y[g.minY]));
    if (H <= 0) return;
    const int32_t W = x2 - x1;

    // Source position of the box's left edge at its top and one past its bottom; the source centre
    // is the whole pixel (width / 2, height / 2).
    const uint32_t cu = (width / 2) << kFixShift, cv = (height / 2) << kFixShift;
    const uint32_t cs = uint32_t(g.csInv), sn = uint32_t(g.snInv);
    const uint32_t dx = uint32_t(x1) - uint32_t(cx), dyTop = uint32_t(y1) - uint32_t(cy),
                   dyBottom = uint32_t(y2) - uint32_t(cy);
    const uint32_t uTop = uint32_t(Inverse(dx * cs - dyTop * sn, inv)) + cu;
    const uint32_t vTop = uint32_t(Inverse(dyTop * cs + dx * sn, inv)) + cv;
    const uint32_t uBottom = uint32_t(Inverse(dx * cs - dyBottom * sn, inv)) + cu;
    const uint32_t vBottom = uint32_t(Inverse(dyBottom * cs + dx * sn, inv)) + cv;
    const uint32_t duRow = uint32_t(int32_t(uBottom - uTop) / H);
    const uint32_t dvRow = uint32_t(int32_t(vBottom - vTop) / H);

    if (src->kind != kPix16 && src->kind != kPix32) return;
    const uint32_t p = uint32_t(st.blendParam) & 255;
    const int mode = EffectiveBlendMode(st.blendMode, p);
    if (mode < 0) return;
    TexSource s;
    if (!PrepareTexSource(&s, src, blend, st)) return;
    const int bpp = dst->colorData->pixelBytes;
    uint8_t* row = dst->pixels + ptrdiff_t(y1) * dst->pitch + ptrdiff_t(x1) * bpp;
    const int variant = SourceVariant(src->usePalette, src->useAlpha);
    if (dst->kind == kPix32 && variant == kSrcAlpha && transFlag != 0 && !blend && !s.t.hasBright) {
        const RotatedRows rows{row,  dst->pitch, W,     H,      uTop,   vTop,   duRow, dvRow,
                               du,   dv,         s.pixels, s.pitch, s.ulim, s.vlim, uint32_t(mode), p};
        if (DrawRotatedAlphaRows(rows)) return;
    }
    WithTexCase(dst->kind, variant, mode, s.t.hasBright, blend != nullptr, transFlag != 0,
                [&](auto K, auto S, auto M, auto B, auto BL, auto T) {
                    const SpanStep su = MakeSpanStep(du), sv = MakeSpanStep(dv);
                    uint32_t u = uTop, v = vTop;
                    uint8_t* d = row;
                    for (int32_t r = 0; r < H; ++r, u += duRow, v += dvRow, d += dst->pitch)
                        TexSpan<K(), S(), M(), B(), BL(), T()>(s, d, u, v, su, sv, W);
                });
}

int DrawGraphRotatedSoft(float x, float y, double scale, double angle, const GraphRecord* graph, int transFlag,
                         int turnFlag) {
    const int32_t cx = FloatToIntTrunc(x), cy = FloatToIntTrunc(y);
    const ScreenFrameState& f = GetScreenFrameState();
    const SoftwareDrawSeam& seam = GetSoftwareDrawSeam();
    if (!HasSoftwareRenderer(f)) return -1;
    GraphPiece piece;
    if (!piece.Find(seam, graph)) return -1;
    const MEMIMG* blend = seam.getBlendGraphMemImg ? seam.getBlendGraphMemImg() : nullptr;
    const float a = float(angle), sc = float(scale);
    if (IsDirectSoftwareMode(f)) {
        MEMIMG* dst = DirectDrawTarget(f, seam);
        if (!dst) return -1;
        DrawRotateMemImg(dst, piece.Image(), cx, cy, a, sc, transFlag, turnFlag, blend);
        return 0;
    }
    LeaveScene3DForSoftware(f, seam);
    // The frame prepares the whole box the blit examines: the rotated image reaches the corners'
    // far column and row, and an odd size sits half a pixel off the corners' centre.
    int32_t rect[4];
    RotateExaminedBox(piece.src.width, piece.src.height, cx, cy, a, sc, rect);
    const int32_t srcRect[4] = {0, 0, piece.src.width, piece.src.height};
    if (BeginSoftDraw(seam, piece.handle, 0, srcRect, rect, 0, nullptr, nullptr) < 0) return -1;
    if (f.softDrawImage && f.softSourceImage)
        DrawRotateMemImg(f.softDrawImage, f.softSourceImage, cx, cy, a, sc, transFlag, turnFlag, blend);
    FlushSoftDraw(seam);
    return 0;
}
