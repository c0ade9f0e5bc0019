// The reference model: every destination pixel computed on its own, channel by channel, from the
// rules of the renderer, with no tables and no packed arithmetic.
#include "refmodel.h"

#include <algorithm>
#include <cstring>

#include "library/graphics/drawstate.h"
#include "library/softrender/blendtables.h"

// ---- fixtures ----
StateGuard::StateGuard() {
    // Starts each test with a 640 x 480 area, neutral brightness and no blend. The destructor
    // writes back saved, savedFrame and savedSeam, so a test's changes to these do not reach the
    // next test.
    SetArea(0, 0, 640, 480);
    SetDrawBrightnessRgb(GetDrawState(), kNoBrightness);
    GetDrawState().blendMode = kBlendNone;
    GetDrawState().blendParam = 0;
}
StateGuard::~StateGuard() {
    GetDrawState() = saved;
    GetScreenFrameState() = savedFrame;
    GetSoftwareDrawSeam() = savedSeam;
}
// drawArea is x1, y1, x2, y2; Clip reads indices 0 and 1 as lower bounds and 2 and 3 as upper
// bounds.
void SetArea(int x1, int y1, int x2, int y2) {
    int32_t* a = GetDrawState().drawArea;
    a[0] = x1, a[1] = y1, a[2] = x2, a[3] = y2;
}

// Pixel bytes are 1 with a palette, 4 for kind 1 or any alpha image, 1 for kind 2 and 2 otherwise.
// A 16-bit alpha image therefore stores 4 bytes, with alpha in bits 16..23. The buffer keeps 8
// spare bytes before the pixels and 8 after.
TestImage::TestImage(int kind, int usePalette, int useAlpha, int w, int h, int padBytes) {
    int bpp = usePalette ? 1 : (kind == 1 || useAlpha ? 4 : (kind == 2 ? 1 : 2));
    cd.pixelBytes = uint16_t(bpp);
    cd.bitDepth = uint16_t(bpp * 8);
    m.magic = kMemImgMagic;
    m.width = w;
    m.height = h;
    m.pitch = w * bpp + padBytes;
    m.pitchShift = -1;
    m.colorData = &cd;
    m.kind = kind;
    m.usePalette = usePalette;
    m.paletteCount = usePalette ? 256 : 0;
    m.useAlpha = useAlpha;
    m.palette = m.paletteBlock;
    m.paletteCopy = m.paletteCopyBlock;
    buf.assign(size_t(m.pitch) * h + 16, 0);
    m.pixels = buf.data() + 8;
}

// Copying m copies pointers into o's storage, so each one is re-aimed at this copy's own cd,
// palette blocks, buffer and runs.
TestImage::TestImage(const TestImage& o) : m(o.m), cd(o.cd), buf(o.buf), runs(o.runs) {
    m.colorData = &cd;
    m.palette = m.paletteBlock;
    m.paletteCopy = m.paletteCopyBlock;
    m.pixels = buf.data() + 8;
    m.runTable = runs.empty() ? nullptr : runs.data();
}

// Copies Bpp() bytes of the pixel into a zeroed value, so unused upper bytes read as zero on a
// little-endian host.
uint32_t TestImage::Get(int x, int y) const {
    uint32_t v = 0;
    std::memcpy(&v, m.pixels + y * m.pitch + x * Bpp(), Bpp());
    return v;
}
void TestImage::Set(int x, int y, uint32_t v) { std::memcpy(m.pixels + y * m.pitch + x * Bpp(), &v, Bpp()); }
// Palette entries are 4 bytes for kind 1 and 2 bytes otherwise.
uint32_t TestImage::PaletteEntry(int i) const {
    uint32_t v = 0;
    std::memcpy(&v, m.palette + i * (m.kind == 1 ? 4 : 2), m.kind == 1 ? 4 : 2);
    return v;
}
void TestImage::SetPaletteEntry(int i, uint32_t v) { std::memcpy(m.palette + i * (m.kind == 1 ? 4 : 2), &v, m.kind == 1 ? 4 : 2); }

