// The textured triangle: which pixels it covers, which texel each one reads, clipping, refusals, the
// pinned single-pixel results of its pixel paths, and every draw case against the reference.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <random>
#include <vector>

#include "library/graphics/drawstate.h"
#include "library/softrender/blendtables.h"
#include "library/softrender/triangle.h"
#include "texref.h"

namespace {

using Spans = std::map<int, std::pair<int, int>>;  // row -> first, last pixel drawn

// Rows and spans drawn by a flat-colour store of v onto a zeroed 16 x 16 image.
Spans Coverage(const std::vector<int32_t>& v, int kind = 1) {
    // The destination starts all zero, and the colour is all ones at the kind's pixel width, so
    // any nonzero pixel afterwards was written by this draw and any zero one was not.
    TestImage dst(kind, 0, 0, 16, 16);
    // The area covers the whole image, so no clipping trims the spans being measured.
    SetArea(0, 0, 16, 16);
    // A null source selects the flat colour; the vertex array holds four values per vertex, the
    // destination x and y first, as Flat builds it.
    DrawTriangleMemImg(&dst.m, nullptr, v.data(), 0, nullptr, kind == 1 ? 0xFFFFFFFF : 0xFFFF);
    Spans out;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (dst.Get(x, y)) {
                // Columns are scanned left to right, so the first hit fixes the row's start and
                // each later hit moves its end; a gap inside a row would not show, since only the
                // two ends are kept.
                auto it = out.find(y);
                if (it == out.end()) out[y] = {x, x};
                else it->second.second = x;
            }
    // A triangle that draws nothing yields an empty map, which is what the degenerate cases below
    // expect.
    return out;
}

// Each x, y pair becomes x, y, 0, 0; the flat-colour draw takes no source, so the zero source
// coordinates are never read.
std::vector<int32_t> Flat(std::initializer_list<int32_t> xy) {  // destination points, source (0, 0)
    std::vector<int32_t> v;
    for (auto it = xy.begin(); it != xy.end(); it += 2) v.insert(v.end(), {it[0], it[1], 0, 0});
    return v;
}

}  // namespace

// Spans are compared exactly, row by row: the flat top corner (0,0), (4,0), (0,4) gives row 0
// columns 0..4 and loses one column per row, and row 4, the bottom vertex's row, is absent from
// the expected map.
TEST(SoftwareTriangle, CoverageOfTheWalk) {
    StateGuard guard;
    struct Case {
        const char* name;
        std::vector<int32_t> v;
        Spans expected;
    } cases[] = {
        {"flat top corner", Flat({0, 0, 4, 0, 0, 4}), {{0, {0, 4}}, {1, {0, 3}}, {2, {0, 2}}, {3, {0, 1}}}},
        {"same, vertices in another order", Flat({0, 4, 0, 0, 4, 0}), {{0, {0, 4}}, {1, {0, 3}}, {2, {0, 2}}, {3, {0, 1}}}},
        {"pointed top, flat bottom", Flat({2, 0, 0, 3, 4, 3}), {{0, {2, 2}}, {1, {1, 3}}, {2, {1, 3}}}},
        {"middle vertex on the left", Flat({4, 0, 0, 2, 4, 4}), {{0, {4, 4}}, {1, {2, 4}}, {2, {0, 4}}, {3, {2, 4}}}},
        {"middle vertex on the right", Flat({0, 0, 4, 2, 0, 4}), {{0, {0, 0}}, {1, {0, 2}}, {2, {0, 4}}, {3, {0, 2}}}},
        {"collinear", Flat({0, 0, 2, 2, 5, 5}), {}},
        {"one row", Flat({0, 3, 4, 3, 9, 3}), {}},
        {"one column", Flat({3, 0, 3, 4, 3, 9}), {}},
        // Row 1's right edge lies at -0.5: px gives 0, so column 0 is still drawn.
        {"left of the area", Flat({-3, 0, 0, 0, -3, 3}), {{0, {0, 0}}, {1, {0, 0}}}},
    };
    // Vertex order must not change the result, and every zero-area case (collinear, one row, one
    // column) must draw nothing.
    for (const auto& c : cases) EXPECT_EQ(Coverage(c.v), c.expected) << c.name;
}

