// Shared bookkeeping of the 3D device layer: the GL context, surface state on both sides (CPU and
// GPU) and the hooks that keep them in step. Not for callers outside platform/d3d.
#pragma once

#include "platform/d3d/d3d.h"
#include "platform/d3d/gl_funcs.h"

#include <cstdint>
#include <vector>

namespace d3d {

struct SurfaceState {
    Surface* owner = nullptr;
    SurfaceDesc desc;
    uint8_t* pixels = nullptr;
    int32_t pitch = 0;
    uint32_t bytesPerPixel = 0;
    std::vector<uint8_t> own;
    uint32_t refs = 1;

    bool locked = false;
    bool lockWrites = false;
    Rect lockRect;

    bool hasKey = false;
    ColorKey key;

    // GL side. cpuDirty: the CPU pixels in `dirty` are newer than the texture. gpuNewer: the
    // texture was drawn into after the last read-back. Never both at once.
    GLuint tex = 0, fbo = 0, depth = 0;
    bool gpuValid = false;
    bool cpuDirty = true;
    Rect dirty;
    // The rectangles written since the last upload, when few (small writes far apart, such as a
    // glyph and its edge in two halves of a font's cache texture); 0: the whole of `dirty`.
    static constexpr int kDirtyParts = 64;
    Rect dirtyParts[kDirtyParts];
    int dirtyPartCount = 0;
    bool gpuNewer = false;
    bool keyMarked = false;  // the last upload gave keyed texels alpha 0 (formats without alpha)
    bool alphaHoldsSpare = false;  // formats without alpha: the texture's alpha is the memory's spare byte

    SurfaceState* prev = nullptr;
    SurfaceState* next = nullptr;
};

// Context (context.cpp).
bool MakeCurrent();            // false when no context is open
uint32_t MaxTextureSize();     // 2048, or 1024 on a GL with a smaller limit
bool FailPointIs(FailPoint p);
bool ContextOnOwnWindow();
SDL_Window* ContextWindow();
void RegisterSurface(SurfaceState* s);
void UnregisterSurface(SurfaceState* s);
// Called by Close: every surface reads back newer GPU pixels and forgets its GL objects.
void DropSurfaceGlObjects();

// Surfaces (surface.cpp).
int SurfaceUpload(SurfaceState* s);     // texture exists and holds the CPU pixels
int SurfaceEnsureFbo(SurfaceState* s);  // texture plus framebuffer, uploaded
int SurfaceEnsureDepth(SurfaceState* s);
int SurfaceReadBack(SurfaceState* s);   // CPU pixels hold the newer GPU pixels
void SurfaceMarkDrawn(SurfaceState* s);
void SurfaceNoteDirty(SurfaceState* s, const Rect& r);
bool IsRenderTargetFormat(const PixelFormat& f);
// 32-bit formats with red, green and blue in bytes 2, 1 and 0 and alpha, if any, in byte 3: GL's
// BGRA words.
bool IsWordFormat(const PixelFormat& f);

// Devices (device.cpp): draws every queued batch, so that surfaces can be touched.
void FlushAllDevices();
void DropDeviceGlObjects();

// Pixel rows (format.cpp): conversion between a format and A8R8G8B8 words.
void DecodeRow(const PixelFormat& f, const uint8_t* src, uint32_t* dst, uint32_t n);
void EncodeRow(const PixelFormat& f, const uint32_t* src, uint8_t* dst, uint32_t n);
uint32_t ReadRaw(const uint8_t* p, uint32_t bytesPerPixel);
void WriteRaw(uint8_t* p, uint32_t bytesPerPixel, uint32_t v);

}  // namespace d3d
