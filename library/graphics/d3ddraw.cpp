// 3D draws: the device is put on the draw target's memory, the states are brought into line with
// the draw state, and each piece of the graph becomes two screen-space triangles. The device layer
// queues draws of one state itself, so a draw here is one call per piece; the draw target's pixels
// come back to memory only when the CPU touches them (FlushVertices3D, EndScene3D).
#include <algorithm>
#include <cmath>
#include <vector>

#include "library/graphics/d3dstate.h"
#include "library/graphics/graph.h"
#include "library/graphics/imageload.h"
#include "library/graphics/screen.h"
#include "library/graphics/surface2d.h"
#include "library/softrender/softrender.h"
#include "platform/display/display.h"

namespace {

// The draw target's memory that the device draws into, wrapped as a device surface.
struct TargetWrap {
    d3d::Surface* surface;
    void* pixels;
    int32_t pitch, width, height, bits;
};
TargetWrap g_target{};

bool BindingMemory(TargetWrap* m) {
    const DrawTargetBinding& b = GetDrawTargetBinding();
    if (b.surface) {
        if (display::Lock(b.surface, &m->pixels, &m->pitch) != 0) return false;
        display::Unlock(b.surface);
        m->width = display::Width(b.surface);
        m->height = display::Height(b.surface);
        m->bits = display::GetFormat(b.surface).bits;
        return m->bits == 16 || m->bits == 32;
    }
    const MEMIMG* img = b.image;
    if (!img || !IsMemImgValid(img) || img->usePalette || img->useAlpha) return false;
    if (img->kind != kMemImgKind565 && img->kind != kMemImgKind32) return false;
    m->pixels = img->pixels;
    m->pitch = img->pitch;
    m->width = img->width;
    m->height = img->height;
    m->bits = img->kind == kMemImgKind565 ? 16 : 32;
    return true;
}

Device3DRecord* Current() {
    const Direct3DState& st = GetDirect3DState();
    Device3DRecord* rec = st.direct3D ? GetDevice3D(st.currentDevice) : nullptr;
    return rec && rec->device ? rec : nullptr;
}

// The device's render target on the draw target's memory; false when 3D cannot draw there.
bool BindTarget(Device3DRecord* rec) {
    TargetWrap now{};
    if (!BindingMemory(&now)) return false;
    if (!g_target.surface || now.pixels != g_target.pixels || now.pitch != g_target.pitch ||
        now.width != g_target.width || now.height != g_target.height || now.bits != g_target.bits) {
        ReleaseDrawTarget3D();
        const d3d::SurfaceDesc desc{uint32_t(now.width), uint32_t(now.height),
                                    now.bits == 16 ? d3d::FormatR5G6B5() : d3d::FormatX8R8G8B8(),
                                    d3d::kCapsRenderTarget};
        if (d3d::Surface::CreateOver(now.pixels, now.pitch, desc, &now.surface) != d3d::kOk) return false;
        if (rec->device->SetRenderTarget(now.surface, 0) != d3d::kOk) {
            now.surface->Release();
            return false;
        }
        g_target = now;
        rec->currentTarget = now.surface;
    }
    return true;
}

// The device on the draw target, the draw area as its viewport and the scene begun; null when 3D
// cannot draw on this target.
Device3DRecord* BeginDraw() {
    Device3DRecord* rec = Current();
    if (!rec || GetDirect3DState().unavailable3D || !BindTarget(rec)) return nullptr;
    if (SetViewportRect3D() != 0) return nullptr;
    if (!rec->sceneBegun) {
        rec->device->BeginScene();
        rec->sceneBegun = 1;
    }
    return rec;
}

void EndDeviceScene(Device3DRecord* rec) {
    if (rec->sceneBegun) rec->device->EndScene();
    rec->sceneBegun = 0;
}

uint32_t VertexColor() {
    const DrawState& ds = GetDrawState();
    const uint32_t alpha = ds.blendMode != kBlendNone ? uint32_t(ds.blendParam & 255) : 255u;
    return alpha << 24 | DrawBrightnessRgb(ds);
}

int SendRenderState(Device3DRecord* rec, d3d::RenderState state, int32_t value, int32_t* cached) {
    if (!rec->cache.force && *cached == value) return 0;
    rec->device->SetRenderState(state, uint32_t(value));
    *cached = value;
    return 0;
}

// Brings the device states into line with one draw (draw flags: 1 transparent, 2 integer position,
// 0x20 and 0x40 force the diffuse colour and alpha), for a piece's texture or none.
void ApplyDrawModeStates(Device3DRecord* rec, int flags, int blendMode, const Texture3D* texture) {
    const DrawState& ds = GetDrawState();
    const int index = GetDirect3DState().currentDevice;
    int alphaCh = 0, alphaTest = 0, colorKey = 0;
    if ((flags & 1) && texture) {
        if (!texture->alphaChFlag && !texture->alphaTestFlag) {
            colorKey = 1;
        } else if ((blendMode == 0 || blendMode == 8) && ((flags & 2) || ds.drawMode != 1)) {
            alphaCh = texture->alphaChFlag;
            alphaTest = texture->alphaTestFlag;
        } else {
            // With filtering or blending, transparency is drawn by alpha blending, not cut.
            alphaCh = 1;
        }
    }
    SetDeviceUseDiffuseColor(index, (flags & 0x20) || DrawBrightnessRgb(ds) != kNoBrightness ? 1 : 0);
    SetDeviceUseDiffuseAlpha(index, (flags & 0x40) || blendMode != 0 ? 1 : 0);
    SetDeviceTexture(index, texture ? texture->surface : nullptr);
    SendRenderState(rec, d3d::kRsShadeMode, d3d::kShadeFlat, &rec->cache.shadeMode);
    SendRenderState(rec, d3d::kRsCullMode, d3d::kCullNone, &rec->cache.cull);
    SetDeviceBlendMode(index, blendMode, alphaCh, alphaTest);
    SetDeviceFilter(index, ds.drawMode == 1 ? 1 : 0);
    if (rec->cache.statesDirty || rec->cache.textureDirty) SetBlendModeStates(index);
    SetDeviceColorKeyEnable(index, colorKey);
    SetDeviceZEnable(index, 0);
}

// The blend graph's first piece as the blend texture, with the scale of its coordinates.
struct BlendGraph3D {
    const Surface3DDataRecord* piece;
    float su, sv;
};
bool BlendGraphOf(BlendGraph3D* out) {
    const DrawState& ds = GetDrawState();
    out->piece = nullptr;
    if (ds.blendGraph == -1) return true;
    const GraphRecord* bg = GetGraphRecord(ds.blendGraph);
    if (!bg || !bg->uses3D || bg->pieceCount < 1) return false;
    out->piece = GetSurface3DData(bg->pieces[0]);
    if (!out->piece) return false;
    out->su = 1.0f / float(out->piece->texture->width);
    out->sv = 1.0f / float(out->piece->texture->height);
    return true;
}

struct BlendVertex {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float bu, bv, u, v;
};

// A point of the graph (graph pixels) to the target; diagonal tells on which side of the graph's
// diagonal from bottom-left to top-right the point lies (1: on or above it).
using PlaceFn = void (*)(const void* ctx, float gx, float gy, int diagonal, float* sx, float* sy);

struct Affine {
    float ox, oy, sx, sy;
};
void PlaceAffine(const void* ctx, float gx, float gy, int, float* x, float* y) {
    const Affine* a = static_cast<const Affine*>(ctx);
    *x = a->ox + gx * a->sx;
    *y = a->oy + gy * a->sy;
}

// A piece drawn by an affine placement, cut to the draw area on the CPU: the corners move to the
// area's edges (pixel edges lie half a pixel before the centres) and their texture coordinates
// with them. The device would clip as well, but a large graph narrowed to a small area (a glyph
// of a font's cache graph) would still make it walk every pixel of the whole quad. False when
// nothing of the piece is inside.
bool ClipAffinePiece(const Affine& a, const Surface3DDataRecord& p, Surface3DVertex out[4]) {
    const DrawState& ds = GetDrawState();
    for (int k = 0; k < 4; ++k) out[k] = p.vertices[k];
    const float lo[2] = {float(ds.drawArea[0] + ds.clientRect[0]) - 0.5f, float(ds.drawArea[1] + ds.clientRect[1]) - 0.5f};
    const float hi[2] = {float(ds.drawArea[2] + ds.clientRect[0]) - 0.5f, float(ds.drawArea[3] + ds.clientRect[1]) - 0.5f};
    const float origin[2] = {a.ox, a.oy}, scale[2] = {a.sx, a.sy};
    for (int axis = 0; axis < 2; ++axis) {
        // The area in graph pixels along this axis.
        float g1 = (lo[axis] - origin[axis]) / scale[axis], g2 = (hi[axis] - origin[axis]) / scale[axis];
        if (g1 > g2) std::swap(g1, g2);
        // Corners 0 and 3 are the piece's low and high ends on both axes.
        const float p1 = axis ? out[0].y : out[0].x, p2 = axis ? out[3].y : out[3].x;
        const float t1 = axis ? out[0].v : out[0].u, t2 = axis ? out[3].v : out[3].u;
        const float c1 = std::max(p1, g1), c2 = std::min(p2, g2);
        if (c1 >= c2) return false;
        if (c1 == p1 && c2 == p2) continue;
        const float perPixel = (t2 - t1) / (p2 - p1);
        const float n1 = c1 == p1 ? t1 : t1 + (c1 - p1) * perPixel, n2 = c2 == p2 ? t2 : t1 + (c2 - p1) * perPixel;
        for (int k = 0; k < 4; ++k) {
            // Corners 0 and 2 lie at the low x end, 0 and 1 at the low y end.
            const bool low = axis ? k < 2 : k % 2 == 0;
            (axis ? out[k].y : out[k].x) = low ? c1 : c2;
            (axis ? out[k].v : out[k].u) = low ? n1 : n2;
        }
    }
    return true;
}

// Appends one piece in the device's current vertex type; false when it drew nothing itself.
using EmitFn = bool (*)(Device3DRecord* rec, const Surface3DDataRecord* p, uint32_t colour, float z,
                        const void* ctx);

// Draws every piece of the graph with positions from place (or by emit when it takes the piece).
// One blend mode, one pass.
int DrawPieces(const GraphRecord* g, int transparent, int flags, int blendMode, const void* ctx, PlaceFn place,
               EmitFn emit = nullptr) {
    Device3DRecord* rec = BeginDraw();
    if (!rec) return GetDirect3DState().direct3D ? 0 : -1;
    BlendGraph3D blend{};
    if (!BlendGraphOf(&blend)) return -1;
    const DrawState& ds = GetDrawState();
    const int index = GetDirect3DState().currentDevice;
    if (blend.piece)
        SetDeviceBlendTexture(index, blend.piece->texture->surface, ds.blendGraphParam[0], ds.blendGraphParam[1]);
    else
        SetDeviceBlendTexture(index, nullptr, -1, -1);
    const uint32_t colour = VertexColor();
    const float z = ds.setting3DF;
    for (int i = 0; i < g->pieceCount; ++i) {
        const Surface3DDataRecord* p = GetSurface3DData(g->pieces[i]);
        if (!p) return -1;
        ApplyDrawModeStates(rec, (transparent ? 1 : 0) | flags, blendMode, p->texture);
        if (rec->cache.skipDraw || (rec->vertexType != 1 && rec->vertexType != 2)) continue;
        if (emit && emit(rec, p, colour, z, ctx)) continue;
        Surface3DVertex clipped[4];
        const Surface3DVertex* corners = p->vertices;
        if (place == PlaceAffine) {
            if (!ClipAffinePiece(*static_cast<const Affine*>(ctx), *p, clipped)) continue;
            corners = clipped;
        }
        // Top-left, top-right, bottom-left, bottom-right, bottom-left, top-right.
        static const int kOrder[6] = {0, 1, 2, 3, 2, 1};
        if (rec->vertexType == 1) {
            Surface3DVertex v[6];
            for (int k = 0; k < 6; ++k) {
                const Surface3DVertex& s = corners[kOrder[k]];
                v[k] = Surface3DVertex{0, 0, z, 1.0f, colour, s.u, s.v};
                place(ctx, s.x, s.y, p->diagonal[kOrder[k]], &v[k].x, &v[k].y);
            }
            rec->device->DrawPrimitive(d3d::kPtTriangleList, d3d::kFvfXyzRhw | d3d::kFvfDiffuse | d3d::kFvfTex1, v, 6,
                                       0);
        } else {
            BlendVertex v[6];
            for (int k = 0; k < 6; ++k) {
                const Surface3DVertex& s = corners[kOrder[k]];
                v[k] = BlendVertex{0, 0, z, 1.0f, colour, 0xFFFFFFFF, s.x * blend.su, s.y * blend.sv, s.u, s.v};
                place(ctx, s.x, s.y, p->diagonal[kOrder[k]], &v[k].x, &v[k].y);
            }
            rec->device->DrawPrimitive(d3d::kPtTriangleList,
                                       d3d::kFvfXyzRhw | d3d::kFvfDiffuse | d3d::kFvfSpecular | d3d::kFvfTex2, v, 6, 0);
        }
    }
    if (GetDirect3DState().endSceneEachDraw) EndDeviceScene(rec);
    return 0;
}

// Inverts the colours of the whole draw area (subtract is invert, add, invert).
void InvertDrawArea(Device3DRecord* rec) {
    const DrawState& ds = GetDrawState();
    const float x1 = float(ds.drawArea[0] + ds.clientRect[0]), y1 = float(ds.drawArea[1] + ds.clientRect[1]);
    const float x2 = float(ds.drawArea[2] + ds.clientRect[0]), y2 = float(ds.drawArea[3] + ds.clientRect[1]);
    ApplyDrawModeStates(rec, 0x40, 3, nullptr);
    struct V {
        float x, y, z, rhw;
        uint32_t diffuse;
    };
    // Integer corners: a box covers exactly the pixels inside it.
    const V tl{x1, y1, 0, 1, 0xFFFFFFFF}, tr{x2, y1, 0, 1, 0xFFFFFFFF}, bl{x1, y2, 0, 1, 0xFFFFFFFF},
        br{x2, y2, 0, 1, 0xFFFFFFFF};
    const V v[6] = {tl, tr, bl, br, bl, tr};
    rec->device->DrawPrimitive(d3d::kPtTriangleList, d3d::kFvfXyzRhw | d3d::kFvfDiffuse, v, 6, 0);
}

// Runs draw(blend mode) in the draw state's blend mode; subtract is drawn as add between two
// inversions of the draw area.
template <class Draw> int WithBlendMode(Draw draw) {
    const DrawState& ds = GetDrawState();
    if (ds.blendMode > kBlendMul) return 0;
    if (ds.blendMode != kBlendSub) return draw(int(ds.blendMode));
    Device3DRecord* rec = BeginDraw();
    if (!rec) return GetDirect3DState().direct3D ? 0 : -1;
    InvertDrawArea(rec);
    const int r = draw(5);
    if (Device3DRecord* again = BeginDraw()) InvertDrawArea(again);
    if (GetDirect3DState().endSceneEachDraw) EndDeviceScene(rec);
    return r;
}

int DrawGraph3D(const GraphRecord* g, int transparent, int flags, const void* ctx, PlaceFn place,
                EmitFn emit = nullptr) {
    if (g->pieceCount < 1 || !GetSurface3DData(g->pieces[0])) return -1;
    return WithBlendMode([&](int mode) { return DrawPieces(g, transparent, flags, mode, ctx, place, emit); });
}

struct ColorVertex {
    float x, y, z, rhw;
    uint32_t diffuse;
};

// The box colour (a screen colour code) under the vertex colour: channels scaled by brightness,
// alpha from the blend parameter.
uint32_t BoxVertexColor(uint32_t colour) {
    int r = 0, g = 0, b = 0;
    GetColorComponentsUnlocked(colour, &r, &g, &b);
    const uint32_t v = VertexColor();
    const auto ch = [v](int c, int shift) { return uint32_t(c) * (v >> shift & 255) / 255 << shift; };
    return (v & 0xFF000000u) | ch(r, 16) | ch(g, 8) | ch(b, 0);
}

// Lines of an untextured draw, or a box: the device's states for no texture, then the vertices.
int DrawUntextured(d3d::PrimitiveType type, ColorVertex* v, int count, uint32_t colour) {
    return WithBlendMode([&](int mode) {
        Device3DRecord* rec = BeginDraw();
        if (!rec) return GetDirect3DState().direct3D ? 0 : -1;
        ApplyDrawModeStates(rec, 0, mode, nullptr);
        const uint32_t diffuse = BoxVertexColor(colour);
        const float z = GetDrawState().setting3DF;
        for (int i = 0; i < count; ++i) {
            v[i].z = z;
            v[i].rhw = 1.0f;
            v[i].diffuse = diffuse;
        }
        rec->device->DrawPrimitive(type, d3d::kFvfXyzRhw | d3d::kFvfDiffuse, v, uint32_t(count), 0);
        if (GetDirect3DState().endSceneEachDraw) EndDeviceScene(rec);
        return 0;
    });
}

// The draw target cannot take a 3D draw (unavailable, or not a format the device draws into).
bool TargetRefuses3D() {
    if (GetDirect3DState().unavailable3D) return true;
    TargetWrap m{};
    return !BindingMemory(&m);
}


struct Rotation {
    float cx, cy, hx, hy, shift, scale, mirror, sin, cos;
    bool rotate;
};
// The half-pixel shift of the centre turns and mirrors with the image, so that a mirrored or
// quarter-turned graph covers the same pixels as in the software renderer.
void PlaceRotated(const void* ctx, float gx, float gy, int, float* x, float* y) {
    const Rotation* r = static_cast<const Rotation*>(ctx);
    const float dx = ((gx - r->hx) * r->scale + r->shift) * r->mirror, dy = (gy - r->hy) * r->scale + r->shift;
    *x = r->cx + (r->rotate ? dx * r->cos - dy * r->sin : dx);
    *y = r->cy + (r->rotate ? dx * r->sin + dy * r->cos : dy);
}

struct Corners {
    float xs[4], ys[4], w, h;
};
// Bilinear between the corners (top-left, top-right, bottom-left, bottom-right).
void Bilinear(const Corners& c, float u, float v, float* x, float* y) {
    const float lx = c.xs[0] + v * (c.xs[2] - c.xs[0]), ly = c.ys[0] + v * (c.ys[2] - c.ys[0]);
    const float rx = c.xs[1] + v * (c.xs[3] - c.xs[1]), ry = c.ys[1] + v * (c.ys[3] - c.ys[1]);
    *x = lx + u * (rx - lx);
    *y = ly + u * (ry - ly);
}
void PlaceCorners(const void* ctx, float gx, float gy, int, float* x, float* y) {
    const Corners* c = static_cast<const Corners*>(ctx);
    Bilinear(*c, gx / c->w, gy / c->h, x, y);
}

// Each half of the quad by its own affine map: the half above the graph's diagonal from the
// top-left corner, the half below from the bottom-right one; half a pixel up and left.
void PlaceHalves(const void* ctx, float gx, float gy, int diagonal, float* x, float* y) {
    const Corners* c = static_cast<const Corners*>(ctx);
    const float* X = c->xs;
    const float* Y = c->ys;
    if (diagonal) {
        const float u = gx / c->w, v = gy / c->h;
        *x = X[0] + u * (X[1] - X[0]) + v * (X[2] - X[0]);
        *y = Y[0] + u * (Y[1] - Y[0]) + v * (Y[2] - Y[0]);
    } else {
        const float u = (c->w - gx) / c->w, v = (c->h - gy) / c->h;
        *x = X[3] + u * (X[2] - X[3]) + v * (X[1] - X[3]);
        *y = Y[3] + u * (Y[2] - Y[3]) + v * (Y[1] - Y[3]);
    }
    *x -= 0.5f;
    *y -= 0.5f;
}

constexpr int kGridSide = 8;  // vertices along each side of a free quad's grid

// A one-piece graph on a free quad: two triangles while opposite sides are parallel, else a grid
// whose rows follow the quad's sides, so that the picture bends with them.
bool DrawSurface3DQuad(Device3DRecord* rec, const Surface3DDataRecord* p, uint32_t colour, float z, const void* ctx) {
    if (rec->vertexType != 1) return false;
    const Corners& c = *static_cast<const Corners*>(ctx);
    const auto near = [](float a, float b) { return std::fabs(a - b) <= 1.0f; };
    const bool parallel = near(c.xs[1] - c.xs[0], c.xs[3] - c.xs[2]) && near(c.ys[1] - c.ys[0], c.ys[3] - c.ys[2]) &&
                          near(c.xs[2] - c.xs[0], c.xs[3] - c.xs[1]) && near(c.ys[2] - c.ys[0], c.ys[3] - c.ys[1]);
    const float u0 = p->vertices[0].u, u1 = p->vertices[1].u, v0 = p->vertices[0].v, v1 = p->vertices[2].v;
    if (parallel) {
        Surface3DVertex q[4];
        for (int k = 0; k < 4; ++k) q[k] = Surface3DVertex{c.xs[k], c.ys[k], z, 1.0f, colour, p->vertices[k].u,
                                                          p->vertices[k].v};
        const auto area = [&q](int a, int b, int d) {
            return (q[b].x - q[a].x) * (q[d].y - q[a].y) - (q[d].x - q[a].x) * (q[b].y - q[a].y);
        };
        // Both triangles wound the other way round: swapped, so that they keep the usual winding.
        const bool swap = area(0, 1, 2) <= 0.0f && area(3, 2, 1) <= 0.0f;
        static const int kOrder[2][6] = {{0, 1, 2, 3, 2, 1}, {0, 2, 1, 3, 1, 2}};
        Surface3DVertex v[6];
        for (int k = 0; k < 6; ++k) v[k] = q[kOrder[swap][k]];
        rec->device->DrawPrimitive(d3d::kPtTriangleList, d3d::kFvfXyzRhw | d3d::kFvfDiffuse | d3d::kFvfTex1, v, 6, 0);
        return true;
    }
    Surface3DVertex grid[kGridSide * kGridSide];
    for (int j = 0; j < kGridSide; ++j)
        for (int i = 0; i < kGridSide; ++i) {
            const float u = float(i) / float(kGridSide - 1), v = float(j) / float(kGridSide - 1);
            Surface3DVertex& g = grid[j * kGridSide + i];
            g = Surface3DVertex{0, 0, z, 1.0f, colour, u0 + u * (u1 - u0), v0 + v * (v1 - v0)};
            Bilinear(c, u, v, &g.x, &g.y);
        }
    DrawDeviceGrid(GetDirect3DState().currentDevice, kGridSide, kGridSide, grid);
    return true;
}

}  // namespace

