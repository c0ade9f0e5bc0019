// Lines, line lists, box frames and the software graph and shape draws through the graphics seam,
// in direct software mode and inside a recorded software draw frame.
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "library/graphics/drawstate.h"
#include "library/softrender/seam.h"
#include "refmodel.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

// Collects every non-zero pixel, so the expected sets assume that untouched pixels read 0.
Pixels Drawn(const TestImage& img) {
    Pixels out;
    for (int y = 0; y < img.m.height; ++y)
        for (int x = 0; x < img.m.width; ++x)
            if (img.Get(x, y)) out.insert({x, y});
    return out;
}

// Builds one row's set; the ends may come in either order because the loop uses min and max.
Pixels Row(int y, int from, int to) {  // from..to inclusive
    Pixels p;
    for (int x = std::min(from, to); x <= std::max(from, to); ++x) p.insert({x, y});
    return p;
}

// What the fake graphics side saw.
struct Recorder {
    // Names of the seam callbacks in the order they ran; the routing tests compare the whole list.
    std::vector<std::string> calls;
    // What the fake begin returns; -1 makes the draw fail before anything is drawn.
    int beginResult = 0;
    int32_t srcRect[4] = {}, dstRect[4] = {};
    // Stays -1 until the fake begin runs, then holds the own-format argument it was given.
    int ownFormat = -1;
    // Installed as the frame's soft draw image on begin, so a draw after begin writes into target.
    MEMIMG* target = nullptr;
    MEMIMG* source = nullptr;
};
// The seam callbacks capture nothing, so they reach the current test's recorder through this
// pointer. Each test sets it before calling FillFakeSeam.
Recorder* g_rec;

void FillFakeSeam() {
    SoftwareDrawSeam& s = GetSoftwareDrawSeam();
    s.flushVertices3D = [] { g_rec->calls.push_back("flush3d"); };
    s.endScene3D = [] { g_rec->calls.push_back("endscene"); };
    s.beginSoftwareDraw = [](int, int, const int32_t* src, const int32_t* dst, int own, uint32_t*, uint32_t*) {
        g_rec->calls.push_back("begin");
        // src is copied only when given; the line-list path passes nullptr and leaves srcRect as
        // it was.
        if (src) std::copy(src, src + 4, g_rec->srcRect);
        std::copy(dst, dst + 4, g_rec->dstRect);
        g_rec->ownFormat = own;
        GetScreenFrameState().softDrawImage = g_rec->target;
        GetScreenFrameState().softSourceImage = g_rec->source;
        return g_rec->beginResult;
    };
    s.flushSoftwareDraw = [] {
        g_rec->calls.push_back("flush");
        return 0;
    };
    s.drawGraphBySurface2D = [](int, int, const GraphRecord*, int, int) {
        g_rec->calls.push_back("unscaled");
        return 0;
    };
    // The line-list draw of graphics, framed as it frames it.
    s.drawLineListSoft = [](const LineItem* items, int count) {
        const ScreenFrameState& f = GetScreenFrameState();
        // Direct mode draws straight into drawTargetImage, with no begin or flush.
        if (IsDirectSoftwareMode(f)) {
            DrawLineListMemImg(f.drawTargetImage, items, count);
            return 0;
        }
        int32_t rect[4];
        // The frame rectangle comes from the items. An empty list fails here, as the grazing test
        // checks, and a failed begin also returns -1 before drawing.
        if (LineListFrameRect(items, count, rect) != 0) return -1;
        if (GetSoftwareDrawSeam().beginSoftwareDraw(-1, 0, nullptr, rect, 0, nullptr, nullptr) < 0) return -1;
        DrawLineListMemImg(f.softDrawImage, items, count);
        GetSoftwareDrawSeam().flushSoftwareDraw();
        return 0;
    };
}

}  // namespace

