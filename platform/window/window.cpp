// The main window over SDL2 and the translation of SDL's events into window-procedure messages.
// SDL's video and event calls run only on the thread that opened the window.
#include "platform/window/window.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <thread>

namespace window {

namespace {

// The open window or nullptr; almost every function tests it first.
SDL_Window* g_window = nullptr;
// Atomic because Push and the Inject functions read it without other locking. 0 means no window,
// and Push then refuses.
std::atomic<uint32_t> g_windowId{0};
// The thread that called Open; PollMessage answers only there.
std::thread::id g_windowThread;
// Set by HoldScreenSaver so that Close can release a hold still in place.
bool g_screenSaverHeld = false;
// One SDL event may stand for two messages (a minimise is a deactivation and a size change).
std::deque<Message> g_pending;
// The desktop mode last seen (bits, width, height), so that only a real change is reported.
int g_desktop[3] = {};

// Value-initialised, so text and any unused number are zero.
Message MakeMessage(MessageKind kind, int32_t a = 0, int32_t b = 0, int32_t c = 0) {
    Message m{};
    m.kind = kind;
    m.a = a;
    m.b = b;
    m.c = c;
    return m;
}

// strnlen is bounded by the buffer size less one, so a longer text is cut and the terminator
// always fits.
void CopyText(Message* m, const char* text) {
    const size_t length = strnlen(text, sizeof m->text - 1);
    std::memcpy(m->text, text, length);
    m->text[length] = 0;
}

// SDL's event type for a display change told by PostDisplayChange; registered once per process.
uint32_t DisplayChangeEventType() {
    // The static local registers once and returns the same type afterwards. SDL gives (Uint32)-1
    // when it has no event numbers left, and callers test for that.
    static const uint32_t type = SDL_RegisterEvents(1);
    return type;
}

// The desktop's colour bits (bytes per pixel x 8: SDL counts the usual X desktop of 24 colour bits
// in 32-bit pixels as 24), width and height.
bool ReadDesktop(int mode[3]) {
    SDL_DisplayMode m{};
    // The window's display, or display 0 without a window or when SDL reports an error (negative
    // index).
    const int display = g_window ? SDL_GetWindowDisplayIndex(g_window) : 0;
    if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &m) != 0) return false;
    // A format of 4 bytes per pixel reports 32 here.
    mode[0] = SDL_BYTESPERPIXEL(m.format) * 8;
    mode[1] = m.w;
    mode[2] = m.h;
    return true;
}

void QueueDisplayChange(const int mode[3]) {
    // Both SDL_DISPLAYEVENT and SDL_WINDOWEVENT_DISPLAY_CHANGED can report the same mode; only the
    // first one queues a message.
    if (mode[0] == g_desktop[0] && mode[1] == g_desktop[1] && mode[2] == g_desktop[2]) return;
    std::memcpy(g_desktop, mode, sizeof g_desktop);
    g_pending.push_back(MakeMessage(MessageKind::DisplayChange, mode[0], mode[1], mode[2]));
}

SDL_Surface* MakeIconSurface(const uint32_t* argb, int width, int height) {
    if (argb == nullptr || width <= 0 || height <= 0) return nullptr;
    // The surface borrows the caller's pixels rather than copying them, so argb must stay valid
    // until the surface is freed. SetIcon frees it right after use. The pitch is width * 4 bytes.
    return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), width, height, 32, width * 4,
                                              SDL_PIXELFORMAT_ARGB8888);
}

