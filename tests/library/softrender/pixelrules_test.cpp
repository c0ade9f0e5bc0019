// The lookup tables, the packed arithmetic and the pinned single-pixel results of the blits and
// fills: the cases where the bytes depend on the loop that runs.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "library/graphics/drawstate.h"
#include "library/softrender/blendtables.h"
#include "library/softrender/pixel.h"
#include "refmodel.h"

namespace {

void SetBlend(uint32_t mode, int p) {
    GetDrawState().blendMode = mode;
    GetDrawState().blendParam = p;
}

// One source pixel drawn onto one destination pixel.
struct OnePixelCase {
    const char* name;
    int kind, palette, alpha;
    uint32_t mode;
    int p;
    uint32_t bright;
    int blendWeight;  // -1: no blend image
    int trans, mmx;
    uint32_t src, dst, expected;
};

uint32_t DrawOne(const OnePixelCase& c) {
    TestImage src(c.kind, c.palette, c.alpha, 1, 1);
    TestImage dst(c.kind, 0, 0, 1, 1);
    TestImage blend(2, 0, 0, 1, 1);
    src.m.transColor = 0xFFFFFFFF;
    if (c.palette) {
        src.SetPaletteEntry(7, c.src);
        src.Set(0, 0, 7);
    } else {
        src.Set(0, 0, c.src);
    }
    dst.Set(0, 0, c.dst);
    BuildBlendGraphMap(128, 255);
    blend.Set(0, 0, uint32_t(c.blendWeight < 0 ? 0 : c.blendWeight));
    SetBlend(c.mode, c.p);
    SetDrawBrightnessRgb(GetDrawState(), c.bright);
    GetScreenFrameState().mmxFlag = c.mmx;
    DrawMemImg(&dst.m, &src.m, 0, 0, c.trans, c.blendWeight < 0 ? nullptr : &blend.m);
    return dst.Get(0, 0);
}

}  // namespace

TEST(SoftwarePixelRules, TablesMatchTheirFormulasEverywhere) {
    const BlendTables& t = GetBlendTables();
    for (int p = 0; p < 256; ++p) {
        EXPECT_EQ(t.mix[p][0], 0);
        for (int v = 0; v < 256; ++v) ASSERT_EQ(t.scale[p][v], uint32_t(p * v / 255));
        for (int d = -255; d <= 255; ++d) ASSERT_EQ(t.mix[p][256 + d], p * d / 255);
    }
    EXPECT_EQ(BlendMixTableCentre(128)[-1], 0);
    EXPECT_EQ(BlendScaleTableRow(128)[31], 15u);
    for (int a = 0; a < 64; ++a)
        for (int x = 0; x < 64; ++x)
            for (int y = 0; y < 64; ++y) ASSERT_EQ(t.mix6[a][x][y], (a * x + (63 - a) * y) / 63);
}

TEST(SoftwarePixelRules, BlendGraphMapCases) {
    BuildBlendGraphMap(0, 77);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(GetBlendGraphMap()[i], 255);
    BuildBlendGraphMap(128, 255);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(GetBlendGraphMap()[i], i);
    BuildBlendGraphMap(255, 255);
    for (int i = 0; i < 255; ++i) EXPECT_EQ(GetBlendGraphMap()[i], 0);
    EXPECT_EQ(GetBlendGraphMap()[255], 1);
    BuildBlendGraphMap(100, 0);
    EXPECT_EQ(GetBlendGraphMap()[99], 0);
    EXPECT_EQ(GetBlendGraphMap()[100], 156);
    EXPECT_EQ(GetBlendGraphMap()[101], 255);
    BuildBlendGraphMap(300, -4);  // clamped to (255, 0): k = 256 - 65535
    EXPECT_EQ(GetBlendGraphMap()[254], 0);
    EXPECT_EQ(GetBlendGraphMap()[255], 1);
}