// Encodes each row as bytes of type << 6 | (length - 1), with runs of at most 64, and ends each
// row with 0xC0. Type 0 is skip, 1 opaque and 2 translucent. A row of 70 opaque pixels gives 0x7F,
// 0x45, 0xC0.
void TestImage::BuildRuns() {
    runs.clear();
    for (int y = 0; y < m.height; ++y) {
        int x = 0;
        while (x < m.width) {
            auto type = [&](int i) {
                uint32_t v = Get(i, y);
                // Without a per-pixel alpha, only an exact match with transColor is skipped.
                if (m.usePalette == 1 || m.useAlpha != 1) return v == m.transColor ? 0 : 1;
                uint32_t a = m.kind == 1 ? v >> 24 : (v >> 16) & 255;
                return a == 0 ? 0 : (a == 255 ? 1 : 2);
            };
            int t = type(x), n = 1;
            while (x + n < m.width && n < 64 && type(x + n) == t) ++n;
            runs.push_back(uint8_t(t << 6 | (n - 1)));
            x += n;
        }
        runs.push_back(0xC0);
    }
    // runTable points into runs, which is why the copy constructor re-aims it.
    m.runTable = runs.data();
    m.runTableValid = 1;
}

// ---- per-channel rules ----
namespace {

struct Chan {
    uint32_t v[3];  // blue, green, red
};
// Bit widths of blue, green and red in a 565 pixel, also used as the multiply mode's shifts.
const int kWidth16[3] = {5, 6, 5};

// Kind 1 splits into three bytes; every other kind splits as 565.
Chan Split(int kind, uint32_t c) {
    if (kind == 1) return {{c & 255, (c >> 8) & 255, (c >> 16) & 255}};
    return {{c & 31, (c >> 5) & 63, (c >> 11) & 31}};
}
// The fourth byte is kept only for kind 1.
uint32_t Join(int kind, const Chan& c, uint32_t fourth) {
    if (kind == 1) return c.v[0] | c.v[1] << 8 | c.v[2] << 16 | fourth << 24;
    return c.v[0] | c.v[1] << 5 | c.v[2] << 11;
}
// Rounds toward negative infinity, where C++ division truncates toward zero: FloorDiv(-3, 2) is
// -2. lerp needs this when the source is darker than the destination.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

// Blue adds all 8 bits and saturates. Green and red add without their lowest bits, then OR back
// both low bits and the carry from the channel below; red's carry ends in the fourth byte. Blue
// 200 + 100 gives 255 with carry, so green 0x10 + 0x10 becomes 0x21.
uint32_t RefPackedAdd32(uint32_t d, uint32_t s) {
    Chan dc = Split(1, d), sc = Split(1, s), r;
    uint32_t sum = dc.v[0] + sc.v[0];
    uint32_t carry = sum > 255;
    r.v[0] = std::min(255u, sum);
    for (int i = 1; i < 3; ++i) {
        uint32_t t = (dc.v[i] & 0xFE) + (sc.v[i] & 0xFE);
        uint32_t c = t > 255;
        r.v[i] = c ? 255 : (t | (dc.v[i] & 1) | (sc.v[i] & 1) | carry);
        carry = c;
    }
    return Join(1, r, carry);
}
// Blue subtracts fully and floors at 0. Green and red subtract without their lowest bits and OR in
// the no-borrow flag of the channel below. Blue 5 - 3 leaves green 0x10 - 0x08 as 0x09, and the
// fourth byte is 0.
uint32_t RefPackedSub32(uint32_t d, uint32_t s) {
    Chan dc = Split(1, d), sc = Split(1, s), r;
    uint32_t ok = dc.v[0] >= sc.v[0];
    r.v[0] = ok ? dc.v[0] - sc.v[0] : 0;
    for (int i = 1; i < 3; ++i) {
        uint32_t n = (dc.v[i] & 0xFE) >= (sc.v[i] & 0xFE);
        r.v[i] = n ? (((dc.v[i] & 0xFE) - (sc.v[i] & 0xFE)) | ok) : 0;
        ok = n;
    }
    return Join(1, r, 0);
}
// The plain add: as the packed add, but the lowest bits come from the carry below alone.
static uint32_t RefPlainAdd32(uint32_t d, uint32_t s) {
    Chan dc = Split(1, d), sc = Split(1, s), r;
    uint32_t sum = dc.v[0] + sc.v[0];
    uint32_t carry = sum > 255;
    r.v[0] = std::min(255u, sum);
    for (int i = 1; i < 3; ++i) {
        uint32_t t = (dc.v[i] & 0xFE) + (sc.v[i] & 0xFE);
        uint32_t c = t > 255;
        // The only difference from RefPackedAdd32: neither operand's low bit is kept here.
        r.v[i] = c ? 255 : (t | carry);
        carry = c;
    }
    return Join(1, r, carry);
}
// Each of the four bytes, the fourth included, saturates on its own: 0xF0 + 0x20 gives 0xFF and
// 0x10 - 0x20 gives 0.
static uint32_t RefSatBytes(uint32_t d, uint32_t s, bool add) {
    uint32_t r = 0;
    for (int i = 0; i < 4; ++i) {
        int a = int((d >> (8 * i)) & 255), b = int((s >> (8 * i)) & 255);
        int v = add ? std::min(255, a + b) : std::max(0, a - b);
        r |= uint32_t(v) << (8 * i);
    }
    return r;
}

// Blue adds all 5 bits and saturates at 31 with a carry. Green adds its upper five bits, clamps to
// 0x3E and ORs in both low bits and the blue carry. Red adds its upper four bits and saturates at
// 31.
uint32_t RefPackedAdd565(uint32_t d, uint32_t s) {
    Chan dc = Split(0, d), sc = Split(0, s), r;
    uint32_t sum = dc.v[0] + sc.v[0];
    uint32_t cB = sum > 31;
    r.v[0] = std::min(31u, sum);
    uint32_t t = (dc.v[1] & 0x3E) + (sc.v[1] & 0x3E);
    uint32_t cG = t > 63;
    r.v[1] = (cG ? 0x3E : t) | (dc.v[1] & 1) | (sc.v[1] & 1) | cB;
    t = (dc.v[2] & 0x1E) + (sc.v[2] & 0x1E);
    r.v[2] = t > 31 ? 31 : (t | (dc.v[2] & 1) | (sc.v[2] & 1) | cG);
    return Join(0, r, 0);
}
// As the add, but each truncated channel subtracts without borrowing; only red takes the channel
// below's no-borrow flag as its lowest bit.
uint32_t RefPackedSub565(uint32_t d, uint32_t s) {
    Chan dc = Split(0, d), sc = Split(0, s), r;
    r.v[0] = dc.v[0] >= sc.v[0] ? dc.v[0] - sc.v[0] : 0;
    uint32_t nG = (dc.v[1] & 0x3E) >= (sc.v[1] & 0x3E);
    r.v[1] = nG ? (dc.v[1] & 0x3E) - (sc.v[1] & 0x3E) : 0;
    r.v[2] = (dc.v[2] & 0x1E) >= (sc.v[2] & 0x1E) ? (((dc.v[2] & 0x1E) - (sc.v[2] & 0x1E)) | nG) : 0;
    return Join(0, r, 0);
}

// One pixel of the pair add. fullBlue: the left pixel adds its whole blue; otherwise the blue adds
// its upper four bits and takes carryIn as its lowest bit. Returns the carry out of red.
static uint32_t PairAddPixel(uint32_t d, uint32_t s, bool fullBlue, uint32_t carryIn, uint32_t* out) {
    Chan dc = Split(0, d), sc = Split(0, s), r;
    uint32_t cB;
    if (fullBlue) {
        uint32_t sum = dc.v[0] + sc.v[0];
        cB = sum > 31;
        r.v[0] = std::min(31u, sum);
    } else {
        uint32_t t = (dc.v[0] & 0x1E) + (sc.v[0] & 0x1E);
        cB = t > 31;
        r.v[0] = cB ? 31 : (t | carryIn);
    }
    uint32_t t = (dc.v[1] & 0x3E) + (sc.v[1] & 0x3E);
    uint32_t cG = t > 63;
    // Unlike RefPackedAdd565, both pixels' own green low bits are dropped; only blue's carry fills
    // the bit.
    r.v[1] = (cG ? 0x3E : t) | cB;
    t = (dc.v[2] & 0x1E) + (sc.v[2] & 0x1E);
    uint32_t cR = t > 31;
    r.v[2] = cR ? 31 : (t | cG);
    *out = Join(0, r, 0);
    return cR;
}
// Two 565 pixels share a word, the left one in the low half. The left pixel's red carry becomes
// the right pixel's lowest blue bit.
uint32_t RefPairAdd565(uint32_t d2, uint32_t s2) {
    uint32_t lo, hi;
    uint32_t c = PairAddPixel(d2 & 0xFFFF, s2 & 0xFFFF, true, 0, &lo);
    PairAddPixel(d2 >> 16, s2 >> 16, false, c, &hi);
    return lo | hi << 16;
}
// A lone pixel is added as the left half of a pair, and its red carry is discarded.
static uint32_t RefSingleAdd565(uint32_t d, uint32_t s) {
    uint32_t r;
    PairAddPixel(d, s, true, 0, &r);
    return r;
}
// The left pixel subtracts as RefPackedSub565. The right pixel's blue drops its low bit and takes
// the left red's no-borrow flag in its place.
uint32_t RefPairSub565(uint32_t d2, uint32_t s2) {
    uint32_t lo = RefPackedSub565(d2 & 0xFFFF, s2 & 0xFFFF);
    Chan dl = Split(0, d2 & 0xFFFF), sl = Split(0, s2 & 0xFFFF);
    uint32_t leftRedOk = (dl.v[2] & 0x1E) >= (sl.v[2] & 0x1E);
    Chan dc = Split(0, d2 >> 16), sc = Split(0, s2 >> 16), r;
    uint32_t nB = (dc.v[0] & 0x1E) >= (sc.v[0] & 0x1E);
    r.v[0] = nB ? (((dc.v[0] & 0x1E) - (sc.v[0] & 0x1E)) | leftRedOk) : 0;
    uint32_t nG = (dc.v[1] & 0x3E) >= (sc.v[1] & 0x3E);
    r.v[1] = nG ? (dc.v[1] & 0x3E) - (sc.v[1] & 0x3E) : 0;
    r.v[2] = (dc.v[2] & 0x1E) >= (sc.v[2] & 0x1E) ? (((dc.v[2] & 0x1E) - (sc.v[2] & 0x1E)) | nG) : 0;
    return lo | Join(0, r, 0) << 16;
}

namespace {

// Special paths picked for plain draws: halving at parameter 128, a 6-bit mix for 16-bit alpha,
// and three forms of add or subtract at parameter 255.
enum class Sp { kNone, kHalf, kMix6, kPlain255, kSat255, kSingle255 };

// mode is the blend mode after ReadDraw's rewrite, p the parameter's low byte, br the brightness,
// and map the blend-graph weight table.
struct Draw {
    uint32_t mode;  // effective
    uint32_t p;
    bool bright;
    uint32_t br[3];  // blue, green, red brightness bytes
    int mmx;
    const uint8_t* map;
};

// The colour after table-form brightness, per channel.
Chan Brighten(const Draw& dr, Chan c) {
    if (dr.bright)
        for (int i = 0; i < 3; ++i) c.v[i] = dr.br[i] * c.v[i] / 255;
    return c;
}

// One pixel: c the colour (palette entry or pixel), W the weights other than p.
uint32_t Pixel(int kind, const Draw& dr, uint32_t c, const std::vector<uint32_t>& W, uint32_t d, Sp sp,
               bool alphaFirst = false) {
    // Kind 1 results keep the destination's fourth byte unless a path rebuilds it.
    const uint32_t fourth = kind == 1 ? d >> 24 : 0;
    if (sp == Sp::kHalf) {
        // Each channel loses its low bit before the sum, so 201 and 100 give 100 + 50 = 150, with
        // a zero fourth byte.
        Chan a = Split(kind, c), b = Split(kind, d), r;
        for (int i = 0; i < 3; ++i) r.v[i] = (a.v[i] >> 1) + (b.v[i] >> 1);
        return Join(kind, r, 0);
    }
    if (sp == Sp::kPlain255) {
        if (kind == 1) return dr.mode == kBlendAdd ? RefPlainAdd32(d, c) : RefPackedSub32(d, c);
        return RefPackedSub565(d, c);
    }
    if (sp == Sp::kSat255) return RefSatBytes(d, c, dr.mode == kBlendAdd);
    if (sp == Sp::kSingle255) return dr.mode == kBlendAdd ? RefSingleAdd565(d, c) : RefPackedSub565(d, c);
    // Each weight in W is an 8-bit fraction, so k weights give 8k fractional bits. With one weight
    // 128, c 200 and d 100, lerp gives 150.
    int64_t prodW = 1;
    for (uint32_t w : W) prodW *= w;
    const int k = int(W.size());
    Chan cc = Split(kind, c);
    // Alpha is applied to the colour before brightness, keeping 8 bits.
    if (alphaFirst)
        for (int i = 0; i < 3; ++i) cc.v[i] = cc.v[i] * W[0] >> 8;
    cc = Brighten(dr, cc);
    Chan dc = Split(kind, d), r;
    auto lerp = [](int64_t cv, int64_t dv, int64_t w, int n) { return uint32_t(dv + FloorDiv((cv - dv) * w, int64_t(1) << n)); };
    switch (dr.mode) {
    case kBlendNone:
        // With no weights, the source colour is stored as is, or brightened with the destination's
        // fourth byte.
        if (k == 0) return dr.bright ? Join(kind, cc, fourth) : c;
        for (int i = 0; i < 3; ++i) r.v[i] = lerp(cc.v[i], dc.v[i], prodW, 8 * k);
        return Join(kind, r, fourth);
    case kBlendAlpha:
        for (int i = 0; i < 3; ++i) {
            if (sp == Sp::kMix6) {
                // The parameter drops to a 0..63 weight: p 200 gives 50, and each channel becomes
                // (50 c + 13 d) / 63.
                uint32_t a = dr.p >> 2;
                r.v[i] = (a * cc.v[i] + (63 - a) * dc.v[i]) / 63;
            } else if (kind == 0 && k == 0) {
                // This unweighted 16-bit case divides by 255 and truncates toward zero, not by a
                // power of two.
                r.v[i] = uint32_t(int64_t(dc.v[i]) + int64_t(dr.p) * (int64_t(cc.v[i]) - int64_t(dc.v[i])) / 255);
            } else {
                r.v[i] = lerp(cc.v[i], dc.v[i], prodW * dr.p, 8 * k + 8);
            }
        }
        return Join(kind, r, fourth);
    case kBlendAdd:
    case kBlendSub: {
        Chan t;
        for (int i = 0; i < 3; ++i) {
            if (kind == 1) {
                // Unweighted kind 1 scales by p / 255; weighted kind 1 multiplies by p and shifts
                // 8 further, a scale of p / 256.
                t.v[i] = k == 0 ? dr.p * cc.v[i] / 255 : uint32_t(cc.v[i] * prodW * dr.p >> (8 * k + 8));
            } else {
                // 16-bit colours are first reduced by their weights, or taken as already
                // alpha-scaled, then scaled by p / 255.
                uint32_t u = (k == 0 || alphaFirst) ? cc.v[i] : uint32_t(cc.v[i] * prodW >> (8 * k));
                t.v[i] = dr.p * u / 255;
            }
        }
        uint32_t s = Join(kind, t, 0);
        if (kind == 1) return dr.mode == kBlendAdd ? RefPackedAdd32(d, s) : RefPackedSub32(d, s);
        return dr.mode == kBlendAdd ? RefPackedAdd565(d, s) : RefPackedSub565(d, s);
    }
    default:
        // Multiply: 8 fractional bits for kind 1 and the channel's own width for 565, so 31 * 31
        // >> 5 gives 30.
        for (int i = 0; i < 3; ++i) {
            int shift = kind == 1 ? 8 : kWidth16[i];
            r.v[i] = uint32_t(int64_t(cc.v[i]) * dc.v[i] * prodW >> (8 * k + shift));
        }
        return Join(kind, r, fourth);
    }
}

// Reads the draw state as the renderer does; false when the draw draws nothing.
bool ReadDraw(Draw* dr) {
    const DrawState& st = GetDrawState();
    uint32_t mode = st.blendMode, p = uint32_t(st.blendParam) & 255;
    if (mode > 4) return false;
    if ((mode == 1 || mode == 2 || mode == 3) && p == 0) return false;
    if (mode == 1 && p == 255) mode = 0;
    dr->mode = mode;
    dr->p = p;
    for (int i = 0; i < 3; ++i) dr->br[i] = st.brightness[i];
    // Brightness applies unless all three channels are exactly 255.
    dr->bright = !(st.brightness[0] == 255 && st.brightness[1] == 255 && st.brightness[2] == 255);
    dr->mmx = GetScreenFrameState().mmxFlag;
    dr->map = GetBlendGraphMap();
    return true;
}

// The row offset is computed in ptrdiff_t, so y * pitch is not evaluated in int.
uint32_t ReadPx(const MEMIMG* img, int x, int y) {
    uint32_t v = 0;
    int bpp = img->colorData->pixelBytes;
    std::memcpy(&v, img->pixels + std::ptrdiff_t(y) * img->pitch + x * bpp, bpp);
    return v;
}
void WritePx(MEMIMG* img, int x, int y, uint32_t v) {
    int bpp = img->colorData->pixelBytes;
    std::memcpy(img->pixels + std::ptrdiff_t(y) * img->pitch + x * bpp, &v, bpp);
}
// Palette images look the colour up by index. A 16-bit alpha image keeps only its low 16 colour
// bits, and anything else is its own colour.
uint32_t Colour(const MEMIMG* src, uint32_t raw) {
    if (src->usePalette == 1) {
        uint32_t v = 0;
        std::memcpy(&v, src->palette + raw * (src->kind == 1 ? 4 : 2), src->kind == 1 ? 4 : 2);
        return v;
    }
    if (src->useAlpha == 1 && src->kind == 0) return raw & 0xFFFF;
    return raw;
}
uint32_t AlphaOf(const MEMIMG* src, uint32_t raw) { return src->kind == 1 ? raw >> 24 : (raw >> 16) & 255; }

// Right and bottom are first raised to at least left and top, then every coordinate is clamped
// into the area. {5, 5, 50, 50} in area {10, 10, 20, 20} gives {10, 10, 20, 20}, and a rectangle
// outside the area shrinks to zero width or height.
void Clip(int32_t* a, const int32_t* b) {
    if (a[2] < a[0]) a[2] = a[0];
    if (a[3] < a[1]) a[3] = a[1];
    for (int i = 0; i < 4; ++i) {
        int lo = b[i & 1], hi = b[(i & 1) + 2];
        a[i] = std::clamp(a[i], lo, hi);
    }
}

// No blend image is acceptable; one must be at least as large as the source.
bool BlendCovers(const MEMIMG* blend, const MEMIMG* src) {
    return !blend || (blend->width >= src->width && blend->height >= src->height);
}

}  // namespace

// Unscaled blit. It refuses mismatched kinds, palette or alpha destinations, kinds above 1 and
// undersized blend images. Then it clips to the area, reads the draw state and computes each pixel
// on its own.
void RefDrawMemImg(MEMIMG* dst, const MEMIMG* src, int x, int y, int transFlag, const MEMIMG* blend) {
    if (src->kind != dst->kind || dst->usePalette == 1 || dst->useAlpha == 1) return;
    if (dst->kind > 1 || !BlendCovers(blend, src)) return;
    int32_t rc[4] = {x, y, x + src->width, y + src->height};
    Clip(rc, GetDrawState().drawArea);
    int w = rc[2] - rc[0], h = rc[3] - rc[1];
    if (w <= 0 || h <= 0) return;
    Draw dr;
    if (!ReadDraw(&dr)) return;
    const int kind = dst->kind;
    const bool pal = src->usePalette == 1, alpha = !pal && src->useAlpha == 1;
    // The run table is followed only when transFlag is 1, the table is valid and nothing was
    // clipped away.
    const bool runTable = transFlag == 1 && src->runTableValid == 1 && w == src->width && h == src->height;
    const bool plain = !alpha && !dr.bright && !blend;
    Sp sp = Sp::kNone;
    bool grouped = false;
    // Special paths are chosen only for plain draws that do not follow the run table.
    if (!runTable && plain) {
        if (dr.mode == kBlendAlpha) {
            sp = dr.p == 128 ? Sp::kHalf : (kind == 0 ? Sp::kMix6 : Sp::kNone);
            grouped = dr.p == 128;
        } else if ((dr.mode == kBlendAdd || dr.mode == kBlendSub) && dr.p == 255) {
            sp = kind == 0 ? Sp::kSingle255 : (dr.mmx == 1 ? Sp::kSat255 : Sp::kPlain255);
            grouped = true;
        } else if (dr.mode == kBlendNone) {
            grouped = true;
        }
    }
    uint32_t key = src->transColor;
    // Grouped paths compare the key at pixel width: 8 bits for palette images and 16 bits for
    // 16-bit ones, while kind 1 keeps the whole key.
    if (grouped && !(kind == 1 && !pal)) key &= pal ? 0xFF : 0xFFFF;
    const int sx = rc[0] - x, sy = rc[1] - y;
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            const int px = sx + i, py = sy + j;
            const uint32_t raw = ReadPx(src, px, py);
            const uint32_t c = Colour(src, raw);
            const uint32_t d = ReadPx(dst, rc[0] + i, rc[1] + j);
            std::vector<uint32_t> W;
            // The weight is the blend image's byte at the source position, passed through the
            // blend-graph map.
            if (blend) W.push_back(dr.map[blend->pixels[std::ptrdiff_t(py) * blend->pitch + px]]);
            if (runTable) {
                // Classified as the run table classifies: skip, opaque or translucent.
                if (alpha) {
                    uint32_t a = AlphaOf(src, raw);
                    if (a == 0) continue;
                    if (a != 255) {
                        // For a 16-bit add or subtract without a blend image, alpha is applied
                        // first and becomes the only weight.
                        bool first = kind == 0 && (dr.mode == kBlendAdd || dr.mode == kBlendSub) && !blend;
                        if (first) W = {a};
                        else W.push_back(a);
                        WritePx(dst, rc[0] + i, rc[1] + j, Pixel(kind, dr, c, W, d, Sp::kNone, first));
                        continue;
                    }
                } else if (raw == src->transColor) {
                    continue;
                }
                WritePx(dst, rc[0] + i, rc[1] + j, Pixel(kind, dr, c, W, d, Sp::kNone));
                continue;
            }
            if (alpha) {
                uint32_t a = AlphaOf(src, raw);
                // With transFlag, alpha 0 skips the pixel and 255 adds no weight. Without it, a
                // plain unblended draw copies the colour, and any other draw always uses alpha as
                // a weight.
                if (transFlag != 0) {
                    if (a == 0) continue;
                    if (a != 255) W.push_back(a);
                } else if (dr.mode == kBlendNone && !dr.bright && !blend) {
                    W.clear();
                } else {
                    W.push_back(a);
                }
                WritePx(dst, rc[0] + i, rc[1] + j, Pixel(kind, dr, c, W, d, Sp::kNone));
                continue;
            }
            if (transFlag != 0 && raw == key) continue;
            // For the 16-bit single path, even columns with a partner try to draw the pair as one
            // word.
            if (sp == Sp::kSingle255 && i % 2 == 0 && i + 1 < w) {
                // The left pixel of a pair: both drawn together when neither is transparent.
                const uint32_t raw1 = ReadPx(src, px + 1, py);
                if (!(transFlag != 0 && raw1 == key)) {
                    // The left pixel goes in the low half and its right neighbour in the high
                    // half, as RefPairAdd565 expects.
                    const uint32_t d2 = d | ReadPx(dst, rc[0] + i + 1, rc[1] + j) << 16;
                    const uint32_t c2 = c | Colour(src, raw1) << 16;
                    const uint32_t r = dr.mode == kBlendAdd ? RefPairAdd565(d2, c2) : RefPairSub565(d2, c2);
                    WritePx(dst, rc[0] + i, rc[1] + j, r & 0xFFFF);
                    WritePx(dst, rc[0] + i + 1, rc[1] + j, r >> 16);
                    ++i;
                    continue;
                }
            }
            // A pixel reached here with kSingle255 is alone: an odd last one or a transparent partner.
            WritePx(dst, rc[0] + i, rc[1] + j, Pixel(kind, dr, c, W, d, sp));
        }
    }
}

