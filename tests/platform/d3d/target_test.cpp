// Render targets and reading pixels back: drawing into a texture and drawing that texture,
// capturing rectangles by Lock, BltFast and Load, surfaces over a caller's memory, depth, and
// closing the context without losing pixels.
#include "d3d_fixture.h"
#include "gl_pin.h"

using namespace d3dtest;

namespace {

std::vector<uint32_t> Gradient(uint32_t w, uint32_t h) {
    std::vector<uint32_t> p(w * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) p[y * w + x] = 0xFF000000u | (x * 4) << 16 | (y * 4) << 8 | ((x + y) * 2);
    return p;
}

class TargetTest : public DeviceTest {
  protected:
    // Draws a 64 x 64 gradient over the whole of the current target.
    void DrawGradient() {
        d3d::Surface* tex = MakeTexture(64, 64, d3d::FormatX8R8G8B8(), Gradient(64, 64));
        SelectTexture();
        dev_->SetTexture(0, tex);
        // With corners half a pixel before 0 and past 63, texel (x, y) lands exactly on pixel (x,
        // y) of a 64 x 64 target.
        ASSERT_EQ(DrawTexQuad(-0.5f, -0.5f, 63.5f, 63.5f), d3d::kOk);
        dev_->SetTexture(0, nullptr);
        tex->Release();
    }
};

TEST_F(TargetTest, TextureDrawnIntoIsDrawnLikeAnyOther) {
    d3d::Surface* graph = nullptr;
    // The graph needs both caps: it is drawn into as a target and then sampled as a texture.
    ASSERT_EQ(d3d::Surface::Create({64, 64, d3d::FormatX8R8G8B8(), d3d::kCapsTexture | d3d::kCapsRenderTarget}, &graph),
              d3d::kOk);
    // The screen is filled black so that any pixel drawn there while the graph was the target
    // would show.
    Fill(target_, 0xFF000000);
    ASSERT_EQ(dev_->SetRenderTarget(graph, 0), d3d::kOk);
    DrawGradient();
    ASSERT_EQ(dev_->SetRenderTarget(target_, 0), d3d::kOk);
    // Nothing reached the screen while the graph was the target.
    for (uint32_t p : Pixels(target_)) ASSERT_EQ(p & 0xFFFFFF, 0u);
    SelectTexture();
    dev_->SetTexture(0, graph);
    ASSERT_EQ(DrawTexQuad(-0.5f, -0.5f, 63.5f, 63.5f), d3d::kOk);
    dev_->SetTexture(0, nullptr);
    const std::vector<uint32_t> want = Gradient(64, 64), got = Pixels(target_);
    for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(got[i] & 0xFFFFFF, want[i] & 0xFFFFFF) << i;
    // Clearing the graph with a colour fill reaches the next draw of it.
    ASSERT_EQ(graph->BltColorFill(nullptr, 0x00405060), d3d::kOk);
    dev_->SetTexture(0, graph);
    ASSERT_EQ(DrawTexQuad(-0.5f, -0.5f, 63.5f, 63.5f), d3d::kOk);
    dev_->SetTexture(0, nullptr);
    EXPECT_EQ(Pixels(target_)[100] & 0xFFFFFF, 0x405060u);
    graph->Release();
}

TEST_F(TargetTest, CapturesCopyTheDrawnRectangle) {
    DrawGradient();
    const std::vector<uint32_t> src = Gradient(64, 64);
    // The rectangle runs from (10, 20) to (42, 52), which is the 32 x 32 block the loops compare.
    const d3d::Rect r{10, 20, 42, 52};

    // Lock of a rectangle sees the drawn pixels, even write-only.
    d3d::LockedRect lr;
    ASSERT_EQ(target_->Lock(&r, &lr, d3d::kLockWait | d3d::kLockWriteOnly), d3d::kOk);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            uint32_t v;
            // Rows are pitch bytes apart, which may exceed 32 * 4; memcpy reads the pixel without
            // an aligned 32-bit load.
            std::memcpy(&v, lr.bits + y * lr.pitch + x * 4, 4);
            ASSERT_EQ(v & 0xFFFFFF, src[(y + 20) * 64 + x + 10] & 0xFFFFFF);
        }
    ASSERT_EQ(target_->Unlock(), d3d::kOk);

