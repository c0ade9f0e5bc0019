// The rotated and scaled blit: placement at angle 0 and a quarter turn, the mirrored image, draws
// that draw nothing, tall sources, agreement with the unscaled blit and the triangle, and every draw
// case against the reference.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "library/graphics/drawstate.h"
#include "library/softrender/blendtables.h"
#include "library/softrender/quad.h"
#include "library/softrender/rotate.h"
#include "library/softrender/triangle.h"
#include "texref.h"

// At angle 0 and scale 1 the source's top-left lands at (cx - w/2, cy - h/2) with integer halving.
// For the 5x7 case that is column 18 and row 12, so the image covers columns 18..22 and rows
// 12..18, and every pixel outside that footprint must read 0.
TEST(SoftwareRotate, AngleZeroPlacesTheCentrePixelOnTheCentre) {
    StateGuard guard;
    SetArea(0, 0, 40, 40);
    // The 1x1 source has w/2 = h/2 = 0, so its one texel must land exactly on (20, 15); the odd
    // sizes check that the half sizes round down.
    for (auto [w, h] : {std::pair{8, 6}, std::pair{5, 7}, std::pair{1, 1}}) {
        const TestImage src = NumberedSource(w, h);
        TestImage dst(1, 0, 0, 40, 40);
        DrawRotateMemImg(&dst.m, &src.m, 20, 15, 0.0f, 1.0f, 0, 0, nullptr);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                const int i = x - (20 - w / 2), j = y - (15 - h / 2);
                const uint32_t expected = i >= 0 && i < w && j >= 0 && j < h ? src.Get(i, j) : 0;
                ASSERT_EQ(dst.Get(x, y), expected) << w << "x" << h << " at " << x << "," << y;
            }
    }
}

TEST(SoftwareRotate, QuarterTurnIsClockwise) {
    StateGuard guard;
    SetArea(0, 0, 40, 40);
    const int w = 8, h = 6, cx = 20, cy = 15;
    const TestImage src = NumberedSource(w, h);
    TestImage dst(1, 0, 0, 40, 40);
    DrawRotateMemImg(&dst.m, &src.m, cx, cy, float(M_PI / 2), 1.0f, 0, 0, nullptr);
    // Destination (cx + a, cy + b) shows source (w/2 + b, h/2 - a).
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            // u and v turn the mapping above around. Destination (20, 16) is one row below the
            // centre, so u = 4 + 1 = 5 and v = 3. The texel right of the source centre thus ends
            // up below the destination centre, which is clockwise with y growing downward.
            const int u = w / 2 + (y - cy), v = h / 2 - (x - cx);
            const uint32_t expected = u >= 0 && u < w && v >= 0 && v < h ? src.Get(u, v) : 0;
            ASSERT_EQ(dst.Get(x, y), expected) << x << "," << y;
        }
}

TEST(SoftwareRotate, TurnFlagMirrorsOneColumnRight) {
    StateGuard guard;
    SetArea(0, 0, 40, 40);
    const int w = 8, h = 6, cx = 20, cy = 15;
    const TestImage src = NumberedSource(w, h);
    TestImage dst(1, 0, 0, 40, 40);
    DrawRotateMemImg(&dst.m, &src.m, cx, cy, 0.0f, 1.0f, 0, 1, nullptr);
    // Column cx - w/2 + k shows source column w - k for k = 1..w; column cx - w/2 is left alone.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            // Here cx - w/2 = 16, so column 16 (k = 0) keeps its 0, column 17 shows source column
            // 7 and column 24 shows source column 0. The mirrored footprint is therefore one
            // column right of the unmirrored one.
            const int k = x - (cx - w / 2), j = y - (cy - h / 2);
            const uint32_t expected = k >= 1 && k <= w && j >= 0 && j < h ? src.Get(w - k, j) : 0;
            ASSERT_EQ(dst.Get(x, y), expected) << x << "," << y;
        }
}