TEST(SoftwarePixelRules, PackedOperationsAgreeWithTheChannelRules) {
    // The examples first (blue, green, red bytes or 5:6:5 fields).
    EXPECT_EQ(PackedAdd32(0x000100, 0x000100), 0x000100u);            // green 1 + 1 = 1
    EXPECT_EQ(PackedAdd32(0x0000C8, 0x000064), 0x0001FFu);            // blue 200 + 100 = 255, green low bit
    EXPECT_EQ(PackedSub32(0xC80A0A0A, 0), 0x000B0B0Au);               // (10,10,10) - 0 = (10,11,11), 4th 0
    EXPECT_EQ(PackedAdd565(62u << 5, 2u << 5), (62u << 5) | (1u << 11));  // green 2 + 62 = 62, red low bit
    std::mt19937 rng(5);
    for (int i = 0; i < 200000; ++i) {
        uint32_t d = rng(), s = rng();
        ASSERT_EQ(PackedAdd32(d, s), RefPackedAdd32(d, s));
        ASSERT_EQ(PackedSub32(d, s), RefPackedSub32(d, s));
        ASSERT_EQ(PackedAdd565(d & 0xFFFF, s & 0xFFFF), RefPackedAdd565(d & 0xFFFF, s & 0xFFFF));
        uint32_t sub = PackedSub565(d & 0xFFFF, s & 0xFFFF);
        ASSERT_EQ(sub, RefPackedSub565(d & 0xFFFF, s & 0xFFFF));
        ASSERT_EQ(Green565(sub) & 1, 0u);
        ASSERT_EQ(PairAdd565(d, s), RefPairAdd565(d, s));
        ASSERT_EQ(PairSub565(d, s), RefPairSub565(d, s));
    }
}

TEST(SoftwarePixelRules, BrightnessFormsDiffer) {
    // (255, 255, 254): the shift form darkens a byte of 255 to 254, the table form keeps 255.
    EXPECT_EQ(BrightShift32(0xAAFFFFFF, 0xFFFFFE), 0xAAFEFEFDu);
    EXPECT_EQ(BlendScaleTableRow(255)[255], 255u);
    EXPECT_EQ(BrightShift32(0x00FF8040, 0x808080), 0x007F4020u);  // fills: 255,128,64 -> 127,64,32
}

