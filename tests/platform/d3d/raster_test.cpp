// Coverage and texel mapping of the 3D device: pixel centres on whole numbers, point-sampled
// sprites reproduced exactly, boxes covering [x1, x2) x [y1, y2), flat colours from the first
// vertex, the viewport as a clip, line lists and indexed strips.
#include "d3d_fixture.h"

#include <cmath>

using namespace d3dtest;

namespace {

// A picture whose every texel differs from its neighbours.
std::vector<uint32_t> Pattern(uint32_t w, uint32_t h) {
    // Each texel packs x * 16 + 3 into red, y * 16 + 5 into green and (x ^ y) * 8 into blue; for
    // 16 x 8 none of these passes 255, so texel (2, 1) is 0xFF231518 and no two texels are equal.
    std::vector<uint32_t> p(w * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) p[y * w + x] = 0xFF000000u | (x * 16 + 3) << 16 | (y * 16 + 5) << 8 | ((x ^ y) * 8);
    return p;
}

// Every test fills the target with this first, so a pixel left untouched can be told from one
// drawn.
constexpr uint32_t kBack = 0xFF102030;

class RasterTest : public DeviceTest {};

TEST_F(RasterTest, PointSampledSpritesLandOnExactPixels) {
    const std::vector<uint32_t> pic = Pattern(16, 8);
    d3d::Surface* tex = MakeTexture(16, 8, d3d::FormatA8R8G8B8(), pic);
    ASSERT_NE(tex, nullptr);
    struct Case {
        const char* name;
        int x, y;    // where the sprite's top-left texel lands
        int sx, sy;  // integer scale, negative = mirrored
    } cases[] = {
        {"inside", 10, 20, 1, 1},
        {"partly left and above", -5, -3, 1, 1},
        {"partly right and below", 55, 60, 1, 1},
        {"stretched twice", 3, 4, 2, 2},
        {"stretched three times wide", 0, 30, 3, 1},
        {"mirrored", 20, 40, -1, 1},
        {"flipped", 30, 10, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fill(target_, kBack);
        SelectTexture();
        ASSERT_EQ(dev_->SetTexture(0, tex), d3d::kOk);
        // w and h are the sprite's size on screen in pixels, so the "stretched three times wide"
        // case covers 48 x 8.
        const float w = 16.0f * float(std::abs(c.sx)), h = 8.0f * float(std::abs(c.sy));
        // The library's rule: a sprite at (x, y) has its corners at x - 0.5, y - 0.5.
        float x1 = float(c.x) - 0.5f, y1 = float(c.y) - 0.5f, x2 = x1 + w, y2 = y1 + h;
        // A negative scale is drawn by swapping that axis's corners, so the texture runs backwards
        // while the quad still covers the same pixels.
        if (c.sx < 0) std::swap(x1, x2);
        if (c.sy < 0) std::swap(y1, y2);
        ASSERT_EQ(DrawTexQuad(x1, y1, x2, y2), d3d::kOk);
        const std::vector<uint32_t> px = Pixels(target_);
        int wrong = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                // The expected image is rebuilt per pixel from its offset to the sprite's
                // top-left; offsets left of or above the target, as in the "partly left and above"
                // case, are never visited.
                const int dx = x - c.x, dy = y - c.y;
                uint32_t want = kBack;
                if (dx >= 0 && dy >= 0 && dx < int(w) && dy < int(h)) {
                    // Dividing by the scale repeats each texel: at scale 2, offsets 0 and 1 both
                    // take texel 0 and offset 5 takes texel 2.
                    int tx = dx / std::abs(c.sx), ty = dy / std::abs(c.sy);
                    // Mirroring counts texels from the far edge: offset 0 of the 16-wide mirrored
                    // sprite takes texel 15, offset 15 takes texel 0.
                    if (c.sx < 0) tx = 15 - tx;
                    if (c.sy < 0) ty = 7 - ty;
                    want = pic[ty * 16 + tx];
                }
                // Only the first three mismatches are printed, so a shifted sprite does not flood
                // the log; wrong still counts every one for the check below.
                if (px[y * 64 + x] != want && ++wrong < 4)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << px[y * 64 + x] << " not " << want;
            }
        EXPECT_EQ(wrong, 0);
    }
    // The texture is unbound before its last reference is released.
    dev_->SetTexture(0, nullptr);
    tex->Release();
}

TEST_F(RasterTest, BoxesAtIntegerCornersCoverHalfOpenRectangles) {
    struct Case {
        int x1, y1, x2, y2;
    } cases[] = {{0, 0, 64, 64}, {5, 7, 6, 8}, {10, 3, 40, 9}, {-4, -4, 3, 2}, {60, 61, 70, 70}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2);
        Fill(target_, kBack);
        // Stage 0 is turned off so the box shows the vertex colour alone.
        dev_->SetTextureStageState(0, d3d::kTssColorOp, d3d::kTopDisable);
        ASSERT_EQ(DrawColorQuad(float(c.x1), float(c.y1), float(c.x2), float(c.y2), 0xFFFF8040), d3d::kOk);
        const std::vector<uint32_t> px = Pixels(target_);
        int wrong = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const bool in = x >= c.x1 && x < c.x2 && y >= c.y1 && y < c.y2;
                // Alpha is masked off; wrong counts every pixel whose RGB differs, whether inside
                // the box or not.
                wrong += (px[y * 64 + x] & 0xFFFFFF) != (in ? 0xFF8040u : kBack & 0xFFFFFF);
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(RasterTest, FlatShadingTakesEachTrianglesFirstVertex) {
    Fill(target_, kBack);
    dev_->SetTextureStageState(0, d3d::kTssColorOp, d3d::kTopDisable);
    ASSERT_EQ(dev_->SetRenderState(d3d::kRsShadeMode, d3d::kShadeFlat), d3d::kOk);
    // Only the leading vertex of each triangle carries the wanted colour, as the library writes them.
    const ColorVertex v[6] = {{0, 0, 0, 1, 0xFF80FFFF},   {32, 0, 0, 1, 0xFF000000}, {0, 32, 0, 1, 0xFFFF0000},
                              {32, 32, 0, 1, 0xFF80FFFF}, {0, 32, 0, 1, 0xFF00FF00}, {32, 0, 0, 1, 0xFF0000FF}};
    // The two triangles together cover the top-left 32 x 32 square and both lead with 0xFF80FFFF,
    // while their other vertices differ, so any blend of vertex colours would show below.
    ASSERT_EQ(dev_->DrawPrimitive(d3d::kPtTriangleList, kFvfColor, v, 6, 0), d3d::kOk);
    const std::vector<uint32_t> px = Pixels(target_);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(px[y * 64 + x] & 0xFFFFFF, 0x80FFFFu) << x << "," << y;

    // Gouraud shading interpolates: the middle of an edge lies between its two colours.
    Fill(target_, kBack);
    // The left edge is black and the right edge red, so red should rise with x: at x = 32 of 64 it
    // is near half, 128 within 3, and at x = 2 it stays under 16.
    ASSERT_EQ(dev_->SetRenderState(d3d::kRsShadeMode, d3d::kShadeGouraud), d3d::kOk);
    const ColorVertex g[6] = {{0, 0, 0, 1, 0xFF000000},  {64, 0, 0, 1, 0xFFFF0000}, {0, 64, 0, 1, 0xFF000000},
                              {64, 64, 0, 1, 0xFFFF0000}, {0, 64, 0, 1, 0xFF000000}, {64, 0, 0, 1, 0xFFFF0000}};
    ASSERT_EQ(dev_->DrawPrimitive(d3d::kPtTriangleList, kFvfColor, g, 6, 0), d3d::kOk);
    const std::vector<uint32_t> gp = Pixels(target_);
    EXPECT_NEAR(Channel(gp[10 * 64 + 32], 16), 128, 3);
    EXPECT_LT(Channel(gp[10 * 64 + 2], 16), 16);
}

TEST_F(RasterTest, ViewportClipsAbsolutePositions) {
    Fill(target_, kBack);
    dev_->SetTextureStageState(0, d3d::kTssColorOp, d3d::kTopDisable);
    // The viewport starts at (8, 16) and is 20 x 10, so a quad over the whole target may only
    // colour x 8 to 27 and y 16 to 25.
    ASSERT_EQ(dev_->SetViewport(d3d::Viewport{8, 16, 20, 10, 0.0f, 1.0f}), d3d::kOk);
    ASSERT_EQ(DrawColorQuad(0, 0, 64, 64, 0xFFFFFFFF), d3d::kOk);
    const std::vector<uint32_t> px = Pixels(target_);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool in = x >= 8 && x < 28 && y >= 16 && y < 26;
            ASSERT_EQ(px[y * 64 + x] & 0xFFFFFF, in ? 0xFFFFFFu : kBack & 0xFFFFFF) << x << "," << y;
        }
    // A zero width is refused, not taken as an empty clip.
    EXPECT_EQ(dev_->SetViewport(d3d::Viewport{0, 0, 0, 10, 0.0f, 1.0f}), d3d::kErrInvalidParams);
}

// The library's box frame: four line-list segments whose ends stop short of, or pass, a pixel.
std::vector<ColorVertex> Frame(int x1, int y1, int x2, int y2, uint32_t c) {
    // X2 and Y2 are the last pixel column and row inside the box: for (10, 10)-(15, 13) they are
    // 14 and 12. The segments run top, right, bottom, left; their ends are pulled in by 0.1,
    // pushed out by 0.9 or moved down a row so that corners are shared by no two segments.
    const float X1 = float(x1), Y1 = float(y1), X2 = float(x2 - 1), Y2 = float(y2 - 1);
    return {{X1, Y1, 0, 1, c},        {X2 - 0.1f, Y1, 0, 1, c}, {X2, Y1, 0, 1, c},        {X2, Y2 - 0.1f, 0, 1, c},
            {X1, Y2, 0, 1, c},        {X2 + 0.9f, Y2, 0, 1, c}, {X1, Y1 + 1.0f, 0, 1, c}, {X1, Y2 - 0.1f, 0, 1, c}};
}

TEST_F(RasterTest, LineListFrameCoversEachBorderPixelOnce) {
    struct Case {
        int x1, y1, x2, y2;
    } cases[] = {{10, 10, 15, 13}, {20, 20, 22, 22}, {3, 30, 40, 50}};
    dev_->SetTextureStageState(0, d3d::kTssColorOp, d3d::kTopDisable);
    dev_->SetRenderState(d3d::kRsShadeMode, d3d::kShadeFlat);
    // Additive blending shows a pixel drawn twice as 20 instead of 10.
    dev_->SetRenderState(d3d::kRsAlphaBlendEnable, 1);
    dev_->SetRenderState(d3d::kRsSrcBlend, d3d::kBlendOne);
    dev_->SetRenderState(d3d::kRsDestBlend, d3d::kBlendOne);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2);
        Fill(target_, 0xFF000000);
        // 0x0A gives 10 in each channel, so one hit reads 10 and two read 20.
        const std::vector<ColorVertex> v = Frame(c.x1, c.y1, c.x2, c.y2, 0xFF0A0A0A);
        ASSERT_EQ(dev_->DrawPrimitive(d3d::kPtLineList, kFvfColor, v.data(), 8, 0), d3d::kOk);
        const std::vector<uint32_t> px = Pixels(target_);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const bool inside = x >= c.x1 && x < c.x2 && y >= c.y1 && y < c.y2;
                const bool border = inside && (x == c.x1 || x == c.x2 - 1 || y == c.y1 || y == c.y2 - 1);
                // Only the blue channel is checked: border pixels must read exactly 10, and the
                // box's inside and everything outside must stay 0.
                ASSERT_EQ(Channel(px[y * 64 + x], 0), border ? 10 : 0) << x << "," << y;
            }
    }
}