// Each case differs from the last, plain draw in one field. The destination must stay byte for
// byte as it was, and the plain draw shows the same set-up otherwise writes.
TEST(SoftwareRotate, DrawsThatDrawNothing) {
    StateGuard guard;
    std::mt19937 rng(8);
    // src16 is kind 0 against kind-1 destinations, which gives the mismatched-kind case; pal32 is
    // the variant-0 source that the palette cases name.
    const TestImage src32 = MakeTexSource(rng, 1, 1, 6, 6), src16 = MakeTexSource(rng, 0, 1, 6, 6);
    const TestImage pal32 = MakeTexSource(rng, 1, 0, 6, 6);
    struct Case {
        const char* name;
        int dstKind, dstPalette, dstAlpha;
        const TestImage* src;
        int cx;
        float scale;
        uint32_t mode;
        int p;
        bool changes;
    } cases[] = {
        {"scale 0", 1, 0, 0, &src32, 10, 0.0f, kBlendNone, 0, false},
        {"centre far outside", 1, 0, 0, &src32, 5000, 1.0f, kBlendNone, 0, false},
        {"centre far outside, negative", 1, 0, 0, &src32, -5000, 1.0f, kBlendNone, 0, false},
        {"kinds differ", 1, 0, 0, &src16, 10, 1.0f, kBlendNone, 0, false},
        {"palette destination", 1, 1, 0, &src32, 10, 1.0f, kBlendNone, 0, false},
        {"alpha destination", 1, 0, 1, &src32, 10, 1.0f, kBlendNone, 0, false},
        {"alpha at p 0", 1, 0, 0, &src32, 10, 1.0f, kBlendAlpha, 0, false},
        {"add at p 0", 1, 0, 0, &pal32, 10, 1.0f, kBlendAdd, 0, false},
        {"subtract at p 0, direct", 1, 0, 0, &src32, 10, 1.0f, kBlendSub, 0, false},
        {"mode 5", 1, 0, 0, &src32, 10, 1.0f, 5, 255, false},
        {"subtract at p 0, palette", 1, 0, 0, &pal32, 10, 1.0f, kBlendSub, 0, false},
        {"a plain draw", 1, 0, 0, &src32, 10, 1.0f, kBlendNone, 0, true},
    };
    for (const auto& c : cases) {
        SetArea(0, 0, 20, 20);
        // Only the MEMIMG flags are overwritten after the destination is built, so the buffer
        // stays a kind-1 image while the draw sees a palette or alpha destination.
        TestImage dst = MakeTexDest(rng, c.dstKind, 20, 20);
        dst.m.usePalette = c.dstPalette;
        dst.m.useAlpha = c.dstAlpha;
        const std::vector<uint8_t> before = dst.buf;
        GetDrawState().blendMode = c.mode;
        GetDrawState().blendParam = c.p;
        // The centre row 10, the angle 0.4 and the area are the same for every case, so any change
        // in buf comes from the case's own fields.
        DrawRotateMemImg(&dst.m, &c.src->m, c.cx, 10, 0.4f, c.scale, 0, 0, nullptr);
        EXPECT_EQ(dst.buf != before, c.changes) << c.name;
    }
}

TEST(SoftwareRotate, TallSourcesAreDrawnWhole) {
    StateGuard guard;
    // 5000 rows: more than any fixed table of row addresses would hold.
    TestImage src(1, 0, 0, 3, 5000), blend(2, 0, 0, 3, 5000);
    for (int y = 0; y < 5000; ++y)
        for (int x = 0; x < 3; ++x) {
            // Each texel holds its row above the low byte and its column plus one below. A read
            // from a wrong row or column then gives a different value, and no texel is 0; row 4999
            // shifted by 8 fits easily.
            src.Set(x, y, uint32_t(y) << 8 | uint32_t(x + 1));
            // A kind-2 blend image set to 255 everywhere, used by both the draw and the reference.
            blend.Set(x, y, 255);
        }
    BuildBlendGraphMap(128, 255);
    TestImage a(1, 0, 0, 64, 5100), b(1, 0, 0, 64, 5100);
    SetArea(0, 0, 64, 5100);
    // A near-zero angle over 5000 rows; the whole 64x5100 result must match the reference byte for
    // byte.
    DrawRotateMemImg(&a.m, &src.m, 30, 2550, 0.001f, 1.0f, 0, 0, &blend.m);
    RefDrawRotateMemImg(&b.m, &src.m, 30, 2550, 0.001f, 1.0f, 0, 0, &blend.m);
    EXPECT_TRUE(a.buf == b.buf);
    TestImage c(1, 0, 0, 64, 5100);
    DrawRotateMemImg(&c.m, &src.m, 30, 2550, 0.0f, 1.0f, 0, 0, nullptr);
    // At angle 0 with centre (30, 2550), destination row 4900 is 2350 below the centre, so it
    // shows source row 5000/2 + 2350 = 4850. Column 30 shows source column 3/2 = 1.
    EXPECT_EQ(c.Get(30, 4900), src.Get(1, 4850));
}