TEST(SoftwarePixelRules, PinnedSinglePixelResults) {
    StateGuard guard;
    const uint32_t N = kNoBrightness;
    const OnePixelCase cases[] = {
        // name, kind, pal, alpha, mode, p, bright, weight, trans, mmx, src, dst, expected
        {"32 half sum 1/1", 1, 0, 0, kBlendAlpha, 128, N, -1, 0, 1, 0x77010101, 0x55010101, 0x00000000},
        {"32 half sum 255/255", 1, 0, 0, kBlendAlpha, 128, N, -1, 0, 1, 0x00FFFFFF, 0x00FFFFFF, 0x00FEFEFE},
        {"32 lerp at 127 1/1", 1, 0, 0, kBlendAlpha, 127, N, -1, 0, 1, 0x00010101, 0x55010101, 0x55010101},
        {"32 alpha 255 over 0 at 128", 1, 0, 0, kBlendAlpha, 128, 0xFFFFFE, -1, 0, 1, 0x0000FF00, 0, 0x00007F00},
        {"32 add 255 green 1+1 plain", 1, 0, 0, kBlendAdd, 255, N, -1, 0, 0, 0x00000100, 0x00000100, 0x00000000},
        {"32 add 255 green 1+1 mmx", 1, 0, 0, kBlendAdd, 255, N, -1, 0, 1, 0x00000100, 0x00000100, 0x00000200},
        {"32 sub 255 fourth plain", 1, 0, 0, kBlendSub, 255, N, -1, 0, 0, 0x10000000, 0x80000000, 0x00010100},
        {"32 sub 255 fourth mmx", 1, 0, 0, kBlendSub, 255, N, -1, 0, 1, 0x10000000, 0x80000000, 0x70000000},
        {"32 alpha src 255 flag 1", 1, 0, 1, kBlendAlpha, 200, N, -1, 1, 1, 0xFF0000C8, 0, 0x0000009C},
        {"32 alpha src 255 flag 0", 1, 0, 1, kBlendAlpha, 200, N, -1, 0, 1, 0xFF0000C8, 0, 0x0000009B},
        {"32 weight 255 store", 1, 0, 0, kBlendNone, 0, N, 255, 0, 1, 0x000000FF, 0, 0x000000FE},
        {"32 weight 0 store", 1, 0, 0, kBlendNone, 0, N, 0, 0, 1, 0x000000FF, 0x33000011, 0x33000011},
        {"32 multiply weight 0", 1, 0, 0, kBlendMul, 0, N, 0, 0, 1, 0x00FFFFFF, 0x44808080, 0x44000000},
        {"32 palette store copies 4th", 1, 1, 0, kBlendNone, 0, N, -1, 0, 1, 0xAB102030, 0, 0xAB102030},
        {"32 palette subtract p=0 draws nothing", 1, 1, 0, kBlendSub, 0, N, -1, 0, 1, 0, 0xC8102030, 0xC8102030},
        {"32 alpha store flag 0 copies whole", 1, 0, 1, kBlendNone, 0, N, -1, 0, 1, 0x40112233, 0, 0x40112233},
        {"32 alpha store flag 1 mixes", 1, 0, 1, kBlendNone, 0, N, -1, 1, 1, 0x80FFFFFF, 0x11000000, 0x117F7F7F},
        {"32 multiply alpha 0 flag 1 skips", 1, 0, 1, kBlendMul, 0, N, -1, 1, 1, 0x00FFFFFF, 0x11808080, 0x11808080},
        {"32 multiply alpha 0 flag 0 blackens", 1, 0, 1, kBlendMul, 0, N, -1, 0, 1, 0x00FFFFFF, 0x11808080, 0x11000000},
        {"32 multiply p=0 multiplies", 1, 0, 0, kBlendMul, 0, N, -1, 0, 1, 0x00808080, 0x00808080, 0x00404040},
        {"32 alpha p=255 stores", 1, 0, 0, kBlendAlpha, 255, N, -1, 0, 1, 0x12345678, 0, 0x12345678},
        {"32 alpha p=0 nothing", 1, 0, 0, kBlendAlpha, 0, N, -1, 0, 1, 0x12345678, 0x9, 0x9},
        {"32 add p=0 nothing", 1, 0, 0, kBlendAdd, 0, N, -1, 0, 1, 0x12345678, 0x9, 0x9},
        {"mode 5 nothing", 1, 0, 0, kBlendInternal, 128, N, -1, 0, 1, 0x12345678, 0x9, 0x9},
        {"16 half sum", 0, 0, 0, kBlendAlpha, 128, N, -1, 0, 1, 0xFFFF, 0x0000, 0x7BEF},
        {"16 green 63 at 127", 0, 0, 0, kBlendAlpha, 127, N, -1, 0, 1, 63u << 5, 0, 31u << 5},
        {"16 green 63 at 129", 0, 0, 0, kBlendAlpha, 129, N, -1, 0, 1, 63u << 5, 0, 32u << 5},
        {"16 p=2 unchanged", 0, 0, 0, kBlendAlpha, 2, N, -1, 0, 1, 0xFFFF, 0x1234, 0x1234},
        {"16 p=253 stores", 0, 0, 0, kBlendAlpha, 253, N, -1, 0, 1, 0xFFFF, 0x1234, 0xFFFF},
        {"16 green 63 at 128 table form", 0, 0, 0, kBlendAlpha, 128, 0xFFFFFE, -1, 0, 1, 63u << 5, 0, 31u << 5},
        {"16 palette subtract p=0 nothing", 0, 1, 0, kBlendSub, 0, N, -1, 0, 1, 0, 0x1234, 0x1234},
    };
    for (const auto& c : cases) EXPECT_EQ(DrawOne(c), c.expected) << c.name;
}

TEST(SoftwarePixelRules, ThreeWeightsNeedUnsignedWidth) {
    // Alpha mode with a blend image and an alpha source: W = w x alpha x p = 254^3, d = 255, c = 0.
    StateGuard guard;
    OnePixelCase c{"", 1, 0, 1, kBlendAlpha, 254, kNoBrightness, 254, 1, 1, 0xFE000000, 0x000000FF, 0};
    const int64_t w3 = int64_t(254) * 254 * 254;
    const int64_t sum = 255 * (int64_t(1) << 24) - 255 * w3;
    EXPECT_EQ(DrawOne(c) & 0xFF, uint32_t(sum >> 24));
}

