// The display layer: the 60 Hz schedule on a manual clock, keyed blits, fills, the presented frame
// and the switches that refuse the object or a mode.
#include "platform/display/display.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The manual clock's time in microseconds; the tests move it forward by hand.
uint64_t g_manual = 0;
uint64_t ManualNow() { return g_manual; }
// Sleeping moves the clock to the wake time at once; a wake time already past leaves it unchanged,
// so time never runs backwards.
void ManualSleep(uint64_t t) {
    if (t > g_manual) g_manual = t;
}

struct ManualClock {
    ManualClock() {
        // The clock starts at 5 000 000 rather than zero, and the display layer is pointed at the
        // manual functions.
        g_manual = 5000000;
        display::SetClock(ManualNow, ManualSleep);
    }
    // Null functions hand the display layer back its own clock.
    ~ManualClock() { display::SetClock(nullptr, nullptr); }
};

// This reads one pixel of a 32-bit surface through a lock, at byte y * pitch + x * 4.
uint32_t Pixel32(display::Surface* s, int x, int y) {
    void* p;
    int pitch;
    display::Lock(s, &p, &pitch);
    uint32_t v;
    std::memcpy(&v, static_cast<uint8_t*>(p) + y * pitch + x * 4, 4);
    display::Unlock(s);
    return v;
}

TEST(DisplayVerticalBlank, SixHundredBlanksTakeTenSecondsWhateverTheWorkBetween) {
    ManualClock clock;
    const uint64_t start = display::NowMicros();
    display::WaitForVerticalBlank();  // the schedule's origin is the first reading
    for (int i = 0; i < 600; ++i) {
        // (i * 7919) % 9000 stays below 9000 microseconds, always less than one 16 667-microsecond
        // frame.
        g_manual += (i * 7919) % 9000;  // uneven work below one frame
        display::WaitForVerticalBlank();
    }
    const int64_t elapsed = int64_t(display::NowMicros() - start);
    // 600 frames at 60 Hz make 10 s; the centre and the tolerance allow for up to one extra frame
    // from the first wait.
    EXPECT_NEAR(double(elapsed), 10000000.0 + 16667, 16667.0);
}

TEST(DisplayVerticalBlank, StatusIsOnJustAfterABlankBegins) {
    ManualClock clock;
    display::WaitForVerticalBlank();
    EXPECT_EQ(display::GetVerticalBlankStatus(), 1);
    // 5 ms after a blank began, the status is off and the next blank is still ahead.
    g_manual += 5000;
    EXPECT_EQ(display::GetVerticalBlankStatus(), 0);
    EXPECT_GT(display::NextVerticalBlank(), g_manual);
}

TEST(DisplaySurface, KeyedBltFastSkipsTheKeyAndClipsToTheDestination) {
    display::Surface* dst = display::CreateSurface(8, 8, 32, display::kCapsOffscreen);
    display::Surface* src = display::CreateSurface(4, 4, 32, display::kCapsOffscreen);
    ASSERT_TRUE(dst && src);
    display::FillRect(dst, nullptr, 0x112233);
    display::FillRect(src, nullptr, 0xFF00FF);
    const int32_t inner[4] = {1, 1, 3, 3};
    // Green covers src pixels (1, 1) to (2, 2); the magenta around it is set as the key, and a
    // last BltFast argument of 1 applies it.
    display::FillRect(src, inner, 0x00FF00);
    display::SetColorKey(src, 1, 0xFF00FF);
    // Drawn at (6, 6) on an 8 x 8 surface, only src pixels (0, 0) to (1, 1) land; dst (6, 6) takes
    // keyed magenta, which is skipped, and dst (7, 7) takes green.
    EXPECT_EQ(display::BltFast(dst, 6, 6, src, nullptr, 1), 0);  // partly outside
    EXPECT_EQ(Pixel32(dst, 6, 6), 0x112233u);                    // key skipped
    EXPECT_EQ(Pixel32(dst, 7, 7), 0x00FF00u);
    EXPECT_EQ(display::BltFast(dst, 0, 0, src, nullptr, 0), 0);
    EXPECT_EQ(Pixel32(dst, 0, 0), 0xFF00FFu);  // unkeyed copy keeps it
    display::ReleaseSurface(src);
    display::ReleaseSurface(dst);
}