// Line end points are excluded. "right" stops at x = 9 and "left" covers 1..10 without its end at
// 0. "shallow" never reaches row 1, because y only gets there at the excluded end.
TEST(SoftwareLines, PixelSets) {
    StateGuard guard;
    struct Case {
        const char* name;
        int x1, y1, x2, y2;
        Pixels expected;
    } cases[] = {
        {"right", 0, 0, 10, 0, Row(0, 0, 9)},
        {"left", 10, 0, 0, 0, Row(0, 1, 10)},
        {"shallow", 0, 0, 10, 1, Row(0, 0, 9)},
        {"diagonal", 0, 0, 5, 5, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
        {"zero length", 5, 5, 5, 5, {}},
        {"wholly left", -20, 3, -1, 9, {}},
        {"wholly below", 3, 48, 9, 60, {}},
    };
    for (const auto& c : cases) {
        SetArea(0, 0, 64, 48);
        TestImage img(1, 0, 0, 64, 48);
        DrawLineMemImg(&img.m, c.x1, c.y1, c.x2, c.y2, 1);
        EXPECT_EQ(Drawn(img), c.expected) << c.name;
    }
    // Clipped to the area exactly once across its width; clipped ends truncate toward zero.
    SetArea(0, 0, 640, 4);
    TestImage wide(1, 0, 0, 640, 4);
    DrawLineMemImg(&wide.m, -50, 2, 700, 2, 1);
    EXPECT_EQ(Drawn(wide), Row(2, 0, 639));
    SetArea(0, 0, 64, 48);
    TestImage cut(1, 0, 0, 64, 48);
    // From (-10,0) to (10,5) the slope is 5/20, so at x = 0 the line is at y = 2.5. Truncation
    // gives row 2, so the smallest pixel in the set must be (0, 2).
    DrawLineMemImg(&cut.m, -10, 0, 10, 5, 1);
    ASSERT_FALSE(Drawn(cut).empty());
    EXPECT_EQ(*Drawn(cut).begin(), std::make_pair(0, 2));
    // Kinds 2 and 3 are left untouched; extreme ends draw inside the area without fault.
    for (int kind : {2, 3}) {
        TestImage k(kind, 0, 0, 8, 8), before(k);
        DrawLineMemImg(&k.m, 0, 0, 7, 7, 0xFF);
        EXPECT_EQ(k.buf, before.buf);
    }
    TestImage ext(1, 0, 0, 64, 48);
    // Both diagonals and the horizontal line run from INT_MIN to INT_MAX. Only the horizontal one
    // is checked, for covering (0, 5).
    DrawLineMemImg(&ext.m, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 1);
    DrawLineMemImg(&ext.m, INT_MAX, INT_MIN, INT_MIN, INT_MAX, 1);
    DrawLineMemImg(&ext.m, INT_MIN, 5, INT_MAX, 5, 1);
    EXPECT_EQ(Drawn(ext).count({0, 5}), 1u);
}

TEST(SoftwareLines, BlendedLinesUseTheFillRules) {
    StateGuard guard;
    SetArea(0, 0, 8, 8);
    GetDrawState().blendMode = kBlendAlpha;
    GetDrawState().blendParam = 100;
    TestImage a(0, 0, 0, 8, 8), b(0, 0, 0, 8, 8);
    // Both images get the same pattern (i * 1021 masked to 16 bits), so the blend meets a
    // different destination at each pixel.
    for (int i = 0; i < 64; ++i) a.Set(i % 8, i / 8, uint32_t(i * 1021) & 0xFFFF), b.Set(i % 8, i / 8, uint32_t(i * 1021) & 0xFFFF);
    DrawLineMemImg(&a.m, 2, 3, 7, 3, 0xF81F);
    // The line covers columns 2..6 of row 3, the same pixels as this rectangle with exclusive
    // right and bottom edges.
    int32_t r[4] = {2, 3, 7, 4};
    FillRectMemImg(&b.m, r, 0xF81F);
    EXPECT_EQ(a.buf, b.buf);
}

TEST(SoftwareLines, BoxFrameDrawsEachOutlinePixelOnce) {
    StateGuard guard;
    Recorder rec;
    g_rec = &rec;
    FillFakeSeam();
    SetArea(0, 0, 64, 48);
    TestImage img(1, 0, 0, 64, 48);
    ScreenFrameState& f = GetScreenFrameState();
    // softwareRendering, frontOutput and a target image together select the direct software mode,
    // which draws without the seam.
    f.softwareRendering = 1;
    f.frontOutput = 1;
    f.screenDepth = 32;
    f.drawTargetImage = &img.m;
    GetDrawState().blendMode = kBlendAdd;
    GetDrawState().blendParam = 255;
    // Blue is the exact lane of the packed add: 1 + 1 gives 2 there.
    ASSERT_EQ(DrawBoxFrameSoft(10, 10, 20, 15, 1), 0);
    int ones = 0, twos = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            uint32_t b = img.Get(x, y) & 0xFF;
            ones += b == 1;
            twos += b == 2;
        }
    // The box 10..20 by 10..15 has an outline 10 wide and 5 tall, so 2*10 + 2*(5 - 2) = 26 pixels,
    // each added once.
    EXPECT_EQ(ones, 26);
    EXPECT_EQ(twos, 0);
    TestImage thin(1, 0, 0, 64, 48);
    f.drawTargetImage = &thin.m;
    // In a box one column wide, the left and right edges share column 30. The test expects that
    // column to read 2, because it is added twice.
    DrawBoxFrameSoft(30, 10, 31, 15, 1);
    EXPECT_EQ(thin.Get(30, 12) & 0xFF, 2u);
}