    // BltFast into textures of other formats converts; Load takes the same format only.
    struct Case {
        const char* name;
        d3d::PixelFormat f;
        bool viaLoad;
    } cases[] = {{"X8R8G8B8 by Load", d3d::FormatX8R8G8B8(), true},
                 {"R5G6B5 by BltFast", d3d::FormatR5G6B5(), false},
                 {"A4R4G4B4 by BltFast", d3d::FormatA4R4G4B4(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d3d::Surface* tex = nullptr;
        ASSERT_EQ(d3d::Surface::Create({32, 32, c.f, d3d::kCapsTexture}, &tex), d3d::kOk);
        if (c.viaLoad) {
            const int32_t at[2] = {0, 0};
            // Load copies the rectangle to (0, 0) of a texture of the same format.
            ASSERT_EQ(dev_->Load(tex, at, target_, &r, 0), d3d::kOk);
        } else {
            // A texture of another format is refused by Load with kErrWrongFormat, and BltFast
            // does the conversion instead.
            EXPECT_EQ(dev_->Load(tex, nullptr, target_, &r, 0), d3d::kErrWrongFormat);
            ASSERT_EQ(tex->BltFast(0, 0, target_, &r, d3d::kBltFastNoColorKey | d3d::kBltFastWait), d3d::kOk);
        }
        const std::vector<uint32_t> got = Pixels(tex);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // Each expected pixel is the source pixel run through the target format and back,
                // so the bits lost to 5-6-5 or 4-4-4-4 are expected exactly; all 32 bits are
                // compared, alpha included.
                const uint32_t want = d3d::DecodePixel(c.f, d3d::EncodePixel(c.f, src[(y + 20) * 64 + x + 10]));
                ASSERT_EQ(got[y * 32 + x], want) << x << "," << y;
            }
        tex->Release();
    }
    // Rectangles that leave either surface are refused.
    d3d::Surface* small = nullptr;
    ASSERT_EQ(d3d::Surface::Create({16, 16, d3d::FormatX8R8G8B8(), d3d::kCapsTexture}, &small), d3d::kOk);
    // r is 32 x 32, larger than the 16 x 16 destination, so it is refused.
    EXPECT_EQ(small->BltFast(0, 0, target_, &r, 0), d3d::kErrInvalidParams);
    const d3d::Rect outside{60, 60, 70, 70};
    // This rectangle reaches x and y 70 on the 64 x 64 target, so it leaves the source.
    EXPECT_EQ(small->BltFast(0, 0, target_, &outside, 0), d3d::kErrInvalidParams);
    small->Release();
}

TEST_F(TargetTest, BltFastWithSourceKeySkipsKeyedPixels) {
    // Magenta 0xFF00FF stores in 5-6-5 as 0xF81F, the key below; the low and high ends of the key
    // range are that one value.
    d3d::Surface* src = MakeTexture(4, 1, d3d::FormatR5G6B5(), {0xFFFF00FF, 0xFF00FF00, 0xFFFF00FF, 0xFF0000FF});
    const d3d::ColorKey key{0xF81F, 0xF81F};
    ASSERT_EQ(src->SetColorKey(d3d::kColorKeySrcBlt, &key), d3d::kOk);
    d3d::Surface* dst = MakeTexture(4, 1, d3d::FormatR5G6B5(), std::vector<uint32_t>(4, 0xFFFFFFFF));
    ASSERT_EQ(dst->BltFast(0, 0, src, nullptr, d3d::kBltFastSrcColorKey), d3d::kOk);
    // The keyed pixels leave the white destination as it was; the pure green and blue ones are
    // copied through unchanged.
    EXPECT_EQ(Pixels(dst), (std::vector<uint32_t>{0xFFFFFFFF, 0xFF00FF00, 0xFFFFFFFF, 0xFF0000FF}));
    ASSERT_EQ(dst->BltFast(0, 0, src, nullptr, d3d::kBltFastNoColorKey), d3d::kOk);
    EXPECT_EQ(Pixels(dst)[0], 0xFFFF00FFu);
    src->Release();
    dst->Release();
}

TEST_F(TargetTest, SurfaceOverCallersMemoryStaysInStep) {
    // A pitch of 32 pixels over a 24-wide surface leaves 8 unused pixels at the end of each row.
    std::vector<uint16_t> mem(32 * 16, 0x001F);  // blue in 565, pitch with 8 spare pixels per row
    d3d::Surface* screen = nullptr;
    ASSERT_EQ(d3d::Surface::CreateOver(mem.data(), 32 * 2, {24, 16, d3d::FormatR5G6B5(), d3d::kCapsRenderTarget}, &screen),
              d3d::kOk);
    ASSERT_EQ(dev_->SetRenderTarget(screen, 0), d3d::kOk);
    dev_->SetTextureStageState(0, d3d::kTssColorOp, d3d::kTopDisable);
    ASSERT_EQ(DrawColorQuad(0, 0, 4, 4, 0xFFFF0000), d3d::kOk);
    // SyncToCpu writes the drawn pixels back into mem, where (0, 0) now holds 5-6-5 red and (4, 0)
    // remains outside the 4 x 4 quad.
    ASSERT_EQ(screen->SyncToCpu(), d3d::kOk);
    EXPECT_EQ(mem[0], 0xF800);
    EXPECT_EQ(mem[4], 0x001F);
    EXPECT_EQ(mem[24], 0x001F);  // beyond the width: never written

    // The owner's own writes reach the next draw; an unsynced write keeps its rectangle.
    mem[10 * 32 + 10] = 0x07E0;
    // A null rectangle marks the whole of mem as changed, so the green pixel at (10, 10) must
    // survive the next draw and the sync.
    ASSERT_EQ(screen->NoteCpuWrite(nullptr), d3d::kOk);
    ASSERT_EQ(DrawColorQuad(20, 0, 24, 4, 0xFFFFFFFF), d3d::kOk);
    dev_->SetRenderState(d3d::kRsTextureFactor, 1);  // draws what is queued
    // This write comes after the queued draw; noting just its 1 x 1 rectangle keeps the sync below
    // from overwriting it.
    mem[12 * 32 + 12] = 0x07E0;
    const d3d::Rect one{12, 12, 13, 13};
    ASSERT_EQ(screen->NoteCpuWrite(&one), d3d::kOk);
    ASSERT_EQ(screen->SyncToCpu(), d3d::kOk);
    EXPECT_EQ(mem[10 * 32 + 10], 0x07E0);
    EXPECT_EQ(mem[12 * 32 + 12], 0x07E0);
    // (21, 0) is inside the second quad, so it comes back white, 0xFFFF.
    EXPECT_EQ(mem[0 * 32 + 21], 0xFFFF);
    EXPECT_EQ(mem[0], 0xF800);
    const d3d::Rect past{20, 0, 30, 4};
    // The rectangle reaches x 30 on a 24-wide surface, so it is refused.
    EXPECT_EQ(screen->NoteCpuWrite(&past), d3d::kErrInvalidParams);
    // The device's own target is restored before the surface over mem is released.
    dev_->SetRenderTarget(target_, 0);
    screen->Release();
}

TEST_F(TargetTest, DepthTestHidesFartherDrawsUntilFilled) {
    dev_->SetTextureStageState(0, d3d::kTssColorOp, d3d::kTopDisable);
    Fill(target_, 0xFF000000);
    dev_->SetRenderState(d3d::kRsZEnable, 1);
    dev_->SetRenderState(d3d::kRsZWriteEnable, 1);
    // With LessEqual, a box at 0.7 drawn where depth holds 0.5 fails the test and leaves the red
    // box visible.
    dev_->SetRenderState(d3d::kRsZFunc, d3d::kCmpLessEqual);
    auto box = [this](float z, uint32_t c) {
        const ColorVertex v[6] = {{0, 0, z, 1, c}, {8, 0, z, 1, c}, {0, 8, z, 1, c},
                                  {8, 8, z, 1, c}, {0, 8, z, 1, c}, {8, 0, z, 1, c}};
        return dev_->DrawPrimitive(d3d::kPtTriangleList, kFvfColor, v, 6, 0);
    };
    ASSERT_EQ(box(0.5f, 0xFFFF0000), d3d::kOk);
    ASSERT_EQ(box(0.7f, 0xFF00FF00), d3d::kOk);
    EXPECT_EQ(Pixels(target_)[0] & 0xFFFFFF, 0xFF0000u);
    // The depth is refilled with 0xFFFF everywhere; the next check shows that the same 0.7 draw
    // now passes.
    ASSERT_EQ(target_->BltDepthFill(nullptr, 0xFFFF), d3d::kOk);
    ASSERT_EQ(box(0.7f, 0xFF00FF00), d3d::kOk);
    EXPECT_EQ(Pixels(target_)[0] & 0xFFFFFF, 0x00FF00u);
    // Depth testing is turned off again after the test.
    dev_->SetRenderState(d3d::kRsZEnable, 0);
}

TEST_F(TargetTest, LocksAreExclusiveAndThereIsNoDeviceContext) {
    d3d::LockedRect lr;
    ASSERT_EQ(target_->Lock(nullptr, &lr, d3d::kLockWait), d3d::kOk);
    // A second lock of a locked surface is refused rather than waiting, even with kLockWait, and a
    // fill is refused the same way.
    EXPECT_EQ(target_->Lock(nullptr, &lr, d3d::kLockWait), d3d::kErrSurfaceBusy);
    EXPECT_EQ(target_->BltColorFill(nullptr, 0), d3d::kErrSurfaceBusy);
    ASSERT_EQ(target_->Unlock(), d3d::kOk);
    EXPECT_EQ(target_->Unlock(), d3d::kErrNotLocked);
    const d3d::Rect bad{10, 10, 5, 20};
    // A left edge of 10 past a right edge of 5 makes the rectangle invalid.
    EXPECT_EQ(target_->Lock(&bad, &lr, 0), d3d::kErrInvalidParams);
    // dc starts non-null so the check below proves that GetDC clears it on refusal.
    void* dc = &lr;
    EXPECT_EQ(target_->GetDC(&dc), d3d::kErrUnsupported);
    EXPECT_EQ(dc, nullptr);
}

TEST_F(TargetTest, ClosingTheContextKeepsEveryPixel) {
    DrawGradient();
    d3d::Surface* tex = MakeTexture(4, 4, d3d::FormatA4R4G4B4(), std::vector<uint32_t>(16, 0xFF88CC44));
    SelectTexture();
    dev_->SetTexture(0, tex);
    ASSERT_EQ(DrawTexQuad(39.5f, 39.5f, 43.5f, 43.5f), d3d::kOk);  // queued when the context closes
    PinGlLibraries();
    d3d::Close();
    EXPECT_FALSE(d3d::IsOpen());
    // Open is called again, with a null argument, after the context was closed.
    ASSERT_EQ(d3d::Open(nullptr), d3d::kOk);
    // The texture comes back from its CPU pixels, the target from its read-back.
    ASSERT_EQ(DrawTexQuad(49.5f, 49.5f, 53.5f, 53.5f), d3d::kOk);
    dev_->SetTexture(0, nullptr);
    const std::vector<uint32_t> px = Pixels(target_), grad = Gradient(64, 64);
    // (5, 5) comes from the gradient drawn before the close; (41, 41) lies in the quad queued at
    // the close, which covers pixels 40 to 43.
    EXPECT_EQ(px[5 * 64 + 5] & 0xFFFFFF, grad[5 * 64 + 5] & 0xFFFFFF);
    EXPECT_EQ(px[41 * 64 + 41] & 0xFFFFFF, 0x88CC44u);
    // 0x88CC44 survives the 4-4-4-4 texture, since each of its bytes repeats one nibble.
    EXPECT_EQ(px[51 * 64 + 51] & 0xFFFFFF, 0x88CC44u);
    tex->Release();
}

}  // namespace