// The source column (or row) that destination step d (counted from the unclipped edge) reads.
static int StepIndex(int64_t d, int64_t d0, uint32_t step, bool stopAtZero) {
    int64_t P = d * 65536 / step;
    if (stopAtZero && d > d0 && (d * 65536) % step == 0 && P - (d - 1) * 65536 / step >= 2) return int(P - 1);
    return int(P);
}

// Normalises the corners and notes mirroring. An unmirrored rectangle of exactly the source size
// is passed to RefDrawMemImg; anything else is sampled in 16.16 steps.
void RefDrawStretchMemImg(MEMIMG* dst, const MEMIMG* src, const int32_t* rect, int transFlag, const MEMIMG* blend) {
    int32_t L = std::min(rect[0], rect[2]), R = std::max(rect[0], rect[2]);
    int32_t T = std::min(rect[1], rect[3]), B = std::max(rect[1], rect[3]);
    const bool mx = rect[0] > rect[2], my = rect[1] > rect[3];
    int64_t W = int64_t(R) - L, H = int64_t(B) - T;
    if (W == 0 || H == 0) return;
    if (W == src->width && H == src->height && !mx && !my) {
        RefDrawMemImg(dst, src, L, T, transFlag, blend);
        return;
    }
    if (src->kind != dst->kind || dst->usePalette == 1 || dst->useAlpha == 1 || src->kind > 1) return;
    if (!BlendCovers(blend, src) || W > 32767 || H > 32767) return;
    // Destination pixels per source pixel in 16.16: a width of 16 over a source of 8 gives 131072,
    // so each source column covers two.
    const uint32_t stepX = uint32_t(W * 65536 / src->width), stepY = uint32_t(H * 65536 / src->height);
    if (stepX == 0 || stepY == 0) return;
    // Refuses a stretch whose last destination step would read past the source's edge.
    if ((W - 1) * 65536 / stepX >= src->width || (H - 1) * 65536 / stepY >= src->height) return;
    int32_t rc[4] = {L, T, R, B};
    Clip(rc, GetDrawState().drawArea);
    if (rc[2] == rc[0] || rc[3] == rc[1]) return;
    Draw dr;
    if (!ReadDraw(&dr)) return;
    const int kind = src->kind;
    const bool pal = src->usePalette == 1, alpha = !pal && src->useAlpha == 1;
    const bool plain = !alpha && !dr.bright && !blend;
    Sp sp = Sp::kNone;
    // The step-back in StepIndex applies only to plain unblended draws and plain subtracts at 255.
    bool stop = plain && dr.mode == kBlendNone;
    if (plain && dr.mode == kBlendSub && dr.p == 255) {
        sp = kind == 1 && dr.mmx == 1 ? Sp::kSat255 : Sp::kPlain255;
        stop = true;
    }
    for (int y = rc[1]; y < rc[3]; ++y) {
        int row = StepIndex(y - T, rc[1] - T, stepY, stop);
        // Mirrored axes read the source from the far edge.
        if (my) row = src->height - 1 - row;
        for (int x = rc[0]; x < rc[2]; ++x) {
            int col = StepIndex(x - L, rc[0] - L, stepX, stop);
            if (mx) col = src->width - 1 - col;
            const uint32_t raw = ReadPx(src, col, row);
            const uint32_t c = Colour(src, raw);
            std::vector<uint32_t> Wt;
            if (blend) Wt.push_back(dr.map[blend->pixels[std::ptrdiff_t(row) * blend->pitch + col]]);
            if (alpha) {
                uint32_t a = AlphaOf(src, raw);
                if (transFlag != 0) {
                    if (a == 0) continue;
                    if (a != 255) Wt.push_back(a);
                } else {
                    Wt.push_back(a);
                }
            } else if (transFlag != 0 && raw == src->transColor) {
                continue;
            }
            WritePx(dst, x, y, Pixel(kind, dr, c, Wt, ReadPx(dst, x, y), sp));
        }
    }
}

