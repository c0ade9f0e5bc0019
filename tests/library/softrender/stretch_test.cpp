// The stretched blit's stepping, clipping and mirroring, and its pinned pixel results.
#include <gtest/gtest.h>

#include <vector>

#include "library/graphics/drawstate.h"
#include "library/softrender/blendtables.h"
#include "refmodel.h"

namespace {

// The source columns (or rows) that a stretched draw reads: each source pixel holds its index + 1
// in its green byte, which the (255, 255, 254) brightness keeps.
std::vector<int> Indices(int srcLen, int x1, int x2, uint32_t bright, bool rows, int areaStart = 0) {
    // The source is a one-pixel strip, horizontal or vertical by `rows`, so one table of
    // expectations checks both stepping axes.
    TestImage src(1, 0, 0, rows ? 1 : srcLen, rows ? srcLen : 1);
    // Values start at index + 1 so that a destination pixel reading zero can be taken as never
    // written.
    for (int i = 0; i < srcLen; ++i) src.Set(rows ? 0 : i, rows ? i : 0, uint32_t(i + 1) << 8);
    TestImage dst(1, 0, 0, 40, 40);
    SetDrawBrightnessRgb(GetDrawState(), bright);
    // The draw area's start is moved only on the stepping axis, so `areaStart` clips the stretched
    // strip from its leading edge.
    int32_t* a = GetDrawState().drawArea;
    a[0] = rows ? 0 : areaStart, a[1] = rows ? areaStart : 0, a[2] = 40, a[3] = 40;
    // When x1 is greater than x2 the rectangle is reversed on that axis; the "mirrored" cases show
    // the source read backwards, as in {3, 3, 2, 2, 1, 1, 0, 0}.
    const int32_t rect[4] = {rows ? 0 : x1, rows ? x1 : 0, rows ? 1 : x2, rows ? x2 : 1};
    // Transparency is off and there is no blend image, so every covered pixel is written.
    DrawStretchMemImg(&dst.m, &src.m, rect, 0, nullptr);
    std::vector<int> out;
    for (int i = 0; i < 40; ++i) {
        uint32_t v = dst.Get(rows ? 0 : i, rows ? i : 0);
        // Zero pixels are skipped, and the green byte minus one recovers the source index read at
        // that position.
        if (v) out.push_back(int((v >> 8) & 255) - 1);
    }
    return out;
}

}  // namespace

// The "past zero" and "stop at zero" pairs pin that shrinking 8 to 4 reads {0, 2, 4, 6} when
// tinted but {0, 1, 3, 5} at full brightness. Growing shows no such difference.
TEST(SoftwareStretch, SteppingReadsTheExpectedSourcePixels) {
    StateGuard guard;
    // 0xFFFFFE keeps the green byte, which carries the index, while still counting as a tint.
    const uint32_t tinted = 0xFFFFFE, white = kNoBrightness;
    struct Case {
        const char* name;
        int srcLen, x1, x2, areaStart;
        uint32_t bright;
        std::vector<int> expected;
    } cases[] = {
        {"4 to 8", 4, 0, 8, 0, white, {0, 0, 1, 1, 2, 2, 3, 3}},
        {"4 to 8 past zero", 4, 0, 8, 0, tinted, {0, 0, 1, 1, 2, 2, 3, 3}},
        {"3 to 5", 3, 0, 5, 0, white, {0, 0, 1, 1, 2}},
        {"3 to 5 past zero", 3, 0, 5, 0, tinted, {0, 0, 1, 1, 2}},
        {"8 to 4 past zero", 8, 0, 4, 0, tinted, {0, 2, 4, 6}},
        {"8 to 4 stop at zero", 8, 0, 4, 0, white, {0, 1, 3, 5}},
        {"8 to 3", 8, 0, 3, 0, white, {0, 2, 5}},
        {"8 to 3 past zero", 8, 0, 3, 0, tinted, {0, 2, 5}},
        {"8 to 4 clipped at L + 1", 8, 0, 4, 1, tinted, {2, 4, 6}},
        {"mirrored 4 to 8", 4, 8, 0, 0, white, {3, 3, 2, 2, 1, 1, 0, 0}},
        {"mirrored 8 to 4 clipped by 1", 8, 4, 0, 1, tinted, {5, 3, 1}},
        {"mirrored same size", 5, 5, 0, 0, white, {4, 3, 2, 1, 0}},
    };
    // Each case runs once along columns and once along rows, so both axes must step the same way.
    for (const auto& c : cases) {
        EXPECT_EQ(Indices(c.srcLen, c.x1, c.x2, c.bright, false, c.areaStart), c.expected) << c.name << " columns";
        EXPECT_EQ(Indices(c.srcLen, c.x1, c.x2, c.bright, true, c.areaStart), c.expected) << c.name << " rows";
    }
}

