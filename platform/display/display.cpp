// The display layer over SDL2: memory surfaces, blits and fills, the display mode, the 60 Hz vertical
// blank on a monotonic schedule and the presentation of a surface into the window.
#include "platform/display/display.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sys/clock.h"
#include "platform/window/window.h"

namespace display {

namespace {

// Test switches, written by the Set functions below and read by CreateObject and CreateSurface.
bool g_objectFails = false;
bool g_depthFails = false;
ModeFilter g_modeFilter = nullptr;
// These are only flags: setting a mode records it here and changes nothing on the real display.
bool g_object = false;
bool g_modeSet = false;

// When null, NowMicros uses sys::MicroTime and SleepUntil uses its own loop. g_origin is the time
// of the first blank query since the last SetClock.
uint64_t (*g_now)() = nullptr;
void (*g_sleepUntil)(uint64_t) = nullptr;
bool g_originSet = false;
uint64_t g_origin = 0;

// The mutex is held while PresentPixels writes the last frame, its size and the count, and while
// LastFrame reads the frame and size.
std::mutex g_frameMutex;
std::vector<uint32_t> g_lastFrame;
int g_lastWidth = 0, g_lastHeight = 0;
uint64_t g_presents = 0;
// The renderer belongs to g_rendererWindow and is rebuilt when the window changes. The streaming
// texture is rebuilt when the frame size changes.
SDL_Renderer* g_renderer = nullptr;
SDL_Texture* g_texture = nullptr;
SDL_Window* g_rendererWindow = nullptr;
int g_textureW = 0, g_textureH = 0;

// SDL has no depth format, so depth surfaces are stored as RGB565 cells that only hold 16-bit
// values.
Uint32 SdlFormatFor(int bits, uint32_t caps) {
    if (caps & kCapsZBuffer) return SDL_PIXELFORMAT_RGB565;  // 16-bit cells; the masks are ignored
    return bits == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
}

// Clips a copy of w x h at (x, y) from sx, sy of a source sw x sh into a destination dw x dh.
bool ClipCopy(int& x, int& y, int& sx, int& sy, int& w, int& h, int sw, int sh, int dw, int dh) {
    // A negative source origin shrinks the copy and moves the destination by the same amount: sx =
    // -5, w = 20, x = 10 gives w = 15, x = 15, sx = 0.
    if (sx < 0) { w += sx; x -= sx; sx = 0; }
    if (sy < 0) { h += sy; y -= sy; sy = 0; }
    // A negative destination origin shrinks the copy and moves the source instead: x = -3 gives w
    // -= 3, sx += 3, x = 0.
    if (x < 0) { w += x; sx -= x; x = 0; }
    if (y < 0) { h += y; sy -= y; y = 0; }
    // Then the copy is clamped to both right edges: sw = 100, sx = 90, w = 20 gives w = 10.
    w = std::min({w, sw - sx, dw - x});
    h = std::min({h, sh - sy, dh - y});
    // false means nothing is left to copy, and callers treat that as success.
    return w > 0 && h > 0;
}

}  // namespace

void SetObjectCreationFails(bool fails) { g_objectFails = fails; }
void SetDepthBufferFails(bool fails) { g_depthFails = fails; }
void SetModeFilter(ModeFilter refuse) { g_modeFilter = refuse; }

int CreateObject() {
    if (g_objectFails) return -1;
    g_object = true;
    return 0;
}
// The mode is restored first, so a recorded mode never outlives the object.
void ReleaseObject() {
    if (g_modeSet) RestoreDisplayMode();
    g_object = false;
}
bool HasObject() { return g_object; }

int SetDisplayMode(int width, int height, int bits, int refresh) {
    if (width <= 0 || height <= 0 || (bits != 16 && bits != 32)) return -1;
    // A refresh of 0 means any rate. 59 to 61 are accepted as the 60 Hz display.
    if (refresh != 0 && (refresh < 59 || refresh > 61)) return -1;  // the emulated display runs at 60 Hz
    // A filter that returns true refuses the mode. It is asked only about arguments that already
    // passed the checks above.
    if (g_modeFilter && g_modeFilter(width, height, bits, refresh)) return -1;
    g_modeSet = true;
    return 0;
}
int RestoreDisplayMode() {
    g_modeSet = false;
    return 0;
}
bool IsDisplayModeSet() { return g_modeSet; }

int GetDesktopMode(int* width, int* height, int* bits) {
    // 1920x1080 is used when SDL video is not initialised or the query fails; bits is always
    // reported as 32.
    int w = 1920, h = 1080;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
            w = mode.w;
            h = mode.h;
        }
    }
    if (width) *width = w;
    if (height) *height = h;
    if (bits) *bits = 32;
    return 0;
}
int GetRefreshRate() { return 60; }

