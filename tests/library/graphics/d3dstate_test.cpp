// The Direct3D back end's start-up: device choice by screen depth, the nine texture format records
// from what a device offers, the format look-up of graphs, and start, restart and refusal inside
// the library.
#include <cstring>
#include <vector>

#include "library/graphics/d3dstate.h"
#include "library/graphics/api.h"
#include "library/graphics/graph.h"
#include "library/core/lock.h"
#include "screen_fixture.h"

using namespace screentest;

namespace {

// Restores the screen depth the callbacks read and the format records after each test.
class FormatChoiceTest : public ::testing::Test {
  protected:
    void SetUp() override { savedDepth_ = GetScreenState().depth; }
    void TearDown() override {
        GetScreenState().depth = savedDepth_;
        ClearTextureFormatRecords();
    }
    // Runs the texture enumeration over the given list, as start-up does; returns the found flag.
    static int32_t Enumerate(const std::vector<d3d::PixelFormat>& list) {
        ClearTextureFormatRecords();
        int32_t found = 0;
        for (const d3d::PixelFormat& f : list) EnumTextureFormatsCallback(&f, &found);
        FillEmptyTextureFormatRecords();
        return found;
    }
    static uint32_t Alpha(int index) { return GetTextureFormatRecord(index)->colorData.alphaMask; }
    static uint32_t Red(int index) { return GetTextureFormatRecord(index)->colorData.redMask; }

  private:
    int32_t savedDepth_ = 0;
};

TEST_F(FormatChoiceTest, TheIndexFollowsDrawValidThenAlphaThenTransparencyThenDepth) {
    struct Case {
        int alpha, transparent, bits32, drawValid, index;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0}, {0, 0, 1, 0, 1}, {1, 0, 0, 0, 2}, {1, 0, 1, 0, 3}, {0, 1, 0, 0, 4}, {0, 1, 1, 0, 5},
        {1, 1, 0, 0, 2}, {1, 1, 1, 0, 3}, {0, 0, 0, 1, 6}, {0, 0, 1, 1, 7}, {1, 0, 0, 1, 8}, {1, 0, 1, 1, 8},
        {0, 1, 0, 1, 8}, {0, 1, 1, 1, 8}, {1, 1, 0, 1, 8}, {1, 1, 1, 1, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetTextureFormatIndex(MakeTextureFormatFlags(c.alpha, c.transparent, c.bits32, c.drawValid)), c.index)
            << c.alpha << c.transparent << c.bits32 << c.drawValid;
    // Any depth other than 16 takes the second of a pair.
    EXPECT_EQ(GetTextureFormatIndex(uint64_t(24) << 40), 1);
}

TEST_F(FormatChoiceTest, RecordsAreFilledFromTheOfferAndEmptyOnesCopied) {
    // The layer's own list fills every record from an offered format.
    ASSERT_EQ(Enumerate({d3d::FormatR5G6B5(), d3d::FormatA1R5G5B5(), d3d::FormatA4R4G4B4(), d3d::FormatX8R8G8B8(),
                         d3d::FormatA8R8G8B8()}),
              1);
    const uint32_t red[9] = {0xF800, 0xFF0000, 0x0F00, 0xFF0000, 0x7C00, 0xFF0000, 0xF800, 0xFF0000, 0xFF0000};
    const uint32_t alpha[9] = {0, 0, 0xF000, 0xFF000000, 0x8000, 0xFF000000, 0, 0, 0xFF000000};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(Red(i), red[i]) << "record " << i;
        EXPECT_EQ(Alpha(i), alpha[i]) << "record " << i;
    }
    // Only 5:6:5 and 4:4:4:4: the 32-bit records and the alpha-test record come from the others.
    ASSERT_EQ(Enumerate({d3d::FormatA4R4G4B4(), d3d::FormatR5G6B5()}), 1);
    for (int i : {2, 3, 4, 5, 8}) EXPECT_EQ(Alpha(i), 0xF000u) << "record " << i;
    for (int i : {0, 1, 6, 7}) EXPECT_EQ(Red(i), 0xF800u) << "record " << i;
    // Without a 16-bit RGB format nothing is found, however much else is offered.
    EXPECT_EQ(Enumerate({d3d::FormatX8R8G8B8(), d3d::FormatA8R8G8B8(), d3d::FormatA4R4G4B4()}), 0);
    // Luminance, bump, FourCC and alpha-only formats are passed over.
    d3d::PixelFormat odd = d3d::FormatA4R4G4B4();
    for (uint32_t flag : {uint32_t(d3d::kPfLuminance), uint32_t(d3d::kPfBumpDuDv), uint32_t(d3d::kPfFourCC),
                          uint32_t(d3d::kPfAlphaOnly)}) {
        odd.flags = d3d::FormatA4R4G4B4().flags | flag;
        Enumerate({odd});
        EXPECT_EQ(Alpha(2), 0u) << std::hex << flag;
    }
}