TEST(SoftwareTriangle, TopVertexAboveRowZeroDrawsTheMiddleRowTwice) {
    StateGuard guard;
    // The top at y = -1 starts the walk at row 0; with the middle vertex on the left the row of the
    // middle vertex is walked again as the first row of the lower segment: added twice.
    GetDrawState().blendMode = kBlendAdd;
    GetDrawState().blendParam = 255;
    TestImage dst(1, 0, 0, 16, 16);
    SetArea(0, 0, 16, 16);
    // The top vertex is (4, -1), the middle vertex (0, 1) lies to the left, and the bottom vertex
    // is (4, 3).
    const std::vector<int32_t> v = Flat({4, -1, 0, 1, 4, 3});
    DrawTriangleMemImg(&dst.m, nullptr, v.data(), 0, nullptr, 10);
    std::map<std::pair<int, int>, uint32_t> drawn;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (dst.Get(x, y)) drawn[{x, y}] = dst.Get(x, y);
    // Row 1 columns 2..4 hold 20 because both segments wrote them; columns 0 and 1 of the same row
    // hold 10, and row 0 has only column 4.
    const std::map<std::pair<int, int>, uint32_t> expected = {
        {{4, 0}, 10}, {{0, 1}, 10}, {{1, 1}, 10}, {{2, 1}, 20}, {{3, 1}, 20},
        {{4, 1}, 20}, {{2, 2}, 10}, {{3, 2}, 10}, {{4, 2}, 10}};
    // The whole map is compared, so a stray extra pixel fails the test just as a missing one does.
    EXPECT_EQ(drawn, expected);
}

TEST(SoftwareTriangle, EachPixelReadsTheTexelUnderIt) {
    StateGuard guard;
    SetArea(0, 0, 32, 32);
    // The sizes cover square, wide and tall sources with odd widths and heights.
    for (auto [w, h] : {std::pair{8, 8}, std::pair{7, 5}, std::pair{3, 11}}) {
        // Every texel is nonzero and differs from every other, so a nonzero destination pixel
        // tells which texel was read, and a zero one was not drawn.
        const TestImage src = NumberedSource(w, h);
        TestImage dst(1, 0, 0, 32, 32);
        // The first triangle of a quad at the source's own size maps texels one to one.
        const int32_t v[12] = {0, 0, 0, 0, w, 0, w, 0, 0, h, 0, h};
        DrawTriangleMemImg(&dst.m, &src.m, v, 0, nullptr, 0);
        int drawn = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const uint32_t got = dst.Get(x, y);
                if (!got) continue;
                ++drawn;
                // Every drawn pixel must lie inside the source rectangle, because the mapping is
                // one to one.
                ASSERT_LT(x, w);
                ASSERT_LT(y, h);
                EXPECT_EQ(got, src.Get(x, y)) << w << "x" << h << " at " << x << "," << y;
            }
        // Roughly half the rectangle must be drawn; for 7 x 5 the integer bound is 35 / 2 = 17
        // pixels.
        EXPECT_GE(drawn, w * h / 2) << w << "x" << h;
    }
    // An anchor at x = -1 sits at pixel 0 (px truncates toward zero): every pixel of the row reads
    // the texel one step short of where a floor conversion would put it.
    const TestImage src = NumberedSource(9, 9);
    TestImage dst(1, 0, 0, 32, 32);
    // Destination x runs -1..7 while source u runs 0..8, one texel per pixel, so a floor placement
    // would give pixel x the texel u = x + 1.
    const int32_t v[12] = {-1, 0, 0, 0, 7, 0, 8, 0, -1, 8, 0, 8};
    DrawTriangleMemImg(&dst.m, &src.m, v, 0, nullptr, 0);
    // Columns 0..6 of row 0 must read texel x itself.
    for (int x = 0; x < 7; ++x) EXPECT_EQ(dst.Get(x, 0), src.Get(x, 0)) << x;
}