int SetViewportRect3D() {
    if (GetDirect3DState().unavailable3D) return 0;
    Device3DRecord* rec = Current();
    if (!rec) return -1;
    const DrawState& ds = GetDrawState();
    const int32_t* a = ds.drawArea;
    const d3d::Viewport vp{uint32_t(std::max(0, a[0] + ds.clientRect[0])), uint32_t(std::max(0, a[1] + ds.clientRect[1])),
                           uint32_t(std::max(0, a[2] - a[0])), uint32_t(std::max(0, a[3] - a[1])), 0.0f, 1.0f};
    if (vp.width == 0 || vp.height == 0) return -1;
    Device3DStateCache& c = rec->cache;
    if (c.force || vp.x != c.viewport.x || vp.y != c.viewport.y || vp.width != c.viewport.width ||
        vp.height != c.viewport.height) {
        if (rec->device->SetViewport(vp) != d3d::kOk) return -1;
        c.viewport = vp;
    }
    return 0;
}

d3d::Surface* DrawTargetSurface3D() {
    Device3DRecord* rec = Current();
    return rec && BindTarget(rec) ? g_target.surface : nullptr;
}

void ReleaseDrawTarget3D() {
    if (!g_target.surface) return;
    if (Device3DRecord* rec = Current()) {
        // The device keeps a target: back to the screen's own surface.
        if (GetDirect3DState().screenSurface) rec->device->SetRenderTarget(GetDirect3DState().screenSurface, 0);
        rec->currentTarget = nullptr;
    }
    g_target.surface->Release();
    g_target = TargetWrap{};
}