TEST_F(RasterTest, IndexedStripGridCoversItsRectangle) {
    // An 8 x 8 vertex grid over (4, 4)-(60, 60), joined row pair by row pair with repeated indices.
    const uint32_t cols = 8, rows = 8;
    // Vertices lie 8 pixels apart, from 4 to 60 on each axis, so the grid spans the 56 x 56 square
    // checked below.
    std::vector<TexVertex> grid;
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < cols; ++c)
            grid.push_back({4.0f + 8.0f * float(c), 4.0f + 8.0f * float(r), 0, 1, 0xFF40C0FF, 0, 0});
    std::vector<uint16_t> idx;
    for (uint32_t r = 0; r + 1 < rows; ++r) {
        // Repeating the first vertex of the new row pair after the last vertex of the previous one
        // adds zero-area triangles that join the pairs into one strip. For 8 x 8 this gives 7 * 16
        // + 6 + 6 = 124 indices.
        if (r) idx.push_back(uint16_t(r * cols));  // degenerate join
        for (uint32_t c = 0; c < cols; ++c) {
            idx.push_back(uint16_t(r * cols + c));
            idx.push_back(uint16_t((r + 1) * cols + c));
        }
        // The last vertex of the lower row is repeated after every pair but the final one; the
        // final pair needs no join.
        if (r + 2 < rows) idx.push_back(uint16_t((r + 1) * cols + cols - 1));
    }
    Fill(target_, kBack);
    dev_->SetTextureStageState(0, d3d::kTssColorOp, d3d::kTopDisable);
    ASSERT_EQ(dev_->DrawIndexedPrimitive(d3d::kPtTriangleStrip, kFvfTex, grid.data(), uint32_t(grid.size()),
                                         idx.data(), uint32_t(idx.size()), 0),
              d3d::kOk);
    const std::vector<uint32_t> px = Pixels(target_);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool in = x >= 4 && x < 60 && y >= 4 && y < 60;
            ASSERT_EQ(px[y * 64 + x] & 0xFFFFFF, in ? 0x40C0FFu : kBack & 0xFFFFFF) << x << "," << y;
        }
    // An index past the vertices is refused and draws nothing.
    const uint16_t bad[3] = {0, 1, 64};
    EXPECT_EQ(dev_->DrawIndexedPrimitive(d3d::kPtTriangleStrip, kFvfTex, grid.data(), uint32_t(grid.size()), bad, 3, 0),
              d3d::kErrInvalidParams);
}

