// The OpenGL 3.3 core context of the 3D device (on the game's window or a hidden one of its own),
// the GL entry points, the surface registry and the test switch that makes creation fail.
#include "platform/d3d/internal.h"

#include <SDL2/SDL.h>

#include "platform/window/window.h"

namespace d3d {

namespace gl {
// The entry points filled by Load; Close resets them all to null.
Funcs f;

// Each name in SV_GL_FUNCS is looked up with a "gl" prefix. Every lookup is tried, but one missing
// entry point makes the result false.
bool Load() {
    bool ok = true;
#define SV_GL_LOAD(type, name)                                                                                 \
    f.name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));                                       \
    ok = ok && f.name != nullptr;
    SV_GL_FUNCS(SV_GL_LOAD)
#undef SV_GL_LOAD
    return ok;
}
}  // namespace gl

namespace {
// ownWindow and ownVideo record what Open created, so that Close tears down only those. maxTexture
// stays 2048 until Open queries the context.
struct Context {
    SDL_Window* window = nullptr;
    bool ownWindow = false;
    bool ownVideo = false;
    SDL_GLContext gl = nullptr;
    uint32_t maxTexture = 2048;
};
Context g_ctx;
FailPoint g_fail = FailPoint::None;
SurfaceState* g_surfaces = nullptr;

// SDL's GL attributes are global: keep the ones others set (an SDL renderer, for example).
struct SavedAttributes {
    int major = 0, minor = 0, profile = 0, depth = 0, doubleBuffer = 0;
    void Save() {
        SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
        SDL_GL_GetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, &minor);
        SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
        SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
        SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &doubleBuffer);
    }
    void Restore() const {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, profile);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, doubleBuffer);
    }
};
}  // namespace

int Open(SDL_Window* window) {
    // While a context exists, further calls succeed without change, even when they name another
    // window.
    if (g_ctx.gl) return kOk;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (window::OpenVideo(nullptr) != 0) return kErrNotReady;
        g_ctx.ownVideo = true;
    }
    SavedAttributes saved;
    // The attributes are saved before creation and restored right after it, so other SDL users see
    // their own values while the new context keeps version 3.3 core.
    saved.Save();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    g_ctx.window = window;
    g_ctx.ownWindow = false;
    // A window made without SDL_WINDOW_OPENGL cannot take a GL context, so a hidden 16x16 window
    // of the layer's own is used instead.
    if (!window || !(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)) {
        g_ctx.window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 16, 16,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        g_ctx.ownWindow = true;
    }
    if (g_ctx.window) g_ctx.gl = SDL_GL_CreateContext(g_ctx.window);
    saved.Restore();
    if (!g_ctx.gl || !gl::Load()) {
        // Close also undoes the video start and the own window made above.
        Close();
        return kErrNotReady;
    }
    GLint maxSize = 0;
    gl::f.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // The size is 2048 when the context allows at least that, otherwise 1024.
    g_ctx.maxTexture = maxSize >= 2048 ? 2048 : 1024;
    return kOk;
}

void Close() {
    if (g_ctx.gl) {
        // The context is made current so that the flushes and deletions reach it. Surfaces read
        // back their newer GPU pixels before their textures go.
        MakeCurrent();
        FlushAllDevices();
        DropSurfaceGlObjects();
        DropDeviceGlObjects();
        SDL_GL_MakeCurrent(g_ctx.window, nullptr);
        SDL_GL_DeleteContext(g_ctx.gl);
    }
    if (g_ctx.ownWindow && g_ctx.window) SDL_DestroyWindow(g_ctx.window);
    if (g_ctx.ownVideo) window::CloseVideo();
    // Resetting everything lets a later Open start from scratch.
    g_ctx = Context{};
    gl::f = gl::Funcs{};
}

bool IsOpen() { return g_ctx.gl != nullptr; }

bool MakeCurrent() {
    if (!g_ctx.gl) return false;
    // The context is switched only when another one is current.
    if (SDL_GL_GetCurrentContext() != g_ctx.gl) return SDL_GL_MakeCurrent(g_ctx.window, g_ctx.gl) == 0;
    return true;
}

uint32_t MaxTextureSize() { return g_ctx.maxTexture; }
bool ContextOnOwnWindow() { return g_ctx.ownWindow; }
SDL_Window* ContextWindow() { return g_ctx.window; }

void SetFailure(FailPoint point) { g_fail = point; }
bool FailPointIs(FailPoint p) { return g_fail == p; }

// Surfaces form a doubly linked list with new ones at its head. A surface must not be registered
// twice, or the list breaks.
void RegisterSurface(SurfaceState* s) {
    s->next = g_surfaces;
    if (g_surfaces) g_surfaces->prev = s;
    g_surfaces = s;
}

// The surface must be in the list. Clearing its links leaves it ready to be registered again.
void UnregisterSurface(SurfaceState* s) {
    if (s->prev) s->prev->next = s->next;
    else g_surfaces = s->next;
    if (s->next) s->next->prev = s->prev;
    s->prev = s->next = nullptr;
}

void DropSurfaceGlObjects() {
    for (SurfaceState* s = g_surfaces; s; s = s->next) {
        if (s->gpuNewer) SurfaceReadBack(s);
        if (s->fbo) gl::f.DeleteFramebuffers(1, &s->fbo);
        if (s->depth) gl::f.DeleteRenderbuffers(1, &s->depth);
        if (s->tex) gl::f.DeleteTextures(1, &s->tex);
        s->fbo = s->depth = s->tex = 0;
        s->gpuValid = false;
        s->gpuNewer = false;
        s->cpuDirty = true;
        // The whole surface is marked CPU-dirty with no GL copy, so its next GPU use uploads it
        // again.
        s->dirty = Rect{0, 0, int32_t(s->desc.width), int32_t(s->desc.height)};
    }
}

}  // namespace d3d