TEST(SoftwareRotate, AgreesWithTheUnscaledBlitAndTheTriangleAtAngleZero) {
    StateGuard guard;
    BuildBlendGraphMap(128, 255);
    std::mt19937 rng(77);
    // The draw states whose formulas the three draws share: not the unscaled blit's own loops
    // (alpha at 128, add and subtract at 255, 16-bit alpha through the 6-bit table, alpha sources
    // stored whole without the flag).
    struct State {
        uint32_t mode;
        int p;
        uint32_t bright;
        bool blend;
    } states[] = {
        {kBlendNone, 0, kNoBrightness, false}, {kBlendNone, 0, 0xFA8021, false}, {kBlendNone, 0, kNoBrightness, true},
        {kBlendAlpha, 100, 0xFA8021, false},   {kBlendAlpha, 77, kNoBrightness, true}, {kBlendAdd, 100, kNoBrightness, false},
        {kBlendSub, 200, 0xFA8021, true},      {kBlendMul, 0, kNoBrightness, false},   {kBlendMul, 9, 0xFA8021, true},
    };
    // The loops run 2 kinds by 3 variants by 9 states by both transparency flags, less the two
    // skips below.
    for (int kind = 0; kind < 2; ++kind)
        for (int variant = 0; variant < 3; ++variant)
            for (const State& s : states)
                for (int trans = 0; trans < 2; ++trans) {
                    // This skips the stored, unbrightened, unblended draw of variant 2 without the
                    // flag. The next line skips 16-bit alpha blends without a blend image, except
                    // for variant 2.
                    if (variant == 2 && trans == 0 && s.mode == kBlendNone && !s.blend && s.bright == kNoBrightness) continue;
                    if (kind == 0 && s.mode == kBlendAlpha && !s.blend && variant != 2) continue;
                    const TestImage src = MakeTexSource(rng, kind, variant, 7, 5);
                    const TestImage bl = MakeTexBlend(rng, 7, 5);
                    const TestImage dst0 = MakeTexDest(rng, kind, 20, 16);
                    GetDrawState().blendMode = s.mode;
                    GetDrawState().blendParam = s.p;
                    SetDrawBrightnessRgb(GetDrawState(), s.bright);
                    SetArea(0, 0, 20, 16);
                    const MEMIMG* blend = s.blend ? &bl.m : nullptr;
                    TestImage rot(dst0), blit(dst0);
                    DrawRotateMemImg(&rot.m, &src.m, 10, 8, 0.0f, 1.0f, trans, 0, blend);
                    // The 7x5 source has w/2 = 3 and h/2 = 2, so the blit at (7, 6) puts the
                    // top-left corner where the rotated draw at centre (10, 8) puts it.
                    DrawMemImg(&blit.m, &src.m, 10 - 3, 8 - 2, trans, blend);
                    EXPECT_TRUE(rot.buf == blit.buf) << "blit kind " << kind << " variant " << variant << " mode " << s.mode;
                    // The first triangle of a quad at the source's size reads the same texels.
                    const int32_t v[12] = {7, 6, 0, 0, 14, 6, 7, 0, 7, 11, 0, 5};
                    TestImage tri(dst0), mask(kind, 0, 0, 20, 16);
                    DrawTriangleMemImg(&tri.m, &src.m, v, trans, blend, 0);
                    const uint32_t mode = GetDrawState().blendMode;
                    GetDrawState().blendMode = kBlendNone;
                    // With blend mode none and no source, the all-ones colour (16 bits for kind 0,
                    // 32 for kind 1) marks each pixel the triangle covers. Only those pixels are
                    // compared, and the saved mode is put back afterwards.
                    DrawTriangleMemImg(&mask.m, nullptr, v, 0, nullptr, 0xFFFFFFFF >> (kind == 0 ? 16 : 0));
                    GetDrawState().blendMode = mode;
                    for (int y = 0; y < 16; ++y)
                        for (int x = 0; x < 20; ++x)
                            if (mask.Get(x, y)) {
                                ASSERT_EQ(tri.Get(x, y), rot.Get(x, y)) << "triangle at " << x << "," << y;
                            }
                }
}

