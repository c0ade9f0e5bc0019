// The window layer: opening, styles, desktop depth, letterboxing and the translation of SDL's
// events into window-procedure messages.
#include "platform/window/window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "wait_until.h"

namespace {

// A display counts as real when DISPLAY is set and SDL is either left to pick its driver or asked
// for x11.
bool RealDisplay() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return std::getenv("DISPLAY") != nullptr && (driver == nullptr || std::strcmp(driver, "x11") == 0);
}

class WindowTest : public ::testing::Test {
  protected:
    // Each fixture test opens the single 640x480 window and drains whatever opening produced, so a
    // test sees only the messages it causes.
    void SetUp() override {
        window::CreateParams p{};
        p.title = "Sorvantel";
        p.clientWidth = 640;
        p.clientHeight = 480;
        ASSERT_EQ(window::Open(p), 0) << SDL_GetError();
        Drain();
    }
    // Closing after each test lets the next SetUp open a fresh window, since a second Open while
    // one is open fails.
    void TearDown() override { window::Close(); }

    // The loop takes messages while PollMessage returns 1 and stops on the first other result,
    // such as 0 or -1.
    static std::vector<window::Message> Drain() {
        std::vector<window::Message> out;
        window::Message m;
        while (window::PollMessage(&m) == 1) out.push_back(m);
        return out;
    }
};

TEST_F(WindowTest, OpensOneWindowOfTheClientSizeOnlyItsThreadPumps) {
    EXPECT_TRUE(window::IsOpen());
    // Only one window may exist; this second Open is refused and the first window stays open.
    EXPECT_EQ(window::Open(window::CreateParams{"again", 640, 480, 0, nullptr, 0, 0}), -1);
    int l = 0, t = 0, r = 0, b = 0;
    ASSERT_EQ(window::GetClientRect(&l, &t, &r, &b), 0);
    EXPECT_EQ(r - l, 640);
    EXPECT_EQ(b - t, 480);
    EXPECT_STREQ(SDL_GetWindowTitle(window::SdlWindow()), "Sorvantel");
    // With the style left at zero, the opened window is not resizable.
    EXPECT_FALSE(SDL_GetWindowFlags(window::SdlWindow()) & SDL_WINDOW_RESIZABLE);

    EXPECT_TRUE(window::IsWindowThread());
    int otherPoll = 0;
    bool otherIsWindowThread = true;
    // Polling from a thread other than the one that opened the window fails with -1, and
    // IsWindowThread is false there.
    std::thread other([&] {
        window::Message m;
        otherPoll = window::PollMessage(&m);
        otherIsWindowThread = window::IsWindowThread();
    });
    other.join();
    EXPECT_EQ(otherPoll, -1);
    EXPECT_FALSE(otherIsWindowThread);

    // Four 32-bit pixels form the 2x2 icon; a null icon is accepted, while a zero width is
    // refused.
    const uint32_t icon[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x00000000u};
    EXPECT_EQ(window::SetIcon(icon, 2, 2), 0);
    EXPECT_EQ(window::SetIcon(nullptr, 0, 0), 0);
    EXPECT_EQ(window::SetIcon(icon, 0, 2), -1);

    EXPECT_FALSE(window::IsHidden());
    // Hide only changes visibility; the window stays open.
    window::Hide();
    EXPECT_TRUE(window::IsHidden());
    EXPECT_TRUE(window::IsOpen());
}

