// DrawTriangleMemImg: vertex set-up in 14.18 fixed point, gradients, edges, the scan-line walk with
// its clipping, and the choice of one span loop per draw.
#include "library/softrender/triangle.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "library/core/number.h"
#include "library/softrender/solid.h"
#include "library/softrender/texspan.h"

namespace {

struct Segment {
    uint32_t x;     // start X (14.18)
    int32_t slope;  // 14.18 units per row
    int32_t rows;
};

struct Side {
    Segment seg[2];
    int count;
};

struct TriSetup {
    Side left, right;
    uint32_t startY;       // the walk's first row: the left side's first start
    uint32_t leftSecondY;  // where the left side's second segment starts (the row is reset to it)
    int32_t xa, ya;        // the anchor's pixel
    uint32_t ua, va;       // and its source position
    uint32_t dudx, dudy, dvdx, dvdy;
};

// Segment from P to Q: rows px(YQ - YP), slope (XQ - XP) / rows truncated toward zero.
Segment MakeSegment(uint32_t xp, uint32_t yp, uint32_t xq, uint32_t yq) {
    const int32_t rows = FixToPixel(yq - yp);
    return {xp, rows > 0 ? int32_t(xq - xp) / rows : 0, rows};
}

// The exchange sort of three indices by key, strict comparisons: equal keys keep their order.
void ExchangeSort(const int32_t key[3], int idx[3]) {
    idx[0] = 0, idx[1] = 1, idx[2] = 2;
    for (int i = 0; i < 2; ++i)
        for (int j = i + 1; j < 3; ++j)
            if (key[idx[i]] > key[idx[j]]) std::swap(idx[i], idx[j]);
}

// 262144 x num / den, truncated toward zero, in double.
uint32_t Gradient(int32_t num, int32_t den) { return uint32_t(DoubleToIntTrunc(double(num) * 262144.0 / double(den))); }

int32_t Mul32(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }

// False for a degenerate triangle (or one whose fixed-point values overflowed into nothing walkable).
bool SetUp(const int32_t* v, TriSetup* t) {
    uint32_t X[3], Y[3], U[3], V[3];
    for (int i = 0; i < 3; ++i) {
        X[i] = uint32_t(v[4 * i]) * uint32_t(kFixOne) + uint32_t(kFixOne / 2);
        Y[i] = uint32_t(v[4 * i + 1]) * uint32_t(kFixOne) + uint32_t(kFixOne / 2);
        U[i] = uint32_t(v[4 * i + 2]) * uint32_t(kFixOne);
        V[i] = uint32_t(v[4 * i + 3]) * uint32_t(kFixOne);
    }
    const int32_t xs[3] = {int32_t(X[0]), int32_t(X[1]), int32_t(X[2])};
    const int32_t ys[3] = {int32_t(Y[0]), int32_t(Y[1]), int32_t(Y[2])};
    int byX[3], byY[3];
    ExchangeSort(xs, byX);
    ExchangeSort(ys, byY);

    const int a = byX[0], b = byX[1], c = byX[2];
    t->xa = FixToPixel(X[a]);
    t->ya = FixToPixel(Y[a]);
    t->ua = U[a];
    t->va = V[a];
    const int32_t dXab = FixToPixel(X[b] - X[a]), dYab = FixToPixel(Y[b] - Y[a]);
    const int32_t dUab = FixToPixel(U[b] - U[a]), dVab = FixToPixel(V[b] - V[a]);
    const int32_t dXac = FixToPixel(X[c] - X[a]), dYac = FixToPixel(Y[c] - Y[a]);
    const int32_t dUac = FixToPixel(U[c] - U[a]), dVac = FixToPixel(V[c] - V[a]);
    const int32_t D = int32_t(uint32_t(Mul32(dYab, dXac)) - uint32_t(Mul32(dYac, dXab)));
    if (D == 0) return false;
    auto diff = [](int32_t p, int32_t q) { return int32_t(uint32_t(p) - uint32_t(q)); };
    t->dudx = Gradient(diff(Mul32(dYab, dUac), Mul32(dYac, dUab)), D);
    t->dudy = Gradient(diff(Mul32(dUab, dXac), Mul32(dXab, dUac)), D);
    t->dvdx = Gradient(diff(Mul32(dYab, dVac), Mul32(dYac, dVab)), D);
    t->dvdy = Gradient(diff(Mul32(dVab, dXac), Mul32(dXab, dVac)), D);

    const int T = byY[0], M = byY[1], B = byY[2];
    Side& L = t->left;
    Side& R = t->right;
    if (Y[T] == Y[M]) {  // flat top
        const int l = xs[M] < xs[T] ? M : T, r = l == T ? M : T;
        L = {{MakeSegment(X[l], Y[l], X[B], Y[B])}, 1};
        R = {{MakeSegment(X[r], Y[r], X[B], Y[B])}, 1};
    } else if (Y[M] == Y[B]) {  // flat bottom
        const int l = xs[B] < xs[M] ? B : M, r = l == M ? B : M;
        L = {{MakeSegment(X[T], Y[T], X[l], Y[l])}, 1};
        R = {{MakeSegment(X[T], Y[T], X[r], Y[r])}, 1};
    } else {
        const double longSlope = double(int32_t(X[B] - X[T])) / (double(int32_t(Y[B] - Y[T])) * 0x1p-18);
        const double shortSlope = double(int32_t(X[M] - X[T])) / (double(int32_t(Y[M] - Y[T])) * 0x1p-18);
        if (longSlope > shortSlope) {  // the middle vertex lies on the left
            L = {{MakeSegment(X[T], Y[T], X[M], Y[M]), MakeSegment(X[M], Y[M], X[B], Y[B])}, 2};
            R = {{MakeSegment(X[T], Y[T], X[B], Y[B])}, 1};
        } else {  // on the right: the lower right edge starts one unit right of it
            L = {{MakeSegment(X[T], Y[T], X[B], Y[B])}, 1};
            R = {{MakeSegment(X[T], Y[T], X[M], Y[M]), MakeSegment(X[M] + 1, Y[M], X[B], Y[B])}, 2};
        }
    }
    t->startY = Y[T];  // the left side's first start lies on T's row in every shape
    t->leftSecondY = Y[M];
    for (const Side* s : {&L, &R})
        for (int i = 0; i < s->count; ++i)
            if (s->seg[i].rows <= 0) return false;
    return true;
}

// The scan-line walk: row(y, X_left, X_right) for every row inside [top, bottom) of area, in the
// order the rows are walked. The rows outside are stepped over in whole phases (a phase: both sides
// on fixed segments), which gives the same edges as stepping them one by one.
template <class Row>
void Walk(const TriSetup& t, const int32_t area[4], Row&& row) {
    const Side& L = t.left;
    const Side& R = t.right;
    int li = 0, ri = 0;
    uint32_t xl = L.seg[0].x, xr = R.seg[0].x;
    int64_t cl = L.seg[0].rows, cr = R.seg[0].rows;
    int64_t y = FixToPixel(t.startY);
    for (;;) {
        const uint32_t sl = uint32_t(L.seg[li].slope), sr = uint32_t(R.seg[ri].slope);
        const int64_t n = std::min(cl, cr);
        const int64_t i0 = std::max<int64_t>(0, area[1] - y), i1 = std::min<int64_t>(n, area[3] - y);
        for (int64_t i = i0; i < i1; ++i) row(int32_t(y + i), xl + uint32_t(i) * sl, xr + uint32_t(i) * sr);
        xl += uint32_t(n) * sl;
        xr += uint32_t(n) * sr;
        y += n;
        cl -= n;
        cr -= n;
        if (cl == 0) {
            if (li + 1 == L.count) return;
            ++li;
            xl = L.seg[1].x;
            cl = L.seg[1].rows;
            y = FixToPixel(t.leftSecondY);
        }
        if (cr == 0) {
            if (ri + 1 == R.count) return;
            ++ri;
            xr = R.seg[1].x;
            cr = R.seg[1].rows;
        }
    }
}

// One row's span inside the area: its first pixel, length and source position at that pixel.
struct RowSpan {
    uint8_t* d;
    int n;
    uint32_t u, v;
};

bool MakeRowSpan(const TriSetup& t, const MEMIMG* dst, const int32_t area[4], int32_t y, uint32_t XL, uint32_t XR,
                 RowSpan* out) {
    int32_t xl = FixToPixel(XL);
    const int32_t xr = FixToPixel(XR);
    if (xl < area[0]) xl = area[0];
    if (xl >= area[2]) return false;
    const int64_t count = int64_t(xr) - xl + 1;
    if (count <= 0) return false;
    out->n = int(std::min<int64_t>(count, int64_t(area[2]) - xl));
    out->d = dst->pixels + ptrdiff_t(y) * dst->pitch + ptrdiff_t(xl) * dst->colorData->pixelBytes;
    const uint32_t dx = uint32_t(xl) - uint32_t(t.xa), dy = uint32_t(y) - uint32_t(t.ya);
    out->u = t.ua + dx * t.dudx + dy * t.dudy;
    out->v = t.va + dx * t.dvdx + dy * t.dvdy;
    return true;
}

// The flat colour brightened in the table form (whatever the brightness), and its add amount.
SolidColour PrepareFlatColour(int kind, const PixelTables& pt, uint32_t colour) {
    SolidColour k;
    const uint32_t* const* br = pt.bright;
    if (kind == kPix32)
        k.c = Pack888(br[2][Byte(colour, 2)], br[1][Byte(colour, 1)], br[0][Byte(colour, 0)], colour >> 24);
    else
        k.c = Pack565(br[2][Red565(colour)], br[1][Green565(colour)], br[0][Blue565(colour)]);
    k.p = pt.p;
    k.mixP = pt.mixP;
    k.s = kind == kPix32 ? Pack888(pt.scaleP[Byte(k.c, 2)], pt.scaleP[Byte(k.c, 1)], pt.scaleP[Byte(k.c, 0)], 0)
                         : Pack565(pt.scaleP[Red565(k.c)], pt.scaleP[Green565(k.c)], pt.scaleP[Blue565(k.c)]);
    return k;
}

template <int Kind, uint32_t Mode>
void FlatSpan(const SolidColour& k, uint8_t* d, int n) {
    for (; n > 0; --n, d += kDstBpp<Kind>) SolidPixel<Kind, Mode>(k, d);
}

}  // namespace