TEST(SoftwareRotate, EveryCaseMatchesTheReference) {
    StateGuard guard;
    BuildBlendGraphMap(128, 255);
    std::mt19937 rng(4242);
    struct Placement {
        int cx, cy;
        float angle, scale;
        int turn;
    } placements[] = {
        {10, 8, 0.3f, 1.0f, 0},   {3, 2, -2.2f, 1.7f, 0}, {17, 12, 4.0f, 0.6f, 0}, {9, 7, 0.0f, 2.0f, 0},
        {8, 8, 1.2f, 1.3f, 1},    {10, 7, 0.0f, 1.0f, 1},
    };
    // Only the first five mismatches are reported in detail; the final check counts all of them.
    int failures = 0;
    const std::vector<TexCase> cases = AllTexCases();
    for (int kind = 0; kind < 2; ++kind)
        for (int variant = 0; variant < 3; ++variant) {
            const TestImage src = MakeTexSource(rng, kind, variant, 7, 6);
            const TestImage blendImg = MakeTexBlend(rng, 7, 6);
            const TestImage dst0 = MakeTexDest(rng, kind, 20, 16);
            // Cases are filtered to the kind and variant that the source and destination were made
            // for.
            for (const TexCase& c : cases) {
                if (c.kind != kind || c.variant != variant) continue;
                c.Apply();
                for (const Placement& pl : placements) {
                    // The area is one pixel inside the 20x16 destination on every side. Placements
                    // that reach past it, such as centre (3,2) at scale 1.7, therefore test
                    // clipping at the edges.
                    SetArea(1, 1, 19, 15);
                    TestImage a(dst0), b(dst0);
                    const MEMIMG* bl = c.blend ? &blendImg.m : nullptr;
                    DrawRotateMemImg(&a.m, &src.m, pl.cx, pl.cy, pl.angle, pl.scale, c.trans, pl.turn, bl);
                    RefDrawRotateMemImg(&b.m, &src.m, pl.cx, pl.cy, pl.angle, pl.scale, c.trans, pl.turn, bl);
                    if (a.buf != b.buf && ++failures <= 5)
                        ADD_FAILURE() << c.Describe() << " angle " << pl.angle << " turn " << pl.turn;
                }
            }
        }
    EXPECT_EQ(failures, 0);
}

TEST(SoftwareRotate, SourcesTooWideForFixedPointReadOnlyInsideThemselves) {
    // 16384 columns and more no longer fit 14.18: the range limit wraps and the draw is cut short,
    // but every texel read stays inside the source (the address sanitizer sees any other).
    StateGuard guard;
    SetArea(0, 0, 64, 16);
    for (int width : {16384, 16390, 20000}) {
        TestImage src(1, 0, 0, width, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < width; ++x) src.Set(x, y, uint32_t(x));
        TestImage a(1, 0, 0, 64, 16), b(1, 0, 0, 64, 16);
        DrawRotateMemImg(&a.m, &src.m, 32, 8, 0.2f, 1.0f, 0, 0, nullptr);
        RefDrawRotateMemImg(&b.m, &src.m, 32, 8, 0.2f, 1.0f, 0, 0, nullptr);
        EXPECT_TRUE(a.buf == b.buf) << width;
        // A triangle whose u reaches the full width. It is drawn only to run under the sanitizer;
        // nothing about its result is asserted.
        const int32_t v[12] = {0, 0, 0, 0, 63, 0, width, 0, 0, 15, 0, 2};
        TestImage t(1, 0, 0, 64, 16);
        DrawTriangleMemImg(&t.m, &src.m, v, 0, nullptr, 0);
    }
}

TEST(SoftwareRotate, WildAnglesAndScalesStayInsideTheImages) {
    // Infinite, not-a-number and extreme angles and scales turn into the integer-indefinite value
    // in the set-up; the draws still read and write only inside the images, like the reference.
    StateGuard guard;
    std::mt19937 rng(8);
    // A variant-2 9x7 source in a 24x20 destination is drawn with the transparency flag for 5
    // angles, 6 scales and both turn values.
    const TestImage src = MakeTexSource(rng, 1, 2, 9, 7);
    const TestImage dst0 = MakeTexDest(rng, 1, 24, 20);
    SetArea(0, 0, 24, 20);
    const float inf = INFINITY, nan = NAN;
    for (float angle : {nan, inf, -inf, 1e30f, 3e9f})
        for (float scale : {1.0f, nan, inf, -1.5f, 1e-30f, 1e30f})
            for (int turn = 0; turn < 2; ++turn) {
                TestImage a(dst0), b(dst0);
                DrawRotateMemImg(&a.m, &src.m, 12, 10, angle, scale, 1, turn, nullptr);
                RefDrawRotateMemImg(&b.m, &src.m, 12, 10, angle, scale, 1, turn, nullptr);
                EXPECT_TRUE(a.buf == b.buf) << "angle " << angle << " scale " << scale << " turn " << turn;
            }
}