// Translates one SDL event; queues the messages it stands for.
void Translate(const SDL_Event& e) {
    const uint32_t id = g_windowId.load();
    // The second test stops an unregistered type, (Uint32)-1, from matching an event.
    if (e.type == DisplayChangeEventType() && DisplayChangeEventType() != uint32_t(-1)) {
        // code, data1 and data2 carry the bits, width and height that PostDisplayChange packed.
        const int mode[3] = {e.user.code, int(reinterpret_cast<intptr_t>(e.user.data1)),
                             int(reinterpret_cast<intptr_t>(e.user.data2))};
        // Told by the mode switch itself: always a message, even for the mode seen last.
        std::memcpy(g_desktop, mode, sizeof g_desktop);
        g_pending.push_back(MakeMessage(MessageKind::DisplayChange, mode[0], mode[1], mode[2]));
        return;
    }
    switch (e.type) {
    case SDL_DISPLAYEVENT: {
        int mode[3];
        if (ReadDesktop(mode)) QueueDisplayChange(mode);
        break;
    }
    case SDL_QUIT:
        g_pending.push_back(MakeMessage(MessageKind::Quit));
        break;
    case SDL_WINDOWEVENT:
        // Events of any other window are dropped.
        if (e.window.windowID != id) break;
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            g_pending.push_back(MakeMessage(MessageKind::Close));
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            g_pending.push_back(MakeMessage(MessageKind::Activate, 1, 0));
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            g_pending.push_back(MakeMessage(MessageKind::Activate, 0, 0));
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            // A minimise becomes Activate(0, 1) followed by Size(0, 0, 1). g_pending keeps the
            // second message for the next PollMessage.
            g_pending.push_back(MakeMessage(MessageKind::Activate, 0, 1));
            g_pending.push_back(MakeMessage(MessageKind::Size, 0, 0, 1));
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED: {
            // The restore and maximise events carry no size, so the window is asked for it. c is 2
            // for maximised and 0 for restored.
            int w = 0, h = 0;
            if (g_window) SDL_GetWindowSize(g_window, &w, &h);
            g_pending.push_back(
                MakeMessage(MessageKind::Size, w, h, e.window.event == SDL_WINDOWEVENT_MAXIMIZED ? 2 : 0));
            break;
        }
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            g_pending.push_back(MakeMessage(MessageKind::Size, e.window.data1, e.window.data2, 0));
            break;
        case SDL_WINDOWEVENT_MOVED:
            g_pending.push_back(MakeMessage(MessageKind::Move, e.window.data1, e.window.data2));
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            g_pending.push_back(MakeMessage(MessageKind::Paint));
            break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: {
            int mode[3];
            if (ReadDesktop(mode)) QueueDisplayChange(mode);
            break;
        }
        default:
            break;
        }
        break;
    case SDL_KEYDOWN: {
        // windowID 0 belongs to no window and is accepted like this window's own events.
        if (e.key.windowID != id && e.key.windowID != 0) break;
        int32_t vk = 0, ch = 0;
        // Each key sets at most one of vk and ch. Other keys queue nothing here; printable text
        // comes through SDL_TEXTINPUT.
        switch (e.key.keysym.scancode) {
        case SDL_SCANCODE_DELETE: vk = kVkDelete; break;
        case SDL_SCANCODE_LEFT: vk = kVkLeft; break;
        case SDL_SCANCODE_RIGHT: vk = kVkRight; break;
        case SDL_SCANCODE_UP: vk = kVkUp; break;
        case SDL_SCANCODE_DOWN: vk = kVkDown; break;
        // These arrive as characters on a system whose text input gives them; SDL's does not.
        case SDL_SCANCODE_BACKSPACE: ch = 8; break;
        case SDL_SCANCODE_TAB: ch = 9; break;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: ch = 13; break;
        case SDL_SCANCODE_ESCAPE: ch = 27; break;
        default: break;
        }
        if (vk) g_pending.push_back(MakeMessage(MessageKind::KeyDown, vk));
        if (ch) g_pending.push_back(MakeMessage(MessageKind::Char, ch));
        break;
    }
    case SDL_TEXTINPUT: {
        if (e.text.windowID != id && e.text.windowID != 0) break;
        Message m = MakeMessage(MessageKind::Text);
        CopyText(&m, e.text.text);
        g_pending.push_back(m);
        break;
    }
    case SDL_TEXTEDITING: {
        if (e.edit.windowID != id && e.edit.windowID != 0) break;
        // a holds the start of the edited part and b its length.
        Message m = MakeMessage(MessageKind::TextEditing, e.edit.start, e.edit.length);
        CopyText(&m, e.edit.text);
        g_pending.push_back(m);
        break;
    }
    case SDL_MOUSEWHEEL: {
        if (e.wheel.windowID != id && e.wheel.windowID != 0) break;
        int32_t delta = e.wheel.y;
        // Negating a flipped wheel gives every device the same sign: y = 1 flipped becomes -1. A
        // delta of 0, such as a purely sideways scroll, queues nothing.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
        if (delta != 0) g_pending.push_back(MakeMessage(MessageKind::Wheel, delta));
        break;
    }
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // The message carries no position; GetMouse reads it when asked.
        g_pending.push_back(MakeMessage(MessageKind::Mouse));
        break;
    default:
        break;
    }
}