TEST(SoftwareTriangle, ClippingKeepsEveryPixelItsTexel) {
    StateGuard guard;
    // A fixed seed makes every failing case repeat, with the case number reported.
    std::mt19937 rng(5);
    const TestImage src = NumberedSource(20, 20);
    for (int i = 0; i < 200; ++i) {
        int32_t v[12];
        for (int k = 0; k < 3; ++k) {
            // Vertex positions fall in -8..31, so triangles hang off every side of the 32 x 32
            // image.
            v[4 * k] = int32_t(rng() % 40) - 8;
            v[4 * k + 1] = int32_t(rng() % 40) - 8;
            // Source coordinates fall in -2..21, so they run past the 20 x 20 source on both
            // sides.
            v[4 * k + 2] = int32_t(rng() % 24) - 2;
            v[4 * k + 3] = int32_t(rng() % 24) - 2;
        }
        TestImage whole(1, 0, 0, 32, 32), part(1, 0, 0, 32, 32);
        SetArea(0, 0, 32, 32);
        DrawTriangleMemImg(&whole.m, &src.m, v, 0, nullptr, 0);
        // Left and top are 0..11 and right and bottom are 14..31, so the clip area is never empty.
        const int a[4] = {int(rng() % 12), int(rng() % 12), 14 + int(rng() % 18), 14 + int(rng() % 18)};
        SetArea(a[0], a[1], a[2], a[3]);
        DrawTriangleMemImg(&part.m, &src.m, v, 0, nullptr, 0);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // The area is half-open: the right and bottom bounds are excluded.
                const bool inside = x >= a[0] && x < a[2] && y >= a[1] && y < a[3];
                // Inside the area, the clipped draw must match the unclipped one pixel for pixel,
                // so clipping must not shift which texel a pixel reads; outside the area the image
                // must stay zero.
                ASSERT_EQ(part.Get(x, y), inside ? whole.Get(x, y) : 0u) << "case " << i << " at " << x << "," << y;
            }
    }
}