Surface* CreateSurface(int width, int height, int bits, uint32_t caps) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;
    if (caps & kCapsOverlay) return nullptr;  // no overlays on this display
    if ((caps & kCapsZBuffer) && g_depthFails) return nullptr;
    // Depth surfaces are forced to 16 bits whatever bits was asked for.
    if (caps & kCapsZBuffer) bits = 16;
    if (bits != 16 && bits != 32) return nullptr;
    SDL_Surface* sdl = SDL_CreateRGBSurfaceWithFormat(0, width, height, bits, SdlFormatFor(bits, caps));
    if (!sdl) return nullptr;
    // With blending off, blits copy pixels instead of mixing them.
    SDL_SetSurfaceBlendMode(sdl, SDL_BLENDMODE_NONE);
    // Value-initialised, so lockCount, the key fields and attachedZ start at zero or null.
    auto* s = new Surface{};
    s->sdl = sdl;
    s->caps = caps | kCapsSystemMemory;
    s->bits = bits;
    return s;
}

void ReleaseSurface(Surface* s) {
    if (!s) return;
    SDL_FreeSurface(s->sdl);
    delete s;
}

// The masks match the SDL formats chosen in SdlFormatFor: 565 for 16 bits, and 888 in 32-bit words
// with no alpha.
Format GetFormat(const Surface* s) {
    if (s->caps & kCapsZBuffer) return {16, 0, 0, 0, 0};
    if (s->bits == 16) return {16, 0xF800, 0x7E0, 0x1F, 0};
    return {32, 0xFF0000, 0xFF00, 0xFF, 0};
}
int Width(const Surface* s) { return s->sdl->w; }
int Height(const Surface* s) { return s->sdl->h; }

// Locking only counts. Nested locks are allowed, and each needs its own Unlock, which refuses with
// -1 once the count is 0.
int Lock(Surface* s, void** pixels, int* pitch) {
    if (!s) return -1;
    ++s->lockCount;
    *pixels = s->sdl->pixels;
    *pitch = s->sdl->pitch;
    return 0;
}
int Unlock(Surface* s) {
    if (!s || s->lockCount == 0) return -1;
    --s->lockCount;
    return 0;
}

// The key is also stored here, so the blits can switch SDL's key for one call and then put it
// back.
int SetColorKey(Surface* s, int enable, uint32_t key) {
    if (!s) return -1;
    s->hasColorKey = enable ? 1 : 0;
    s->colorKey = key;
    return SDL_SetColorKey(s->sdl, enable ? SDL_TRUE : SDL_FALSE, key) == 0 ? 0 : -1;
}

int BltFast(Surface* dst, int x, int y, Surface* src, const int32_t* srcRect, int keyed) {
    if (!dst || !src) return -1;
    int sx = srcRect ? srcRect[0] : 0, sy = srcRect ? srcRect[1] : 0;
    // srcRect is {left, top, right, bottom}: {8, 8, 24, 40} gives sx 8, sy 8, w 16, h 32.
    int w = srcRect ? srcRect[2] - srcRect[0] : src->sdl->w, h = srcRect ? srcRect[3] - srcRect[1] : src->sdl->h;
    if (!ClipCopy(x, y, sx, sy, w, h, src->sdl->w, src->sdl->h, dst->sdl->w, dst->sdl->h)) return 0;
    SDL_Rect s{sx, sy, w, h}, d{x, y, w, h};
    // The SDL key is on for this blit only when asked for and the source has a key. It is then
    // restored to the surface's own setting.
    SDL_SetColorKey(src->sdl, keyed && src->hasColorKey ? SDL_TRUE : SDL_FALSE, src->colorKey);
    const int r = SDL_BlitSurface(src->sdl, &s, dst->sdl, &d);
    SDL_SetColorKey(src->sdl, src->hasColorKey ? SDL_TRUE : SDL_FALSE, src->colorKey);
    return r == 0 ? 0 : -1;
}

