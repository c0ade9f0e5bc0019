// The production blit, stretch and fill loops against the reference model, over every combination
// of kind, source variant, blend mode, parameter, brightness, blend image, transparency flag,
// clipping and MMX flag, on random images that hold the special values (transparent colour,
// alpha 0 and 255, weights 0 and 255).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "library/graphics/drawstate.h"
#include "library/softrender/blendtables.h"
#include "refmodel.h"

namespace {

// Blend parameters at and beside the ends and the middle of the byte range (0, 1, 127 to 129, 254,
// 255); the single-pixel tests show p = 0, 128 and 255 each give different bytes.
const int kParams[] = {0, 1, 127, 128, 129, 254, 255};
// Brightness values: none, an uneven colour, and 0xFFFFFE, where the shift form turns a byte of
// 255 into 254 but the table form keeps 255.
const uint32_t kBrights[] = {kNoBrightness, 0xFA8021, 0xFFFFFE};

// A source whose pixels hold the transparent colour, alpha 0 and 255 and other values.
TestImage MakeSource(std::mt19937& rng, int kind, int variant, int w, int h) {
    // The constructor arguments are kind, palette flag, alpha flag and size, so variant 0 is a
    // palette image, 2 an alpha image and 1 a direct-colour image.
    TestImage img(kind, variant == 0, variant == 2, w, h);
    auto r32 = [&] { return uint32_t(rng()); };
    if (variant == 0) {
        img.m.transColor = 3;
        // The palette entries are random colours, masked to 16 bits for kind 0.
        for (int i = 0; i < 256; ++i) img.SetPaletteEntry(i, kind == 1 ? r32() : r32() & 0xFFFF);
    } else {
        img.m.transColor = kind == 1 ? 0x12345678 : 0x1234;
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t v = r32();
            // pick is uniform over 0..5 and chooses which special value, if any, replaces the
            // random pixel.
            const int pick = int(rng() % 6);
            if (variant == 0) {
                v = pick < 2 ? 3 : v & 0xFF;
            } else if (variant == 1) {
                if (kind == 0) v &= 0xFFFF;
                if (pick < 2) v = img.m.transColor;
                // The pixel equals the transparent colour in its low three bytes only, so it must
                // be drawn if the loops compare the whole 32-bit value.
                if (pick == 2 && kind == 1) v = img.m.transColor ^ 0x01000000;  // differs in the fourth byte
            } else {
                // pick 0 gives alpha 0, 1 gives 255, 2 gives 1, 3 gives 254 (set on the next
                // line), and 4 and 5 give the random top byte.
                uint32_t a = pick == 0 ? 0 : (pick == 1 ? 255 : (pick == 2 ? 1 : v >> 24));
                if (pick == 3) a = 254;
                // 32-bit alpha goes in the top byte and 16-bit alpha in bits 16 to 23, keeping the
                // low 16 colour bits. For example, v = 0xAABBCCDD with a = 255 gives 0xAAFFCCDD
                // for kind 0.
                v = kind == 1 ? (v & 0xFFFFFF) | a << 24 : (v & 0xFF00FFFF) | a << 16;
            }
            img.Set(x, y, v);
        }
    return img;
}

// The blend image is kind 2 with one weight byte per pixel: 0 or 255 two times in five, otherwise
// a random byte.
TestImage MakeBlend(std::mt19937& rng, int w, int h) {
    TestImage img(2, 0, 0, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int pick = int(rng() % 5);
            img.Set(x, y, pick == 0 ? 0 : (pick == 1 ? 255 : rng() & 255));
        }
    return img;
}

TestImage MakeDest(std::mt19937& rng, int kind, int w, int h) {
    TestImage img(kind, 0, 0, w, h);
    // Every byte of the buffer is random, so any write the reference does not make shows up in the
    // comparison.
    for (auto& b : img.buf) b = uint8_t(rng());
    return img;
}

std::string Describe(int kind, int variant, int mode, int p, uint32_t bright, bool blend, int trans, int pos, int mmx) {
    return "kind " + std::to_string(kind) + " variant " + std::to_string(variant) + " mode " + std::to_string(mode) +
           " p " + std::to_string(p) + " bright " + std::to_string(bright) + " blend " + std::to_string(blend) +
           " trans " + std::to_string(trans) + " pos " + std::to_string(pos) + " mmx " + std::to_string(mmx);
}

}  // namespace