// The CPU is about to touch the draw target: its pixels come back from the device, and whatever
// the CPU writes goes to the device before the next 3D draw.
int FlushVertices3D() {
    if (!GetDirect3DState().direct3D) return -1;
    if (g_target.surface) {
        g_target.surface->SyncToCpu();
        g_target.surface->NoteCpuWrite(nullptr);
    }
    return 0;
}

int EndScene3D() {
    Device3DRecord* rec = Current();
    if (!rec) return -1;
    EndDeviceScene(rec);
    return FlushVertices3D();
}

int SetDeviceColorKeyEnable(int index, int flag) {
    Device3DRecord* rec = GetDevice3D(index);
    if (!rec || !rec->device) return -1;
    return SendRenderState(rec, d3d::kRsColorKeyEnable, flag, &rec->cache.colorKey);
}

int DrawGraphAt3D(float x, float y, const GraphRecord* g, int transparent, int intFlag) {
    const DrawState& ds = GetDrawState();
    const Affine a{x - 0.5f + float(ds.clientRect[0]), y - 0.5f + float(ds.clientRect[1]), 1.0f, 1.0f};
    return DrawGraph3D(g, transparent, intFlag ? 2 : 0, &a, PlaceAffine);
}

int DrawGraphStretched3D(float x1, float y1, float x2, float y2, const GraphRecord* g, int transparent, int intFlag) {
    if ((intFlag && (int(x1) == int(x2) || int(y1) == int(y2))) || g->width <= 0 || g->height <= 0) return -1;
    const DrawState& ds = GetDrawState();
    const Affine a{x1 - 0.5f + float(ds.clientRect[0]), y1 - 0.5f + float(ds.clientRect[1]), (x2 - x1) / float(g->width),
                   (y2 - y1) / float(g->height)};
    return DrawGraph3D(g, transparent, intFlag && ds.drawMode != 1 ? 2 : 0, &a, PlaceAffine);
}

