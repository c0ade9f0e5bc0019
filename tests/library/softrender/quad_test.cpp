// Quads of two triangles, and the software four-corner, triangle and rotated graph draws through a
// fake graphics seam: direct mode, the framed path and its rectangles, and the results.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "library/graphics/drawstate.h"
#include "library/softrender/blendtables.h"
#include "library/softrender/quad.h"
#include "library/softrender/rotate.h"
#include "library/softrender/triangle.h"
#include "texref.h"

namespace {

// The fake graphics side: one graph whose first piece is a rectangle of a surface image.
struct FakeGraphics {
    // Records each seam callback in call order, so tests can check the framed sequence or that
    // direct mode makes no call.
    std::vector<std::string> calls;
    // When false, getPieceSource fails; this is the stale-surface case.
    bool pieceValid = true;
    // Returned by beginSoftwareDraw; a nonzero value makes opening the frame fail.
    int beginResult = 0;
    // Copies of the source and destination rectangles passed to beginSoftwareDraw; the source one
    // is copied only when given.
    int32_t srcRect[4] = {}, dstRect[4] = {};
    // Starts at -2, so a test can tell that the frame was opened with piece 7.
    int beginPiece = -2;
    // What getPieceSource hands back for piece 7: the image, the rectangle and the sizes.
    PieceSource piece{};
    int graphW = 0, graphH = 0;
    // beginSoftwareDraw installs this as the frame's softDrawImage.
    MEMIMG* target = nullptr;   // the frame's draw image
    // Returned by getMaskMemImage for draws made while maskDrawing is set.
    MEMIMG* mask = nullptr;
};
// The seam callbacks capture nothing, so they reach the current fake through this pointer.
FakeGraphics* g_fake;
// Used only as an identity: getGraphFirstPiece accepts this pointer and no other.
const GraphRecord* kGraph = reinterpret_cast<const GraphRecord*>(&g_fake);  // any non-null record

// Resets the whole seam first, so no callback from an earlier test stays installed. StateGuard
// puts the saved seam back afterwards.
void InstallFake(FakeGraphics& fake) {
    g_fake = &fake;
    SoftwareDrawSeam& s = GetSoftwareDrawSeam();
    s = SoftwareDrawSeam{};
    s.flushVertices3D = [] { g_fake->calls.push_back("flush3d"); };
    s.endScene3D = [] { g_fake->calls.push_back("endscene"); };
    // Opening the frame records the piece and rectangles, then points the frame's draw and source
    // images at the fake's target and piece image.
    s.beginSoftwareDraw = [](int piece, int, const int32_t* src, const int32_t* dst, int, uint32_t*, uint32_t*) {
        g_fake->calls.push_back("begin");
        g_fake->beginPiece = piece;
        if (src) std::copy(src, src + 4, g_fake->srcRect);
        std::copy(dst, dst + 4, g_fake->dstRect);
        GetScreenFrameState().softDrawImage = g_fake->target;
        GetScreenFrameState().softSourceImage = g_fake->piece.image;
        return g_fake->beginResult;
    };
    s.flushSoftwareDraw = [] {
        g_fake->calls.push_back("flush");
        return 0;
    };
    s.getMaskMemImage = [] { return g_fake->mask; };
    // Any graph but kGraph fails with -1; kGraph reports piece 7 with the fake's graph size.
    s.getGraphFirstPiece = [](const GraphRecord* g, int* piece, int* w, int* h) {
        if (g != kGraph) return -1;
        *piece = 7;
        *w = g_fake->graphW;
        *h = g_fake->graphH;
        return 0;
    };
    // Fails for any piece but 7, or when pieceValid is cleared.
    s.getPieceSource = [](int piece, PieceSource* out) {
        if (piece != 7 || !g_fake->pieceValid) return -1;
        *out = g_fake->piece;
        return 0;
    };
}

// direct sets frontOutput to 1 so draws bypass the frame, and 0 selects the framed path. Software
// rendering at depth 32 is started, with mask drawing off.
void SoftwareScreen(bool direct, MEMIMG* target) {
    ScreenFrameState& f = GetScreenFrameState();
    f.softwareRendering = 1;
    f.frontOutput = direct ? 1 : 0;
    f.screenDepth = 32;
    f.screenStarted = 1;
    f.maskDrawing = 0;
    f.drawTargetImage = target;
}

}  // namespace