TEST(SoftwareBlitDifferential, UnscaledMatchesReferenceInEveryCombination) {
    StateGuard guard;
    BuildBlendGraphMap(128, 255);  // identity: the blend bytes are the weights
    std::mt19937 rng(1234);
    const int positions[][2] = {{3, 2}, {-2, 7}, {4, -1}};  // inside; clipped left and bottom; top
    // Only the first five mismatches are reported, to bound the output; the final check still
    // fails on the total.
    int failures = 0;
    for (int kind = 0; kind < 2; ++kind)
        for (int variant = 0; variant < 3; ++variant) {
            TestImage src = MakeSource(rng, kind, variant, 9, 6);
            // The run table lets DrawMemImg take its run-table path with transparency flag 1.
            src.BuildRuns();
            TestImage blendImg = MakeBlend(rng, 9, 6);
            TestImage dst0 = MakeDest(rng, kind, 16, 12);
            // There are 6 × 7 × 3 × 2 × 3 × 3 × 2 = 4536 draws per source. Mode 5 is included
            // because both sides must leave the destination unchanged.
            for (int mode = 0; mode <= 5; ++mode)
                for (int p : kParams)
                    for (uint32_t bright : kBrights)
                        for (int blend = 0; blend < 2; ++blend)
                            for (int trans = 0; trans < 3; ++trans)
                                for (int pos = 0; pos < 3; ++pos)
                                    for (int mmx = 0; mmx < 2; ++mmx) {
                                        GetDrawState().blendMode = uint32_t(mode);
                                        GetDrawState().blendParam = p;
                                        SetDrawBrightnessRgb(GetDrawState(), bright);
                                        GetScreenFrameState().mmxFlag = mmx;
                                        // The draw area is inside the 16×12 destination, so
                                        // clipping comes from the area. For example, position (-2,
                                        // 7) with height 6 reaches row 12, past the area's bottom
                                        // at 11.
                                        SetArea(1, 1, 15, 11);
                                        // Separate copies of one destination give both functions
                                        // the same starting bytes.
                                        TestImage a(dst0), b(dst0);
                                        const MEMIMG* bl = blend ? &blendImg.m : nullptr;
                                        DrawMemImg(&a.m, &src.m, positions[pos][0], positions[pos][1], trans, bl);
                                        RefDrawMemImg(&b.m, &src.m, positions[pos][0], positions[pos][1], trans, bl);
                                        // Whole buffers are compared, padding included.
                                        if (a.buf != b.buf && ++failures <= 5)
                                            ADD_FAILURE() << Describe(kind, variant, mode, p, bright, blend, trans, pos, mmx);
                                    }
        }
    EXPECT_EQ(failures, 0);
}

TEST(SoftwareBlitDifferential, StretchedMatchesReferenceInEveryCombination) {
    StateGuard guard;
    BuildBlendGraphMap(128, 255);
    std::mt19937 rng(99);
    // Enlarged; shrunk; the 8 -> 4 exact halving; mirrored on both axes; same size mirrored;
    // clipped by the draw area on the left and top; same size (handed to the unscaled blit).
    const int32_t rects[][4] = {{2, 1, 19, 14}, {3, 2, 7, 5}, {1, 1, 5, 4}, {18, 13, 3, 2},
                                {12, 1, 3, 7}, {-5, -3, 12, 9}, {2, 3, 11, 9}};
    int failures = 0;
    for (int kind = 0; kind < 2; ++kind)
        for (int variant = 0; variant < 3; ++variant) {
            TestImage src = MakeSource(rng, kind, variant, 9, 6);
            // The 8-wide source serves rectangle 2, whose x from 1 to 5 gives width 4, an exact
            // halving.
            TestImage src8 = MakeSource(rng, kind, variant, 8, 6);
            TestImage blendImg = MakeBlend(rng, 9, 6);
            TestImage dst0 = MakeDest(rng, kind, 20, 16);
            // Mode 5 is not tried here, and the sources get no run table.
            for (int mode = 0; mode <= 4; ++mode)
                for (int p : kParams)
                    for (uint32_t bright : kBrights)
                        for (int blend = 0; blend < 2; ++blend)
                            for (int trans = 0; trans < 3; ++trans)
                                for (int ri = 0; ri < 7; ++ri)
                                    for (int mmx = 0; mmx < 2; ++mmx) {
                                        GetDrawState().blendMode = uint32_t(mode);
                                        GetDrawState().blendParam = p;
                                        SetDrawBrightnessRgb(GetDrawState(), bright);
                                        GetScreenFrameState().mmxFlag = mmx;
                                        // The area spans the whole 20×16 destination except its
                                        // last row and column. Rectangle 5 starts at (-5, -3), so
                                        // it is clipped at the left and top.
                                        SetArea(0, 0, 19, 15);
                                        const TestImage& s = ri == 2 ? src8 : src;
                                        TestImage a(dst0), b(dst0);
                                        const MEMIMG* bl = blend ? &blendImg.m : nullptr;
                                        DrawStretchMemImg(&a.m, &s.m, rects[ri], trans, bl);
                                        RefDrawStretchMemImg(&b.m, &s.m, rects[ri], trans, bl);
                                        if (a.buf != b.buf && ++failures <= 5)
                                            ADD_FAILURE() << Describe(kind, variant, mode, p, bright, blend, trans, ri, mmx);
                                    }
        }
    EXPECT_EQ(failures, 0);
}

