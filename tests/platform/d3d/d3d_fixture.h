// Shared helpers of the 3D device tests: a device on a fresh render target, textures made from
// A8R8G8B8 pictures, quads in the device's vertex formats, and read-back of the target.
#pragma once

#include "platform/d3d/d3d.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace d3dtest {

struct TexVertex {  // vertex format 0x144
    float x, y, z, rhw;
    uint32_t diffuse;
    float u, v;
};
struct ColorVertex {  // vertex format 0x44
    float x, y, z, rhw;
    uint32_t diffuse;
};
struct BlendVertex {  // vertex format 0x2C4
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u0, v0, u1, v1;
};
constexpr uint32_t kFvfColor = d3d::kFvfXyzRhw | d3d::kFvfDiffuse;
constexpr uint32_t kFvfTex = kFvfColor | d3d::kFvfTex1;
constexpr uint32_t kFvfBlend = kFvfColor | d3d::kFvfSpecular | d3d::kFvfTex2;

inline int Channel(uint32_t argb, int shift) { return int((argb >> shift) & 0xFF); }

// Largest per-channel difference of two ARGB values (alpha compared only when withAlpha).
inline int MaxDiff(uint32_t a, uint32_t b, bool withAlpha = false) {
    int m = 0;
    for (int s = 0; s < (withAlpha ? 32 : 24); s += 8) m = std::max(m, std::abs(Channel(a, s) - Channel(b, s)));
    return m;
}

class DeviceTest : public ::testing::Test {
  protected:
    d3d::Direct3D* d3d_ = nullptr;
    d3d::Device* dev_ = nullptr;
    d3d::Surface* target_ = nullptr;

    void SetUp() override {
        d3d::SetFailure(d3d::FailPoint::None);
        ASSERT_EQ(d3d::CreateDirect3D(&d3d_), d3d::kOk);
        target_ = MakeTarget(64, 64, d3d::FormatX8R8G8B8());
        ASSERT_NE(target_, nullptr);
        ASSERT_EQ(d3d_->CreateDevice(d3d::DeviceType::Hal, target_, &dev_), d3d::kOk);
        // As the library sets it up: no culling, so that mirrored quads show.
        ASSERT_EQ(dev_->SetRenderState(d3d::kRsCullMode, d3d::kCullNone), d3d::kOk);
    }
    void TearDown() override {
        if (dev_) dev_->Release();
        if (target_) target_->Release();
        if (d3d_) d3d_->Release();
    }

    static d3d::Surface* MakeTarget(uint32_t w, uint32_t h, const d3d::PixelFormat& f, uint32_t extraCaps = 0) {
        d3d::SurfaceDesc desc{w, h, f, d3d::kCapsRenderTarget | extraCaps};
        d3d::Surface* s = nullptr;
        EXPECT_EQ(d3d::Surface::Create(desc, &s), d3d::kOk);
        return s;
    }

    // A texture of the given format filled from A8R8G8B8 pixels (row-major, w x h).
    static d3d::Surface* MakeTexture(uint32_t w, uint32_t h, const d3d::PixelFormat& f,
                                     const std::vector<uint32_t>& argb) {
        d3d::SurfaceDesc desc{w, h, f, d3d::kCapsTexture};
        d3d::Surface* s = nullptr;
        EXPECT_EQ(d3d::Surface::Create(desc, &s), d3d::kOk);
        if (!s) return nullptr;
        d3d::LockedRect lr;
        EXPECT_EQ(s->Lock(nullptr, &lr, d3d::kLockWait | d3d::kLockWriteOnly), d3d::kOk);
        const uint32_t bpp = f.bitCount / 8;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const uint32_t raw = d3d::EncodePixel(f, argb[y * w + x]);
                std::memcpy(lr.bits + y * lr.pitch + x * bpp, &raw, bpp);
            }
        EXPECT_EQ(s->Unlock(), d3d::kOk);
        return s;
    }

    // Fills a surface with one A8R8G8B8 colour through Lock.
    static void Fill(d3d::Surface* s, uint32_t argb) {
        ASSERT_EQ(s->BltColorFill(nullptr, d3d::EncodePixel(s->Format(), argb)), d3d::kOk);
    }

    // The surface's pixels as A8R8G8B8 words.
    static std::vector<uint32_t> Pixels(d3d::Surface* s) {
        d3d::LockedRect lr;
        std::vector<uint32_t> out;
        EXPECT_EQ(s->Lock(nullptr, &lr, d3d::kLockWait | d3d::kLockReadOnly), d3d::kOk);
        const uint32_t bpp = s->Format().bitCount / 8;
        for (uint32_t y = 0; y < s->Height(); ++y)
            for (uint32_t x = 0; x < s->Width(); ++x) {
                uint32_t raw = 0;
                std::memcpy(&raw, lr.bits + y * lr.pitch + x * bpp, bpp);
                out.push_back(d3d::DecodePixel(s->Format(), raw));
            }
        EXPECT_EQ(s->Unlock(), d3d::kOk);
        return out;
    }

    // Stage 0 shows the texture as it is: colour and alpha from the texture.
    void SelectTexture() {
        dev_->SetTextureStageState(0, d3d::kTssColorOp, d3d::kTopSelectArg1);
        dev_->SetTextureStageState(0, d3d::kTssColorArg1, d3d::kTaTexture);
        dev_->SetTextureStageState(0, d3d::kTssAlphaOp, d3d::kTopSelectArg1);
        dev_->SetTextureStageState(0, d3d::kTssAlphaArg1, d3d::kTaTexture);
    }

    // A textured quad as two triangles (TL, TR, BL, BR, BL, TR) with corners in device pixels.
    int DrawTexQuad(float x1, float y1, float x2, float y2, uint32_t diffuse = 0xFFFFFFFF, float u1 = 0,
                    float v1 = 0, float u2 = 1, float v2 = 1) {
        const TexVertex tl{x1, y1, 0, 1, diffuse, u1, v1}, tr{x2, y1, 0, 1, diffuse, u2, v1};
        const TexVertex bl{x1, y2, 0, 1, diffuse, u1, v2}, br{x2, y2, 0, 1, diffuse, u2, v2};
        const TexVertex v[6] = {tl, tr, bl, br, bl, tr};
        return dev_->DrawPrimitive(d3d::kPtTriangleList, kFvfTex, v, 6, 0);
    }

    // An untextured quad with the same vertex order.
    int DrawColorQuad(float x1, float y1, float x2, float y2, uint32_t diffuse) {
        const ColorVertex tl{x1, y1, 0, 1, diffuse}, tr{x2, y1, 0, 1, diffuse};
        const ColorVertex bl{x1, y2, 0, 1, diffuse}, br{x2, y2, 0, 1, diffuse};
        const ColorVertex v[6] = {tl, tr, bl, br, bl, tr};
        return dev_->DrawPrimitive(d3d::kPtTriangleList, kFvfColor, v, 6, 0);
    }
};

}  // namespace d3dtest