// No clipping happens here. Equal sizes use a plain blit, others a scaled one, and the source key
// is always off during the copy.
int Blt(Surface* dst, const int32_t* dstRect, Surface* src, const int32_t* srcRect) {
    if (!dst || !src) return -1;
    SDL_Rect s{0, 0, src->sdl->w, src->sdl->h}, d{0, 0, dst->sdl->w, dst->sdl->h};
    if (srcRect) s = {srcRect[0], srcRect[1], srcRect[2] - srcRect[0], srcRect[3] - srcRect[1]};
    if (dstRect) d = {dstRect[0], dstRect[1], dstRect[2] - dstRect[0], dstRect[3] - dstRect[1]};
    // An empty or inverted rectangle draws nothing and counts as success.
    if (s.w <= 0 || s.h <= 0 || d.w <= 0 || d.h <= 0) return 0;
    SDL_SetColorKey(src->sdl, SDL_FALSE, 0);
    const int r = (s.w == d.w && s.h == d.h) ? SDL_BlitSurface(src->sdl, &s, dst->sdl, &d)
                                             : SDL_BlitScaled(src->sdl, &s, dst->sdl, &d);
    SDL_SetColorKey(src->sdl, src->hasColorKey ? SDL_TRUE : SDL_FALSE, src->colorKey);
    return r == 0 ? 0 : -1;
}

int FillRect(Surface* s, const int32_t* rect, uint32_t value) {
    if (!s) return -1;
    // A null rect fills the whole surface. value is a raw pixel value in the surface's format.
    if (!rect) return SDL_FillRect(s->sdl, nullptr, value) == 0 ? 0 : -1;
    SDL_Rect r{rect[0], rect[1], rect[2] - rect[0], rect[3] - rect[1]};
    if (r.w <= 0 || r.h <= 0) return 0;
    return SDL_FillRect(s->sdl, &r, value) == 0 ? 0 : -1;
}

// --- Vertical blank ---

void SetClock(uint64_t (*now)(), void (*sleepUntil)(uint64_t)) {
    g_now = now;
    g_sleepUntil = sleepUntil;
    // Resetting the origin makes the new clock's first query start the blank count again at blank
    // 0.
    g_originSet = false;
}

uint64_t NowMicros() { return g_now ? g_now() : sys::MicroTime(); }

namespace {
// The origin is fixed lazily at the first call, and blank 0 begins there.
uint64_t Origin() {
    if (!g_originSet) {
        g_origin = NowMicros();
        g_originSet = true;
    }
    return g_origin;
}
// Rounded up, so that the blank index of a blank's own start time is that blank.
uint64_t BlankStart(uint64_t index) { return Origin() + (index * 1000000 + 59) / 60; }
// Rounds down: with origin 0, t = 16667 gives 16667*60/1000000 = 1, and BlankStart(1) =
// (1000000+59)/60 = 16667; t = 16666 gives 0. Times before the origin count as blank 0.
uint64_t BlankIndexAt(uint64_t t) { return t < Origin() ? 0 : (t - Origin()) * 60 / 1000000; }
void SleepUntil(uint64_t t) {
    if (g_sleepUntil) {
        g_sleepUntil(t);
        return;
    }
    for (;;) {
        const uint64_t now = NowMicros();
        if (now >= t) return;
        // For example, with 10000 µs left it sleeps 8500, loops, and yields once 2000 or fewer
        // remain.
        const uint64_t left = t - now;
        // Sleep most of the way, then yield for the last stretch: sleeps overshoot by up to a tick.
        if (left > 2000) std::this_thread::sleep_for(std::chrono::microseconds(left - 1500));
        else std::this_thread::yield();
    }
}
}  // namespace

// With origin 0 and now = 20000, the current blank is 1, so this returns BlankStart(2) = 33334.
uint64_t NextVerticalBlank() { return BlankStart(BlankIndexAt(NowMicros()) + 1); }

uint64_t WaitForVerticalBlank() {
    // The index is taken before sleeping, so the returned index is the blank that was waited for
    // even when the sleep overshoots.
    const uint64_t index = BlankIndexAt(NowMicros()) + 1;
    SleepUntil(BlankStart(index));
    return index;
}

int GetVerticalBlankStatus() {
    const uint64_t now = NowMicros();
    // 1 within 1000 µs of the current blank's start: at 17000 µs, blank 1 began at 16667, 333 µs
    // earlier, so this returns 1.
    return now - BlankStart(BlankIndexAt(now)) < 1000 ? 1 : 0;
}

// --- Presentation ---