// Each size is drawn by a quad whose corners are top-left, top-right, bottom-left and bottom-right
// of a w x h box at (5, 6). The quad must reproduce the source pixel for pixel and match
// DrawMemImg byte for byte.
TEST(SoftwareQuad, AtItsOwnSizeCopiesTheSource) {
    StateGuard guard;
    SetArea(0, 0, 30, 30);
    for (auto [w, h] : {std::pair{8, 8}, std::pair{9, 4}, std::pair{3, 13}}) {
        const TestImage src = NumberedSource(w, h, 0x80);
        TestImage dst(1, 0, 0, 30, 30);
        // The corner order is top-left, top-right, bottom-left, bottom-right; the 8 x 8 case spans
        // x 5..13 and y 6..14.
        const int32_t pts[8] = {5, 6, 5 + w, 6, 5, 6 + h, 5 + w, 6 + h};
        DrawQuadMemImg(&dst.m, &src.m, pts, 0, nullptr);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x) {
                // The pixel at (x, y) must hold source pixel (x - 5, y - 6) inside the box and
                // stay 0 outside it.
                const int i = x - 5, j = y - 6;
                ASSERT_EQ(dst.Get(x, y), i >= 0 && i < w && j >= 0 && j < h ? src.Get(i, j) : 0u)
                    << w << "x" << h << " at " << x << "," << y;
            }
        // The same bytes as the unscaled blit.
        TestImage blit(1, 0, 0, 30, 30);
        DrawMemImg(&blit.m, &src.m, 5, 6, 0, nullptr);
        EXPECT_TRUE(blit.buf == dst.buf);
    }
}

// A quad is drawn as two triangles, and pixels on their shared diagonal are written by both. With
// an additive blend at 255, a source of 10 gives 20 on the diagonal and 10 elsewhere.
TEST(SoftwareQuad, TheDiagonalIsBlendedTwice) {
    StateGuard guard;
    SetArea(0, 0, 20, 20);
    const int w = 6, h = 4;
    TestImage src(1, 0, 0, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) src.Set(x, y, 10);
    const int32_t pts[8] = {2, 3, 2 + w, 3, 2, 3 + h, 2 + w, 3 + h};
    // Which pixels each triangle covers, from flat stores of each one alone.
    const int32_t v[16] = {2, 3, 0, 0, 2 + w, 3, w, 0, 2, 3 + h, 0, h, 2 + w, 3 + h, w, h};
    TestImage first(1, 0, 0, 20, 20), second(1, 0, 0, 20, 20);
    DrawTriangleMemImg(&first.m, &src.m, v, 0, nullptr, 0);
    DrawTriangleMemImg(&second.m, &src.m, v + 4, 0, nullptr, 0);
    // An add at parameter 255 adds the full source value, so each covering triangle contributes
    // exactly 10.
    GetDrawState().blendMode = kBlendAdd;
    GetDrawState().blendParam = 255;
    TestImage dst(1, 0, 0, 20, 20);
    DrawQuadMemImg(&dst.m, &src.m, pts, 0, nullptr);
    int twice = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // times counts how many triangles covered this pixel in the flat single-triangle
            // draws: 0, 1 or 2.
            const int times = (first.Get(x, y) ? 1 : 0) + (second.Get(x, y) ? 1 : 0);
            twice += times == 2;
            ASSERT_EQ(dst.Get(x, y), uint32_t(10 * times)) << x << "," << y;
        }
    // Proves the two triangles really overlap, so the doubled case is exercised.
    EXPECT_GT(twice, 0);
    // Swapping the points left to right mirrors the image, one column to the right.
    const TestImage num = NumberedSource(w, h, 0x80);
    const int32_t mirrored[8] = {2 + w, 3, 2, 3, 2 + w, 3 + h, 2, 3 + h};
    GetDrawState().blendMode = kBlendNone;
    TestImage m(1, 0, 0, 20, 20);
    DrawQuadMemImg(&m.m, &num.m, mirrored, 0, nullptr);
    // With w = 6, k = 1 reads source column 5 at x = 3, and x = 2 (k = 0) stays empty.
    for (int y = 0; y < h; ++y)
        for (int k = 0; k <= w; ++k) EXPECT_EQ(m.Get(2 + k, 3 + y), k == 0 ? 0u : num.Get(w - k, y)) << k << "," << y;
}

