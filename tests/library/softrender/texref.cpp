// The reference of the textured primitives: each row walked one by one with its counters, each
// pixel tested and fetched on its own, each channel computed with 64-bit arithmetic.
#include "texref.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "library/core/number.h"
#include "library/graphics/drawstate.h"
#include "library/softrender/blendtables.h"

namespace {

// Wraps a 64-bit value to its low 32 bits, read as signed.
int32_t W32(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }
// Coordinates use 18 fractional bits (262144 = 2^18). The division truncates toward zero, so -1
// becomes 0, not -1.
int32_t Px(int64_t v) { return W32(v) / 262144; }
// Rounds toward minus infinity for positive b. For example, Floor(-3, 2) = -((3 + 1) / 2) = -2.
int64_t Floor(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

struct Chan3 {
    int64_t v[3];  // blue, green, red (bytes, or 5:6:5 fields)
};
// Kind 1 has 8-bit channels; any other kind is split into 5:6:5 fields.
Chan3 Split3(int kind, uint32_t c) {
    if (kind == 1) return {{c & 255, (c >> 8) & 255, (c >> 16) & 255}};
    return {{c & 31, (c >> 5) & 63, (c >> 11) & 31}};
}
// The fourth byte is only kept for kind 1. 16-bit values have no room for it.
uint32_t Join3(int kind, const Chan3& c, uint32_t fourth) {
    if (kind == 1) return uint32_t(c.v[0] | c.v[1] << 8 | c.v[2] << 16) | fourth << 24;
    return uint32_t(c.v[0] | c.v[1] << 5 | c.v[2] << 11);
}
const int kBits16[3] = {5, 6, 5};

struct State {
    // After `ReadState`, mode 1 with p of 255 is already folded into mode 0.
    uint32_t mode;  // effective
    int64_t p;
    // True when the brightness is anything other than white (0xFFFFFF).
    bool bright;
    int64_t br[3];
};

// Mode with alpha at 255 as store; false when nothing is drawn.
bool ReadState(State* s) {
    const DrawState& st = GetDrawState();
    s->p = st.blendParam & 255;
    s->mode = st.blendMode;
    // Modes above 4 draw nothing.
    if (s->mode > 4) return false;
    // A parameter of 0 in modes 1 to 3 would add nothing, so those draws are skipped. Modes 0 and
    // 4 still draw.
    if (s->p == 0 && (s->mode == 1 || s->mode == 2 || s->mode == 3)) return false;
    if (s->mode == 1 && s->p == 255) s->mode = 0;
    s->bright = DrawBrightnessRgb(st) != 0xFFFFFF;
    for (int i = 0; i < 3; ++i) s->br[i] = st.brightness[i];
    return true;
}

uint32_t Read(const MEMIMG* m, int x, int y, int bpp) {
    uint32_t v = 0;
    // memcpy fills the first bpp bytes of v, its low bytes on a little-endian host. Offsets are
    // 64-bit so y * pitch cannot overflow.
    std::memcpy(&v, m->pixels + int64_t(y) * m->pitch + int64_t(x) * bpp, bpp);
    return v;
}
void Write(MEMIMG* m, int x, int y, int bpp, uint32_t v) {
    std::memcpy(m->pixels + int64_t(y) * m->pitch + int64_t(x) * bpp, &v, bpp);
}

// One textured pixel: the texel (tx, ty) of src over the destination pixel (x, y).
void TexelPixel(MEMIMG* dst, const MEMIMG* src, const MEMIMG* blend, int transFlag, const State& s, int x, int y,
                int tx, int ty) {
    const int kind = dst->kind;
    const int dbpp = kind == 1 ? 4 : 2;
    const bool pal = src->usePalette == 1, alpha = src->useAlpha == 1;
    // Palette sources are read as 1-byte indices. Alpha sources are read as 4 bytes even for kind
    // 0, with the colour in the low 16 bits and alpha in bits 16 to 23.
    const int sbpp = pal ? 1 : (kind == 1 || alpha ? 4 : 2);
    const uint32_t raw = Read(src, tx, ty, sbpp);
    uint32_t c = raw;
    if (pal) {
        c = 0;
        // Each palette entry has the destination's pixel size.
        std::memcpy(&c, src->palette + raw * (kind == 1 ? 4 : 2), kind == 1 ? 4 : 2);
    } else if (alpha && kind == 0) {
        c = raw & 0xFFFF;
    }
    // Each weight is a byte. The result mixes by their product W over 256^k, where k is the number
    // of weights.
    std::vector<int64_t> weights;
    // The blend weight is looked up by the texel's position in the blend image, not the
    // destination's, through the graph map.
    if (blend) weights.push_back(GetBlendGraphMap()[blend->pixels[int64_t(ty) * blend->pitch + tx]]);
    if (alpha) {
        const int64_t a = kind == 1 ? raw >> 24 : (raw >> 16) & 255;
        // With transFlag, alpha 0 skips the pixel and alpha 255 adds no weight. Without it, every
        // alpha counts, so alpha 255 over 0 gives 0 + Floor(255 * 255, 256) = 254.
        if (transFlag != 0) {
            if (a == 0) return;
            if (a != 255) weights.push_back(a);
        } else {
            weights.push_back(a);
        }
    } else if (transFlag != 0 && raw == src->transColor) {
        return;
    }
    const uint32_t d = Read(dst, x, y, dbpp);
    // The destination's fourth byte is carried into results built from channels.
    const uint32_t d4 = kind == 1 ? d >> 24 : 0;
    Chan3 cc = Split3(kind, c), dc = Split3(kind, d), r;
    // Brightness scales each channel by br/255 and truncates.
    if (s.bright)
        for (int i = 0; i < 3; ++i) cc.v[i] = s.br[i] * cc.v[i] / 255;
    int64_t W = 1;
    for (int64_t w : weights) W *= w;
    const int k = int(weights.size());
    // Floor keeps rounding downward even when the source is darker than the destination.
    auto lerp = [](int64_t cv, int64_t dv, int64_t w, int n) { return dv + Floor((cv - dv) * w, int64_t(1) << n); };
    uint32_t out;
    switch (s.mode) {
    case 0:
        if (k == 0) {
            // An unweighted store copies the source whole, fourth byte included, unless brightness
            // rebuilt it from channels with the destination's fourth byte.
            out = s.bright ? Join3(kind, cc, d4) : c;
            break;
        }
        for (int i = 0; i < 3; ++i) r.v[i] = lerp(cc.v[i], dc.v[i], W, 8 * k);
        out = Join3(kind, r, d4);
        break;
    case 1:
        for (int i = 0; i < 3; ++i)
            r.v[i] = (kind == 0 && k == 0) ? dc.v[i] + s.p * (cc.v[i] - dc.v[i]) / 255
                                           : lerp(cc.v[i], dc.v[i], W * s.p, 8 * k + 8);
        out = Join3(kind, r, d4);
        break;
    case 2:
    case 3: {
        for (int i = 0; i < 3; ++i) {
            if (kind == 1)
                r.v[i] = k == 0 ? s.p * cc.v[i] / 255 : (cc.v[i] * W * s.p) >> (8 * k + 8);
            else
                r.v[i] = s.p * ((cc.v[i] * W) >> (8 * k)) / 255;
        }
        // The amount has no fourth byte. The packed helpers combine it with the whole destination
        // value.
        const uint32_t amount = Join3(kind, r, 0);
        if (kind == 1) out = s.mode == 2 ? RefPackedAdd32(d, amount) : RefPackedSub32(d, amount);
        else out = s.mode == 2 ? RefPackedAdd565(d, amount) : RefPackedSub565(d, amount);
        break;
    }
    default:
        // Multiply ignores p. Kind 1 divides by 256; 16-bit shifts by each field's width, so 63
        // times 63 in the green field gives 62.
        for (int i = 0; i < 3; ++i) r.v[i] = (cc.v[i] * dc.v[i] * W) >> ((kind == 1 ? 8 : kBits16[i]) + 8 * k);
        out = Join3(kind, r, d4);
        break;
    }
    Write(dst, x, y, dbpp, out);
}

// One flat-colour pixel: c already brightened.
void FlatPixel(MEMIMG* dst, const State& s, int x, int y, uint32_t c) {
    const int kind = dst->kind, dbpp = kind == 1 ? 4 : 2;
    const uint32_t d = Read(dst, x, y, dbpp);
    Chan3 cc = Split3(kind, c), dc = Split3(kind, d), r;
    uint32_t out;
    if (s.mode == 0) {
        out = c;
    } else if (s.mode == 1) {
        for (int i = 0; i < 3; ++i)
            r.v[i] = kind == 1 ? (dc.v[i] * 256 + (cc.v[i] - dc.v[i]) * s.p) >> 8
                               : dc.v[i] + s.p * (cc.v[i] - dc.v[i]) / 255;
        out = Join3(kind, r, kind == 1 ? d >> 24 : 0);
    } else if (s.mode == 4) {
        for (int i = 0; i < 3; ++i) r.v[i] = (dc.v[i] * cc.v[i]) >> (kind == 1 ? 8 : kBits16[i]);
        out = Join3(kind, r, kind == 1 ? d >> 24 : 0);
    } else {
        for (int i = 0; i < 3; ++i) r.v[i] = s.p * cc.v[i] / 255;
        const uint32_t amount = Join3(kind, r, 0);
        if (kind == 1) out = s.mode == 2 ? RefPackedAdd32(d, amount) : RefPackedSub32(d, amount);
        else out = s.mode == 2 ? RefPackedAdd565(d, amount) : RefPackedSub565(d, amount);
    }
    Write(dst, x, y, dbpp, out);
}

// The draw area inside the destination.
void Area(const MEMIMG* dst, int32_t a[4]) {
    const int32_t* da = GetDrawState().drawArea;
    // The right and bottom edges are never allowed below the left and top, so a reversed area
    // becomes empty instead of inverted.
    a[0] = std::clamp(da[0], 0, dst->width);
    a[2] = std::clamp(std::max(da[2], da[0]), 0, dst->width);
    a[1] = std::clamp(da[1], 0, dst->height);
    a[3] = std::clamp(std::max(da[3], da[1]), 0, dst->height);
}

bool Refused(const MEMIMG* dst, const MEMIMG* src, const MEMIMG* blend) {
    // Refused cases are a kind mismatch, a palette or alpha destination, a kind other than 0 or 1,
    // or a blend image smaller than the source.
    if (src && src->kind != dst->kind) return true;
    if (dst->usePalette == 1 || dst->useAlpha == 1) return true;
    if (dst->kind != 0 && dst->kind != 1) return true;
    if (src && blend && (blend->width < src->width || blend->height < src->height)) return true;
    return false;
}

struct Seg {
    // x is the start in fixed point, slope is the x step per row, and rows is the count of whole
    // rows on the edge.
    int64_t x, slope, rows;
};

}  // namespace

void RefDrawTriangleMemImg(MEMIMG* dst, const MEMIMG* src, const int32_t* v, int transFlag, const MEMIMG* blend,
                           uint32_t colour) {
    // v holds three vertices of x, y, u, v each. `colour` is only used when src is null.
    if (Refused(dst, src, blend)) return;
    State s;
    if (!ReadState(&s)) return;
    int64_t X[3], Y[3], U[3], V[3];
    for (int i = 0; i < 3; ++i) {
        // Screen positions get a half-pixel offset in fixed point; texture coordinates get none.
        X[i] = int64_t(v[4 * i]) * 262144 + 131072;
        Y[i] = int64_t(v[4 * i + 1]) * 262144 + 131072;
        U[i] = int64_t(v[4 * i + 2]) * 262144;
        V[i] = int64_t(v[4 * i + 3]) * 262144;
    }
    auto sort = [](const int64_t* key, int o[3]) {
        o[0] = 0, o[1] = 1, o[2] = 2;
        for (int i = 0; i < 2; ++i)
            for (int j = i + 1; j < 3; ++j)
                if (key[o[i]] > key[o[j]]) std::swap(o[i], o[j]);
    };
    int ox[3], oy[3];
    sort(X, ox);
    sort(Y, oy);
    // Gradients are taken relative to a, the leftmost vertex.
    const int a = ox[0], b = ox[1], c = ox[2];
    const int64_t dXab = Px(X[b] - X[a]), dYab = Px(Y[b] - Y[a]), dUab = Px(U[b] - U[a]), dVab = Px(V[b] - V[a]);
    const int64_t dXac = Px(X[c] - X[a]), dYac = Px(Y[c] - Y[a]), dUac = Px(U[c] - U[a]), dVac = Px(V[c] - V[a]);
    // D is twice the signed area in whole pixels. Zero means a degenerate triangle and nothing is
    // drawn, which also covers three equal y values.
    const int64_t D = dYab * dXac - dYac * dXab;
    if (D == 0) return;
    // Cramer's rule gives each gradient per pixel in 18-bit fixed point, truncated toward zero.
    auto grad = [&](int64_t num) { return int64_t(DoubleToIntTrunc(double(num) * 262144.0 / double(D))); };
    const int64_t dudx = grad(dYab * dUac - dYac * dUab), dudy = grad(dUab * dXac - dXab * dUac);
    const int64_t dvdx = grad(dYab * dVac - dYac * dVab), dvdy = grad(dVab * dXac - dXab * dVac);
    const int64_t xa = Px(X[a]), ya = Px(Y[a]);

    // T, M and B are the top, middle and bottom vertices by y.
    const int T = oy[0], M = oy[1], B = oy[2];
    auto seg = [](int64_t xp, int64_t yp, int64_t xq, int64_t yq) {
        // y values differ by whole multiples of 262144, and the branches below only build edges
        // between different rows, so rows is never zero here.
        const int64_t rows = (yq - yp) / 262144;
        return Seg{xp, (xq - xp) / rows, rows};  // C division truncates toward zero
    };
    std::vector<Seg> left, right;
    if (Y[T] == Y[M]) {
        const int l = X[M] < X[T] ? M : T, r = l == T ? M : T;
        left = {seg(X[l], Y[l], X[B], Y[B])};
        right = {seg(X[r], Y[r], X[B], Y[B])};
    } else if (Y[M] == Y[B]) {
        const int l = X[B] < X[M] ? B : M, r = l == M ? B : M;
        left = {seg(X[T], Y[T], X[l], Y[l])};
        right = {seg(X[T], Y[T], X[r], Y[r])};
    } else {
        // Comparing the long edge's slope with the short one shows which side the middle vertex is
        // on. A larger long slope puts it on the left.
        const double longSlope = double(X[B] - X[T]) / double(Y[B] - Y[T]);
        const double shortSlope = double(X[M] - X[T]) / double(Y[M] - Y[T]);
        if (longSlope > shortSlope) {
            left = {seg(X[T], Y[T], X[M], Y[M]), seg(X[M], Y[M], X[B], Y[B])};
            right = {seg(X[T], Y[T], X[B], Y[B])};
        } else {
            left = {seg(X[T], Y[T], X[B], Y[B])};
            // The second right edge starts one fixed-point unit right of the middle vertex.
            right = {seg(X[T], Y[T], X[M], Y[M]), seg(X[M] + 1, Y[M], X[B], Y[B])};
        }
    }
    int32_t area[4];
    Area(dst, area);
    uint32_t flat = 0;
    if (!src) {
        // A flat colour is brightened once. For kind 1 it keeps its own fourth byte.
        const Chan3 cc = Split3(dst->kind, colour);
        Chan3 r;
        for (int i = 0; i < 3; ++i) r.v[i] = s.br[i] * cc.v[i] / 255;
        flat = Join3(dst->kind, r, dst->kind == 1 ? colour >> 24 : 0);
    }
    size_t li = 0, ri = 0;
    // cl and cr count the rows left on the current left and right edges.
    int64_t XL = left[0].x, XR = right[0].x, cl = left[0].rows, cr = right[0].rows;
    int64_t y = Px(Y[T]);
    for (;;) {
        int64_t xl = Px(XL);
        const int64_t xr = Px(XR);
        // Only the left end is clipped here; the right end is cut by the loop's area[2] test.
        if (xl < area[0]) xl = area[0];
        const int64_t count = xr - xl + 1;
        if (y >= area[1] && y < area[3] && xl < area[2] && count > 0) {
            // Limits are in fixed point. Casting u and v to unsigned makes negative values fail
            // the same `<` test.
            const uint32_t ulim = src ? uint32_t(src->width) * 262144u : 0, vlim = src ? uint32_t(src->height) * 262144u : 0;
            for (int64_t x = xl, n = count; n > 0 && x < area[2]; ++x, --n) {
                if (!src) {
                    FlatPixel(dst, s, int(x), int(y), flat);
                    continue;
                }
                // Each texel is computed directly from vertex a and the gradients, not stepped
                // along the row. The top 14 bits select the texel.
                const uint32_t u = uint32_t(U[a] + (x - xa) * dudx + (y - ya) * dudy);
                const uint32_t vv = uint32_t(V[a] + (x - xa) * dvdx + (y - ya) * dvdy);
                if (u < ulim && vv < vlim) TexelPixel(dst, src, blend, transFlag, s, int(x), int(y), int(u >> 18), int(vv >> 18));
            }
        }
        XL += left[li].slope;
        XR += right[ri].slope;
        ++y;
        --cl;
        --cr;
        // Moving to the left side's second edge also sets y to the middle vertex's row.
        if (cl == 0) {
            // Drawing ends as soon as either side has used up its last edge.
            if (li + 1 == left.size()) return;
            ++li;
            XL = left[li].x;
            cl = left[li].rows;
            y = Px(Y[M]);
        }
        if (cr == 0) {
            if (ri + 1 == right.size()) return;
            ++ri;
            XR = right[ri].x;
            cr = right[ri].rows;
        }
    }
}

void RefDrawQuadMemImg(MEMIMG* dst, const MEMIMG* src, const int32_t* pt, int transFlag, const MEMIMG* blend) {
    // Bounding box of the four points in whole pixels.
    int64_t x1 = INT64_MAX, y1 = INT64_MAX, x2 = INT64_MIN, y2 = INT64_MIN;
    for (int i = 0; i < 4; ++i) {
        x1 = std::min<int64_t>(x1, pt[2 * i]);
        y1 = std::min<int64_t>(y1, pt[2 * i + 1]);
        x2 = std::max<int64_t>(x2, pt[2 * i]);
        y2 = std::max<int64_t>(y2, pt[2 * i + 1]);
    }
    int32_t area[4];
    Area(dst, area);
    // Nothing is drawn when the area is empty or the box, widened by 2 before and 4 after, misses
    // it.
    if (x1 - 2 >= area[2] || y1 - 2 >= area[3] || x2 + 4 <= area[0] || y2 + 4 <= area[1] || area[0] == area[2] ||
        area[1] == area[3])
        return;
    const int32_t w = src->width, h = src->height;
    // Texture corners (0,0), (w,0), (0,h) and (w,h) go to points 0 to 3. The two triangles are
    // points 0-1-2 and 1-2-3.
    const int32_t v[16] = {pt[0], pt[1], 0, 0, pt[2], pt[3], w, 0, pt[4], pt[5], 0, h, pt[6], pt[7], w, h};
    RefDrawTriangleMemImg(dst, src, v, transFlag, blend, 0);
    RefDrawTriangleMemImg(dst, src, v + 4, transFlag, blend, 0);
}

void RefDrawRotateMemImg(MEMIMG* dst, const MEMIMG* src, int32_t cx, int32_t cy, float angle, float scale,
                         int transFlag, int turnFlag, const MEMIMG* blend) {
    if (src->kind != dst->kind || dst->usePalette == 1 || dst->useAlpha == 1) return;
    float s0, c0, s1, c1;
    // The angle's sine and cosine place the corners; the negated angle's values drive the inverse
    // mapping.
    SinCosFloat(-angle, &s0, &c0);
    SinCosFloat(angle, &s1, &c1);
    const int64_t snI = FloatToIntTrunc(s0 * 262144.0f), csI = FloatToIntTrunc(c0 * 262144.0f);
    const int64_t sn = FloatToIntTrunc(s1 * 262144.0f), cs = FloatToIntTrunc(c1 * 262144.0f);
    // Half the scaled source size; the casts read width and height as unsigned.
    const float hw = float(uint32_t(src->width)) * scale * 0.5f, hh = float(uint32_t(src->height)) * scale * 0.5f;
    const float csHw = float(cs) * hw, snHw = float(sn) * hw, csHh = float(cs) * hh, snHh = float(sn) * hh;
    // Corners top-left, bottom-left, bottom-right, top-right.
    const float ox[4] = {snHh - csHw, -csHw - snHh, csHw - snHh, csHw + snHh};
    const float oy[4] = {-csHh - snHw, csHh - snHw, csHh + snHw, snHw - csHh};
    int64_t X[4], Y[4];
    for (int i = 0; i < 4; ++i) {
        X[i] = int64_t(cx) * 262144 + FloatToIntTrunc(ox[i]);
        Y[i] = int64_t(cy) * 262144 + FloatToIntTrunc(oy[i]);
    }
    if (turnFlag) {
        // Reordering to top-right, top-left, bottom-right, bottom-left puts texture column 0 on
        // the right edge, so the quad path draws the image mirrored horizontally.
        const int32_t pts[8] = {Px(X[3]), Px(Y[3]), Px(X[0]), Px(Y[0]), Px(X[2]), Px(Y[2]), Px(X[1]), Px(Y[1])};
        RefDrawQuadMemImg(dst, src, pts, transFlag, blend);
        return;
    }
    // The checks come after the turned path, because that path goes through the triangle routine,
    // which does its own.
    if (Refused(dst, src, blend)) return;
    State st;
    if (!ReadState(&st)) return;
    const float inv = 1.0f / scale;
    // du and dv are the texture steps for one destination column.
    const int64_t du = FloatToIntTrunc(float(cs) * inv), dv = FloatToIntTrunc(float(snI) * inv);
    const int64_t minX = *std::min_element(X, X + 4), maxX = *std::max_element(X, X + 4);
    const int64_t minY = *std::min_element(Y, Y + 4), maxY = *std::max_element(Y, Y + 4);
    if (minY == maxY) return;  // every corner on one row: no rows
    int32_t area[4];
    Area(dst, area);
    // The corners' box, widened by 2 before and 4 after, is clamped to the draw area.
    const int64_t x1 = std::clamp<int64_t>(Px(minX) - 2, area[0], area[2]);
    const int64_t x2 = std::clamp<int64_t>(Px(maxX) + 4, area[0], area[2]);
    const int64_t y1 = std::clamp<int64_t>(Px(minY) - 2, area[1], area[3]);
    const int64_t y2 = std::clamp<int64_t>(Px(maxY) + 4, area[1], area[3]);
    if (x1 == x2 || y1 == y2) return;
    // Rotates a pixel offset back, wraps it to 32 bits and undoes the scale.
    auto inverse = [&](int64_t a, int64_t b) { return int64_t(FloatToIntTrunc(float(W32(a - b)) * inv)); };
    // The texture centre is half the size, rounded down, in fixed point.
    const int64_t cu = int64_t(uint32_t(src->width) / 2) * 262144, cv = int64_t(uint32_t(src->height) / 2) * 262144;
    const int64_t dx = x1 - cx, dyT = y1 - cy, dyB = y2 - cy;
    const int64_t uT = inverse(dx * csI, dyT * snI) + cu, vT = inverse(dyT * csI, -dx * snI) + cv;
    const int64_t uB = inverse(dx * csI, dyB * snI) + cu, vB = inverse(dyB * csI, -dx * snI) + cv;
    const int64_t H = y2 - y1;
    // Per-row steps come from the difference between the box's top and bottom left corners. The
    // division truncates.
    const int64_t duRow = W32(uB - uT) / H, dvRow = W32(vB - vT) / H;
    const uint32_t ulim = uint32_t(src->width) * 262144u, vlim = uint32_t(src->height) * 262144u;
    // Every pixel of the box is tested, and texels falling outside the source are skipped.
    for (int64_t r = 0; r < H; ++r)
        for (int64_t k = 0; k < x2 - x1; ++k) {
            const uint32_t u = uint32_t(uT + r * duRow + k * du), v = uint32_t(vT + r * dvRow + k * dv);
            if (u < ulim && v < vlim)
                TexelPixel(dst, src, blend, transFlag, st, int(x1 + k), int(y1 + r), int(u >> 18), int(v >> 18));
        }
}

TestImage MakeTexSource(std::mt19937& rng, int kind, int variant, int w, int h) {
    // Variant 0 is a palette image, variant 1 a direct-colour image, and variant 2 an alpha image.
    TestImage img(kind, variant == 0, variant == 2, w, h);
    if (variant == 0) {
        img.m.transColor = 3;
        for (int i = 0; i < 256; ++i) img.SetPaletteEntry(i, kind == 1 ? uint32_t(rng()) : uint32_t(rng()) & 0xFFFF);
    } else {
        img.m.transColor = kind == 1 ? 0x12345678 : 0x1234;
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t v = uint32_t(rng());
            const int pick = int(rng() % 7);
            if (variant == 0) {
                // About 2 in 7 pixels get the transparent index 3.
                v = pick < 2 ? 3 : v & 0xFF;
            } else if (variant == 1) {
                if (kind == 0) v &= 0xFFFF;
                // About 2 in 7 pixels equal the transparent colour exactly.
                if (pick < 2) v = img.m.transColor;
            } else {
                const uint32_t alphas[] = {0, 255, 1, 254};
                // Alphas 0, 255, 1 and 254 each appear about 1 time in 7; other pixels use random
                // alpha.
                const uint32_t a = pick < 4 ? alphas[pick] : v >> 24;
                // For kind 0, alpha goes in bits 16 to 23, where `TexelPixel` reads it.
                v = kind == 1 ? (v & 0xFFFFFF) | a << 24 : (v & 0xFF00FFFF) | a << 16;
            }
            img.Set(x, y, v);
        }
    return img;
}

TestImage MakeTexBlend(std::mt19937& rng, int w, int h) {
    TestImage img(2, 0, 0, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int pick = int(rng() % 5);
            // About 1 in 5 weights is 0, 1 in 5 is 255, and the rest are random.
            img.Set(x, y, pick == 0 ? 0 : (pick == 1 ? 255 : rng() & 255));
        }
    return img;
}

TestImage NumberedSource(int w, int h, uint32_t fourth) {
    TestImage src(1, 0, 0, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) src.Set(x, y, uint32_t(x + 1) | uint32_t(y + 1) << 8 | fourth << 24);
    return src;
}

TestImage MakeTexDest(std::mt19937& rng, int kind, int w, int h) {
    TestImage img(kind, 0, 0, w, h);
    // Random bytes fill the destination so that blends start from varied colours.
    for (auto& b : img.buf) b = uint8_t(rng());
    return img;
}

void TexCase::Apply() const {
    // Sets the mode, parameter and brightness that `ReadState` reads back.
    GetDrawState().blendMode = uint32_t(mode);
    GetDrawState().blendParam = p;
    SetDrawBrightnessRgb(GetDrawState(), bright);
}

std::string TexCase::Describe() const {
    return "kind " + std::to_string(kind) + " variant " + std::to_string(variant) + " mode " + std::to_string(mode) +
           " p " + std::to_string(p) + " bright " + std::to_string(bright) + " blend " + std::to_string(blend) +
           " trans " + std::to_string(trans);
}

std::vector<TexCase> AllTexCases() {
    std::vector<TexCase> out;
    // The grid yields 2 * 3 * 6 * 7 * 2 * 2 * 3 = 3024 cases. Mode 5 is included so the draws that
    // do nothing are covered too.
    for (int kind = 0; kind < 2; ++kind)
        for (int variant = 0; variant < 3; ++variant)
            for (int mode = 0; mode <= 5; ++mode)
                for (int p : {0, 1, 127, 128, 129, 254, 255})
                    for (uint32_t bright : {uint32_t(0xFFFFFF), uint32_t(0xFA8021)})
                        for (int blend = 0; blend < 2; ++blend)
                            for (int trans = 0; trans < 3; ++trans)
                                out.push_back({kind, variant, mode, p, bright, blend == 1, trans});
    return out;
}