TEST(SoftwareTriangle, RefusalsLeaveTheDestination) {
    StateGuard guard;
    std::mt19937 rng(11);
    // This triangle lies well inside the 12 x 12 destination, and its source coordinates stay
    // within 0..6.
    const int32_t v[12] = {1, 1, 0, 0, 9, 2, 6, 0, 3, 9, 0, 6};
    // Kind 1 images are 32-bit and kind 0 images 16-bit; variant 1 is direct colour and variant 0
    // is palette.
    const TestImage src32 = MakeTexSource(rng, 1, 1, 6, 6), src16 = MakeTexSource(rng, 0, 1, 6, 6);
    const TestImage pal32 = MakeTexSource(rng, 1, 0, 6, 6), pal16 = MakeTexSource(rng, 0, 0, 6, 6);
    // The blend image is 5 wide against the 6-wide sources, which the narrow-blend case expects to
    // be refused.
    TestImage smallBlend(2, 0, 0, 5, 6);
    struct Case {
        const char* name;
        int dstKind, dstPalette, dstAlpha;
        const TestImage* src;
        uint32_t mode;
        int p;
        const TestImage* blend;
        bool changes;
    } cases[] = {
        {"kinds differ", 1, 0, 0, &src16, kBlendNone, 0, nullptr, false},
        {"palette destination", 1, 1, 0, &src32, kBlendNone, 0, nullptr, false},
        {"alpha destination", 1, 0, 1, &src32, kBlendNone, 0, nullptr, false},
        {"mode 5", 1, 0, 0, &src32, 5, 128, nullptr, false},
        {"alpha at p 0", 1, 0, 0, &src32, kBlendAlpha, 0, nullptr, false},
        {"add at p 0", 1, 0, 0, &pal32, kBlendAdd, 0, nullptr, false},
        {"subtract at p 0, direct 32", 1, 0, 0, &src32, kBlendSub, 0, nullptr, false},
        {"subtract at p 0, direct 16", 0, 0, 0, &src16, kBlendSub, 0, nullptr, false},
        {"subtract at p 0, flat colour", 1, 0, 0, nullptr, kBlendSub, 0, nullptr, false},
        {"blend image narrower than the source", 1, 0, 0, &src32, kBlendNone, 0, &smallBlend, false},
        {"subtract at p 0, palette 32", 1, 0, 0, &pal32, kBlendSub, 0, nullptr, false},
        {"subtract at p 0, palette 16", 0, 0, 0, &pal16, kBlendSub, 0, nullptr, false},
        {"multiply at p 0", 1, 0, 0, &src32, kBlendMul, 0, nullptr, true},
    };
    for (const auto& c : cases) {
        TestImage dst = MakeTexDest(rng, c.dstKind, 12, 12);
        // Palette and alpha destinations are made by setting the flags after creation, on a buffer
        // of random bytes.
        dst.m.usePalette = c.dstPalette;
        dst.m.useAlpha = c.dstAlpha;
        const std::vector<uint8_t> before = dst.buf;
        GetDrawState().blendMode = c.mode;
        GetDrawState().blendParam = c.p;
        // Cases with no source use the flat colour 0x123456.
        DrawTriangleMemImg(&dst.m, c.src ? &c.src->m : nullptr, v, 0, c.blend ? &c.blend->m : nullptr, 0x123456);
        // Only multiply at p 0 is expected to change anything; every other row must leave the
        // buffer byte for byte, including subtract at p 0 on every source kind and on the flat
        // colour.
        EXPECT_EQ(dst.buf != before, c.changes) << c.name;
    }
}