// The draw area is 10..20 in both directions. Quads wholly outside, or near the area yet missing
// it, must leave the image untouched. The overlapping quad must draw, and every case must match
// the reference model.
TEST(SoftwareQuad, OutsideTheAreaAndItsMarginsDrawsNothing) {
    StateGuard guard;
    std::mt19937 rng(12);
    const TestImage src = MakeTexSource(rng, 1, 1, 4, 4);
    SetArea(10, 10, 20, 20);
    struct Case {
        int32_t pts[8];
        bool drawn;
    } cases[] = {
        {{0, 0, 5, 0, 0, 5, 5, 5}, false},
        {{30, 30, 35, 30, 30, 35, 35, 35}, false},
        {{6, 6, 9, 6, 6, 9, 9, 9}, false},  // inside the margins, but the triangles miss the area
        {{8, 8, 12, 8, 8, 12, 12, 12}, true},
    };
    for (const auto& c : cases) {
        TestImage dst(1, 0, 0, 40, 40), ref(1, 0, 0, 40, 40);
        DrawQuadMemImg(&dst.m, &src.m, c.pts, 0, nullptr);
        RefDrawQuadMemImg(&ref.m, &src.m, c.pts, 0, nullptr);
        EXPECT_TRUE(dst.buf == ref.buf);
        // A case counts as drawn when any byte of the destination differs from zero.
        EXPECT_EQ(dst.buf != std::vector<uint8_t>(dst.buf.size(), 0), c.drawn) << c.pts[0];
    }
}

// The triangle, four-corner and rotated draws must all fail with -1 when rendering is off, the
// graph is unknown, the piece lookup fails in either mode, or the frame cannot begin. They return
// 0 in the direct and framed success cases.
TEST(SoftwareGraphDraws, ResultsAndRefusals) {
    StateGuard guard;
    FakeGraphics fake;
    TestImage img = NumberedSource(8, 8), target(1, 0, 0, 64, 64);
    fake.piece = {&img.m, 0, 0, 8, 8, 8, 8};
    fake.graphW = fake.graphH = 8;
    fake.target = &target.m;
    InstallFake(fake);
    // Three vertices of x, y, u, v, covering screen 1..9 with source 0..8.
    const int32_t tri[12] = {1, 1, 0, 0, 9, 1, 8, 0, 1, 9, 0, 8};
    struct Case {
        const char* name;
        bool renderer, direct, pieceValid;
        const GraphRecord* graph;
        int beginResult;
        int expected;
    } cases[] = {
        {"no renderer", false, true, true, kGraph, 0, -1},
        {"invalid graph", true, true, true, reinterpret_cast<const GraphRecord*>(&fake), 0, -1},
        {"stale surface data", true, true, false, kGraph, 0, -1},
        {"stale surface data, framed", true, false, false, kGraph, 0, -1},
        {"frame fails to open", true, false, true, kGraph, -1, -1},
        {"direct", true, true, true, kGraph, 0, 0},
        {"framed", true, false, true, kGraph, 0, 0},
    };
    for (const auto& c : cases) {
        SoftwareScreen(c.direct, &target.m);
        // Overrides the softwareRendering flag that SoftwareScreen just set to 1, for the
        // no-renderer case.
        GetScreenFrameState().softwareRendering = c.renderer ? 1 : 0;
        fake.pieceValid = c.pieceValid;
        fake.beginResult = c.beginResult;
        EXPECT_EQ(DrawGraphTriangleSoft(tri, c.graph, 0, 0), c.expected) << "triangle " << c.name;
        EXPECT_EQ(DrawGraphFourCornerSoft(1, 1, 9, 1, 1, 9, 9, 9, c.graph, 0), c.expected) << "four corners " << c.name;
        EXPECT_EQ(DrawGraphRotatedSoft(20, 20, 1.0, 0.5, c.graph, 0, 0), c.expected) << "rotated " << c.name;
    }
}

