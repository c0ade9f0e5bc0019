// A loaded picture shown in the window of a real X display (the xvfb-run entry of this folder;
// skipped headless): a screenshot of the window's client area is the presented frame.
#include <cstdlib>
#include <cstring>

#include "image_fixtures.h"
#include "library/core/window.h"
#include "platform/window/window.h"
#include "library/graphics/graph.h"
#include "screen_fixture.h"

// Last: X11's macros (None, Bool, Status) clash with names in the headers above.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace screentest;

namespace {

bool RealDisplay() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return std::getenv("DISPLAY") != nullptr && (driver == nullptr || std::strcmp(driver, "x11") == 0);
}

// The window's client area as 0x00RRGGBB pixels.
std::vector<uint32_t> Screenshot(SDL_Window* window, int* width, int* height) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
    Display* d = info.info.x11.display;
    XSync(d, False);
    XWindowAttributes attrs;
    XGetWindowAttributes(d, info.info.x11.window, &attrs);
    XImage* image = XGetImage(d, info.info.x11.window, 0, 0, unsigned(attrs.width), unsigned(attrs.height), AllPlanes,
                              ZPixmap);
    if (!image) return {};
    std::vector<uint32_t> out(size_t(attrs.width) * size_t(attrs.height));
    for (int y = 0; y < attrs.height; ++y)
        for (int x = 0; x < attrs.width; ++x) out[size_t(y) * size_t(attrs.width) + size_t(x)] = uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF;
    XDestroyImage(image);
    *width = attrs.width;
    *height = attrs.height;
    return out;
}

class ScreenshotTest : public ScreenTest {
  protected:
    void SetUp() override {
        if (!RealDisplay()) GTEST_SKIP() << "no X display";
        EnterLibraryLock();
        SetWindowScale(Scale());
        LeaveLibraryLock();
        ScreenTest::SetUp();
    }
    virtual double Scale() const { return 1.0; }
    void TearDown() override {
        if (!RealDisplay()) return;
        ScreenTest::TearDown();
        EnterLibraryLock();
        SetWindowScale(1.0);
        LeaveLibraryLock();
    }
    static int LoadPicture() {
        Bytes px;
        for (int y = 31; y >= 0; --y)
            for (int x = 0; x < 32; ++x) {
                px.push_back(uint8_t(0x80));
                px.push_back(uint8_t(y * 8));
                px.push_back(uint8_t(x * 8));
            }
        WriteFile("pic.bmp", MakeBmp(32, 32, 24, 0, {}, px));
        return LoadGraphFromFile("pic.bmp", 0);
    }
};

class ScaledScreenshotTest : public ScreenshotTest {
  protected:
    double Scale() const override { return 2.0; }
};

TEST_P(ScreenshotTest, TheWindowShowsThePresentedFrame) {
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    const int g = LoadPicture();
    ASSERT_NE(g, -1);
    // On the display path the graph is drawn by the 3D device.
    EXPECT_EQ(GetGraphRecord(g)->uses3D, Software() ? 0 : 1);
    ASSERT_EQ(DrawGraphAt(100, 50, g, 0), 0);
    ASSERT_EQ(SetDrawBlend(1, 160), 0);
    ASSERT_EQ(DrawGraphRotated(400, 300, 3.0, 0.5, g, 0, 0), 0);
    ASSERT_EQ(SetDrawBlend(0, 0), 0);
    ASSERT_EQ(PresentFrame(), 0);
    int fw = 0, fh = 0, sw = 0, sh = 0;
    const auto frame = Frame(&fw, &fh);
    const auto shot = Screenshot(window::SdlWindow(), &sw, &sh);
    ASSERT_EQ(fw, 640);
    ASSERT_EQ(sw, fw);
    ASSERT_EQ(sh, fh);
    EXPECT_EQ(frame[size_t(50 * 640 + 100)], 0x000080u);
    size_t differ = 0;
    for (size_t i = 0; i < frame.size(); ++i) differ += frame[i] != shot[i];
    EXPECT_EQ(differ, 0u);
}

TEST_P(ScaledScreenshotTest, TheWindowShowsTheFrameAtTheWindowScale) {
    const int g = LoadPicture();
    ASSERT_NE(g, -1);
    ASSERT_EQ(DrawGraphAt(100, 50, g, 0), 0);
    ASSERT_EQ(PresentFrame(), 0);
    int fw = 0, fh = 0, sw = 0, sh = 0;
    const auto frame = Frame(&fw, &fh);
    const auto shot = Screenshot(window::SdlWindow(), &sw, &sh);
    ASSERT_EQ(sw, 2 * fw);
    ASSERT_EQ(sh, 2 * fh);
    size_t differ = 0;
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x)
            differ += shot[size_t(y * sw + x)] != frame[size_t(y / 2 * fw + x / 2)];
    EXPECT_EQ(differ, 0u);
}

INSTANTIATE_TEST_SUITE_P(Paths, ScaledScreenshotTest, ::testing::Values(Path::DirectDraw, Path::Software), PathName);

INSTANTIATE_TEST_SUITE_P(Paths, ScreenshotTest, ::testing::Values(Path::DirectDraw, Path::Software), PathName);

}  // namespace