TEST_F(WindowTest, EventsBecomeWindowProcedureMessages) {
    using K = window::MessageKind;
    struct Case {
        const char* name;
        int (*inject)();
        std::vector<window::Message> expected;
    };
    // Builds an expected message with every unset field zero and the text copied, leaving room for
    // the terminator.
    auto msg = [](K kind, int a = 0, int b = 0, int c = 0, const char* text = "") {
        window::Message m{};
        m.kind = kind;
        m.a = a;
        m.b = b;
        m.c = c;
        std::strncpy(m.text, text, sizeof m.text - 1);
        return m;
    };
    // Each case injects one event and lists the messages it must become, in order. A minimise
    // gives an Activate with b set followed by a Size with c set, and a letter key gives no
    // message at all.
    const std::vector<Case> cases = {
        {"close", [] { return window::InjectClose(); }, {msg(K::Close)}},
        {"quit", [] { return window::InjectQuit(); }, {msg(K::Quit)}},
        {"focus lost", [] { return window::InjectFocus(0); }, {msg(K::Activate, 0, 0)}},
        {"focus gained", [] { return window::InjectFocus(1); }, {msg(K::Activate, 1, 0)}},
        {"minimised", [] { return window::InjectMinimize(); }, {msg(K::Activate, 0, 1), msg(K::Size, 0, 0, 1)}},
        {"exposed", [] { return window::InjectExpose(); }, {msg(K::Paint)}},
        {"moved", [] { return window::InjectMove(12, -34); }, {msg(K::Move, 12, -34)}},
        {"delete", [] { return window::InjectKeyDown(SDL_SCANCODE_DELETE); }, {msg(K::KeyDown, 0x2E)}},
        {"left", [] { return window::InjectKeyDown(SDL_SCANCODE_LEFT); }, {msg(K::KeyDown, 0x25)}},
        {"up", [] { return window::InjectKeyDown(SDL_SCANCODE_UP); }, {msg(K::KeyDown, 0x26)}},
        {"right", [] { return window::InjectKeyDown(SDL_SCANCODE_RIGHT); }, {msg(K::KeyDown, 0x27)}},
        {"down", [] { return window::InjectKeyDown(SDL_SCANCODE_DOWN); }, {msg(K::KeyDown, 0x28)}},
        {"backspace", [] { return window::InjectKeyDown(SDL_SCANCODE_BACKSPACE); }, {msg(K::Char, 8)}},
        {"tab", [] { return window::InjectKeyDown(SDL_SCANCODE_TAB); }, {msg(K::Char, 9)}},
        {"return", [] { return window::InjectKeyDown(SDL_SCANCODE_RETURN); }, {msg(K::Char, 13)}},
        {"keypad enter", [] { return window::InjectKeyDown(SDL_SCANCODE_KP_ENTER); }, {msg(K::Char, 13)}},
        {"escape", [] { return window::InjectKeyDown(SDL_SCANCODE_ESCAPE); }, {msg(K::Char, 27)}},
        {"a letter key gives no key message", [] { return window::InjectKeyDown(SDL_SCANCODE_Z); }, {}},
        {"text", [] { return window::InjectText("あa"); }, {msg(K::Text, 0, 0, 0, "あa")}},
        {"composition", [] { return window::InjectTextEditing("かな", 1, 2); },
         {msg(K::TextEditing, 1, 2, 0, "かな")}},
        {"wheel away", [] { return window::InjectWheel(1); }, {msg(K::Wheel, 1)}},
        {"wheel toward", [] { return window::InjectWheel(-2); }, {msg(K::Wheel, -2)}},
    };
    // Draining after every injection keeps one case's messages out of the next case. The size is
    // asserted first so the element loop cannot read past either vector.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.inject(), 0);
        const std::vector<window::Message> got = Drain();
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].kind, c.expected[i].kind);
            EXPECT_EQ(got[i].a, c.expected[i].a);
            EXPECT_EQ(got[i].b, c.expected[i].b);
            EXPECT_EQ(got[i].c, c.expected[i].c);
            EXPECT_STREQ(got[i].text, c.expected[i].text);
        }
    }
}