TEST(SoftwarePixelRules, SixteenBitPairsStartAtTheClippedRowStart) {
    StateGuard guard;
    SetBlend(kBlendAdd, 255);
    // Left pixel red 2 onto red 30: saturates to 31 and sets the right pixel's blue low bit.
    TestImage src(0, 0, 0, 2, 1), dst(0, 0, 0, 2, 1);
    src.Set(0, 0, 2u << 11);
    src.Set(1, 0, 0);
    dst.Set(0, 0, 30u << 11);
    dst.Set(1, 0, 0);
    DrawMemImg(&dst.m, &src.m, 0, 0, 0, nullptr);
    EXPECT_EQ(dst.Get(0, 0), 31u << 11);
    EXPECT_EQ(dst.Get(1, 0), 1u);
    // Green 1 onto green 1: the pair drops the low bits (0); a lone pixel keeps the single rule.
    TestImage s3(0, 0, 0, 3, 1), d3(0, 0, 0, 4, 1);
    for (int i = 0; i < 3; ++i) s3.Set(i, 0, 1u << 5);
    for (int i = 0; i < 4; ++i) d3.Set(i, 0, 1u << 5);
    DrawMemImg(&d3.m, &s3.m, 0, 0, 0, nullptr);
    EXPECT_EQ(d3.Get(0, 0), 0u);
    EXPECT_EQ(d3.Get(1, 0), 0u);
    EXPECT_EQ(d3.Get(2, 0), 0u);      // odd last pixel: the single add also drops them
    EXPECT_EQ(d3.Get(3, 0), 1u << 5);  // outside the source: untouched
    // Shifted one pixel into a clipped edge, the pairs are formed from the first drawn pixel.
    TestImage a(0, 0, 0, 4, 1), b(0, 0, 0, 4, 1);
    TestImage s4(0, 0, 0, 4, 1);
    s4.Set(0, 0, 0);
    s4.Set(1, 0, 2u << 11);
    s4.Set(2, 0, 0);
    s4.Set(3, 0, 0);
    for (int i = 0; i < 4; ++i) a.Set(i, 0, 30u << 11), b.Set(i, 0, 30u << 11);
    GetDrawState().drawArea[0] = 0;
    DrawMemImg(&a.m, &s4.m, -1, 0, 0, nullptr);  // pairs (1,2) of the source
    RefDrawMemImg(&b.m, &s4.m, -1, 0, 0, nullptr);
    EXPECT_EQ(a.buf, b.buf);
    EXPECT_EQ(a.Get(0, 0), 31u << 11);
    EXPECT_EQ(a.Get(1, 0), (30u << 11) | 1u);
}

TEST(SoftwarePixelRules, PathChoiceIsVisibleInBytes) {
    // 16-bit alpha at p = 100 with a valid run table: the run-table path's BlendMixTable form
    // unclipped; the 6-bit form when clipped by one pixel or with transparency flag 2.
    StateGuard guard;
    SetBlend(kBlendAlpha, 100);
    TestImage src(0, 0, 0, 3, 1);
    src.m.transColor = 0xFFFFFFFF;
    for (int i = 0; i < 3; ++i) src.Set(i, 0, 63u << 5);
    src.BuildRuns();
    auto draw = [&](int x, int flag) {
        TestImage dst(0, 0, 0, 4, 1);
        DrawMemImg(&dst.m, &src.m, x, 0, flag, nullptr);
        return Green565(dst.Get(x < 0 ? 0 : 1, 0));
    };
    const uint32_t table = 100 * 63 / 255, six = (25 * 63) / 63;
    EXPECT_EQ(draw(0, 1), table);
    EXPECT_EQ(draw(-1, 1), six);
    EXPECT_EQ(draw(0, 2), six);
    EXPECT_NE(table, six);
    // Clipped by one pixel at the right edge of the draw area: the per-pixel form too, on both
    // pixels that remain, and nothing past the edge.
    TestImage right(0, 0, 0, 5, 1);
    SetArea(0, 0, 4, 1);
    DrawMemImg(&right.m, &src.m, 2, 0, 1, nullptr);
    EXPECT_EQ(Green565(right.Get(4, 0)), 0u);
    EXPECT_EQ(Green565(right.Get(1, 0)), 0u);
    EXPECT_EQ(Green565(right.Get(2, 0)), six);
    EXPECT_EQ(Green565(right.Get(3, 0)), six);
}

