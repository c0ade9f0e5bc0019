// Pixel formats of the 3D device: conversion to and from A8R8G8B8, texture uploads in every
// offered format, and render targets that keep the pixels the GPU did not touch.
#include "d3d_fixture.h"

#include <random>

using namespace d3dtest;

namespace {

// A label for failure messages, paired with its format.
struct Fmt {
    const char* name;
    d3d::PixelFormat f;
};
// The five texture formats checked below. X1R5G5B5 appears only as a render target in the last
// test.
const Fmt kTextureFormats[] = {{"R5G6B5", d3d::FormatR5G6B5()},
                               {"A1R5G5B5", d3d::FormatA1R5G5B5()},
                               {"A4R4G4B4", d3d::FormatA4R4G4B4()},
                               {"X8R8G8B8", d3d::FormatX8R8G8B8()},
                               {"A8R8G8B8", d3d::FormatA8R8G8B8()}};

// Narrowing rounds to nearest over the channel's range. For R5G6B5 and 0xFF123456: red 18·31/255 =
// 2.19 → 2, green 52·63/255 = 12.85 → 13, blue 86·31/255 = 10.45 → 10, so 2<<11 | 13<<5 | 10 =
// 0x11AA. Widening repeats the top bits: red 2 → (2<<3)|(2>>2) = 0x10.
TEST(PixelFormat, ConversionWidensByReplicationAndNarrowsByRounding) {
    struct Case {
        d3d::PixelFormat f;
        uint32_t argb, raw, back;
    } cases[] = {
        {d3d::FormatR5G6B5(), 0xFF123456, 0x11AA, 0xFF103452},
        {d3d::FormatR5G6B5(), 0x00FFFFFF, 0xFFFF, 0xFFFFFFFF},  // no alpha: reads as 255
        {d3d::FormatA1R5G5B5(), 0x7FFF0000, 0x7C00, 0x00FF0000},
        {d3d::FormatA1R5G5B5(), 0x80000000, 0x8000, 0xFF000000},
        {d3d::FormatA4R4G4B4(), 0x88442211, 0x8421, 0x88442211},
        {d3d::FormatA4R4G4B4(), 0x07F8F9FF, 0x0FFF, 0x00FFFFFF},
        {d3d::FormatX8R8G8B8(), 0x12345678, 0x00345678, 0xFF345678},
        {d3d::FormatA8R8G8B8(), 0x12345678, 0x12345678, 0x12345678},
    };
    // Each case checks both directions, and back is the decoded raw value, not the original argb.
    for (const Case& c : cases) {
        EXPECT_EQ(d3d::EncodePixel(c.f, c.argb), c.raw) << std::hex << c.argb;
        EXPECT_EQ(d3d::DecodePixel(c.f, c.raw), c.back) << std::hex << c.raw;
    }
    // Every 16-bit value survives decoding and encoding again.
    for (const Fmt& f : kTextureFormats) {
        // Only the 16-bit formats are checked. Their 65536 values can all be tried, unlike the
        // 32-bit ones.
        if (f.f.bitCount != 16) continue;
        // Bits outside the four masks are not expected to survive, so the comparison keeps only
        // the used bits.
        const uint32_t used = f.f.rMask | f.f.gMask | f.f.bMask | f.f.aMask;
        for (uint32_t raw = 0; raw < 0x10000; ++raw)
            ASSERT_EQ(d3d::EncodePixel(f.f, d3d::DecodePixel(f.f, raw)), raw & used) << f.name << " " << raw;
    }
}

class FormatTest : public DeviceTest {};

TEST_F(FormatTest, TextureUploadsRoundTripInEveryFormat) {
    // An A8R8G8B8 target holds every decoded texel without loss, alpha included, so results must
    // match exactly.
    d3d::Surface* out = MakeTarget(16, 16, d3d::FormatA8R8G8B8());
    ASSERT_EQ(dev_->SetRenderTarget(out, 0), d3d::kOk);
    SelectTexture();
    // A fixed seed makes a failing texel repeat from run to run.
    std::mt19937 rng(7);
    for (const Fmt& f : kTextureFormats) {
        SCOPED_TRACE(f.name);
        d3d::Surface* tex = nullptr;
        ASSERT_EQ(d3d::Surface::Create({16, 16, f.f, d3d::kCapsTexture}, &tex), d3d::kOk);
        d3d::LockedRect lr;
        std::vector<uint32_t> raw(256);
        ASSERT_EQ(tex->Lock(nullptr, &lr, d3d::kLockWait | d3d::kLockWriteOnly), d3d::kOk);
        const uint32_t bpp = f.f.bitCount / 8;
        for (uint32_t i = 0; i < 256; ++i) {
            // The raw words are random, bits outside the masks too. Two-byte formats keep only the
            // low 16 bits.
            raw[i] = rng() & (bpp == 2 ? 0xFFFFu : 0xFFFFFFFFu);
            std::memcpy(lr.bits + (i / 16) * lr.pitch + (i % 16) * bpp, &raw[i], bpp);
        }
        ASSERT_EQ(tex->Unlock(), d3d::kOk);
        ASSERT_EQ(dev_->SetTexture(0, tex), d3d::kOk);
        // Corners at -0.5 and 15.5 put each pixel on one texel's centre, u = (x + 0.5)/16, so
        // pixel i shows texel i decoded.
        ASSERT_EQ(DrawTexQuad(-0.5f, -0.5f, 15.5f, 15.5f), d3d::kOk);
        const std::vector<uint32_t> px = Pixels(out);
        for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(px[i], d3d::DecodePixel(f.f, raw[i])) << "texel " << i;

        // Later locks send only what they changed: one row; two cells far apart; more separate
        // cells than are kept apart (their bounding rectangle goes up).
        std::vector<std::vector<d3d::Rect>> writes = {{{0, 3, 16, 4}}, {{1, 1, 3, 2}, {12, 13, 15, 15}}, {}};
        // The cell is (7i mod 16, 5i mod 16), and i and i + 16 give the same cell (i = 1 and i =
        // 17 both give (7, 5)). So the 70 locks touch 16 distinct texels, most of them several
        // times.
        for (int32_t i = 0; i < 70; ++i) writes[2].push_back({i * 7 % 16, i * 5 % 16, i * 7 % 16 + 1, i * 5 % 16 + 1});
        // This marking builds up across the three groups, because texels zeroed earlier stay zero
        // in the texture.
        std::vector<bool> zeroed(256, false);
        for (const std::vector<d3d::Rect>& rects : writes) {
            for (const d3d::Rect& r : rects) {
                // A locked rectangle's bits start at its top-left corner, so the writes at 398 are
                // offset by r.left and r.top.
                ASSERT_EQ(tex->Lock(&r, &lr, d3d::kLockWait), d3d::kOk);
                const uint32_t zero = 0;
                for (int32_t y = r.top; y < r.bottom; ++y)
                    for (int32_t x = r.left; x < r.right; ++x) {
                        std::memcpy(lr.bits + (y - r.top) * lr.pitch + (x - r.left) * int32_t(bpp), &zero, bpp);
                        zeroed[size_t(y * 16 + x)] = true;
                    }
                ASSERT_EQ(tex->Unlock(), d3d::kOk);
            }
            // The texture is redrawn after each group, so each group's partial uploads are checked
            // on their own.
            ASSERT_EQ(DrawTexQuad(-0.5f, -0.5f, 15.5f, 15.5f), d3d::kOk);
            const std::vector<uint32_t> px2 = Pixels(out);
            for (uint32_t i = 0; i < 256; ++i)
                ASSERT_EQ(px2[i], d3d::DecodePixel(f.f, zeroed[i] ? 0 : raw[i])) << "texel " << i << " after "
                                                                                  << rects.size() << " writes";
        }
        // The texture is unbound before its last Release.
        dev_->SetTexture(0, nullptr);
        tex->Release();
    }
    // target_ is bound again before out is released, so the device holds no released surface.
    dev_->SetRenderTarget(target_, 0);
    out->Release();
}

TEST_F(FormatTest, RenderTargetsKeepUntouchedPixelsAndQuantiseDrawnOnes) {
    struct Case {
        const char* name;
        d3d::PixelFormat f;
    } cases[] = {{"R5G6B5", d3d::FormatR5G6B5()}, {"X1R5G5B5", d3d::FormatX1R5G5B5()},
                 {"X8R8G8B8", d3d::FormatX8R8G8B8()}, {"A8R8G8B8", d3d::FormatA8R8G8B8()}};
    std::mt19937 rng(11);
    dev_->SetTextureStageState(0, d3d::kTssColorOp, d3d::kTopDisable);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 32 × 8 = 256 pixels. Pixel i is at row i/32, column i%32.
        d3d::Surface* t = MakeTarget(32, 8, c.f);
        const uint32_t bpp = c.f.bitCount / 8;
        std::vector<uint32_t> raw(256);
        d3d::LockedRect lr;
        ASSERT_EQ(t->Lock(nullptr, &lr, d3d::kLockWait), d3d::kOk);
        for (uint32_t i = 0; i < 256; ++i) {
            raw[i] = rng() & (bpp == 2 ? 0xFFFFu : 0xFFFFFFFFu);  // spare bits too: they must stay
            std::memcpy(lr.bits + (i / 32) * lr.pitch + (i % 32) * bpp, &raw[i], bpp);
        }
        ASSERT_EQ(t->Unlock(), d3d::kOk);
        ASSERT_EQ(dev_->SetRenderTarget(t, 0), d3d::kOk);
        // The 2 × 2 quad covers pixels 0, 1, 32 and 33. That is the drawn test at 443.
        ASSERT_EQ(DrawColorQuad(0, 0, 2, 2, 0xFF123456), d3d::kOk);
        ASSERT_EQ(t->Lock(nullptr, &lr, d3d::kLockWait | d3d::kLockReadOnly), d3d::kOk);
        const uint32_t used = c.f.rMask | c.f.gMask | c.f.bMask | c.f.aMask;
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t got = 0;
            std::memcpy(&got, lr.bits + (i / 32) * lr.pitch + (i % 32) * bpp, bpp);
            const bool drawn = i % 32 < 2 && i / 32 < 2;
            // A drawn pixel must hold the encoded colour plus raw's bits outside the masks,
            // limited to 16 bits for two-byte formats. Where the masks cover every bit, as in
            // A8R8G8B8, this is the plain encoding.
            const uint32_t want = drawn ? (d3d::EncodePixel(c.f, 0xFF123456) | (raw[i] & ~used & (bpp == 2 ? 0xFFFFu : ~0u)))
                                        : raw[i];
            ASSERT_EQ(got, want) << "pixel " << i;
        }
        ASSERT_EQ(t->Unlock(), d3d::kOk);
        // target_ is bound again before t is released.
        dev_->SetRenderTarget(target_, 0);
        t->Release();
    }
}

}  // namespace