Placement PlaceFrame(int clientWidth, int clientHeight, int scaledWidth, int scaledHeight) {
    // Scaled to the asked size, then fitted into the client area keeping the aspect (letterbox).
    double fit = std::min(1.0, std::min(double(clientWidth) / scaledWidth, double(clientHeight) / scaledHeight));
    // A client area more than 1.5 times the asked size in either direction counts as full screen,
    // and the cap of 1 is dropped. Client 1920x1080 and asked 640x480 give fit = min(3, 2.25) =
    // 2.25, so 1440x1080 at x 240, y 0.
    if (clientWidth > scaledWidth * 1.5 || clientHeight > scaledHeight * 1.5)  // full screen: fill the desktop
        fit = std::min(double(clientWidth) / scaledWidth, double(clientHeight) / scaledHeight);
    // Sizes truncate toward zero. The centring offset applies only when fit is not exactly 1.
    const int dw = int(scaledWidth * fit), dh = int(scaledHeight * fit);
    // At the asked size the frame sits at the client area's top-left.
    return {(clientWidth - dw) / 2 > 0 && fit != 1.0 ? (clientWidth - dw) / 2 : 0,
            (clientHeight - dh) / 2 > 0 && fit != 1.0 ? (clientHeight - dh) / 2 : 0, dw, dh};
}

// The whole surface is presented with its own pitch and bit depth.
int Present(Surface* surface, int scaledWidth, int scaledHeight) {
    if (!surface) return -1;
    return PresentPixels(surface->sdl->pixels, surface->sdl->pitch, surface->sdl->w, surface->sdl->h, surface->bits,
                         scaledWidth, scaledHeight);
}

int PresentPixels(const void* pixels, int pitch, int w, int h, int bits, int scaledWidth, int scaledHeight) {
    if (!pixels || w <= 0 || h <= 0 || (bits != 16 && bits != 32)) return -1;
    {
        std::lock_guard<std::mutex> lock(g_frameMutex);
        g_lastFrame.resize(size_t(w) * size_t(h));
        // The frame is converted to 32-bit words packed at w*4 bytes per row, whatever the source
        // pitch.
        SDL_ConvertPixels(w, h, bits == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888, pixels, pitch,
                          SDL_PIXELFORMAT_RGB888, g_lastFrame.data(), w * 4);
        for (uint32_t& p : g_lastFrame) p &= 0xFFFFFF;  // SDL fills the unused byte with ones
        g_lastWidth = w;
        g_lastHeight = h;
        ++g_presents;
    }
    // A window nobody can see is not drawn into: the frame is kept above for whoever asks for it.
    SDL_Window* win = window::SdlWindow();
    if (!win || window::IsHidden() || window::IsOffscreen()) return 0;
    // A renderer serves one window: a new window drops the old presenter and builds another.
    if (g_rendererWindow != win) {
        ReleasePresenter();
        // Straight into the window's own framebuffer: left to itself, SDL would put a GL renderer
        // under the software one and copy every frame twice.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        g_renderer = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
        // A missing renderer is not an error, because the frame is already kept. g_rendererWindow
        // stays unchanged, so the next call tries again.
        if (!g_renderer) return 0;
        g_rendererWindow = win;
    }
    if (!g_texture || g_textureW != w || g_textureH != h) {
        if (g_texture) SDL_DestroyTexture(g_texture);
        g_texture = SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
        g_textureW = w;
        g_textureH = h;
        // The size is recorded even when creation fails, but a null texture makes the next call
        // try again.
        if (!g_texture) return 0;
    }
    SDL_UpdateTexture(g_texture, nullptr, g_lastFrame.data(), w * 4);
    int cw = 0, ch = 0;
    SDL_GetRendererOutputSize(g_renderer, &cw, &ch);
    // A non-positive scaled size means the frame's own size.
    if (scaledWidth <= 0 || scaledHeight <= 0) scaledWidth = w, scaledHeight = h;
    const Placement at = PlaceFrame(cw, ch, scaledWidth, scaledHeight);
    SDL_Rect dst{at.x, at.y, at.w, at.h};
    // Clearing to black before the copy gives the letterbox its black bars.
    SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
    SDL_RenderClear(g_renderer);
    SDL_RenderCopy(g_renderer, g_texture, nullptr, &dst);
    SDL_RenderPresent(g_renderer);
    return 0;
}

// The pointer is into the kept frame. A later PresentPixels that resizes the frame may move it.
const uint32_t* LastFrame(int* width, int* height) {
    std::lock_guard<std::mutex> lock(g_frameMutex);
    if (width) *width = g_lastWidth;
    if (height) *height = g_lastHeight;
    return g_lastFrame.empty() ? nullptr : g_lastFrame.data();
}
uint64_t PresentCount() { return g_presents; }

// Everything is nulled, so a repeated call does nothing and the next PresentPixels builds a new
// presenter.
void ReleasePresenter() {
    if (g_texture) SDL_DestroyTexture(g_texture);
    if (g_renderer) SDL_DestroyRenderer(g_renderer);
    g_texture = nullptr;
    g_renderer = nullptr;
    g_rendererWindow = nullptr;
}

}  // namespace display