TEST(SoftwareRotate, AlphaSpritesMatchTheReferenceAtAnyPlacement) {
    // The sprite draw (a 32-bit alpha source under the transparency flag, stored, alpha-blended or
    // added) at many sizes, angles, scales and positions, partly outside the area too, from a source
    // with and without row padding.
    StateGuard guard;
    std::mt19937 rng(2121);
    struct Mode {
        uint32_t mode;
        int p;
    } modes[] = {{kBlendNone, 0}, {kBlendAlpha, 1}, {kBlendAlpha, 77}, {kBlendAlpha, 128}, {kBlendAlpha, 254},
                 {kBlendAlpha, 255}, {kBlendAdd, 1}, {kBlendAdd, 200}, {kBlendAdd, 255}};
    struct Size {
        int w, h, pad;
    } sizes[] = {{8, 8, 4}, {12, 12, 36}, {40, 40, 4}, {7, 30, 4}, {33, 5, 20}, {1, 1, 4}, {64, 9, 4}};
    const float angles[] = {0.0f, 1.5707964f, 3.1415927f, -1.5707964f, 0.7853982f, 0.01f, -2.5f, 6.27f, 130.5f};
    const float scales[] = {1.0f, 3.0f, 2.0f, 1.1f, 0.5f};
    const TestImage dst0 = MakeTexDest(rng, 1, 72, 64);
    int failures = 0, draws = 0;
    for (const Size& sz : sizes) {
        // An alpha image whose pitch carries sz.pad bytes of padding (36 and 20 in two of the
        // sizes). It is filled texel by texel from a variant-2 source.
        TestImage src(1, 0, 1, sz.w, sz.h, sz.pad);
        const TestImage random = MakeTexSource(rng, 1, 2, sz.w, sz.h);
        for (int y = 0; y < sz.h; ++y)
            for (int x = 0; x < sz.w; ++x) src.Set(x, y, random.Get(x, y));
        for (const Mode& m : modes)
            for (float angle : angles)
                for (float scale : scales) {
                    GetDrawState().blendMode = m.mode;
                    GetDrawState().blendParam = m.p;
                    // The area is inset from the 72x64 destination, so any write beyond it shows
                    // in the compared buffer.
                    SetArea(2, 3, 70, 60);
                    // Centres fall in -9..80 and -8..71, so many sprites lie partly or wholly
                    // outside the area 2..70 by 3..60.
                    const int cx = int(rng() % 90) - 9, cy = int(rng() % 80) - 8;
                    TestImage a(dst0), b(dst0);
                    DrawRotateMemImg(&a.m, &src.m, cx, cy, angle, scale, 1, 0, nullptr);
                    RefDrawRotateMemImg(&b.m, &src.m, cx, cy, angle, scale, 1, 0, nullptr);
                    ++draws;
                    if (a.buf != b.buf && ++failures <= 5)
                        ADD_FAILURE() << sz.w << "x" << sz.h << " mode " << m.mode << " p " << m.p << " angle " << angle
                                      << " scale " << scale << " at " << cx << "," << cy;
                }
    }
    EXPECT_EQ(failures, 0) << "of " << draws;
    // Sources too wide for 14.18 positions: the limit wraps, every column of a row is tested.
    for (int width : {16390, 20000}) {
        TestImage src(1, 0, 1, width, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x) src.Set(x, y, uint32_t(x) | uint32_t(x % 3 ? 255 : 90) << 24);
        SetArea(0, 0, 64, 16);
        for (uint32_t mode : {kBlendNone, kBlendAdd}) {
            GetDrawState().blendMode = mode;
            GetDrawState().blendParam = 160;
            TestImage a(1, 0, 0, 64, 16), b(1, 0, 0, 64, 16);
            DrawRotateMemImg(&a.m, &src.m, 32, 8, 0.2f, 1.0f, 1, 0, nullptr);
            RefDrawRotateMemImg(&b.m, &src.m, 32, 8, 0.2f, 1.0f, 1, 0, nullptr);
            EXPECT_TRUE(a.buf == b.buf) << width << " mode " << mode;
        }
    }
}