// Without a window nothing is pushed, so an injected event cannot wait in the queue for a later
// window. SDL_PushEvent returns 1 only when the event was added.
int Push(SDL_Event* e) {
    if (g_windowId.load() == 0) return -1;
    return SDL_PushEvent(e) == 1 ? 0 : -1;
}

int PushWindowEvent(uint8_t what, int32_t data1 = 0, int32_t data2 = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    // Addressing the event to the current window lets Translate's window test accept it.
    e.window.windowID = g_windowId.load();
    e.window.event = what;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return Push(&e);
}

void SayWhy(std::string* why, const std::string& text) {
    if (why) *why = text;
}

// Drivers that show nobody anything: only used when named.
bool IsHeadlessDriver(const char* name) {
    // Only these three names are excluded; every other driver counts as visible.
    return std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0 || std::strcmp(name, "evdev") == 0;
}

// SDL's own choice among its drivers, in its order, less the headless ones. Wayland's is tried only
// where a Wayland display is named: without one it says nothing useful and warns on standard error.
std::string VisibleDrivers() {
    // Builds a comma-separated list in SDL's own order, for example "x11", or "wayland,x11" when a
    // Wayland display is named.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    std::string list;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        if (!name || IsHeadlessDriver(name)) continue;
        if (std::strcmp(name, "wayland") == 0 && !(wayland && *wayland)) continue;
        if (!list.empty()) list += ',';
        list += name;
    }
    return list;
}

// The displays a user's session names, as the reason of a failure shows them.
std::string NamedDisplays() {
    std::string out;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (!out.empty()) out += ", ";
        out += variable;
        out += value && *value ? std::string(" \"") + value + "\"" : std::string(" not set");
    }
    return out;
}

} // namespace

// A driver the user named is tried alone. Otherwise the visible list is forced as the hint, so SDL
// tries its entries in order.
int OpenVideo(std::string* why) {
    // SDL reads SDL_VIDEODRIVER as this hint.
    const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    SDL_ClearError();
    if (named && *named) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return 0;
        SayWhy(why, std::string("the video driver \"") + named + "\" could not start: " + SDL_GetError());
        return -1;
    }
    const std::string drivers = VisibleDrivers();
    if (drivers.empty()) {
        SayWhy(why, "no display could be opened (" + NamedDisplays() + "): SDL has no driver that shows a window");
        return -1;
    }
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_OVERRIDE);
    const int result = SDL_InitSubSystem(SDL_INIT_VIDEO);
    // The error text is taken right after the init, before later SDL calls could replace it.
    const std::string error = SDL_GetError();
    // Without this reset, the next OpenVideo, for example from GetDesktopMode, would read the list
    // as a user-named driver.
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (result == 0) return 0;
    SayWhy(why, "no display could be opened (" + NamedDisplays() + "): " + error);
    return -1;
}

// Paired with OpenVideo one for one; GetDesktopMode opens and closes around its read even while
// the window is open.
void CloseVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