TEST(SoftwarePixelRules, RunTablePaths) {
    StateGuard guard;
    // A row of 100 opaque pixels: 0x7F, 0x63, 0xC0.
    TestImage wide(1, 0, 0, 100, 1);
    wide.m.transColor = 0xFFFFFFFF;
    wide.BuildRuns();
    ASSERT_EQ(wide.runs.size(), 3u);
    EXPECT_EQ(wide.runs[0], 0x7F);
    EXPECT_EQ(wide.runs[1], 0x63);
    EXPECT_EQ(wide.runs[2], 0xC0);
    // Store without weights: run-table and per-pixel paths agree on random images with long runs.
    std::mt19937 rng(3);
    for (int kind = 0; kind < 2; ++kind)
        for (int alpha = 0; alpha < 2; ++alpha) {
            TestImage src(kind, 0, alpha, 150, 5);
            src.m.transColor = kind == 1 ? 0x01020304 : 0x0304;
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 150; ++x) {
                    bool run = (x / 70) % 2 == 0;
                    uint32_t v = rng();
                    if (!alpha) v = run ? src.m.transColor : (kind ? v : v & 0xFFFF);
                    else v = kind ? (v & 0xFFFFFF) | (run ? 0u : 255u) << 24 : (v & 0xFFFF) | (run ? 0u : 255u) << 16;
                    src.Set(x, y, v);
                }
            src.BuildRuns();
            SetBlend(kBlendNone, 0);
            TestImage a(kind, 0, 0, 160, 6), b(kind, 0, 0, 160, 6);
            DrawMemImg(&a.m, &src.m, 2, 1, 1, nullptr);   // run table
            DrawMemImg(&b.m, &src.m, 2, 1, 2, nullptr);   // per pixel
            EXPECT_EQ(a.buf, b.buf) << kind << alpha;
        }
    // 32-bit add of (0,1,1) onto (0,1,1) through the run table: the low bits are ORed.
    TestImage s(1, 0, 0, 1, 1), d(1, 0, 0, 1, 1);
    s.m.transColor = 0xFFFFFFFF;
    s.Set(0, 0, 0x010100);
    s.BuildRuns();
    d.Set(0, 0, 0x010100);
    SetBlend(kBlendAdd, 255);
    DrawMemImg(&d.m, &s.m, 0, 0, 1, nullptr);
    EXPECT_EQ(d.Get(0, 0), 0x010100u);
    // Multiply in a translucent run of alpha 128 halves the product.
    TestImage sa(1, 0, 1, 1, 1), da(1, 0, 0, 1, 1);
    sa.Set(0, 0, 0x80FFFFFF);
    sa.BuildRuns();
    da.Set(0, 0, 0x00C8C8C8);
    SetBlend(kBlendMul, 0);
    DrawMemImg(&da.m, &sa.m, 0, 0, 1, nullptr);
    EXPECT_EQ(da.Get(0, 0), 0x00636363u);  // 255 x 200 x 128 >> 16 = 99
}

TEST(SoftwarePixelRules, UnscaledRefusalsLeaveTheDestination) {
    StateGuard guard;
    SetBlend(kBlendNone, 0);
    struct Case {
        const char* name;
        int srcKind, dstKind, dstPalette, dstAlpha, x, blendW;
        uint32_t mode;
    } cases[] = {
        {"destination palette", 1, 1, 1, 0, 0, -1, kBlendNone},
        {"destination alpha", 1, 1, 0, 1, 0, -1, kBlendNone},
        {"kinds differ", 0, 1, 0, 0, 0, -1, kBlendNone},
        {"outside the area", 1, 1, 0, 0, 700, -1, kBlendNone},
        {"mode 5", 1, 1, 0, 0, 0, -1, kBlendInternal},
        {"blend image too small", 1, 1, 0, 0, 0, 1, kBlendNone},
    };
    for (const auto& c : cases) {
        TestImage src(c.srcKind, 0, 0, 2, 2), dst(c.dstKind, c.dstPalette, c.dstAlpha, 4, 4);
        for (auto& b : src.buf) b = 0x5A;
        TestImage blend(2, 0, 0, c.blendW < 0 ? 2 : c.blendW, 2);
        TestImage before(dst);
        GetDrawState().blendMode = c.mode;
        DrawMemImg(&dst.m, &src.m, c.x, 0, 0, c.blendW < 0 ? nullptr : &blend.m);
        EXPECT_EQ(dst.buf, before.buf) << c.name;
    }
}