int DrawGraphRotated3D(float x, float y, double scale, double angle, const GraphRecord* g, int transparent, int turn) {
    if (scale == 0.0) return -1;
    const DrawState& ds = GetDrawState();
    Rotation r{};
    r.cx = x + float(ds.clientRect[0]);
    r.cy = y + float(ds.clientRect[1]);
    const int w = g->width, h = g->height;
    r.hx = float(w) / 2.0f;
    r.hy = float(h) / 2.0f;
    if (scale == 1.0 && (w % 2) != (h % 2)) {
        // Sides of different parity: the even side's half is taken half a pixel short.
        if (w % 2 == 0) r.hx -= 0.5f;
        if (h % 2 == 0) r.hy -= 0.5f;
    } else if (!(scale == 1.0 && w % 2 == 1 && h % 2 == 1)) {
        r.shift = -0.5f;
    }
    r.scale = float(scale);
    r.mirror = turn == 1 ? -1.0f : 1.0f;
    r.rotate = angle != 0.0;
    r.sin = float(std::sin(angle));
    r.cos = float(std::cos(angle));
    return DrawGraph3D(g, transparent, 0, &r, PlaceRotated);
}

namespace {
Corners MakeCorners(const float* xs, const float* ys, const GraphRecord* g) {
    const DrawState& ds = GetDrawState();
    Corners c{};
    for (int i = 0; i < 4; ++i) {
        c.xs[i] = xs[i] + float(ds.clientRect[0]);
        c.ys[i] = ys[i] + float(ds.clientRect[1]);
    }
    c.w = float(g->width);
    c.h = float(g->height);
    return c;
}
}  // namespace