TEST(SoftwareLines, GrazingLineStaysInsideTheFramedRectangle) {
    StateGuard guard;
    SetArea(0, 0, 640, 480);
    TestImage img(1, 0, 0, 640, 480);
    // The line starts far outside the 640x480 area and crosses into it at the right edge; pixel
    // (639, 18) must be lit.
    DrawLineMemImg(&img.m, 1093, 578, 639, 19, 1);
    EXPECT_EQ(img.Get(639, 18), 1u);
    const LineItem item{1093, 578, 639, 19, 1, 0};
    int32_t r[4];
    ASSERT_EQ(LineListFrameRect(&item, 1, r), 0);
    // The frame rectangle must hold the drawn pixel (639, 18) and, with exclusive right and
    // bottom, reach past the far end (1093, 578).
    EXPECT_LE(r[0], 639);
    EXPECT_LE(r[1], 18);
    EXPECT_GT(r[2], 1093);
    EXPECT_GT(r[3], 578);
    EXPECT_EQ(LineListFrameRect(&item, 0, r), -1);
}

TEST(SoftwareShapes, BoxFilledRoutingAndResults) {
    StateGuard guard;
    Recorder rec;
    g_rec = &rec;
    FillFakeSeam();
    SetArea(0, 0, 32, 32);
    TestImage target(1, 0, 0, 32, 32);
    ScreenFrameState& f = GetScreenFrameState();
    // A default frame state has no software renderer, so the fill is refused.
    f = ScreenFrameState{};
    EXPECT_EQ(DrawBoxFilledSoft(0, 0, 4, 4, 1), -1);  // no renderer
    // Direct software mode: straight into the target, 0 even when the box is outside.
    f.softwareRendering = 1;
    f.frontOutput = 1;
    f.screenDepth = 16;
    f.drawTargetImage = &target.m;
    // Corners may come in either order: (4,4) to (2,2) fills columns and rows 2..3.
    EXPECT_EQ(DrawBoxFilledSoft(4, 4, 2, 2, 0x123456), 0);
    EXPECT_EQ(target.Get(2, 3), 0x123456u);
    EXPECT_EQ(DrawBoxFilledSoft(100, 100, 200, 200, 1), 0);
    // In direct mode the seam was never called.
    EXPECT_TRUE(rec.calls.empty());
    f.drawTargetImage = nullptr;
    EXPECT_EQ(DrawBoxFilledSoft(0, 0, 1, 1, 1), -1);
    // Frame mode: flush, end the scene, begin, fill, flush.
    TestImage work(1, 0, 0, 32, 32);
    rec.target = &work.m;
    // Clearing frontOutput while the screen is started switches to the recorded frame mode.
    f.frontOutput = 0;
    f.screenStarted = 1;
    EXPECT_EQ(DrawBoxFilledSoft(1, 1, 3, 3, 7), 0);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"flush3d", "endscene", "begin", "flush"}));
    EXPECT_EQ(work.Get(2, 2), 7u);
    // Without brightness the fill asks begin for the screen's own format (1); with brightness set
    // it asks for 0.
    EXPECT_EQ(rec.ownFormat, 1);
    SetDrawBrightnessRgb(GetDrawState(), 0x808080);  // brightened colours cannot stay in the screen format
    DrawBoxFilledSoft(1, 1, 3, 3, 7);
    EXPECT_EQ(rec.ownFormat, 0);
    rec.calls.clear();
    rec.beginResult = -1;
    EXPECT_EQ(DrawBoxFilledSoft(1, 1, 3, 3, 7), -1);
    // When begin fails, no flush follows and the fill returns -1.
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"flush3d", "endscene", "begin"}));
}