int Open(const CreateParams& params, std::string* why) {
    if (g_window) {
        SayWhy(why, "the window is already open");
        return -1;
    }
    // Checked before video is opened, so this failure has nothing to undo.
    if (params.clientWidth <= 0 || params.clientHeight <= 0) {
        SayWhy(why, "the window would have no area");
        return -1;
    }
    if (OpenVideo(why) != 0) return -1;
    // The window's own surface (a black paint, a software renderer) stays in memory, not in a
    // hidden 3D renderer of SDL's own.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    Uint32 flags = SDL_WINDOW_SHOWN;
    // Full screen takes the desktop's own resolution and switches no display mode.
    if (params.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
    SDL_Window* w = SDL_CreateWindow(params.title ? params.title : "", SDL_WINDOWPOS_CENTERED,
                                     SDL_WINDOWPOS_CENTERED, params.clientWidth, params.clientHeight, flags);
    if (!w) {
        SayWhy(why, std::string("the window could not be made: ") + SDL_GetError());
        // Undoes this call's OpenVideo.
        CloseVideo();
        return -1;
    }
    g_window = w;
    g_windowThread = std::this_thread::get_id();
    g_windowId.store(SDL_GetWindowID(w));
    g_pending.clear();
    // Registers the event type before anything can post or translate it.
    DisplayChangeEventType();
    // Sets the baseline mode so that an SDL report of the same mode queues nothing. If the read
    // fails it is zero, so any mode read later counts as a change.
    if (!ReadDesktop(g_desktop)) std::memset(g_desktop, 0, sizeof g_desktop);
    // The icon's result does not affect Open; a null icon sets nothing.
    SetIcon(params.iconArgb, params.iconWidth, params.iconHeight);
    return 0;
}

void Close() {
    if (!g_window) return;
    // The screen saver is released while video is still open, because HoldScreenSaver does nothing
    // once video is shut down.
    if (g_screenSaverHeld) HoldScreenSaver(0);
    SDL_DestroyWindow(g_window);
    g_window = nullptr;
    g_windowId.store(0);
    g_pending.clear();
    // Events of the destroyed window must not reach the next one.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    CloseVideo();
    g_windowThread = std::thread::id();
}

bool IsOpen() { return g_window != nullptr; }
SDL_Window* SdlWindow() { return g_window; }

// False on every thread while no window is open.
bool IsWindowThread() { return g_window != nullptr && std::this_thread::get_id() == g_windowThread; }

int SetTitle(const char* utf8) {
    if (!g_window) return -1;
    SDL_SetWindowTitle(g_window, utf8 ? utf8 : "");
    return 0;
}

int SetIcon(const uint32_t* argb, int width, int height) {
    if (!g_window) return -1;
    SDL_Surface* s = MakeIconSurface(argb, width, height);
    // A null icon counts as success with nothing set; a non-null icon with a bad size fails.
    if (!s) return argb == nullptr ? 0 : -1;
    SDL_SetWindowIcon(g_window, s);
    SDL_FreeSurface(s);
    return 0;
}

int ApplyMode(int fullScreen, int clientWidth, int clientHeight) {
    if (!g_window) return -1;
    if (fullScreen) {
        // The border is removed before going full screen, matching the flags Open uses.
        SDL_SetWindowBordered(g_window, SDL_FALSE);
        return SDL_SetWindowFullscreen(g_window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0 ? 0 : -1;
    }
    // Full screen is left first, then the border comes back and the size is set; a width or height
    // of 0 keeps the current size.
    if (SDL_SetWindowFullscreen(g_window, 0) != 0) return -1;
    SDL_SetWindowBordered(g_window, SDL_TRUE);
    if (clientWidth > 0 && clientHeight > 0) SDL_SetWindowSize(g_window, clientWidth, clientHeight);
    return 0;
}

int SetClientSize(int width, int height) {
    if (!g_window || width <= 0 || height <= 0) return -1;
    SDL_SetWindowSize(g_window, width, height);
    return 0;
}

int ClearToBlack() {
    if (!g_window) return -1;
    // A window of the offscreen driver is never seen; its surface would only load a 3D driver.
    if (IsOffscreen()) return 0;
    SDL_Surface* surface = SDL_GetWindowSurface(g_window);
    if (!surface) return -1;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    return SDL_UpdateWindowSurface(g_window) == 0 ? 0 : -1;
}

int GetClientRect(int* left, int* top, int* right, int* bottom) {
    if (!g_window) return -1;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(g_window, &x, &y);
    SDL_GetWindowSize(g_window, &w, &h);
    if (left) *left = x;
    if (top) *top = y;
    // For example, a client area at (100, 50) of 640 x 480 gives right 740 and bottom 530.
    if (right) *right = x + w;
    if (bottom) *bottom = y + h;
    return 0;
}

void Raise() {
    if (g_window) SDL_RaiseWindow(g_window);
}

void Minimize() {
    if (g_window) SDL_MinimizeWindow(g_window);
}

void Hide() {
    if (g_window) SDL_HideWindow(g_window);
}

bool IsOffscreen() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "offscreen") == 0;
}

bool IsHidden() { return g_window && (SDL_GetWindowFlags(g_window) & SDL_WINDOW_HIDDEN) != 0; }

void ShowCursor(int show) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

int GetDesktopMode(int* width, int* height, int* bits) {
    // The desktop may be asked for before the window exists: open the video subsystem meanwhile.
    if (OpenVideo(nullptr) != 0) return -1;
    int mode[3];
    const bool read = ReadDesktop(mode);
    CloseVideo();
    if (!read) return -1;
    if (bits) *bits = mode[0];
    if (width) *width = mode[1];
    if (height) *height = mode[2];
    return 0;
}

void HoldScreenSaver(int hold) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (hold)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
    // Records the hold only when video was open, because the early return skips it.
    g_screenSaverHeld = hold != 0;
}