TEST(SoftwareTriangle, PinnedPixelResults) {
    StateGuard guard;
    SetArea(0, 0, 4, 4);
    // The 1 x 1 blend image starts zero, so its only byte is 0 and the graph map alone sets the
    // weight.
    TestImage blendImg(2, 0, 0, 1, 1);
    // One texel onto pixel (0, 0), drawn once.
    const int32_t v[12] = {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1};
    struct Case {
        const char* name;
        int kind, variant;
        uint32_t texel, palEntry, transColor;
        uint32_t mode;
        int p;
        uint32_t bright;
        int weightA;  // blend-graph threshold giving the weight, -1 for no blend image
        int trans;
        uint32_t dst, expected;
    } cases[] = {
        {"alpha 255 store with the flag copies whole", 1, 2, 0xFFFF0000, 0, 0, kBlendNone, 0, kNoBrightness, -1, 1, 0, 0xFFFF0000},
        {"alpha 255 store without the flag", 1, 2, 0xFFFF0000, 0, 0, kBlendNone, 0, kNoBrightness, -1, 0, 0x11000000, 0x11FE0000},
        {"alpha 0 store with the flag", 1, 2, 0x00FF0000, 0, 0, kBlendNone, 0, kNoBrightness, -1, 1, 0x11223344, 0x11223344},
        {"alpha 0 multiply with the flag is skipped", 1, 2, 0x00FFFFFF, 0, 0, kBlendMul, 0, kNoBrightness, -1, 1, 0x11223344, 0x11223344},
        {"alpha 0 multiply without the flag makes black", 1, 2, 0x00FFFFFF, 0, 0, kBlendMul, 0, kNoBrightness, -1, 0, 0x11223344, 0x11000000},
        {"alpha mode, weight 255, p 254", 1, 1, 0x00FF0000, 0, 0, kBlendAlpha, 254, kNoBrightness, 0, 0, 0, 0x00FC0000},
        {"alpha mode, p 128", 1, 1, 0x00FF0000, 0, 0, kBlendAlpha, 128, kNoBrightness, -1, 0, 0, 0x007F0000},
        {"add saturates blue and carries", 1, 1, 0x00000064, 0, 0, kBlendAdd, 255, kNoBrightness, -1, 0, 0x000000C8, 0x000001FF},
        {"palette subtract at p 0 draws nothing", 1, 0, 7, 0x00FFFFFF, 0, kBlendSub, 0, kNoBrightness, -1, 0, 0xC8102030, 0xC8102030},
        {"palette index equal to the key", 1, 0, 5, 0x00FFFFFF, 5, kBlendNone, 0, kNoBrightness, -1, 1, 0x11223344, 0x11223344},
        {"palette key above 255 never matches", 1, 0, 5, 0x00FFFFFF, 261, kBlendNone, 0, kNoBrightness, -1, 1, 0x11223344, 0x00FFFFFF},
        {"palette store writes the entry's fourth byte", 1, 0, 1, 0x00ABCDEF, 0, kBlendNone, 0, kNoBrightness, -1, 0, 0x55000000, 0x00ABCDEF},
        {"brightened store keeps the fourth byte", 1, 0, 1, 0x00FFFFFF, 0, kBlendNone, 0, 0x00FFFF, -1, 0, 0x55000000, 0x5500FFFF},
        {"weight 0: multiply gives black", 1, 1, 0x00FFFFFF, 0, 0, kBlendMul, 0, kNoBrightness, 255, 0, 0x11223344, 0x11000000},
        {"weight 0: store leaves the pixel", 1, 1, 0x00FFFFFF, 0, 0, kBlendNone, 0, kNoBrightness, 255, 0, 0x11223344, 0x11223344},
        {"weight 0: add clears the fourth byte", 1, 1, 0x00FFFFFF, 0, 0, kBlendAdd, 200, kNoBrightness, 255, 0, 0x11223344, 0x00223344},
        {"weight 0: subtract sets the low bits", 1, 1, 0x00FFFFFF, 0, 0, kBlendSub, 200, kNoBrightness, 255, 0, 0x11223344, 0x00233344},
        {"16-bit alpha 255 without the flag", 0, 2, 0x00FFF800, 0, 0, kBlendNone, 0, kNoBrightness, -1, 0, 0, 30u << 11},
        {"16-bit weight 255", 0, 1, 0xF800, 0, 0, kBlendNone, 0, kNoBrightness, 0, 0, 0, 30u << 11},
        {"16-bit palette subtract at p 0 draws nothing", 0, 0, 2, 0xFFFF, 0, kBlendSub, 0, kNoBrightness, -1, 0, 0, 0},
        {"16-bit alpha 0 multiply with the flag", 0, 2, 0x0000FFFF, 0, 0, kBlendMul, 0, kNoBrightness, -1, 1, 0xFFFF, 0xFFFF},
        {"16-bit alpha 0 multiply without the flag", 0, 2, 0x0000FFFF, 0, 0, kBlendMul, 0, kNoBrightness, -1, 0, 0xFFFF, 0},
        {"16-bit alpha p 128 rounds toward zero", 0, 1, 0x0000, 0, 0, kBlendAlpha, 128, kNoBrightness, -1, 0, 0xFFFF, 0x8410},
    };
    for (const auto& c : cases) {
        // Variant 0 sets the palette flag and variant 2 sets the alpha flag.
        TestImage src(c.kind, c.variant == 0, c.variant == 2, 1, 1);
        src.Set(0, 0, c.texel);
        src.m.transColor = c.transColor;
        // The palette entry goes at the index held by the texel, so index 5 reads entry 5.
        if (c.variant == 0) src.SetPaletteEntry(int(c.texel), c.palEntry);
        TestImage dst(c.kind, 0, 0, 4, 4);
        dst.Set(0, 0, c.dst);
        GetDrawState().blendMode = c.mode;
        GetDrawState().blendParam = c.p;
        // Each case sets brightness, mode and parameter again, so no setting carries over from the
        // row before.
        SetDrawBrightnessRgb(GetDrawState(), c.bright);
        // The map is global and stays built for later rows; rows with weightA -1 pass no blend
        // image, so the map is never consulted for them.
        if (c.weightA >= 0) BuildBlendGraphMap(c.weightA, 0);  // threshold 0: 255, 255: 0 for byte 0
        DrawTriangleMemImg(&dst.m, &src.m, v, c.trans, c.weightA >= 0 ? &blendImg.m : nullptr, 0);
        EXPECT_EQ(dst.Get(0, 0), c.expected) << c.name;
    }
}