void DrawTriangleMemImg(MEMIMG* dst, const MEMIMG* src, const int32_t* v, int transFlag, const MEMIMG* blend,
                        uint32_t colour) {
    if (src && src->kind != dst->kind) return;
    if (dst->usePalette == 1 || dst->useAlpha == 1) return;
    TriSetup t;
    if (!SetUp(v, &t)) return;
    if (dst->kind != kPix16 && dst->kind != kPix32) return;
    const DrawState& st = GetDrawState();
    const uint32_t p = uint32_t(st.blendParam) & 255;
    const int mode = EffectiveBlendMode(st.blendMode, p);
    if (mode < 0) return;
    int32_t area[4];
    DrawAreaWithin(dst, st, area);
    if (area[0] >= area[2] || area[1] >= area[3]) return;

    if (!src) {
        const SolidColour k = PrepareFlatColour(dst->kind, PixelTables::FromState(st), colour);
        WithKindSrc(dst->kind, kSrcDir, [&](auto K, auto) {
            WithMode(uint32_t(mode), [&](auto M) {
                Walk(t, area, [&](int32_t y, uint32_t XL, uint32_t XR) {
                    RowSpan r;
                    if (MakeRowSpan(t, dst, area, y, XL, XR, &r)) FlatSpan<K(), M()>(k, r.d, r.n);
                });
            });
        });
        return;
    }
    TexSource s;
    if (!PrepareTexSource(&s, src, blend, st)) return;
    const int variant = SourceVariant(src->usePalette, src->useAlpha);
    WithTexCase(dst->kind, variant, mode, s.t.hasBright, blend != nullptr, transFlag != 0,
                [&](auto K, auto S, auto M, auto B, auto BL, auto T) {
                    const SpanStep du = MakeSpanStep(t.dudx), dv = MakeSpanStep(t.dvdx);
                    Walk(t, area, [&](int32_t y, uint32_t XL, uint32_t XR) {
                        RowSpan r;
                        if (MakeRowSpan(t, dst, area, y, XL, XR, &r))
                            TexSpan<K(), S(), M(), B(), BL(), T()>(s, r.d, r.u, r.v, du, dv, r.n);
                    });
                });
}