// A null rect fills the whole image; given corners are normalised, then clipped to the area.
// Brightness scales by >> 8, not by / 255 as in the blits.
void RefFillRectMemImg(MEMIMG* img, const int32_t* rect, uint32_t colour) {
    if (img->usePalette == 1 || img->useAlpha == 1 || img->kind > 1) return;
    int32_t rc[4] = {0, 0, img->width, img->height};
    if (rect) rc[0] = std::min(rect[0], rect[2]), rc[2] = std::max(rect[0], rect[2]), rc[1] = std::min(rect[1], rect[3]),
              rc[3] = std::max(rect[1], rect[3]);
    Clip(rc, GetDrawState().drawArea);
    const DrawState& st = GetDrawState();
    const int kind = img->kind;
    Chan c = Split(kind, colour);
    const bool bright = !(st.brightness[0] == 255 && st.brightness[1] == 255 && st.brightness[2] == 255);
    if (bright)
        for (int i = 0; i < 3; ++i) c.v[i] = c.v[i] * st.brightness[i] >> 8;
    const uint32_t cv = bright ? Join(kind, c, kind == 1 ? colour >> 24 : 0) : colour;
    uint32_t mode = st.blendMode, p = uint32_t(st.blendParam) & 255;
    // Invalid modes and modes 1 to 3 at parameter 0 fill nothing, and mode 1 at 255 becomes a
    // plain store.
    if (mode > 4 || ((mode == 1 || mode == 2 || mode == 3) && p == 0)) return;
    if (mode == 1 && p == 255) mode = 0;
    for (int y = rc[1]; y < rc[3]; ++y) {
        for (int x = rc[0]; x < rc[2]; ++x) {
            const uint32_t d = ReadPx(img, x, y);
            Chan dc = Split(kind, d), r;
            uint32_t out;
            if (mode == 0) {
                // 16-bit rows are stored as pairs of colour | colour << 16, the odd last pixel alone.
                out = kind == 1 ? cv : (((x - rc[0]) & 1) ? ((cv | cv << 16) >> 16) & 0xFFFF : cv & 0xFFFF);
            } else if (mode == 1) {
                // Kind 1 weights by p and 256 - p with >> 8; 16-bit moves toward the colour by p /
                // 255, truncating toward zero.
                for (int i = 0; i < 3; ++i)
                    r.v[i] = kind == 1 ? (c.v[i] * p + dc.v[i] * (256 - p)) >> 8
                                       : uint32_t(int(dc.v[i]) + int(p) * (int(c.v[i]) - int(dc.v[i])) / 255);
                out = Join(kind, r, kind == 1 ? d >> 24 : 0);
            } else if (mode == 4) {
                // Multiply uses the same shifts as the blit's multiply: 8 for kind 1 and the
                // channel width for 565.
                for (int i = 0; i < 3; ++i) r.v[i] = c.v[i] * dc.v[i] >> (kind == 1 ? 8 : kWidth16[i]);
                out = Join(kind, r, kind == 1 ? d >> 24 : 0);
            } else {
                // Modes 2 and 3 scale the colour by p / 255 and then packed-add (mode 2) or
                // packed-subtract it.
                Chan t;
                for (int i = 0; i < 3; ++i) t.v[i] = p * c.v[i] / 255;
                uint32_t s = Join(kind, t, 0);
                out = kind == 1 ? (mode == 2 ? RefPackedAdd32(d, s) : RefPackedSub32(d, s))
                                : (mode == 2 ? RefPackedAdd565(d, s) : RefPackedSub565(d, s));
            }
            WritePx(img, x, y, out);
        }
    }
}