// In direct mode the draws write straight into the frame's target, or into the mask image while
// maskDrawing is set. They make no seam call, because the fake's calls list stays empty.
TEST(SoftwareGraphDraws, DirectModeDrawsIntoTheTargetOrTheMask) {
    StateGuard guard;
    FakeGraphics fake;
    // The piece is the middle 4 x 4 of a larger surface image: it is drawn through a view.
    TestImage img = NumberedSource(8, 8), target(1, 0, 0, 32, 32), mask(1, 0, 0, 32, 32);
    // The piece starts at (2, 3) and is 4 x 4; the last two values match the image's 8 x 8 size.
    fake.piece = {&img.m, 2, 3, 4, 4, 8, 8};
    fake.graphW = fake.graphH = 4;
    fake.mask = &mask.m;
    InstallFake(fake);
    SoftwareScreen(true, &target.m);
    SetArea(0, 0, 32, 32);
    // Float corners truncate toward zero: 10.9 to 10.
    EXPECT_EQ(DrawGraphFourCornerSoft(10.9f, 10.2f, 14.9f, 10.0f, 10.0f, 14.7f, 14.0f, 14.0f, kGraph, 0), 0);
    // After truncation the corners are (10, 10), (14, 10), (10, 14) and (14, 14), so the 4 x 4
    // piece maps one to one onto 10..13.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(target.Get(10 + x, 10 + y), img.Get(2 + x, 3 + y)) << x << "," << y;
    EXPECT_TRUE(fake.calls.empty());
    // While maskDrawing is 1, the draw goes to the image from getMaskMemImage and the target must
    // stay unchanged.
    GetScreenFrameState().maskDrawing = 1;
    const std::vector<uint8_t> before = target.buf;
    // Centre 20.7, 20.2 draws at (20, 20); -0.5 would give 0.
    EXPECT_EQ(DrawGraphRotatedSoft(20.7f, 20.2f, 1.0, 0.0, kGraph, 0, 0), 0);
    EXPECT_TRUE(target.buf == before);
    // The 4 x 4 piece centred on (20, 20) covers 18..21, so its corners land at (18, 18) and (21,
    // 21) and (22, 22) stays empty.
    EXPECT_EQ(mask.Get(18, 18), img.Get(2, 3));
    EXPECT_EQ(mask.Get(21, 21), img.Get(5, 6));
    EXPECT_EQ(mask.Get(22, 22), 0u);
    EXPECT_TRUE(fake.calls.empty());
}