TEST(SoftwareBlitDifferential, FillMatchesReferenceInEveryCombination) {
    StateGuard guard;
    std::mt19937 rng(7);
    // The first two rectangles name the same pixels in opposite corner order. The third covers
    // more than the 12×9 image.
    const int32_t rects[][4] = {{2, 1, 9, 6}, {9, 6, 2, 1}, {-3, -3, 30, 30}, {4, 4, 5, 9}};
    int failures = 0;
    for (int kind = 0; kind < 2; ++kind) {
        TestImage dst0 = MakeDest(rng, kind, 12, 9);
        for (int mode = 0; mode <= 5; ++mode)
            for (int p : kParams)
                for (uint32_t bright : kBrights)
                    for (int ri = 0; ri < 5; ++ri) {
                        GetDrawState().blendMode = uint32_t(mode);
                        GetDrawState().blendParam = p;
                        SetDrawBrightnessRgb(GetDrawState(), bright);
                        SetArea(1, 0, 11, 8);
                        // One colour is drawn per case and passed to both functions, so they see
                        // the same value.
                        const uint32_t colour = kind == 1 ? uint32_t(rng()) : uint32_t(rng()) & 0xFFFF;
                        TestImage a(dst0), b(dst0);
                        const int32_t* r = ri == 4 ? nullptr : rects[ri];
                        FillRectMemImg(&a.m, r, colour);
                        RefFillRectMemImg(&b.m, r, colour);
                        if (a.buf != b.buf && ++failures <= 5)
                            ADD_FAILURE() << Describe(kind, 1, mode, p, bright, false, 0, ri, 0);
                    }
    }
    EXPECT_EQ(failures, 0);
}

TEST(SoftwareBlitDifferential, WideAlphaSpritesMatchTheReference) {
    // Rows long enough for every vector width, with opaque and transparent stretches between
    // single translucent pixels.
    StateGuard guard;
    std::mt19937 rng(42);
    for (int kind = 0; kind < 2; ++kind) {
        // A 45-pixel row is long enough for every vector width named in the comment above.
        TestImage src(kind, 0, 1, 45, 7);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 45; ++x) {
                // Alpha comes in diagonal bands nine pixels wide: zone 0 is transparent, zone 1
                // opaque, and zones 2 and 3 have random alpha.
                const int zone = (x / 9 + y) % 4;
                uint32_t a = zone == 0 ? 0 : (zone == 1 ? 255 : rng() & 255);
                // About one pixel in seven is forced to 0 or 255, breaking up runs with single
                // values.
                if (rng() % 7 == 0) a = rng() % 3 == 0 ? 0 : 255;
                const uint32_t v = uint32_t(rng());
                src.Set(x, y, kind == 1 ? (v & 0xFFFFFF) | a << 24 : (v & 0xFF00FFFF) | a << 16);
            }
        src.BuildRuns();
        TestImage dst0 = MakeDest(rng, kind, 60, 12);
        SetArea(0, 0, 60, 12);
        // Flag 1 takes the run-table path and flag 2 the per-pixel path, as the run-table tests
        // show.
        for (int trans : {1, 2})
            for (int x : {0, 3, -5, 20}) {
                TestImage a(dst0), b(dst0);
                DrawMemImg(&a.m, &src.m, x, 2, trans, nullptr);
                RefDrawMemImg(&b.m, &src.m, x, 2, trans, nullptr);
                EXPECT_EQ(a.buf, b.buf) << "kind " << kind << " trans " << trans << " x " << x;
            }
    }
}
