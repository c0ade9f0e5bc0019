// The interface object and the device: what enumeration offers, the failure switch, refusal of
// bad input, the call log, and the queueing of same-state draws into one GL draw.
#include "d3d_fixture.h"

using namespace d3dtest;

namespace {

// Collects what the enumeration callbacks report. The device callback fills devices, type and
// desc, and the format callback fills formats, so each enumeration below gets its own instance to
// keep results apart.
struct Found {
    int devices = 0;
    d3d::DeviceType type{};
    d3d::DeviceDesc desc;
    std::vector<d3d::PixelFormat> formats;
};

// Counts every call and keeps only the last type and description. Returning 1 lets enumeration go
// on, so a second device would show as a count of 2.
int OnDevice(const char*, const char*, const d3d::DeviceDesc* desc, d3d::DeviceType type, void* ctx) {
    auto* f = static_cast<Found*>(ctx);
    ++f->devices;
    f->type = type;
    f->desc = *desc;
    return 1;
}
// Keeps a copy of each format in the order it is offered and returns 1, so enumeration is not cut
// short.
int OnFormat(const d3d::PixelFormat* pf, void* ctx) {
    static_cast<Found*>(ctx)->formats.push_back(*pf);
    return 1;
}

class EnumerationTest : public DeviceTest {};

TEST_F(EnumerationTest, OffersOneFixedDeviceZFormatAndFiveTextureFormats) {
    Found f;
    ASSERT_EQ(d3d_->EnumDevices(OnDevice, &f), d3d::kOk);
    ASSERT_EQ(f.devices, 1);
    EXPECT_EQ(f.type, d3d::DeviceType::Hal);
    // The two depth flags are ORed, so the equality demands both 16 and 32 and no other flag.
    EXPECT_EQ(f.desc.renderBitDepth, uint32_t(d3d::kBitDepth16 | d3d::kBitDepth32));
    EXPECT_EQ(f.desc.minTextureWidth, 1u);
    EXPECT_EQ(f.desc.minTextureHeight, 1u);
    EXPECT_EQ(f.desc.maxTextureWidth, 2048u);  // llvmpipe allows far more; the device says 2048 everywhere
    EXPECT_EQ(f.desc.maxTextureHeight, 2048u);
    EXPECT_EQ(f.desc.textureCaps, uint32_t(d3d::kTexCapsPow2));

    Found z;
    ASSERT_EQ(d3d_->EnumZBufferFormats(d3d::DeviceType::Hal, OnFormat, &z), d3d::kOk);
    // Exactly one depth format: 16 bits with a 0xFFFF depth mask and no flag but kPfZBuffer.
    ASSERT_EQ(z.formats.size(), 1u);
    EXPECT_EQ(z.formats[0].flags, uint32_t(d3d::kPfZBuffer));
    EXPECT_EQ(z.formats[0].bitCount, 16u);
    EXPECT_EQ(z.formats[0].zMask, 0xFFFFu);

    Found t;
    ASSERT_EQ(dev_->EnumTextureFormats(OnFormat, &t), d3d::kOk);
    struct Want {
        uint32_t bits, a, r, g, b;
    } want[] = {{16, 0, 0xF800, 0x07E0, 0x001F},
                {16, 0x8000, 0x7C00, 0x03E0, 0x001F},
                {16, 0xF000, 0x0F00, 0x00F0, 0x000F},
                {32, 0, 0xFF0000, 0xFF00, 0xFF},
                {32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF}};
    // The want table is matched by index, so the formats must come in its order: R5G6B5, A1R5G5B5,
    // A4R4G4B4, X8R8G8B8, A8R8G8B8.
    ASSERT_EQ(t.formats.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const d3d::PixelFormat& pf = t.formats[i];
        EXPECT_EQ(pf.bitCount, want[i].bits);
        EXPECT_EQ(pf.aMask, want[i].a);
        EXPECT_EQ(pf.rMask, want[i].r);
        EXPECT_EQ(pf.gMask, want[i].g);
        EXPECT_EQ(pf.bMask, want[i].b);
        // kPfAlphaPixels must be set exactly where want has an alpha mask, which is rows 1, 2 and
        // 4.
        EXPECT_EQ((pf.flags & d3d::kPfAlphaPixels) != 0, want[i].a != 0);
        // No offered format may carry any of these other kinds of pixel flags.
        EXPECT_EQ(pf.flags & (d3d::kPfFourCC | d3d::kPfLuminance | d3d::kPfBumpDuDv | d3d::kPfAlphaOnly), 0u);
    }
    // A callback that stops gets no further formats.
    Found one;
    // A lambda without captures converts to the plain callback type. It returns 0 after the first
    // format, so exactly one format is kept and the call still returns kOk.
    ASSERT_EQ(dev_->EnumTextureFormats([](const d3d::PixelFormat* pf, void* ctx) {
        static_cast<Found*>(ctx)->formats.push_back(*pf);
        return 0;
    }, &one), d3d::kOk);
    EXPECT_EQ(one.formats.size(), 1u);
}

// The failure point is global, and SetUp resets it to None for each test. Interface makes
// CreateDirect3D refuse and leave the out pointer null. Device lets the interface be made but
// makes CreateDevice refuse.
TEST_F(EnumerationTest, FailureSwitchRefusesInterfaceOrDevice) {
    d3d::Direct3D* other = nullptr;
    d3d::SetFailure(d3d::FailPoint::Interface);
    EXPECT_EQ(d3d::CreateDirect3D(&other), d3d::kErrRefused);
    EXPECT_EQ(other, nullptr);

    d3d::SetFailure(d3d::FailPoint::Device);
    ASSERT_EQ(d3d::CreateDirect3D(&other), d3d::kOk);
    d3d::Device* dev = nullptr;
    EXPECT_EQ(other->CreateDevice(d3d::DeviceType::Hal, target_, &dev), d3d::kErrRefused);
    EXPECT_EQ(dev, nullptr);

    // With the switch back at None, the same interface now makes a device, so an earlier refusal
    // does not spoil the interface.
    d3d::SetFailure(d3d::FailPoint::None);
    ASSERT_EQ(other->CreateDevice(d3d::DeviceType::Hal, target_, &dev), d3d::kOk);
    dev->Release();
    other->Release();
}

TEST_F(EnumerationTest, RefusesWhatTheDeviceCannotTake) {
    d3d::Surface* s = nullptr;
    struct Bad {
        const char* name;
        d3d::SurfaceDesc desc;
        int result;
    } bad[] = {
        {"texture not a power of two", {100, 64, d3d::FormatR5G6B5(), d3d::kCapsTexture}, d3d::kErrUnsupported},
        {"texture above the maximum", {4096, 64, d3d::FormatR5G6B5(), d3d::kCapsTexture}, d3d::kErrUnsupported},
        {"empty", {0, 64, d3d::FormatR5G6B5(), 0}, d3d::kErrInvalidParams},
        {"24-bit", {64, 64, {d3d::kPfRgb, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0, 0}, 0}, d3d::kErrUnsupported},
        {"render target in system memory", {64, 64, d3d::FormatR5G6B5(), d3d::kCapsRenderTarget | d3d::kCapsSystemMemory}, d3d::kErrUnsupported},
    };
    // s is not reset between cases, so each failing Create must leave the out pointer null.
    for (const Bad& b : bad) {
        EXPECT_EQ(d3d::Surface::Create(b.desc, &s), b.result) << b.name;
        EXPECT_EQ(s, nullptr) << b.name;
    }
    // An 8-bit or system-memory surface cannot take a device.
    d3d::Surface* sys = nullptr;
    // A system-memory texture can be created, but it cannot serve as a device target. Both
    // CreateDevice and SetRenderTarget refuse it, and target_ stays current.
    ASSERT_EQ(d3d::Surface::Create({64, 64, d3d::FormatR5G6B5(), d3d::kCapsTexture | d3d::kCapsSystemMemory}, &sys), d3d::kOk);
    d3d::Device* dev = nullptr;
    EXPECT_EQ(d3d_->CreateDevice(d3d::DeviceType::Hal, sys, &dev), d3d::kErrInvalidParams);
    EXPECT_EQ(dev_->SetRenderTarget(sys, 0), d3d::kErrInvalidParams);
    EXPECT_EQ(dev_->GetRenderTarget(), target_);
    sys->Release();

    // Untransformed vertices and unknown states are refused and leave everything as it was.
    const float xyz[9] = {};
    EXPECT_EQ(dev_->DrawPrimitive(d3d::kPtTriangleList, 0x2 | d3d::kFvfDiffuse, xyz, 3, 0), d3d::kErrUnsupported);
    uint32_t v = 0;
    // The refused value leaves kRsSrcBlend at kBlendOne, the value it has after SetUp.
    EXPECT_EQ(dev_->SetRenderState(d3d::kRsSrcBlend, 99), d3d::kErrInvalidParams);
    ASSERT_EQ(dev_->GetRenderState(d3d::kRsSrcBlend, &v), d3d::kOk);
    EXPECT_EQ(v, uint32_t(d3d::kBlendOne));
    EXPECT_EQ(dev_->SetTextureStageState(0, d3d::kTssColorOp, 8), d3d::kErrInvalidParams);
    // Stage index 4 is refused, which is why the pipeline tests set stages 0 to 3 only.
    EXPECT_EQ(dev_->SetTextureStageState(4, d3d::kTssColorOp, d3d::kTopAdd), d3d::kErrInvalidParams);
    EXPECT_EQ(dev_->SetRenderState(d3d::kRsColorKeyBlendEnable, 1), d3d::kErrInvalidParams);
    // Scenes do not nest. A second BeginScene, or an EndScene without an open scene, gives
    // kErrScene.
    EXPECT_EQ(dev_->BeginScene(), d3d::kOk);
    EXPECT_EQ(dev_->BeginScene(), d3d::kErrScene);
    EXPECT_EQ(dev_->EndScene(), d3d::kOk);
    EXPECT_EQ(dev_->EndScene(), d3d::kErrScene);
}

TEST_F(EnumerationTest, SameStateDrawsShareOneGlDrawUntilSomethingChanges) {
    // With stage 0 disabled, each quad is drawn in its plain diffuse colour.
    dev_->SetTextureStageState(0, d3d::kTssColorOp, d3d::kTopDisable);
    Fill(target_, 0xFF000000);
    std::vector<d3d::DeviceCall> log;
    dev_->SetCallLog(&log);
    // glDraws is read as a baseline, because SetUp and Fill may already have drawn.
    const uint32_t before = dev_->Stats().glDraws;
    // One scene per draw, as when drawing to the front screen.
    for (int i = 0; i < 50; ++i) {
        // Quad i covers pixel i of row 0. There are 50 single-pixel quads, each in its own scene,
        // and neither BeginScene nor EndScene flushes the queue.
        dev_->BeginScene();
        ASSERT_EQ(DrawColorQuad(float(i), 0, float(i + 1), 1, 0xFFFFFFFF), d3d::kOk);
        dev_->EndScene();
    }
    EXPECT_EQ(dev_->Stats().glDraws, before);  // still queued
    // A state that really changes flushes all 50 queued quads as one GL draw, giving before + 1.
    dev_->SetRenderState(d3d::kRsTextureFactor, 0x12345678);
    EXPECT_EQ(dev_->Stats().glDraws, before + 1);
    // Setting a state to the value it has draws nothing.
    dev_->SetRenderState(d3d::kRsTextureFactor, 0x12345678);
    // Quad 50 joins a new queue. The repeated TextureFactor value at 295 is not a change, so
    // nothing is drawn.
    DrawColorQuad(50, 0, 51, 1, 0xFFFFFFFF);
    dev_->SetRenderState(d3d::kRsTextureFactor, 0x12345678);
    EXPECT_EQ(dev_->Stats().glDraws, before + 1);
    // Reading the target draws what is queued first.
    const std::vector<uint32_t> px = Pixels(target_);
    // Locking the target in Pixels draws quad 50 first, giving the second GL draw.
    EXPECT_EQ(dev_->Stats().glDraws, before + 2);
    // Quads 0 to 50 made pixels 0 to 50 white. Pixel 51 keeps the black from Fill.
    for (int x = 0; x < 51; ++x) ASSERT_EQ(px[x] & 0xFFFFFF, 0xFFFFFFu) << x;
    EXPECT_EQ(px[51] & 0xFFFFFF, 0u);

    // Detaching the log stops the device from holding a pointer to the local vector after the test
    // returns.
    dev_->SetCallLog(nullptr);
    // The log holds calls as they are made, even though the draws were queued. The first scene
    // gives BeginScene, then DrawPrimitive with a = primitive type, b = vertex format and c =
    // vertex count 6, then EndScene.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0].kind, d3d::DeviceCall::BeginScene);
    EXPECT_EQ(log[1].kind, d3d::DeviceCall::DrawPrimitive);
    EXPECT_EQ(log[1].a, uint32_t(d3d::kPtTriangleList));
    EXPECT_EQ(log[1].b, kFvfColor);
    EXPECT_EQ(log[1].c, 6u);
    EXPECT_EQ(log[2].kind, d3d::DeviceCall::EndScene);
}

}  // namespace