namespace {

TestImage* g_piece;
int g_pieceW, g_pieceH;

void FillGraphSeam() {
    SoftwareDrawSeam& s = GetSoftwareDrawSeam();
    // Every graph is faked as a single piece, handle 5, of size g_pieceW by g_pieceH.
    s.getGraphFirstPiece = [](const GraphRecord*, int* piece, int* w, int* h) {
        *piece = 5;
        *w = g_pieceW;
        *h = g_pieceH;
        return 0;
    };
    s.getPieceSource = [](int handle, PieceSource* out) {
        if (handle != 5) return -1;
        out->image = &g_piece->m;
        // The piece sits at the right edge of its image. A draw that reads from column 0 of the
        // image instead of the piece's x therefore gets other colours.
        out->x = g_piece->m.width - g_pieceW;
        out->y = 0;
        out->width = g_pieceW;
        out->height = g_pieceH;
        out->imageWidth = g_piece->m.width;
        out->imageHeight = g_piece->m.height;
        return 0;
    };
}

}  // namespace

TEST(SoftwareShapes, StretchedGraphSourceRectangles) {
    StateGuard guard;
    Recorder rec;
    g_rec = &rec;
    FillFakeSeam();
    FillGraphSeam();
    TestImage piece(1, 0, 0, 100, 10);
    g_piece = &piece;
    g_pieceW = 100;
    g_pieceH = 10;
    TestImage work(1, 0, 0, 640, 40);
    rec.target = &work.m;
    rec.source = &piece.m;
    ScreenFrameState& f = GetScreenFrameState();
    f = ScreenFrameState{};
    f.softwareRendering = 1;
    f.screenDepth = 16;
    SetArea(0, 0, 640, 40);
    int dummy = 0;
    // The fake seam never reads the record behind this pointer; only a null graph is refused, as
    // checked below.
    const GraphRecord* graph = reinterpret_cast<const GraphRecord*>(&dummy);
    struct Case {
        const char* name;
        int x1, x2;
        // Enlarged from 100 source columns to 200 screen columns, the 50 columns left of 0 are
        // cut, which is 25 source columns, so the source starts at 25. When mirrored, the cut
        // comes off the source's right end, leaving 0..75.
        int32_t sx1, sx2;
    } cases[] = {
        {"enlarged, clipped left", -50, 150, 25, 100},
        {"enlarged, clipped left, mirrored", 150, -50, 0, 75},
        {"shrunk to 70", 0, 70, 0, 100},
        {"shrunk to 70 mirrored", 70, 0, 0, 100},
        {"shrunk to 30", 0, 30, 0, 100},
    };
    for (const auto& c : cases) {
        rec.calls.clear();
        // The reset frame state has frontOutput 0, so these draws run in frame mode and begin
        // receives the source rectangle.
        EXPECT_EQ(DrawGraphStretchedSoft(c.x1, 0, c.x2, 10, graph, 0, 1, -1), 0) << c.name;
        EXPECT_EQ(rec.srcRect[0], c.sx1) << c.name;
        EXPECT_EQ(rec.srcRect[2], c.sx2) << c.name;
        EXPECT_GE(rec.srcRect[0], 0) << c.name;
        EXPECT_LE(rec.srcRect[2], 100) << c.name;
    }
    // Same size unmirrored: the unscaled graph draw; mirrored: stretched.
    rec.calls.clear();
    EXPECT_EQ(DrawGraphStretchedSoft(0, 0, 100, 10, graph, 0, 1, -1), 0);
    // The last seam call tells which route was taken: the unscaled graph draw here, or the flush
    // of a stretched frame draw below.
    EXPECT_EQ(rec.calls.back(), "unscaled");
    rec.calls.clear();
    EXPECT_EQ(DrawGraphStretchedSoft(100, 0, 0, 10, graph, 0, 1, -1), 0);
    EXPECT_EQ(rec.calls.back(), "flush");
    // Empty or outside: -1 in frame mode, 0 in direct mode.
    EXPECT_EQ(DrawGraphStretchedSoft(5, 0, 5, 10, graph, 0, 1, -1), -1);
    EXPECT_EQ(DrawGraphStretchedSoft(700, 0, 900, 10, graph, 0, 1, -1), -1);
    EXPECT_EQ(DrawGraphStretchedSoft(0, 0, 10, 10, nullptr, 0, 1, -1), -1);
    TestImage target(1, 0, 0, 64, 16);
    f.frontOutput = 1;
    f.drawTargetImage = &target.m;
    EXPECT_EQ(DrawGraphStretchedSoft(5, 0, 5, 10, graph, 0, 1, -1), 0);
    EXPECT_EQ(DrawGraphStretchedSoft(700, 0, 900, 10, graph, 0, 1, -1), 0);
}

