// A loaded picture shown in the window of a real X display (the xvfb-run entry of this folder;
// skipped headless): a screenshot of the window's client area is the presented frame.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image_fixtures.h"
#include "library/core/window.h"
#include "library/graphics/font.h"
#include "platform/window/window.h"
#include "png_io.h"
#include "library/graphics/graph.h"
#include "screen_fixture.h"

// Last: X11's macros (None, Bool, Status) clash with names in the headers above.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace screentest;

namespace {

// True when an X display is named and SDL either picks its own video driver or is told to use x11;
// otherwise the tests skip.
bool RealDisplay() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return std::getenv("DISPLAY") != nullptr && (driver == nullptr || std::strcmp(driver, "x11") == 0);
}

// The window's client area as 0x00RRGGBB pixels.
std::vector<uint32_t> Screenshot(SDL_Window* window, int* width, int* height) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // Only an X11 window can be read through XGetImage. Anything else returns an empty vector and
    // leaves the sizes unset, so the tests' size checks fail.
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
    Display* d = info.info.x11.display;
    // Flushes the pending requests so the image holds what was presented before the call.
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
    // Skips before anything is changed. Otherwise the window scale is set under the library lock
    // before ScreenTest::SetUp starts the library, so the window opens at that scale.
    void SetUp() override {
        if (!RealDisplay()) GTEST_SKIP() << "no X display";
        EnterLibraryLock();
        SetWindowScale(Scale());
        LeaveLibraryLock();
        ScreenTest::SetUp();
    }
    virtual double Scale() const { return 1.0; }
    void TearDown() override {
        // A skipped SetUp changed nothing. After EndLibrary the scale returns to 1.0, so later
        // tests start unscaled.
        if (!RealDisplay()) return;
        ScreenTest::TearDown();
        EnterLibraryLock();
        SetWindowScale(1.0);
        LeaveLibraryLock();
    }
    // Builds a 32 x 32, 24-bit BMP. Rows go bottom-up (y from 31) as blue, green, red bytes: blue
    // is 0x80, green is y*8 and red is x*8. Returns the graph handle, or -1.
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
    // Each frame pixel covers a 2 x 2 block of the window.
    double Scale() const override { return 2.0; }
};

TEST_P(ScreenshotTest, TheWindowShowsThePresentedFrame) {
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    const int g = LoadPicture();
    ASSERT_NE(g, -1);
    // Only on the Direct3D path is the graph drawn by the 3D device.
    EXPECT_EQ(GetGraphRecord(g)->uses3D, GetParam() == Path::Direct3D ? 1 : 0);
    ASSERT_EQ(DrawGraphAt(100, 50, g, 0), 0);
    // The rotated copy is drawn with blend setting (1, 160), which is reset before presenting so
    // later draws are unaffected.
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
    // The picture's top-left pixel lands at (100, 50): x = 0 and y = 0 give red 0 and green 0 with
    // blue 0x80, so 0x000080.
    EXPECT_EQ(frame[size_t(50 * 640 + 100)], 0x000080u);
    size_t differ = 0;
    // The size checks above make shot as long as frame, so every pixel is compared one to one.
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

// Full screen on the virtual server's 1280 x 1024 display: the frame twice its size, with black bars
// above and below. With no window manager to do it, the test gives the window the display's size.
class FullScreenScreenshotTest : public ScreenshotTest {
  protected:
    // Makes SetUp call ChangeWindowMode(0), so the library starts full screen.
    bool Windowed() const override { return false; }
};

TEST_P(FullScreenScreenshotTest, TheFrameIsLetterboxedOnTheDisplay) {
    const int g = LoadPicture();
    ASSERT_NE(g, -1);
    // The dark grey fill sets the frame's area apart from the black bars.
    ASSERT_EQ(DrawBoxShape(0, 0, 640, 480, GetColorCode(0x20, 0x20, 0x20), 1), 0);
    ASSERT_EQ(DrawGraphAt(100, 50, g, 0), 0);
    SDL_Rect bounds;
    ASSERT_EQ(SDL_GetDisplayBounds(0, &bounds), 0);
    ASSERT_EQ(bounds.w, 1280);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window::SdlWindow(), &info));
    // The window is moved and sized to cover the whole display; XSync sends the request before the
    // frames are presented.
    XMoveResizeWindow(info.info.x11.display, info.info.x11.window, 0, 0, unsigned(bounds.w), unsigned(bounds.h));
    XSync(info.info.x11.display, False);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(PresentFrame(), 0);  // the new size arrives with the messages
    int fw = 0, fh = 0, sw = 0, sh = 0;
    const auto frame = Frame(&fw, &fh);
    const auto shot = Screenshot(window::SdlWindow(), &sw, &sh);
    ASSERT_EQ(fw, 640);
    ASSERT_EQ(sw, 1280);
    ASSERT_EQ(sh, 1024);
    // At scale 2 the 640 x 480 frame becomes 1280 x 960, leaving (1024 - 960) / 2 = 32 black rows
    // above and below.
    const display::Placement at = display::PlaceFrame(sw, sh, fw, fh);
    ASSERT_EQ(at.y, 32);
    size_t differ = 0;
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            const bool inside = y >= at.y && y < at.y + at.h;
            // Rows outside the placement must be black. Inside, screen (x, y) reads frame (x/2,
            // (y-32)/2); screen row 32 is frame row 0. x takes no offset because 1280 is exactly 2
            // * 640.
            const uint32_t want = inside ? frame[size_t((y - at.y) / 2 * fw + x / 2)] : 0u;
            differ += shot[size_t(y * sw + x)] != want;
        }
    EXPECT_EQ(differ, 0u);
}