TEST(SoftwarePixelRules, PartialClipReadsSourceAndBlendAtTheSamePosition) {
    StateGuard guard;
    BuildBlendGraphMap(128, 255);
    GetDrawState().drawArea[0] = 10;
    GetDrawState().drawArea[1] = 20;
    TestImage src(1, 0, 0, 8, 8), blend(2, 0, 0, 8, 8), dst(1, 0, 0, 32, 32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            src.Set(x, y, uint32_t(x << 16 | y << 8 | 0xFF));
            blend.Set(x, y, 255);
        }
    blend.Set(3, 2, 0);  // the first drawn pixel: weight 0 leaves it
    SetBlend(kBlendNone, 0);
    DrawMemImg(&dst.m, &src.m, 7, 18, 0, &blend.m);
    EXPECT_EQ(dst.Get(10, 20), 0u);
    EXPECT_EQ(dst.Get(11, 20) & 0xFFFFFF, uint32_t(LerpChannel(4, 0, 255, 8) << 16 | LerpChannel(2, 0, 255, 8) << 8 | 254));
    EXPECT_EQ(dst.Get(9, 20), 0u);
}

TEST(SoftwarePixelRules, FillCases) {
    StateGuard guard;
    // Corners in either order fill the same pixels; a null rectangle fills only the draw area.
    SetBlend(kBlendNone, 0);
    TestImage a(1, 0, 0, 120, 90), b(1, 0, 0, 120, 90);
    int32_t r1[4] = {100, 80, 20, 10}, r2[4] = {20, 10, 100, 80};
    FillRectMemImg(&a.m, r1, 0xAA112233);
    FillRectMemImg(&b.m, r2, 0xAA112233);
    EXPECT_EQ(a.buf, b.buf);
    EXPECT_EQ(a.Get(20, 10), 0xAA112233u);  // store writes the fourth byte
    EXPECT_EQ(a.Get(100, 80), 0u);
    GetDrawState().drawArea[2] = 50;
    TestImage c(1, 0, 0, 120, 90);
    FillRectMemImg(&c.m, nullptr, 1);
    EXPECT_EQ(c.Get(49, 89), 1u);
    EXPECT_EQ(c.Get(50, 0), 0u);
    // 16-bit odd width writes exactly w pixels.
    TestImage e(0, 0, 0, 8, 2);
    int32_t r3[4] = {1, 0, 6, 2};
    FillRectMemImg(&e.m, r3, 0x1234);
    EXPECT_EQ(e.Get(0, 0), 0u);
    EXPECT_EQ(e.Get(5, 1), 0x1234u);
    EXPECT_EQ(e.Get(6, 1), 0u);
    // Alpha and multiply keep the fourth byte.
    TestImage f(1, 0, 0, 1, 1);
    f.Set(0, 0, 0x77808080);
    SetBlend(kBlendAlpha, 100);
    FillRectMemImg(&f.m, nullptr, 0xFF000000);
    EXPECT_EQ(f.Get(0, 0) >> 24, 0x77u);
    // Refusals: palette, alpha, kind 2, kind 3 and mode 5 leave the image.
    SetBlend(kBlendNone, 0);
    const int kinds[][3] = {{1, 1, 0}, {1, 0, 1}, {2, 0, 0}, {3, 0, 0}};
    for (auto& k : kinds) {
        TestImage g(k[0], k[1], k[2], 4, 4);
        TestImage before(g);
        FillRectMemImg(&g.m, nullptr, 0x12345678);
        EXPECT_EQ(g.buf, before.buf) << k[0] << k[1] << k[2];
    }
    TestImage h(1, 0, 0, 4, 4), hb(h);
    GetDrawState().blendMode = kBlendInternal;
    FillRectMemImg(&h.m, nullptr, 0x12345678);
    EXPECT_EQ(h.buf, hb.buf);
}