// A display event with the desktop unchanged gives nothing. A posted change gives one message with
// depth, width and height in a, b and c, and is then remembered, so the next display event
// compares the desktop mode against it.
TEST_F(WindowTest, ADisplayChangeArrivesWhenToldOrWhenTheDesktopModeDiffers) {
    int width = 0, height = 0, bits = 0;
    ASSERT_EQ(window::GetDesktopMode(&width, &height, &bits), 0);
    // Pushes a raw display-connected event straight into SDL's queue instead of using an Inject
    // function.
    auto displayEvent = [] {
        SDL_Event e{};
        e.type = SDL_DISPLAYEVENT;
        e.display.event = SDL_DISPLAYEVENT_CONNECTED;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    };
    displayEvent();
    EXPECT_TRUE(Drain().empty()); // the desktop kept its mode

    // The change is posted from another thread, which shows posting does not require the window
    // thread.
    std::thread other([] { EXPECT_EQ(window::PostDisplayChange(16, 800, 600), 0); });
    other.join();
    std::vector<window::Message> got = Drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, window::MessageKind::DisplayChange);
    EXPECT_EQ(got[0].a, 16);
    EXPECT_EQ(got[0].b, 800);
    EXPECT_EQ(got[0].c, 600);

    // The desktop's own mode differs from the one told last: that is a change too.
    displayEvent();
    got = Drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, window::MessageKind::DisplayChange);
    EXPECT_EQ(got[0].a, bits);
    EXPECT_EQ(got[0].b, width);
    EXPECT_EQ(got[0].c, height);
    // The remembered mode now matches the desktop again, so a further display event gives nothing.
    displayEvent();
    EXPECT_TRUE(Drain().empty());
}

// Events injected from another thread keep their order: the focus change arrives as Activate
// before the Close.
TEST_F(WindowTest, EventsInjectedOnAnotherThreadArriveInOrder) {
    std::thread other([] {
        window::InjectFocus(0);
        window::InjectClose();
    });
    other.join();
    const std::vector<window::Message> got = Drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].kind, window::MessageKind::Activate);
    EXPECT_EQ(got[1].kind, window::MessageKind::Close);
}