int DrawGraphFourCorner3D(const float* xs, const float* ys, const GraphRecord* g, int transparent) {
    if (GetDrawState().blendGraph != -1) {
        // The blend graph is laid over whole pixels.
        const int ixs[4] = {int(xs[0]), int(xs[1]), int(xs[2]), int(xs[3])};
        const int iys[4] = {int(ys[0]), int(ys[1]), int(ys[2]), int(ys[3])};
        return DrawGraphFourCorner3DInt(ixs, iys, g, transparent);
    }
    const Corners c = MakeCorners(xs, ys, g);
    return DrawGraph3D(g, transparent, 0, &c, PlaceCorners, g->pieceCount == 1 ? DrawSurface3DQuad : nullptr);
}

int DrawGraphFourCorner3DInt(const int* xs, const int* ys, const GraphRecord* g, int transparent) {
    if (xs[0] == xs[2] && xs[1] == xs[3] && ys[0] == ys[1] && ys[2] == ys[3])
        return DrawGraphStretched3D(float(xs[0]), float(ys[0]), float(xs[3]), float(ys[3]), g, transparent, 1);
    const float fx[4] = {float(xs[0]), float(xs[1]), float(xs[2]), float(xs[3])};
    const float fy[4] = {float(ys[0]), float(ys[1]), float(ys[2]), float(ys[3])};
    if (GetDrawState().blendGraph == -1) return DrawGraphFourCorner3D(fx, fy, g, transparent);
    const Corners c = MakeCorners(fx, fy, g);
    return DrawGraph3D(g, transparent, 2, &c, PlaceHalves);
}