TEST(SoftwareStretch, SameSizeHandsOverAndEmptyOrHugeDrawsNothing) {
    StateGuard guard;
    TestImage src(1, 0, 0, 5, 3);
    // Multiplying by 7919 spreads the colours so the 15 pixels differ, and each has an opaque
    // fourth byte.
    for (int i = 0; i < 15; ++i) src.Set(i % 5, i / 5, 0xFF000000u | uint32_t(i * 7919));
    // One source pixel is made the transparent colour so the comparison also covers skipped
    // pixels.
    src.m.transColor = src.Get(2, 1);
    src.BuildRuns();
    TestImage a(1, 0, 0, 12, 8), b(1, 0, 0, 12, 8);
    // The rectangle is 5 by 3, the source's own size, so the stretched draw must match a plain
    // draw at (3, 2).
    const int32_t rect[4] = {3, 2, 8, 5};
    DrawStretchMemImg(&a.m, &src.m, rect, 1, nullptr);
    DrawMemImg(&b.m, &src.m, 3, 2, 1, nullptr);
    EXPECT_EQ(a.buf, b.buf);
    // Zero width or height, sizes of 32768 or more, and a destination of another kind draw nothing.
    const int32_t empty[][4] = {{3, 2, 3, 9}, {3, 2, 9, 2}, {0, 0, 40000, 4}, {0, 0, 1, 0x7FFFFFFF}};
    for (const auto& r : empty) {
        // `before` is taken from `c` before drawing, so any write shows up as a difference.
        TestImage c(1, 0, 0, 12, 8), before(c);
        DrawStretchMemImg(&c.m, &src.m, r, 0, nullptr);
        EXPECT_EQ(c.buf, before.buf);
    }
    // A kind 0 destination with the kind 1 source is the mismatched kind, so nothing may change.
    TestImage small16(0, 0, 0, 12, 8), before16(small16);
    const int32_t big[4] = {0, 0, 12, 8};
    DrawStretchMemImg(&small16.m, &src.m, big, 0, nullptr);
    EXPECT_EQ(small16.buf, before16.buf);
    // A source much wider than the rectangle (a step of 0) draws nothing.
    TestImage wide(1, 0, 0, 70000, 1);
    TestImage d(1, 0, 0, 4, 4), dBefore(d);
    const int32_t one[4] = {0, 0, 1, 1};
    DrawStretchMemImg(&d.m, &wide.m, one, 0, nullptr);
    EXPECT_EQ(d.buf, dBefore.buf);
}