// Worked example: alpha at p 128 takes each 0xFF channel to 0x7F and keeps the destination's
// fourth byte 0x55; 16-bit multiply of 0x8410 over white gives 0x7BEF, one step lower in each
// channel.
TEST(SoftwareTriangle, FlatColourPixels) {
    StateGuard guard;
    SetArea(0, 0, 4, 4);
    // The vertices are (0,0), (1,0) and (0,1), so exactly pixel (0, 0) is drawn.
    const int32_t v[12] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0};
    struct Case {
        const char* name;
        int kind;
        uint32_t colour, mode;
        int p;
        uint32_t bright, dst, expected;
    } cases[] = {
        {"store writes the caller's fourth byte", 1, 0xAB123456, kBlendNone, 0, kNoBrightness, 0, 0xAB123456},
        {"alpha p 128 keeps the fourth byte", 1, 0x00FFFFFF, kBlendAlpha, 128, kNoBrightness, 0x55000000, 0x557F7F7F},
        {"brightness without red, 32-bit", 1, 0x00FFFFFF, kBlendNone, 0, 0x00FFFF, 0, 0x0000FFFF},
        {"brightness without red, 16-bit", 0, 0xFFFF, kBlendNone, 0, 0x00FFFF, 0, 0x07FF},
        {"brightness 254 uses the table form", 1, 0x00FFFFFF, kBlendNone, 0, 0xFEFEFE, 0, 0x00FEFEFE},
        {"16-bit alpha p 128", 0, 0xFFFF, kBlendAlpha, 128, kNoBrightness, 0, 0x7BEF},
        {"16-bit multiply", 0, 0x8410, kBlendMul, 0, kNoBrightness, 0xFFFF, 0x7BEF},
    };
    for (const auto& c : cases) {
        TestImage dst(c.kind, 0, 0, 4, 4);
        dst.Set(0, 0, c.dst);
        GetDrawState().blendMode = c.mode;
        GetDrawState().blendParam = c.p;
        SetDrawBrightnessRgb(GetDrawState(), c.bright);
        DrawTriangleMemImg(&dst.m, nullptr, v, 0, nullptr, c.colour);
        EXPECT_EQ(dst.Get(0, 0), c.expected) << c.name;
    }
}