TEST_F(RasterTest, CounterClockwiseCullingDropsOnlyThatWinding) {
    dev_->SetTextureStageState(0, d3d::kTssColorOp, d3d::kTopDisable);
    ASSERT_EQ(dev_->SetRenderState(d3d::kRsCullMode, d3d::kCullCcw), d3d::kOk);
    Fill(target_, kBack);
    // On a y-down screen (0,0) -> (32,0) -> (0,32) runs clockwise; the reverse order does not.
    const ColorVertex cw[3] = {{0, 0, 0, 1, 0xFFFFFFFF}, {32, 0, 0, 1, 0xFFFFFFFF}, {0, 32, 0, 1, 0xFFFFFFFF}};
    const ColorVertex ccw[3] = {{40, 0, 0, 1, 0xFFFFFFFF}, {40, 32, 0, 1, 0xFFFFFFFF}, {63, 0, 0, 1, 0xFFFFFFFF}};
    // The results of these draws go unchecked; only the pixels are checked below.
    dev_->DrawPrimitive(d3d::kPtTriangleList, kFvfColor, cw, 3, 0);
    dev_->DrawPrimitive(d3d::kPtTriangleList, kFvfColor, ccw, 3, 0);
    // Lines are never culled, whichever way they run.
    const ColorVertex lines[4] = {{50, 50, 0, 1, 0xFFFFFFFF}, {50, 40, 0, 1, 0xFFFFFFFF},
                                  {60, 45, 0, 1, 0xFFFFFFFF}, {52, 45, 0, 1, 0xFFFFFFFF}};
    dev_->DrawPrimitive(d3d::kPtLineList, kFvfColor, lines, 4, 0);
    const std::vector<uint32_t> px = Pixels(target_);
    // (4, 4) lies inside the clockwise triangle, so it must be drawn.
    EXPECT_EQ(px[4 * 64 + 4] & 0xFFFFFF, 0xFFFFFFu);
    // (44, 4) lies inside the counter-clockwise triangle, which culling must drop, so it keeps the
    // background.
    EXPECT_EQ(px[4 * 64 + 44] & 0xFFFFFF, kBack & 0xFFFFFF);
    // (50, 45) is on the upward vertical line and (55, 45) on the leftward horizontal one; both
    // must be drawn.
    EXPECT_EQ(px[45 * 64 + 50] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(px[45 * 64 + 55] & 0xFFFFFF, 0xFFFFFFu);
}

}  // namespace