// Each suite runs once on each of the three drawing paths, named by PathName.
INSTANTIATE_TEST_SUITE_P(Paths, FullScreenScreenshotTest, ::testing::Values(Path::DirectDraw, Path::Direct3D, Path::Software),
                         PathName);

// The game's four fonts (sizes 18, 14 and 20 plain, 24 edged) in the window, with Latin and
// Japanese text. The screenshot is left in /tmp for a look at its legibility.
TEST_P(ScreenshotTest, TheGamesFontsShowTheirText) {
    const int sizes[4] = {18, 14, 20, 24};
    const uint32_t white = GetColorCode(255, 255, 255), red = GetColorCode(255, 0, 0);
    ClearScreen();
    int y = 20;
    for (int i = 0; i < 4; ++i) {
        // Only the fourth font (size 24) is type 1, the edged one; all four use thickness 9.
        const int font = CreateFontToHandle(nullptr, sizes[i], 9, i == 3 ? 1 : 0, -1, -1, 0, -1, -1);
        ASSERT_NE(font, -1);
        char line[128];
        // The escaped bytes after the digits carry the Japanese text named above.
        std::snprintf(line, sizeof line, "Size %d: SCORE 0123456789 \x83\x51\x81\x5B\x83\x80\x83\x49\x81\x5B\x83\x6F\x81\x5B "
                                         "\x93\xFA\x96\x7B\x8C\xEA",
                      sizes[i]);
        ASSERT_EQ(DrawStringWithFontHandle(20, y, line, white, font, red, 0), 0);
        // The lines start at y 20, 54, 84 and 120: each moves down by the size plus 16.
        y += sizes[i] + 16;
    }
    ASSERT_EQ(PresentFrame(), 0);
    int fw = 0, fh = 0, sw = 0, sh = 0;
    const auto frame = Frame(&fw, &fh);
    const auto shot = Screenshot(window::SdlWindow(), &sw, &sh);
    ASSERT_EQ(sw, fw);
    ASSERT_EQ(sh, fh);
    size_t differ = 0, inked = 0;
    std::vector<uint32_t> argb(shot.size());
    for (size_t i = 0; i < frame.size(); ++i) {
        differ += frame[i] != shot[i];
        inked += shot[i] != 0;
        // An opaque alpha is added so the PNG shows the screenshot as it is; with alpha 0 every
        // pixel would be transparent.
        argb[i] = 0xFF000000u | shot[i];
    }
    EXPECT_EQ(differ, 0u);
    // More than 2000 non-black pixels shows the text really reached the window.
    EXPECT_GT(inked, 2000u);
    // DirectDraw and Direct3D runs write the same file name, so the later of them replaces the
    // earlier.
    const std::string out = std::string("/tmp/sorvantel_fonts_") + (Software() ? "software" : "directdraw") + ".png";
    EXPECT_TRUE(WritePng(out, argb, sw, sh)) << out;
}

INSTANTIATE_TEST_SUITE_P(Paths, ScaledScreenshotTest, ::testing::Values(Path::DirectDraw, Path::Direct3D, Path::Software), PathName);

INSTANTIATE_TEST_SUITE_P(Paths, ScreenshotTest, ::testing::Values(Path::DirectDraw, Path::Direct3D, Path::Software), PathName);

}  // namespace