TEST_F(FormatChoiceTest, ASecondRgbFormatOfOneDepthWinsOnlyWhenItIsTheScreens) {
    // The screen colour state describes a 5:6:5 screen.
    ASSERT_EQ(GetScreenColorState()->screen.redMask, 0xF800u);
    EXPECT_EQ(Enumerate({d3d::FormatX1R5G5B5(), d3d::FormatR5G6B5()}), 1);
    EXPECT_EQ(Red(0), 0xF800u);
    EXPECT_EQ(Enumerate({d3d::FormatR5G6B5(), d3d::FormatX1R5G5B5()}), 1);
    EXPECT_EQ(Red(0), 0xF800u);
}

TEST_F(FormatChoiceTest, ADeviceIsTakenOnlyForItsRenderDepthsAndTheTransformDeviceEndsTheSearch) {
    d3d::DeviceDesc desc{};
    desc.renderBitDepth = d3d::kBitDepth16 | d3d::kBitDepth32;
    struct Case {
        int depth;
        int found;
    };
    for (const Case c : {Case{16, 1}, Case{32, 1}, Case{24, 0}, Case{8, 0}}) {
        GetScreenState().depth = c.depth;
        int32_t found = 0;
        EXPECT_EQ(EnumDevicesCallback("", "", &desc, d3d::DeviceType::Hal, &found), 1);
        EXPECT_EQ(found, c.found) << c.depth;
    }
    GetScreenState().depth = 16;
    desc.renderBitDepth = d3d::kBitDepth32;
    int32_t found = 0;
    EnumDevicesCallback("", "", &desc, d3d::DeviceType::Hal, &found);
    EXPECT_EQ(found, 0);
    desc.renderBitDepth = d3d::kBitDepth16;
    EXPECT_EQ(EnumDevicesCallback("", "", &desc, d3d::DeviceType::TnLHal, &found), 0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(GetDirect3DState().deviceType, d3d::DeviceType::TnLHal);
}

TEST_F(FormatChoiceTest, TheDepthBufferIsTheFirstPlainSixteenBitOne) {
    d3d::PixelFormat z24 = d3d::FormatZ16();
    z24.bitCount = 24;
    d3d::PixelFormat stencil = d3d::FormatZ16();
    stencil.flags |= 0x4000;
    int32_t found = 0;
    EXPECT_EQ(EnumZBufferFormatsCallback(&z24, &found), 1);
    EXPECT_EQ(EnumZBufferFormatsCallback(&stencil, &found), 1);
    EXPECT_EQ(found, 0);
    const d3d::PixelFormat z16 = d3d::FormatZ16();
    EXPECT_EQ(EnumZBufferFormatsCallback(&z16, &found), 0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(GetZBufferFormat()->bitCount, 16u);
    EXPECT_EQ(EnumZBufferFormatsCallback(nullptr, &found), 0);
}

// The library started on the DirectDraw path, where Direct3D comes up over the device layer.
class Direct3DStartTest : public ScreenTest {
  protected:
    void TearDown() override {
        d3d::SetFailure(d3d::FailPoint::None);
        ScreenTest::TearDown();
    }
    // The screen mode applied again, as a mode change does.
    static int ApplyModeAgain() {
        EnterLibraryLock();
        const int r = ApplyScreenMode(-1, -1, -1, 1, -1);
        LeaveLibraryLock();
        return r;
    }
};

TEST_P(Direct3DStartTest, StartUpChoosesTheLayersDeviceAndFillsEveryRecord) {
    const Direct3DState& st = GetDirect3DState();
    ASSERT_NE(st.direct3D, nullptr);
    EXPECT_EQ(st.initialised, 1);
    EXPECT_EQ(st.endSceneEachDraw, 1);
    EXPECT_EQ(st.minTextureSize, 1u);
    EXPECT_TRUE(st.maxTextureSize == 2048 || st.maxTextureSize == 1024);
    EXPECT_EQ(st.captureMethod[0], -1);
    EXPECT_EQ(st.captureMethod[1], -1);
    for (int i = 0; i < kTextureFormatCount; ++i) EXPECT_NE(GetTextureColorData(i)->bitDepth, 0) << i;
    // Texture fonts need both the 4:4:4:4 and the 1:5:5:5 format.
    EXPECT_EQ(GetTextureColorData(2)->alphaMask, 0xF000u);
    EXPECT_EQ(GetTextureColorData(4)->alphaMask, 0x8000u);
    const Device3DRecord* dev = GetDevice3D(st.currentDevice);
    ASSERT_NE(dev, nullptr);
    ASSERT_NE(dev->device, nullptr);
    EXPECT_EQ(dev->device->GetRenderTarget(), st.screenSurface);
    // The defaults the draws rely on are on the device.
    uint32_t v = 0;
    dev->device->GetRenderState(d3d::kRsCullMode, &v);
    EXPECT_EQ(v, uint32_t(d3d::kCullNone));
    dev->device->GetRenderState(d3d::kRsShadeMode, &v);
    EXPECT_EQ(v, uint32_t(d3d::kShadeFlat));
    for (uint32_t stage = 0; stage < 4; ++stage) {
        dev->device->GetTextureStageState(stage, d3d::kTssAddress, &v);
        EXPECT_EQ(v, uint32_t(d3d::kTaddressClamp));
        dev->device->GetTextureStageState(stage, d3d::kTssMagFilter, &v);
        EXPECT_EQ(v, uint32_t(d3d::kFilterPoint));
        dev->device->GetTextureStageState(stage, d3d::kTssTexCoordIndex, &v);
        EXPECT_EQ(v, stage == 1 || stage == 2 ? 1u : 0u);
    }
}

TEST_P(Direct3DStartTest, ASecondStartIsRefusedAndChangesNothing) {
    Direct3DState& st = GetDirect3DState();
    d3d::Direct3D* const object = st.direct3D;
    const int device = st.currentDevice;
    d3d::Device* const dev = GetDevice3D(device)->device;
    EXPECT_EQ(InitDirect3D(), -1);
    EXPECT_EQ(st.direct3D, object);
    EXPECT_EQ(st.initialised, 1);
    ASSERT_NE(GetDevice3D(device), nullptr);
    EXPECT_EQ(GetDevice3D(device)->device, dev);
    EXPECT_NE(GetTextureColorData(0)->bitDepth, 0);
}

TEST_P(Direct3DStartTest, ReleaseAndAcquireBringTheDeviceBackOnTheNewScreen) {
    Direct3DState& st = GetDirect3DState();
    ASSERT_EQ(ReleaseDirect3DObject(), 0);
    EXPECT_EQ(st.direct3D, nullptr);
    ASSERT_NE(GetDevice3D(st.currentDevice), nullptr);
    EXPECT_EQ(GetDevice3D(st.currentDevice)->device, nullptr);
    // Released twice: still 0.
    EXPECT_EQ(ReleaseDirect3DObject(), 0);
    ASSERT_EQ(AcquireDirect3DObject(), 0);
    ASSERT_NE(st.direct3D, nullptr);
    ASSERT_NE(GetDevice3D(st.currentDevice)->device, nullptr);
    EXPECT_EQ(GetDevice3D(st.currentDevice)->device->GetRenderTarget(), st.screenSurface);
    // Acquired already: nothing to do.
    EXPECT_EQ(AcquireDirect3DObject(), 0);
    // A whole graphics restart keeps Direct3D up, and the library goes on drawing.
    EnterLibraryLock();
    const int restarted = RestartGraphicsSystem();
    LeaveLibraryLock();
    ASSERT_EQ(restarted, 0);
    EXPECT_NE(st.direct3D, nullptr);
    EXPECT_EQ(st.initialised, 1);
    EXPECT_EQ(DrawBoxShape(10, 10, 20, 20, GetColorCode(255, 0, 0), 1), 0);
    ASSERT_EQ(PresentFrame(), 0);
    EXPECT_EQ(Frame()[15 * 640 + 15] & 0xFFFFFF, 0xFF0000u);
}

TEST_P(Direct3DStartTest, WhenTheLayerRefusesTheLibraryRunsWithoutDirect3D) {
    for (d3d::FailPoint point : {d3d::FailPoint::Interface, d3d::FailPoint::Device}) {
        d3d::SetFailure(point);
        ASSERT_EQ(ApplyModeAgain(), 0);
        EXPECT_EQ(GetDirect3DState().direct3D, nullptr);
        EXPECT_EQ(GetDirect3DState().initialised, 0);
        // Nothing of a failed start stays behind.
        EXPECT_EQ(GetDevice3D(0), nullptr);
        EXPECT_EQ(GetDirect3DState().screenSurface, nullptr);
        EXPECT_EQ(GetGraphManageState().direct3DEnabled, 0);
        EXPECT_EQ(DrawBoxShape(0, 0, 4, 4, GetColorCode(0, 255, 0), 1), 0);
        ASSERT_EQ(PresentFrame(), 0);
        EXPECT_EQ(Frame()[2 * 640 + 2] & 0xFFFFFF, 0x00FF00u);
        d3d::SetFailure(d3d::FailPoint::None);
        ASSERT_EQ(ApplyModeAgain(), 0);
        EXPECT_NE(GetDirect3DState().direct3D, nullptr);
    }
}

TEST_P(Direct3DStartTest, TheLibraryEndsAndStartsAgainWithDirect3D) {
    for (int round = 0; round < 2; ++round) {
        PinGlLibraries();  // the end closes the GL context: its leaks must stay matchable by library
        EndLibrary();
        ASSERT_EQ(InitLibrary(), 0) << round;
        EXPECT_NE(GetDirect3DState().direct3D, nullptr) << round;
        EXPECT_EQ(DrawBoxShape(10, 10, 20, 20, GetColorCode(255, 0, 0), 1), 0);
        ASSERT_EQ(PresentFrame(), 0);
        EXPECT_EQ(Frame()[15 * 640 + 15] & 0xFFFFFF, 0xFF0000u) << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, Direct3DStartTest, ::testing::Values(Path::Direct3D), PathName);

}  // namespace