TEST_F(WindowTest, FullScreenAndBackToWindowMode) {
    int dw = 0, dh = 0, bits = 0;
    ASSERT_EQ(window::GetDesktopMode(&dw, &dh, &bits), 0);
    // A first argument of 1 switches to desktop full screen; 0 returns to a window of the given
    // client size, here 800x600.
    ASSERT_EQ(window::ApplyMode(1, 640, 480), 0);
    EXPECT_TRUE(SDL_GetWindowFlags(window::SdlWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    ASSERT_EQ(window::ApplyMode(0, 800, 600), 0);
    EXPECT_FALSE(SDL_GetWindowFlags(window::SdlWindow()) & SDL_WINDOW_FULLSCREEN);
    int l = 0, t = 0, r = 0, b = 0;
    ASSERT_EQ(window::GetClientRect(&l, &t, &r, &b), 0);
    EXPECT_EQ(r - l, 800);
    EXPECT_EQ(b - t, 600);
    // SetClientSize resizes the client area directly, and a zero width is refused with -1.
    EXPECT_EQ(window::SetClientSize(1280, 960), 0);
    ASSERT_EQ(window::GetClientRect(&l, &t, &r, &b), 0);
    EXPECT_EQ(r - l, 1280);
    EXPECT_EQ(window::SetClientSize(0, 960), -1);
}

// The reported depth is bytes per pixel times 8, so a 24-bit colour format stored in 4-byte pixels
// reports 32, never 24.
TEST(WindowLayer, DesktopDepthCountsPixelBytesNotColourBits) {
    int w = 0, h = 0, bits = 0;
    ASSERT_EQ(window::GetDesktopMode(&w, &h, &bits), 0) << SDL_GetError();
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
    // Both the offscreen driver and the usual X server report 24 colour bits in 32-bit pixels.
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_DisplayMode mode{};
    SDL_GetDesktopDisplayMode(0, &mode);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_BITSPERPIXEL(mode.format) == 24 && SDL_BYTESPERPIXEL(mode.format) == 4) {
        EXPECT_EQ(bits, 32);
    }
    // Whatever the format, the depth is a whole number of bytes.
    EXPECT_EQ(bits % 8, 0);
    EXPECT_NE(bits, 24);
}

// With no window open every call fails with -1, and an Open with zero width fails without opening
// one.
TEST(WindowLayer, NothingWithoutAWindow) {
    window::Message m;
    EXPECT_EQ(window::PollMessage(&m), -1);
    EXPECT_EQ(window::InjectClose(), -1);
    EXPECT_EQ(window::PostDisplayChange(32, 640, 480), -1);
    EXPECT_EQ(window::ClearToBlack(), -1);
    EXPECT_EQ(window::SetTitle("x"), -1);
    EXPECT_EQ(window::GetClientRect(nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(window::Open(window::CreateParams{"zero", 0, 480, 0, nullptr, 0, 0}), -1);
    EXPECT_FALSE(window::IsOpen());
}

// The expected rectangles use the smaller of the two scale ratios and are centred. For 1920x1080
// with 640x480, 1080/480 = 2.25 is below 1920/640 = 3, giving 1440x1080 at x = (1920 - 1440) / 2 =
// 240. A zero-sized source fills the whole output.
TEST(WindowLayer, LetterboxKeepsTheAspectRatioCentred) {
    struct Case {
        int outW, outH, srcW, srcH, x, y, w, h;
    };
    const Case cases[] = {
        {640, 480, 640, 480, 0, 0, 640, 480},     {1920, 1080, 640, 480, 240, 0, 1440, 1080},
        {1280, 1024, 640, 480, 0, 32, 1280, 960}, {800, 1000, 640, 480, 0, 200, 800, 600},
        {641, 480, 640, 480, 0, 0, 640, 480},     {100, 100, 0, 0, 0, 0, 100, 100},
    };
    for (const Case& c : cases) {
        int x, y, w, h;
        window::Letterbox(c.outW, c.outH, c.srcW, c.srcH, &x, &y, &w, &h);
        SCOPED_TRACE(std::to_string(c.outW) + "x" + std::to_string(c.outH));
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
}

// Runs only on a real X display (the xvfb-run entry of this folder); skipped headless.
// Lights the window's whole surface, clears it to black and tells whether no pixel stayed lit.
bool ClearsToBlack() {
    // Only 4-byte pixels are checked, because each row is read as 32-bit words.
    SDL_Surface* surface = SDL_GetWindowSurface(window::SdlWindow());
    if (!surface || surface->format->BytesPerPixel != 4) return false;
    // The surface is filled white first, so any pixel still non-zero after ClearToBlack shows the
    // clear missed it; the alpha bits are masked off when checking.
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 255, 255));
    if (window::ClearToBlack() != 0) return false;
    for (int y = 0; y < surface->h; ++y) {
        // Rows are addressed by pitch, which can exceed the width times 4.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                                                size_t(y) * size_t(surface->pitch));
        for (int x = 0; x < surface->w; ++x)
            if ((row[x] & ~surface->format->Amask) != 0) return false;
    }
    // The surface must also match the 640x480 client area the test opened.
    return surface->w == 640 && surface->h == 480;
}

TEST(RealDisplay, OpensATitledWindowAndAClickOnCloseArrives) {
    // Without a real X display the test is skipped rather than failed.
    if (!RealDisplay()) GTEST_SKIP() << "no X display";
    window::CreateParams p{};
    p.title = "Sorvantel";
    p.clientWidth = 640;
    p.clientHeight = 480;
    ASSERT_EQ(window::Open(p), 0) << SDL_GetError();
    EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    int l = 0, t = 0, r = 0, b = 0;
    window::GetClientRect(&l, &t, &r, &b);
    EXPECT_EQ(r - l, 640);
    EXPECT_EQ(b - t, 480);
    // HoldScreenSaver(1) leaves SDL's screen saver disabled, which the next line checks.
    window::HoldScreenSaver(1);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    EXPECT_TRUE(ClearsToBlack());
    // The mouse relative to the client area, also outside it.
    for (int dx : {100, -20}) {
        ASSERT_EQ(SDL_WarpMouseGlobal(l + dx, t + 50), 0);
        int mx = 0, my = 0;
        ASSERT_EQ(window::GetMouse(&mx, &my), 0);
        EXPECT_EQ(mx, dx);
        EXPECT_EQ(my, 50);
    }
    ASSERT_EQ(window::InjectClose(), 0);
    bool closed = false;
    window::Message m;
    // The close goes through the real X server, so messages are polled repeatedly until a Close
    // appears instead of draining only once.
    EXPECT_TRUE(WaitUntil([&] {
        while (window::PollMessage(&m) == 1) closed |= m.kind == window::MessageKind::Close;
        return closed;
    }));
    // This test is outside the fixture, so it closes its own window.
    window::Close();
}

} // namespace