int GetMouse(int* x, int* y) {
    // Where the cursor is on the desktop, relative to the client area, inside it or not.
    int mx = 0, my = 0;
    if (g_window) {
        int wx = 0, wy = 0;
        SDL_GetGlobalMouseState(&mx, &my);
        SDL_GetWindowPosition(g_window, &wx, &wy);
        mx -= wx;
        my -= wy;
    }
    if (x) *x = mx;
    if (y) *y = my;
    // Without a window, x and y become 0 and the result is -1.
    return g_window ? 0 : -1;
}

// Returns 1 with a message, 0 when SDL's queue and g_pending are both empty, and -1 off the window
// thread. Queued messages go out before SDL is polled again, so messages keep their order.
int PollMessage(Message* out) {
    if (!IsWindowThread()) return -1;
    SDL_Event e;
    while (g_pending.empty()) {
        if (!SDL_PollEvent(&e)) return 0;
        Translate(e);
    }
    *out = g_pending.front();
    g_pending.pop_front();
    return 1;
}

// Trace output 800 x 600 with source 640 x 400: 800 * 400 <= 600 * 640, so the height becomes 400
// * 800 / 640 = 500 and the width stays 800, placed at (0, 50). 64-bit products keep large sizes
// from overflowing. If any size is not positive, the whole output is used.
void Letterbox(int outWidth, int outHeight, int srcWidth, int srcHeight, int* x, int* y, int* w, int* h) {
    int rw = outWidth, rh = outHeight;
    if (srcWidth > 0 && srcHeight > 0 && outWidth > 0 && outHeight > 0) {
        if (int64_t(outWidth) * srcHeight <= int64_t(outHeight) * srcWidth) {
            rh = int(int64_t(srcHeight) * outWidth / srcWidth);
        } else {
            rw = int(int64_t(srcWidth) * outHeight / srcHeight);
        }
    }
    if (w) *w = rw;
    if (h) *h = rh;
    if (x) *x = (outWidth - rw) / 2;
    if (y) *y = (outHeight - rh) / 2;
}

int PostDisplayChange(int bits, int width, int height) {
    if (DisplayChangeEventType() == uint32_t(-1)) return -1;
    SDL_Event e{};
    // Translate turns this into a DisplayChange message even when the mode equals the last one
    // seen.
    e.type = DisplayChangeEventType();
    e.user.windowID = g_windowId.load();
    e.user.code = bits;
    e.user.data1 = reinterpret_cast<void*>(intptr_t(width));
    e.user.data2 = reinterpret_cast<void*>(intptr_t(height));
    return Push(&e);
}

int InjectClose() { return PushWindowEvent(SDL_WINDOWEVENT_CLOSE); }

int InjectQuit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    return Push(&e);
}

int InjectFocus(int active) {
    return PushWindowEvent(active ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
}

int InjectMinimize() { return PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED); }
int InjectRestore() { return PushWindowEvent(SDL_WINDOWEVENT_RESTORED); }
int InjectExpose() { return PushWindowEvent(SDL_WINDOWEVENT_EXPOSED); }
int InjectMove(int x, int y) { return PushWindowEvent(SDL_WINDOWEVENT_MOVED, x, y); }

int InjectKeyDown(int scancode) {
    // 0 is SDL's unknown scancode and SDL_NUM_SCANCODES is one past the last, so both are refused.
    if (scancode <= 0 || scancode >= SDL_NUM_SCANCODES) return -1;
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = g_windowId.load();
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = SDL_Scancode(scancode);
    return Push(&e);
}

int InjectText(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = g_windowId.load();
    // The event is zeroed and strncpy writes at most size - 1 bytes, so the last byte stays 0 and
    // a longer text is cut.
    std::strncpy(e.text.text, utf8 ? utf8 : "", sizeof e.text.text - 1);
    return Push(&e);
}

int InjectTextEditing(const char* utf8, int start, int length) {
    SDL_Event e{};
    e.type = SDL_TEXTEDITING;
    e.edit.windowID = g_windowId.load();
    std::strncpy(e.edit.text, utf8 ? utf8 : "", sizeof e.edit.text - 1);
    e.edit.start = start;
    e.edit.length = length;
    return Push(&e);
}

int InjectWheel(int delta) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = g_windowId.load();
    e.wheel.y = delta;
    // A normal direction means Translate passes the delta through with its sign unchanged.
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return Push(&e);
}

} // namespace window
