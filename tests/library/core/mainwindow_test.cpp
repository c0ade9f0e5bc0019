// The main window on a real X display (the xvfb-run entry of this folder; skipped headless):
// InitLibrary opens the titled 640 x 480 window, a paint before start-up blanks it, and the window
// manager's close ends the loop.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "library/core/api.h"
#include "library/core/init.h"
#include "library/core/lock.h"
#include "library/core/window.h"
#include "platform/window/window.h"
#include "startup_fixture.h"
#include "wait_until.h"

namespace {

bool RealDisplay() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return std::getenv("DISPLAY") != nullptr && (driver == nullptr || std::strcmp(driver, "x11") == 0);
}

// What a window manager sends when the user clicks the close button.
void SendDeleteWindow(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info));
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    Display* display = info.info.x11.display;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = info.info.x11.window;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, info.info.x11.window, False, NoEventMask, &e);
    XFlush(display);
}

using RealDisplayTest = StartupTest;

TEST_F(RealDisplayTest, InitLibraryOpensTheTitledWindowAndItsCloseEndsTheLoop) {
    if (!RealDisplay()) GTEST_SKIP() << "no X display";
    SetWindowTitle("Sorvantel");
    ASSERT_EQ(InitLibrary(), 0);
    EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    SDL_Window* w = window::SdlWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(w), "Sorvantel");
    int width = 0, height = 0;
    SDL_GetWindowSize(w, &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());

    // Until start-up has finished, a paint blanks the window (afterwards graphics draws it).
    SDL_Surface* surface = SDL_GetWindowSurface(w);
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 255, 255));
    GetSystemState().initialised = 0;
    window::InjectExpose();
    ProcessMessage();
    GetSystemState().initialised = 1;
    uint8_t r = 1, g = 1, b = 1;
    const uint8_t* middle = static_cast<const uint8_t*>(surface->pixels) + 240 * surface->pitch + 320 * 4;
    SDL_GetRGB(*reinterpret_cast<const uint32_t*>(middle), surface->format, &r, &g, &b);
    EXPECT_EQ(r + g + b, 0);

    // The mouse in client-area pixels, divided by the window scale (1 here).
    int left = 0, top = 0;
    SDL_GetWindowPosition(w, &left, &top);
    ASSERT_EQ(SDL_WarpMouseGlobal(left + 100, top + 50), 0);
    int mx = 0, my = 0;
    EXPECT_EQ(GetMousePosition(&mx, &my), 0);
    EXPECT_EQ(mx, 100);
    EXPECT_EQ(my, 50);

    SendDeleteWindow(w);
    // The close comes back through the X server, whenever it delivers it.
    EXPECT_TRUE(WaitUntil([] { return ProcessMessage() != 0; }));
    EXPECT_EQ(ProcessMessage(), -1);
    EXPECT_EQ(EndLibrary(), 0);
    EXPECT_FALSE(window::IsOpen());
}

} // namespace

namespace {

TEST_F(RealDisplayTest, TheMouseIsReadInScreenPixelsThroughTheWindowScale) {
    if (!RealDisplay()) GTEST_SKIP() << "no X display";
    EnterLibraryLock();
    SetWindowScale(1.5);
    LeaveLibraryLock();
    ASSERT_EQ(InitLibrary(), 0);
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    int rect[4];
    EnterLibraryLock();
    GetClientRectOnScreen(rect);
    LeaveLibraryLock();
    EXPECT_EQ(rect[2] - rect[0], 960);
    struct Case {
        int clientX, clientY, x, y;
    };
    const Case cases[] = {{300, 150, 200, 100}, {0, 0, 0, 0}, {959, 719, 639, 479}, {-3, 10, -2, 6}};
    for (const Case& c : cases) {
        ASSERT_EQ(SDL_WarpMouseGlobal(rect[0] + c.clientX, rect[1] + c.clientY), 0) << SDL_GetError();
        int x = -99, y = -99;
        EnterLibraryLock();
        GetMousePosition(&x, &y);
        LeaveLibraryLock();
        EXPECT_EQ(x, c.x) << c.clientX;
        EXPECT_EQ(y, c.y) << c.clientY;
    }
}

} // namespace