TEST(SoftwarePixelRules, RunTablesOfMemoryImagesDrawLikeThePerPixelPath) {
    // The run table that memory images build for themselves feeds the run-table path.
    StateGuard guard;
    std::mt19937 rng(11);
    for (int kind = 0; kind < 2; ++kind) {
        MEMIMG img{};
        ASSERT_EQ(CreateMemImg(&img, 90, 4, -1, 0, kind, 0, 1, 1), 0);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 90; ++x) {
                uint32_t a = (x / 20) % 3 == 0 ? 0 : ((x / 20) % 3 == 1 ? 255 : rng() & 255);
                uint32_t v = kind == 1 ? (uint32_t(rng()) & 0xFFFFFF) | a << 24 : (uint32_t(rng()) & 0xFFFF) | a << 16;
                std::memcpy(img.pixels + y * img.pitch + x * 4, &v, 4);
            }
        BuildRowRunTable(&img);
        img.runTableValid = 1;
        for (uint32_t mode : {kBlendNone, kBlendAlpha, kBlendMul}) {
            GetDrawState().blendMode = mode;
            GetDrawState().blendParam = 100;
            TestImage a(kind, 0, 0, 96, 6), b(kind, 0, 0, 96, 6);
            DrawMemImg(&a.m, &img, 3, 1, 1, nullptr);
            RefDrawMemImg(&b.m, &img, 3, 1, 1, nullptr);
            EXPECT_EQ(a.buf, b.buf) << kind << " " << mode;
        }
        ReleaseMemImg(&img);
    }
}

TEST(SoftwarePixelRules, MoreEdgeCases) {
    StateGuard guard;
    // A 32-bit pixel that differs from the transparent colour only in its fourth byte is drawn.
    TestImage src(1, 0, 0, 2, 1), dst(1, 0, 0, 2, 1);
    src.m.transColor = 0x00102030;
    src.Set(0, 0, 0x00102030);
    src.Set(1, 0, 0x01102030);
    DrawMemImg(&dst.m, &src.m, 0, 0, 1, nullptr);
    EXPECT_EQ(dst.Get(0, 0), 0u);
    EXPECT_EQ(dst.Get(1, 0), 0x01102030u);
    // Subtracting a zero colour through the run table: (10,10,10) becomes (10,11,11), fourth 0.
    TestImage zero(1, 0, 0, 1, 1), d2(1, 0, 0, 1, 1);
    zero.m.transColor = 0xFFFFFFFF;
    zero.BuildRuns();
    d2.Set(0, 0, 0xC80A0A0A);
    GetDrawState().blendMode = kBlendSub;
    GetDrawState().blendParam = 200;
    DrawMemImg(&d2.m, &zero.m, 0, 0, 1, nullptr);
    EXPECT_EQ(d2.Get(0, 0), 0x000B0B0Au);
    // A direct subtract with p = 0 leaves the destination.
    GetDrawState().blendParam = 0;
    d2.Set(0, 0, 0xC80A0A0A);
    DrawMemImg(&d2.m, &src.m, 0, 0, 0, nullptr);
    EXPECT_EQ(d2.Get(0, 0), 0xC80A0A0Au);
    // A draw area of zero width draws nothing.
    GetDrawState().blendMode = kBlendNone;
    SetArea(1, 0, 1, 480);
    TestImage d3(1, 0, 0, 2, 1), before(d3);
    DrawMemImg(&d3.m, &src.m, 0, 0, 0, nullptr);
    FillRectMemImg(&d3.m, nullptr, 5);
    EXPECT_EQ(d3.buf, before.buf);
    // A fill is brightened once in the shift form: (128,128,128) on 255/128/64 gives 127/64/32.
    SetArea(0, 0, 640, 480);
    SetDrawBrightnessRgb(GetDrawState(), 0x808080);
    TestImage f(1, 0, 0, 1, 1);
    FillRectMemImg(&f.m, nullptr, 0x00FF8040);
    EXPECT_EQ(f.Get(0, 0), 0x007F4020u);
}

TEST(SoftwarePixelRules, GroupedLoopsCompareTheLowPartOfTheTransparentColour) {
    // The grouped loops (plain store, half sum, p = 255) compare an index with the low byte of the
    // transparent colour, the others with the whole value: only a value above 255 tells them apart.
    StateGuard guard;
    for (int kind = 0; kind < 2; ++kind) {
        TestImage src(kind, 1, 0, 1, 1);
        src.m.transColor = 0x103;
        src.SetPaletteEntry(3, kind == 1 ? 0x00FFFFFF : 0xFFFF);
        src.Set(0, 0, 3);
        auto drawn = [&](uint32_t bright) {
            TestImage dst(kind, 0, 0, 1, 1);
            SetDrawBrightnessRgb(GetDrawState(), bright);
            DrawMemImg(&dst.m, &src.m, 0, 0, 2, nullptr);
            return dst.Get(0, 0) != 0;
        };
        EXPECT_FALSE(drawn(kNoBrightness)) << kind;
        EXPECT_TRUE(drawn(0xFEFEFE)) << kind;
    }
}