int DrawDeviceGrid(int index, int columns, int rows, const Surface3DVertex* vertices) {
    Device3DRecord* rec = GetDevice3D(index);
    if (!rec || !rec->device || columns < 2 || rows < 2) return -1;
    constexpr size_t kMaxIndices = 1000;
    std::vector<uint16_t> idx;
    const auto draw = [&] {
        rec->device->DrawIndexedPrimitive(d3d::kPtTriangleStrip, d3d::kFvfXyzRhw | d3d::kFvfDiffuse | d3d::kFvfTex1,
                                          vertices, uint32_t(columns * rows), idx.data(), uint32_t(idx.size()), 0);
        idx.clear();
    };
    for (int r = 0; r + 1 < rows; ++r) {
        if (!idx.empty() && idx.size() + 2 + size_t(2 * columns) > kMaxIndices) draw();
        // Row pairs are joined by repeating the last index of one and the first of the next:
        // the triangles between them have no area.
        if (!idx.empty()) idx.insert(idx.end(), {idx.back(), uint16_t(r * columns)});
        for (int c = 0; c < columns; ++c) idx.insert(idx.end(), {uint16_t(r * columns + c), uint16_t((r + 1) * columns + c)});
    }
    draw();
    return 0;
}

int DrawBoxFilled3D(int x1, int y1, int x2, int y2, uint32_t colour) {
    if (!GetDirect3DState().direct3D) return -1;
    if (TargetRefuses3D()) return DrawBoxFilledSoft(x1, y1, x2, y2, colour);
    const DrawState& ds = GetDrawState();
    int32_t r[4] = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    r[0] = std::max(r[0], ds.drawArea[0]), r[1] = std::max(r[1], ds.drawArea[1]);
    r[2] = std::min(r[2], ds.drawArea[2]), r[3] = std::min(r[3], ds.drawArea[3]);
    if (r[2] <= r[0] || r[3] <= r[1]) return 0;
    // Integer corners: the box covers exactly the pixels inside it.
    const float l = float(r[0] + ds.clientRect[0]), t = float(r[1] + ds.clientRect[1]);
    const float rr = float(r[2] + ds.clientRect[0]), b = float(r[3] + ds.clientRect[1]);
    ColorVertex v[6] = {{l, t, 0, 0, 0}, {rr, t, 0, 0, 0}, {l, b, 0, 0, 0},
                        {rr, b, 0, 0, 0}, {l, b, 0, 0, 0}, {rr, t, 0, 0, 0}};
    return DrawUntextured(d3d::kPtTriangleList, v, 6, colour);
}

int DrawBoxFrame3D(int x1, int y1, int x2, int y2, uint32_t colour) {
    if (!GetDirect3DState().direct3D) return -1;
    if (TargetRefuses3D()) return DrawBoxFrameSoft(x1, y1, x2, y2, colour);
    const DrawState& ds = GetDrawState();
    const float X1 = float(x1 + ds.clientRect[0]), Y1 = float(y1 + ds.clientRect[1]);
    const float X2 = float(x2 - 1 + ds.clientRect[0]), Y2 = float(y2 - 1 + ds.clientRect[1]);
    // Each line stops short of its end pixel, so every pixel of the frame is drawn once.
    ColorVertex v[8] = {{X1, Y1, 0, 0, 0}, {X2 - 0.1f, Y1, 0, 0, 0},   {X2, Y1, 0, 0, 0},
                        {X2, Y2 - 0.1f, 0, 0, 0}, {X1, Y2, 0, 0, 0}, {X2 + 0.9f, Y2, 0, 0, 0},
                        {X1, Y1 + 1.0f, 0, 0, 0}, {X1, Y2 - 0.1f, 0, 0, 0}};
    return DrawUntextured(d3d::kPtLineList, v, 8, colour);
}