// Each 1x1 source is stretched over a 2x1 destination, so both covered pixels must show the same
// pinned value.
TEST(SoftwareStretch, PinnedPixelResults) {
    StateGuard guard;
    BuildBlendGraphMap(128, 255);
    struct Case {
        const char* name;
        int kind, alpha;
        uint32_t mode;
        int p;
        uint32_t bright;
        // A negative weight means no blend image is passed; the blend pixel is still set to 0.
        int weight, trans, mmx;
        uint32_t src, dst, expected;
    } cases[] = {
        {"weight 255 store", 1, 0, kBlendNone, 0, kNoBrightness, 255, 0, 1, 0xFF, 0, 0xFE},
        {"alpha 255 flag 0", 1, 1, kBlendNone, 0, kNoBrightness, -1, 0, 1, 0xFF0000FF, 0, 0xFE},
        {"alpha 255 flag 1 copies all four", 1, 1, kBlendNone, 0, kNoBrightness, -1, 1, 1, 0xFF0000FF, 0, 0xFF0000FF},
        {"alpha 0 flag 1 skips", 1, 1, kBlendNone, 0, kNoBrightness, -1, 1, 1, 0x000000FF, 0x11, 0x11},
        {"16 alpha 128 table form", 0, 0, kBlendAlpha, 128, kNoBrightness, -1, 0, 1, 63u << 5, 0, 31u << 5},
        {"32 alpha 128 lerp", 1, 0, kBlendAlpha, 128, kNoBrightness, -1, 0, 1, 0xFF, 0, 0x7F},
        {"16 add alpha 128 p 255", 0, 1, kBlendAdd, 255, kNoBrightness, -1, 1, 1, 0x800000u | 63u << 5, 0, 31u << 5},
        {"sub 255 plain", 1, 0, kBlendSub, 255, kNoBrightness, -1, 0, 0, 0x01000101, 0x05001000, 0x00011000},
        {"sub 255 mmx", 1, 0, kBlendSub, 255, kNoBrightness, -1, 0, 1, 0x01000101, 0x05001000, 0x04000F00},
        {"multiply alpha 0 flag 0 blackens", 1, 1, kBlendMul, 0, kNoBrightness, -1, 0, 1, 0x00FFFFFF, 0x33808080, 0x33000000},
        {"multiply alpha 0 flag 1 skips", 1, 1, kBlendMul, 0, kNoBrightness, -1, 1, 1, 0x00FFFFFF, 0x33808080, 0x33808080},
        {"tinted copy keeps fourth byte", 1, 0, kBlendNone, 0, 0xFFFFFE, -1, 0, 1, 0xAA0000FF, 0x55000000, 0x550000FE},
        {"white copy writes fourth byte", 1, 0, kBlendNone, 0, kNoBrightness, -1, 0, 1, 0xAA0000FF, 0x55000000, 0xAA0000FF},
    };
    for (const auto& c : cases) {
        // The kind 2 image holds the per-pixel weight byte.
        TestImage src(c.kind, 0, c.alpha, 1, 1), dst(c.kind, 0, 0, 2, 1), blend(2, 0, 0, 1, 1);
        // No case's source equals 0xFFFFFFFF, so a transparent-colour match never skips a pixel
        // here.
        src.m.transColor = 0xFFFFFFFF;
        src.Set(0, 0, c.src);
        dst.Set(0, 0, c.dst);
        dst.Set(1, 0, c.dst);
        blend.Set(0, 0, uint32_t(c.weight < 0 ? 0 : c.weight));
        GetDrawState().blendMode = c.mode;
        GetDrawState().blendParam = c.p;
        SetDrawBrightnessRgb(GetDrawState(), c.bright);
        // The two subtract cases differ only in this flag and pin different results. With the flag
        // set, each byte is clamped at zero: 0x05001000 minus 0x01000101 gives 0x04000F00.
        GetScreenFrameState().mmxFlag = c.mmx;
        const int32_t rect[4] = {0, 0, 2, 1};
        DrawStretchMemImg(&dst.m, &src.m, rect, c.trans, c.weight < 0 ? nullptr : &blend.m);
        EXPECT_EQ(dst.Get(0, 0), c.expected) << c.name;
        EXPECT_EQ(dst.Get(1, 0), c.expected) << c.name;
    }
}

TEST(SoftwareStretch, TransparentSourcePixelLeavesEveryCoveredPixel) {
    StateGuard guard;
    // A palette index equal to the transparent colour is skipped even with a unique entry.
    TestImage src(1, 1, 0, 2, 1), dst(1, 0, 0, 8, 1);
    src.m.transColor = 9;
    src.SetPaletteEntry(9, 0x00ABCDEF);
    src.SetPaletteEntry(1, 0x00010203);
    src.Set(0, 0, 9);
    src.Set(1, 0, 1);
    // The destination is pre-filled so that skipped pixels stay recognisable as 0x77.
    for (int i = 0; i < 8; ++i) dst.Set(i, 0, 0x77);
    const int32_t rect[4] = {0, 0, 8, 1};
    DrawStretchMemImg(&dst.m, &src.m, rect, 1, nullptr);
    // Source pixel 0 covers destination columns 0 to 3, and its index 9 equals `transColor`, so
    // those four pixels keep 0x77.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dst.Get(i, 0), 0x77u);
    for (int i = 4; i < 8; ++i) EXPECT_EQ(dst.Get(i, 0), 0x00010203u);
}