TEST(SoftwareShapes, StretchedGraphDrawsAPieceFromItsOwnPixels) {
    StateGuard guard;
    Recorder rec;
    g_rec = &rec;
    FillFakeSeam();
    FillGraphSeam();
    TestImage image(1, 0, 0, 6, 1);
    for (int x = 0; x < 6; ++x) image.Set(x, 0, uint32_t(x + 1));
    g_piece = &image;  // the piece is the right half: columns 3..5
    g_pieceW = 3;
    g_pieceH = 1;
    TestImage target(1, 0, 0, 8, 2);
    ScreenFrameState& f = GetScreenFrameState();
    f = ScreenFrameState{};
    f.softwareRendering = 1;
    f.frontOutput = 1;
    f.screenDepth = 32;
    f.drawTargetImage = &target.m;
    SetArea(0, 0, 8, 2);
    int dummy = 0;
    EXPECT_EQ(DrawGraphStretchedSoft(0, 0, 6, 1, reinterpret_cast<const GraphRecord*>(&dummy), 0, 1, -1), 0);
    // Six screen columns from a three-column piece double each texel. Columns 0..1 show texel 3
    // (value 4) and columns 4..5 show texel 5 (value 6).
    EXPECT_EQ(target.Get(0, 0), 4u);
    EXPECT_EQ(target.Get(5, 0), 6u);
}

TEST(SoftwareShapes, MaskDrawingGoesToTheMaskImage) {
    StateGuard guard;
    // Static, so that the captureless getMaskMemImage lambda can reach this test's mask image.
    static TestImage* mask;
    TestImage maskImg(1, 0, 0, 16, 16), target(1, 0, 0, 16, 16), before(target);
    mask = &maskImg;
    GetSoftwareDrawSeam().getMaskMemImage = [] { return &mask->m; };
    FillGraphSeam();
    TestImage piece(1, 0, 0, 4, 4);
    // Every byte is 0x11, so each 32-bit texel reads 0x11111111 wherever the stretch samples.
    for (auto& b : piece.buf) b = 0x11;
    g_piece = &piece;
    g_pieceW = 4;
    g_pieceH = 4;
    ScreenFrameState& f = GetScreenFrameState();
    f = ScreenFrameState{};
    f.softwareRendering = 1;
    f.frontOutput = 1;
    f.screenDepth = 16;
    // maskDrawing sends both the box and the stretched graph to the mask image; the target's bytes
    // must stay equal to before.
    f.maskDrawing = 1;
    f.drawTargetImage = &target.m;
    SetArea(0, 0, 16, 16);
    int dummy = 0;
    EXPECT_EQ(DrawBoxFilledSoft(0, 0, 2, 2, 9), 0);
    // Stretches the 4x4 piece over 4..12 in both directions, which covers (11, 11).
    EXPECT_EQ(DrawGraphStretchedSoft(4, 4, 12, 12, reinterpret_cast<const GraphRecord*>(&dummy), 0, 1, -1), 0);
    EXPECT_EQ(maskImg.Get(1, 1), 9u);
    EXPECT_EQ(maskImg.Get(11, 11), 0x11111111u);
    EXPECT_EQ(target.buf, before.buf);
}