TEST(DisplaySurface, SixteenBitFormatAndRefusedKinds) {
    display::Surface* s = display::CreateSurface(3, 2, 16, display::kCapsOffscreen);
    ASSERT_TRUE(s);
    const display::Format f = display::GetFormat(s);
    // The 16-bit format is 5-6-5: red in the top five bits, green in the middle six.
    EXPECT_EQ(f.redMask, 0xF800u);
    EXPECT_EQ(f.greenMask, 0x7E0u);
    display::ReleaseSurface(s);
    // 24 bits per pixel, a zero width and an overlay surface are each refused with a null surface.
    EXPECT_EQ(display::CreateSurface(4, 4, 24, 0), nullptr);
    EXPECT_EQ(display::CreateSurface(0, 4, 32, 0), nullptr);
    EXPECT_EQ(display::CreateSurface(16, 16, 16, display::kCapsOverlay), nullptr);
}

TEST(DisplayPresent, LastFrameHoldsThePresentedPixelsInXrgb) {
    display::Surface* s = display::CreateSurface(4, 2, 16, display::kCapsPrimary);
    // 0xF800 is pure red in 5-6-5; the frame holds it as 0xFF0000, and frame[7] is the last pixel
    // of the 4 x 2 frame.
    display::FillRect(s, nullptr, 0xF800);
    const uint64_t before = display::PresentCount();
    ASSERT_EQ(display::Present(s, 4, 2), 0);
    int w, h;
    const uint32_t* frame = display::LastFrame(&w, &h);
    ASSERT_TRUE(frame);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(frame[7] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(display::PresentCount(), before + 1);
    display::ReleaseSurface(s);
}

TEST(DisplayPresent, FramesSitAtTheTopLeftOfAWindowAndAreLetterboxedInFullScreen) {
    const struct {
        int cw, ch, sw, sh;
        display::Placement at;
    } cases[] = {
        {640, 480, 640, 480, {0, 0, 640, 480}},        // window, or a real 640 x 480 mode
        {1280, 960, 1280, 960, {0, 0, 1280, 960}},     // window at scale 2
        {700, 500, 640, 480, {0, 0, 640, 480}},        // a client a little larger: no offset
        {1920, 1080, 640, 480, {240, 0, 1440, 1080}},  // wide desktop: bars left and right
        {1280, 1024, 640, 480, {0, 32, 1280, 960}},    // 5:4 desktop: bars above and below
        {2560, 1440, 800, 600, {320, 0, 1920, 1440}},
        {320, 480, 640, 480, {0, 120, 320, 240}},      // a client too small: shrunk to fit
    };
    for (const auto& c : cases) {
        // For example 1920 x 1080 fits 640 x 480 at scale 2.25, which gives 1440 x 1080 and (1920
        // - 1440) / 2 = 240 on each side; 1280 x 1024 takes scale 2, which gives 1280 x 960 and 32
        // above and below.
        const display::Placement at = display::PlaceFrame(c.cw, c.ch, c.sw, c.sh);
        EXPECT_EQ(at.x, c.at.x) << c.cw << " x " << c.ch;
        EXPECT_EQ(at.y, c.at.y) << c.cw << " x " << c.ch;
        EXPECT_EQ(at.w, c.at.w) << c.cw << " x " << c.ch;
        EXPECT_EQ(at.h, c.at.h) << c.cw << " x " << c.ch;
    }
}

// Only the width is judged: anything wider than 640 is refused.
bool RefuseBig(int w, int, int, int) { return w > 640; }

TEST(DisplayObject, SwitchesRefuseTheObjectAndFilteredModes) {
    display::SetObjectCreationFails(true);
    EXPECT_EQ(display::CreateObject(), -1);
    display::SetObjectCreationFails(false);
    EXPECT_EQ(display::CreateObject(), 0);
    display::SetModeFilter(RefuseBig);
    // 800 x 600 falls to the filter, 24 and 8 bits are refused, and a refresh of 75 is refused
    // while 60 and 0 are accepted.
    const struct { int w, h, bits, refresh, result; } cases[] = {
        {640, 480, 16, 60, 0}, {800, 600, 32, 0, -1}, {640, 480, 24, 0, -1}, {640, 480, 8, 0, -1},
        {640, 480, 32, 75, -1}, {640, 480, 32, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(display::SetDisplayMode(c.w, c.h, c.bits, c.refresh), c.result) << c.w << " " << c.bits;
    display::SetModeFilter(nullptr);
    // The last call in the table succeeded, so a mode is set until ReleaseObject clears it.
    EXPECT_TRUE(display::IsDisplayModeSet());
    display::ReleaseObject();
    EXPECT_FALSE(display::IsDisplayModeSet());
}

}  // namespace