// Each draw is made twice, once framed and once direct, and both must give the same bytes. For
// rotated draws every written pixel must also lie inside the destination rectangle passed to
// beginSoftwareDraw.
TEST(SoftwareGraphDraws, FramedDrawsWriteOnlyInsideTheirRectangle) {
    StateGuard guard;
    BuildBlendGraphMap(128, 255);
    FakeGraphics fake;
    TestImage img = NumberedSource(5, 7), target(1, 0, 0, 64, 64), direct(1, 0, 0, 64, 64);
    fake.piece = {&img.m, 0, 0, 5, 7, 5, 7};
    fake.graphW = 5;
    fake.graphH = 7;
    fake.target = &target.m;
    InstallFake(fake);
    SetArea(0, 0, 64, 64);
    // Odd sizes, turned and mirrored draws, and four corners whose far column and row are drawn.
    struct Case {
        const char* name;
        // Selects which entry point the case calls and how a is read: a centre for rotated draws,
        // or eight corner coordinates for four-corner draws.
        int kind;  // 0 rotated, 1 four corners
        float a[8];
        double angle, scale;
        int turn;
    } cases[] = {
        {"rotated 0.3", 0, {30.5f, 30.5f}, 0.3, 1.0, 0},
        {"rotated 0, odd size", 0, {30, 30}, 0.0, 1.0, 0},
        {"rotated 2.1, scaled", 0, {31, 29}, 2.1, 1.6, 0},
        {"rotated and turned", 0, {30, 30}, 0.7, 1.2, 1},
        {"four corners mirrored", 1, {20, 10, 10, 10, 20, 20, 10, 20}, 0, 0, 0},
        {"four corners above row 0", 1, {10, -1, 20, 2, 8, 12, 22, 15}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // The framed draw onto a poisoned image; the direct draw onto a clean one.
        for (auto& b : target.buf) b = 0xEE;
        std::fill(direct.buf.begin(), direct.buf.end(), 0xEE);
        fake.calls.clear();
        // frontOutput 0 selects the framed path, so the draw goes through the seam.
        SoftwareScreen(false, &target.m);
        int r = c.kind == 0 ? DrawGraphRotatedSoft(c.a[0], c.a[1], c.scale, c.angle, kGraph, 0, c.turn)
                            : DrawGraphFourCornerSoft(c.a[0], c.a[1], c.a[2], c.a[3], c.a[4], c.a[5], c.a[6], c.a[7],
                                                      kGraph, 0);
        ASSERT_EQ(r, 0) << c.name;
        // A framed draw first flushes the 3D vertices and ends the scene, then opens the frame on
        // piece 7; at least four calls are expected.
        ASSERT_GE(fake.calls.size(), 4u);
        EXPECT_EQ(fake.calls[0], "flush3d");
        EXPECT_EQ(fake.calls[1], "endscene");
        EXPECT_EQ(fake.beginPiece, 7);
        // The same draw repeated in direct mode into the second image is the reference for the
        // framed result.
        SoftwareScreen(true, &direct.m);
        r = c.kind == 0 ? DrawGraphRotatedSoft(c.a[0], c.a[1], c.scale, c.angle, kGraph, 0, c.turn)
                        : DrawGraphFourCornerSoft(c.a[0], c.a[1], c.a[2], c.a[3], c.a[4], c.a[5], c.a[6], c.a[7],
                                                  kGraph, 0);
        ASSERT_EQ(r, 0);
        EXPECT_TRUE(direct.buf == target.buf) << c.name;
        // Every pixel of the rotated draw lies inside the one rectangle the frame prepared (each
        // triangle's own rectangle is checked by the next test).
        if (c.kind == 0) {
            // dstRect is x1, y1, x2, y2 with the right and bottom edges exclusive, as the
            // containment check below treats it.
            const int32_t* q = fake.dstRect;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    if (target.Get(x, y) != 0xEEEEEEEE) {
                        ASSERT_TRUE(x >= q[0] && x < q[2] && y >= q[1] && y < q[3]) << c.name << " at " << x << "," << y;
                    }
        }
    }
}

// Each framed triangle draw must write something, and every written pixel must fall inside the
// destination rectangle given to beginSoftwareDraw. The source rectangle must reach the piece's
// full width of 6.
TEST(SoftwareGraphDraws, TriangleFramesCoverTheirPixels) {
    StateGuard guard;
    FakeGraphics fake;
    TestImage img = NumberedSource(6, 6), target(1, 0, 0, 48, 48);
    fake.piece = {&img.m, 0, 0, 6, 6, 6, 6};
    fake.graphW = fake.graphH = 6;
    fake.target = &target.m;
    InstallFake(fake);
    SoftwareScreen(false, &target.m);
    SetArea(0, 0, 48, 48);
    // A mirrored triangle draws the source's left edge at its rightmost point; a top vertex above
    // row 0 draws the bottom vertex's row.
    const int32_t cases[][12] = {
        {20, 10, 0, 0, 10, 10, 6, 0, 20, 20, 0, 6},
        {10, -1, 0, 0, 20, 2, 6, 0, 8, 12, 0, 6},
        {-2, 5, 0, 0, 9, 3, 6, 0, 4, 11, 6, 6},
    };
    // Each row holds three vertices of x, y, u, v.
    for (const auto& v : cases) {
        std::fill(target.buf.begin(), target.buf.end(), 0);
        ASSERT_EQ(DrawGraphTriangleSoft(v, kGraph, 0, 0), 0);
        const int32_t* q = fake.dstRect;
        int drawn = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x)
                if (target.Get(x, y)) {
                    ++drawn;
                    ASSERT_TRUE(x >= q[0] && x < q[2] && y >= q[1] && y < q[3]) << v[0] << " at " << x << "," << y;
                }
        EXPECT_GT(drawn, 0);
        // The source rectangle's right edge is 6, so the frame reads up to the piece's last
        // column.
        EXPECT_EQ(fake.srcRect[2], 6);
    }
}