TEST(SoftwareTriangle, EveryCaseMatchesTheReference) {
    StateGuard guard;
    // The map is global; it stays in force for every case in the loop below.
    BuildBlendGraphMap(128, 255);  // identity: the blend bytes are the weights
    // A fixed seed makes the random fixtures, and any reported mismatch, repeat.
    std::mt19937 rng(2024);
    // Wide and thin, clipped on every side, mirrored and rotated mappings, negative corners.
    const int32_t tris[][12] = {
        {2, 1, 0, 0, 17, 3, 9, 0, 4, 13, 0, 7},      {-3, -2, 9, 7, 18, 5, 0, 0, 6, 16, 9, 0},
        {1, 12, 0, 0, 14, 0, 9, 7, 15, 14, -2, 9},   {5, -1, 3, 3, 0, 6, 12, 1, 11, 4, -1, 8},
        {0, 0, 0, 0, 9, 0, 9, 0, 0, 7, 0, 7},        {9, 0, 0, 0, 0, 0, 9, 0, 9, 7, 0, 7},
    };
    // Only the first five mismatches are reported, so a systematic error cannot flood the log; the
    // final check still fails on any count above zero.
    int failures = 0;
    std::vector<TexCase> cases = AllTexCases();
    for (int kind = 0; kind < 2; ++kind)
        for (int variant = 0; variant < 3; ++variant) {
            // Fixtures are built once per kind and variant and shared by every case of that pair.
            const TestImage src = MakeTexSource(rng, kind, variant, 9, 7);
            const TestImage blendImg = MakeTexBlend(rng, 9, 7);
            const TestImage dst0 = MakeTexDest(rng, kind, 16, 14);
            for (const TexCase& c : cases) {
                if (c.kind != kind || c.variant != variant) continue;
                // Apply writes the case's mode, parameter and brightness into the global draw
                // state before both draws.
                c.Apply();
                for (const auto& t : tris) {
                    // The area trims one pixel off every side of the 16 x 14 destination, so
                    // clipping on all four sides is exercised.
                    SetArea(1, 1, 15, 13);
                    // Both copies start from the same bytes, so the whole buffers can be compared,
                    // including the pixels outside the area.
                    TestImage a(dst0), b(dst0);
                    const MEMIMG* bl = c.blend ? &blendImg.m : nullptr;
                    DrawTriangleMemImg(&a.m, &src.m, t, c.trans, bl, 0);
                    RefDrawTriangleMemImg(&b.m, &src.m, t, c.trans, bl, 0);
                    if (a.buf != b.buf && ++failures <= 5) ADD_FAILURE() << c.Describe();
                    // The flat draw passes no source, blend image or flag, so variant, blend and
                    // trans do not alter its call; limiting it to one combination runs each mode,
                    // p and brightness once.
                    if (c.variant == 1 && c.blend == false && c.trans == 0) {  // the flat colour
                        TestImage e(dst0), f(dst0);
                        // The 16-bit kind keeps the high half of the constant, 0xA5C3, and the
                        // 32-bit kind uses all of it.
                        DrawTriangleMemImg(&e.m, nullptr, t, 0, nullptr, 0xA5C3E1F7 >> (kind == 0 ? 16 : 0));
                        RefDrawTriangleMemImg(&f.m, nullptr, t, 0, nullptr, 0xA5C3E1F7 >> (kind == 0 ? 16 : 0));
                        if (e.buf != f.buf && ++failures <= 5) ADD_FAILURE() << "flat " << c.Describe();
                    }
                }
            }
        }
    EXPECT_EQ(failures, 0);
}

TEST(SoftwareTriangle, WildCoordinatesStayInsideTheImages) {
    StateGuard guard;
    std::mt19937 rng(3);
    const TestImage src = MakeTexSource(rng, 1, 1, 8, 8);
    TestImage dst(1, 0, 0, 16, 16);
    SetArea(0, 0, 16, 16);
    // The coordinates reach both ends of the int32 range, in positions and in source coordinates
    // alike; no expectation follows, so the test passes when each draw returns.
    const int32_t cases[][12] = {
        {INT32_MIN, INT32_MIN, 0, 0, 8, 0, 8, 0, 0, INT32_MAX, 0, 8},
        {-100000, 3, 0, 0, 100000, 2, 8, 0, 5, 9000000, 0, 8},
        {0, 0, INT32_MAX, 0, 8, 0, INT32_MIN, 0, 0, 8, 0, INT32_MAX},
    };
    // Rows outside the area are skipped in whole segments, not walked one by one: these return at once.
    for (const auto& v : cases) DrawTriangleMemImg(&dst.m, &src.m, v, 0, nullptr, 0);
}
