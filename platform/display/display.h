// The display layer: surfaces in memory (SDL_Surface) with Lock, Blt, BltFast and colour fill, the
// display mode, the emulated 60 Hz vertical blank, and presentation of a surface into the window.
#pragma once

#include <cstdint>

struct SDL_Surface;

namespace display {

// Surface capabilities.
constexpr uint32_t kCapsPrimary = 0x1;
constexpr uint32_t kCapsOffscreen = 0x2;
constexpr uint32_t kCapsSystemMemory = 0x4;
constexpr uint32_t kCapsVideoMemory = 0x8;
constexpr uint32_t kCapsZBuffer = 0x10;
constexpr uint32_t kCapsOverlay = 0x20;

struct Surface {
    SDL_Surface* sdl;   // pixels; 16-bit R5G6B5, 32-bit X8R8G8B8, or 16-bit depth values
    uint32_t caps;
    int bits;
    int lockCount;
    int hasColorKey;
    uint32_t colorKey;
    Surface* attachedZ;
};

// The pixel format of a surface (masks 0 for the depth kind).
struct Format {
    int bits;
    uint32_t redMask, greenMask, blueMask, alphaMask;
};

// --- The display object ---

// Test switch: while set, CreateObject refuses (the library then falls back to its own renderer).
void SetObjectCreationFails(bool fails);
// Test switch: while set, depth-buffer surfaces cannot be made (a display without the hardware the
// library's DirectDraw path needs; the library then falls back to its own renderer).
void SetDepthBufferFails(bool fails);
// Test switch: while set, SetDisplayMode refuses every full-screen mode matching the predicate.
using ModeFilter = bool (*)(int width, int height, int bits, int refresh);
void SetModeFilter(ModeFilter refuse);
int CreateObject();
void ReleaseObject();
bool HasObject();
// Full-screen display mode; refused modes give -1 with nothing changed. Depth 8 and 24 are refused.
int SetDisplayMode(int width, int height, int bits, int refresh);
int RestoreDisplayMode();
bool IsDisplayModeSet();
// The desktop's mode: its size and bits per pixel as bytes x 8 (32 for X8R8G8B8 desktops).
int GetDesktopMode(int* width, int* height, int* bits);
// Refresh rate of the emulated display (60).
int GetRefreshRate();

// --- Surfaces ---

// bits 16 or 32 (colour), or caps with kCapsZBuffer (16-bit depth). Null on failure or bad size.
Surface* CreateSurface(int width, int height, int bits, uint32_t caps);
void ReleaseSurface(Surface* surface);
Format GetFormat(const Surface* surface);
int Width(const Surface* s);
int Height(const Surface* s);
// Locks the whole surface; rectangles are addressed by the caller from the returned top-left.
int Lock(Surface* s, void** pixels, int* pitch);
int Unlock(Surface* s);
int SetColorKey(Surface* s, int enable, uint32_t key);
// Copies src's rect (whole when null) to (x, y) of dst, skipping src's colour key when keyed.
// Clipped to both surfaces. 0 or -1.
int BltFast(Surface* dst, int x, int y, Surface* src, const int32_t* srcRect, int keyed);
// Scaled copy of srcRect into dstRect (either null = whole surface).
int Blt(Surface* dst, const int32_t* dstRect, Surface* src, const int32_t* srcRect);
// Stores value into every pixel of rect (whole surface when null), clipped. Also the depth fill.
int FillRect(Surface* s, const int32_t* rect, uint32_t value);

// --- Vertical blank ---

// The clock the vertical blank is scheduled on (microseconds) and how waiting sleeps; tests set a
// manual clock whose sleep advances it. Null restores the monotonic clock and real sleeping.
void SetClock(uint64_t (*now)(), void (*sleepUntil)(uint64_t microseconds));
uint64_t NowMicros();
// Blanks begin every 1/60 s of the clock, counted from the first call.
uint64_t NextVerticalBlank();
// Sleeps until the next blank begins. Returns the blank's index.
uint64_t WaitForVerticalBlank();
// 1 during the first millisecond after a blank began.
int GetVerticalBlankStatus();

// --- Presentation ---

// Shows surface (or its rect, whole when null) in the window scaled to width x height of the
// client area (letterboxed when the window is larger), and keeps it as the last presented frame.
// Without a window only the frame is kept. 0 or -1.
int Present(Surface* surface, int scaledWidth, int scaledHeight);
// The same from pixels in 16-bit R5G6B5 or 32-bit X8R8G8B8.
int PresentPixels(const void* pixels, int pitch, int width, int height, int bits, int scaledWidth, int scaledHeight);
// Where Present puts a frame asked at scaledWidth x scaledHeight in a client area of the given size:
// at the client's top-left when it fits; scaled down to fit a smaller client; in full screen (a
// client area more than half as large again) scaled up as far as the aspect allows and centred,
// the bars black.
struct Placement {
    int x, y, w, h;
};
Placement PlaceFrame(int clientWidth, int clientHeight, int scaledWidth, int scaledHeight);
// The last presented frame as 0x00RRGGBB pixels, rows top to bottom; null and 0 x 0 before any.
const uint32_t* LastFrame(int* width, int* height);
uint64_t PresentCount();
// Drops the renderer (before the window goes away).
void ReleasePresenter();

}  // namespace display
