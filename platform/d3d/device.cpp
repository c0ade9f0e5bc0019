// The interface object and the device: enumeration, render and texture-stage states kept as
// values and turned into GL state when a batch is drawn, and the pre-transformed draws, queued
// while nothing changes so that many small draws become one GL draw.
#include "platform/d3d/internal.h"
#include "platform/d3d/shader.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstring>
#include <map>

namespace d3d {

extern uint32_t g_uploadCount;
extern uint32_t g_readBackCount;

namespace {

struct Vtx {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u0, v0, u1, v1;
};
static_assert(sizeof(Vtx) == 40);

// GL objects shared by every device of the context.
struct Shared {
    bool ready = false;
    GLuint program = 0, vao = 0, vbo = 0;
    GLint uTarget = -1, uFactor = -1, uFlat = -1, uColorKey = -1, uAlphaTest = -1, uAlphaFunc = -1, uAlphaRef = -1;
    GLint uColorOp = -1, uColorArg1 = -1, uColorArg2 = -1, uAlphaOp = -1, uAlphaArg1 = -1, uAlphaArg2 = -1;
    GLint uCoord = -1, uHasTex = -1, uKeyMode = -1, uRgbOnly = -1, uKey = -1;
    std::map<uint64_t, GLuint> samplers;
};
Shared g_shared;

GLuint Compile(GLenum kind, const char* src) {
    GLuint sh = gl::f.CreateShader(kind);
    gl::f.ShaderSource(sh, 1, &src, nullptr);
    gl::f.CompileShader(sh);
    GLint ok = 0;
    gl::f.GetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        gl::f.GetShaderInfoLog(sh, sizeof log, nullptr, log);
        SDL_Log("d3d: shader compile failed: %s", log);
        gl::f.DeleteShader(sh);
        return 0;
    }
    return sh;
}

bool EnsureShared() {
    if (g_shared.ready) return true;
    GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vs || !fs) {
        if (vs) gl::f.DeleteShader(vs);
        if (fs) gl::f.DeleteShader(fs);
        return false;
    }
    GLuint p = gl::f.CreateProgram();
    gl::f.AttachShader(p, vs);
    gl::f.AttachShader(p, fs);
    gl::f.LinkProgram(p);
    gl::f.DeleteShader(vs);
    gl::f.DeleteShader(fs);
    GLint ok = 0;
    gl::f.GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        gl::f.GetProgramInfoLog(p, sizeof log, nullptr, log);
        SDL_Log("d3d: shader link failed: %s", log);
        gl::f.DeleteProgram(p);
        return false;
    }
    Shared& s = g_shared;
    s.program = p;
    auto loc = [p](const char* n) { return gl::f.GetUniformLocation(p, n); };
    s.uTarget = loc("uTarget");
    s.uFactor = loc("uFactor");
    s.uFlat = loc("uFlat");
    s.uColorKey = loc("uColorKey");
    s.uAlphaTest = loc("uAlphaTest");
    s.uAlphaFunc = loc("uAlphaFunc");
    s.uAlphaRef = loc("uAlphaRef");
    s.uColorOp = loc("uColorOp");
    s.uColorArg1 = loc("uColorArg1");
    s.uColorArg2 = loc("uColorArg2");
    s.uAlphaOp = loc("uAlphaOp");
    s.uAlphaArg1 = loc("uAlphaArg1");
    s.uAlphaArg2 = loc("uAlphaArg2");
    s.uCoord = loc("uCoord");
    s.uHasTex = loc("uHasTex");
    s.uKeyMode = loc("uKeyMode");
    s.uRgbOnly = loc("uRgbOnly");
    s.uKey = loc("uKey");
    gl::f.UseProgram(p);
    gl::f.Uniform1i(loc("uTex0"), 0);
    gl::f.Uniform1i(loc("uTex1"), 1);
    gl::f.Uniform1i(loc("uTex2"), 2);
    gl::f.Uniform1i(loc("uTex3"), 3);

    gl::f.GenVertexArrays(1, &s.vao);
    gl::f.BindVertexArray(s.vao);
    gl::f.GenBuffers(1, &s.vbo);
    gl::f.BindBuffer(GL_ARRAY_BUFFER, s.vbo);
    const auto stride = GLsizei(sizeof(Vtx));
    gl::f.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vtx, x)));
    gl::f.VertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<void*>(offsetof(Vtx, diffuse)));
    gl::f.VertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<void*>(offsetof(Vtx, specular)));
    gl::f.VertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vtx, u0)));
    gl::f.VertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vtx, u1)));
    for (GLuint i = 0; i < 5; ++i) gl::f.EnableVertexAttribArray(i);
    s.ready = true;
    return true;
}

GLenum GlAddress(uint32_t a) {
    switch (a) {
    case kTaddressWrap: return GL_REPEAT;
    case kTaddressMirror: return GL_MIRRORED_REPEAT;
    case kTaddressBorder: return GL_CLAMP_TO_BORDER;
    default: return GL_CLAMP_TO_EDGE;
    }
}

GLuint Sampler(uint32_t mag, uint32_t min, uint32_t u, uint32_t v, uint32_t border) {
    const uint64_t key = uint64_t(mag) | uint64_t(min) << 4 | uint64_t(u) << 8 | uint64_t(v) << 12 |
                         (u == kTaddressBorder || v == kTaddressBorder ? uint64_t(border) << 32 : 0);
    auto it = g_shared.samplers.find(key);
    if (it != g_shared.samplers.end()) return it->second;
    GLuint s = 0;
    gl::f.GenSamplers(1, &s);
    gl::f.SamplerParameteri(s, GL_TEXTURE_MAG_FILTER, mag == kFilterLinear ? GL_LINEAR : GL_NEAREST);
    gl::f.SamplerParameteri(s, GL_TEXTURE_MIN_FILTER, min == kFilterLinear ? GL_LINEAR : GL_NEAREST);
    gl::f.SamplerParameteri(s, GL_TEXTURE_WRAP_S, GLint(GlAddress(u)));
    gl::f.SamplerParameteri(s, GL_TEXTURE_WRAP_T, GLint(GlAddress(v)));
    const float bc[4] = {float((border >> 16) & 0xFF) / 255.0f, float((border >> 8) & 0xFF) / 255.0f,
                         float(border & 0xFF) / 255.0f, float(border >> 24) / 255.0f};
    gl::f.SamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, bc);
    g_shared.samplers.emplace(key, s);
    return s;
}

GLenum GlBlend(uint32_t b) {
    switch (b) {
    case kBlendZero: return GL_ZERO;
    case kBlendOne: return GL_ONE;
    case kBlendSrcColor: return GL_SRC_COLOR;
    case kBlendInvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case kBlendSrcAlpha: return GL_SRC_ALPHA;
    case kBlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case kBlendDestAlpha: return GL_DST_ALPHA;
    case kBlendInvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case kBlendDestColor: return GL_DST_COLOR;
    case kBlendInvDestColor: return GL_ONE_MINUS_DST_COLOR;
    default: return GL_SRC_ALPHA_SATURATE;
    }
}

GLenum GlCmp(uint32_t c) {
    static const GLenum map[] = {GL_NEVER, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return c <= 8 ? map[c] : GL_ALWAYS;
}

bool ValidRenderState(RenderState st, uint32_t v) {
    switch (st) {
    case kRsZFunc:
    case kRsAlphaFunc: return v >= kCmpNever && v <= kCmpAlways;
    case kRsShadeMode: return v == kShadeFlat || v == kShadeGouraud;
    case kRsCullMode: return v >= kCullNone && v <= kCullCcw;
    case kRsAlphaRef: return v <= 255;
    case kRsSrcBlend:
    case kRsDestBlend: return v >= kBlendZero && v <= kBlendSrcAlphaSat;
    case kRsColorKeyBlendEnable: return v == 0;  // blending by colour key is not offered
    case kRsTextureFactor: return true;
    default: return v <= 1;
    }
}

bool ValidOp(uint32_t v) {
    return (v >= kTopDisable && v <= kTopAdd) || v == kTopSubtract;
}
bool ValidArg(uint32_t v) { return (v & 0xF) <= kTaSpecular && (v & ~0x3Fu) == 0; }

bool ValidStageState(TextureStageState st, uint32_t v) {
    switch (st) {
    case kTssColorOp:
    case kTssAlphaOp: return ValidOp(v);
    case kTssColorArg1:
    case kTssColorArg2:
    case kTssAlphaArg1:
    case kTssAlphaArg2: return ValidArg(v);
    case kTssTexCoordIndex: return v < 8;
    case kTssAddress:
    case kTssAddressU:
    case kTssAddressV: return v >= kTaddressWrap && v <= kTaddressBorder;
    case kTssBorderColor: return true;
    case kTssMagFilter:
    case kTssMinFilter: return v == kFilterPoint || v == kFilterLinear;
    default: return false;
    }
}

}  // namespace

struct DeviceImpl {
    Device* self = nullptr;
    Surface* target = nullptr;
    uint32_t rs[kRsCount] = {};
    uint32_t tss[4][kTssCount] = {};
    Surface* tex[4] = {};
    Viewport vp;
    float transforms[3][16] = {};
    bool inScene = false;
    DeviceStats stats;
    std::vector<DeviceCall>* log = nullptr;
    std::vector<Vtx> pending;
    GLenum pendingMode = GL_TRIANGLES;
    DeviceImpl* prevDev = nullptr;
    DeviceImpl* nextDev = nullptr;

    void Log(DeviceCall::Kind k, uint32_t a, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0) {
        if (log) log->push_back(DeviceCall{k, a, b, c, d});
    }
    int Flush();
};

namespace {
DeviceImpl* g_devices = nullptr;
constexpr size_t kMaxPending = 1 << 16;
// Lines drawn as quads: triangles that culling never drops.
constexpr GLenum kLineQuads = 0x10000;
}  // namespace

void FlushAllDevices() {
    for (DeviceImpl* d = g_devices; d; d = d->nextDev) d->Flush();
}

void DropDeviceGlObjects() {
    for (DeviceImpl* d = g_devices; d; d = d->nextDev) d->pending.clear();
    Shared& s = g_shared;
    if (s.program) gl::f.DeleteProgram(s.program);
    if (s.vbo) gl::f.DeleteBuffers(1, &s.vbo);
    if (s.vao) gl::f.DeleteVertexArrays(1, &s.vao);
    for (auto& [k, v] : s.samplers) gl::f.DeleteSamplers(1, &v);
    g_shared = Shared{};
}

int DeviceImpl::Flush() {
    if (pending.empty()) return kOk;
    if (!MakeCurrent() || !EnsureShared()) {
        pending.clear();
        return kErrNotReady;
    }
    SurfaceState* t = target->state();
    if (SurfaceEnsureFbo(t) != kOk) {
        pending.clear();
        return kErrGl;
    }
    const Shared& sh = g_shared;
    const int32_t tw = int32_t(t->desc.width), th = int32_t(t->desc.height);

    // Textures first: uploads bind GL_TEXTURE_2D on the active unit.
    int hasTex[4] = {}, keyMode[4] = {}, rgbOnly[4] = {}, coord[4] = {};
    float key[16] = {};
    for (int i = 0; i < 4; ++i) {
        coord[i] = int(tss[i][kTssTexCoordIndex]);
        if (!tex[i]) continue;
        SurfaceState* s = tex[i]->state();
        if (s == t || SurfaceUpload(s) != kOk) continue;  // a target cannot be read while drawn into
        hasTex[i] = 1;
        rgbOnly[i] = s->desc.format.aMask == 0;
        if (s->hasKey) {
            keyMode[i] = rgbOnly[i] && s->keyMarked ? 1 : 2;
            const uint32_t k = DecodePixel(s->desc.format, s->key.low);
            key[i * 4 + 0] = float((k >> 16) & 0xFF) / 255.0f;
            key[i * 4 + 1] = float((k >> 8) & 0xFF) / 255.0f;
            key[i * 4 + 2] = float(k & 0xFF) / 255.0f;
            key[i * 4 + 3] = rgbOnly[i] ? 1.0f : float(k >> 24) / 255.0f;
        }
    }
    for (int i = 0; i < 4; ++i) {
        gl::f.ActiveTexture(GL_TEXTURE0 + GLenum(i));
        gl::f.BindTexture(GL_TEXTURE_2D, hasTex[i] ? tex[i]->state()->tex : 0);
        gl::f.BindSampler(GLuint(i), hasTex[i] ? Sampler(tss[i][kTssMagFilter], tss[i][kTssMinFilter],
                                                         tss[i][kTssAddressU], tss[i][kTssAddressV],
                                                         tss[i][kTssBorderColor])
                                               : 0);
    }
    gl::f.ActiveTexture(GL_TEXTURE0);

    gl::f.BindFramebuffer(GL_FRAMEBUFFER, t->fbo);
    gl::f.DrawBuffer(GL_COLOR_ATTACHMENT0);
    gl::f.Viewport(0, 0, tw, th);
    // Pre-transformed vertices are absolute target pixels: the device viewport only clips.
    const int32_t x0 = std::min<int32_t>(int32_t(vp.x), tw), y0 = std::min<int32_t>(int32_t(vp.y), th);
    const int32_t x1 = std::min<int32_t>(int32_t(vp.x + vp.width), tw);
    const int32_t y1 = std::min<int32_t>(int32_t(vp.y + vp.height), th);
    gl::f.Enable(GL_SCISSOR_TEST);
    gl::f.Scissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    gl::f.Disable(GL_DITHER);
    gl::f.Enable(GL_DEPTH_CLAMP);
    gl::f.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl::f.ProvokingVertex(GL_FIRST_VERTEX_CONVENTION);

    if (rs[kRsZEnable] && SurfaceEnsureDepth(t) == kOk) {
        gl::f.BindFramebuffer(GL_FRAMEBUFFER, t->fbo);
        gl::f.Enable(GL_DEPTH_TEST);
        gl::f.DepthFunc(GlCmp(rs[kRsZFunc]));
        gl::f.DepthMask(rs[kRsZWriteEnable] ? GL_TRUE : GL_FALSE);
    } else {
        gl::f.Disable(GL_DEPTH_TEST);
    }
    if (rs[kRsAlphaBlendEnable]) {
        gl::f.Enable(GL_BLEND);
        gl::f.BlendEquation(GL_FUNC_ADD);
        gl::f.BlendFunc(GlBlend(rs[kRsSrcBlend]), GlBlend(rs[kRsDestBlend]));
    } else {
        gl::f.Disable(GL_BLEND);
    }
    // Counter-clockwise on a y-down screen is a negative area, which GL (y up) calls clockwise.
    if (rs[kRsCullMode] == kCullNone || pendingMode == kLineQuads) {
        gl::f.Disable(GL_CULL_FACE);
    } else {
        gl::f.Enable(GL_CULL_FACE);
        gl::f.FrontFace(GL_CCW);
        gl::f.CullFace(rs[kRsCullMode] == kCullCcw ? GL_BACK : GL_FRONT);
    }

    gl::f.UseProgram(sh.program);
    gl::f.Uniform2f(sh.uTarget, float(tw), float(th));
    const uint32_t tf = rs[kRsTextureFactor];
    gl::f.Uniform4f(sh.uFactor, float((tf >> 16) & 0xFF) / 255.0f, float((tf >> 8) & 0xFF) / 255.0f,
                    float(tf & 0xFF) / 255.0f, float(tf >> 24) / 255.0f);
    gl::f.Uniform1i(sh.uFlat, rs[kRsShadeMode] == kShadeFlat);
    gl::f.Uniform1i(sh.uColorKey, int(rs[kRsColorKeyEnable]));
    gl::f.Uniform1i(sh.uAlphaTest, int(rs[kRsAlphaTestEnable]));
    gl::f.Uniform1i(sh.uAlphaFunc, int(rs[kRsAlphaFunc]));
    gl::f.Uniform1i(sh.uAlphaRef, int(rs[kRsAlphaRef]));
    int v[6][4];
    for (int i = 0; i < 4; ++i) {
        v[0][i] = int(tss[i][kTssColorOp]);
        v[1][i] = int(tss[i][kTssColorArg1]);
        v[2][i] = int(tss[i][kTssColorArg2]);
        v[3][i] = int(tss[i][kTssAlphaOp]);
        v[4][i] = int(tss[i][kTssAlphaArg1]);
        v[5][i] = int(tss[i][kTssAlphaArg2]);
    }
    gl::f.Uniform1iv(sh.uColorOp, 4, v[0]);
    gl::f.Uniform1iv(sh.uColorArg1, 4, v[1]);
    gl::f.Uniform1iv(sh.uColorArg2, 4, v[2]);
    gl::f.Uniform1iv(sh.uAlphaOp, 4, v[3]);
    gl::f.Uniform1iv(sh.uAlphaArg1, 4, v[4]);
    gl::f.Uniform1iv(sh.uAlphaArg2, 4, v[5]);
    gl::f.Uniform1iv(sh.uCoord, 4, coord);
    gl::f.Uniform1iv(sh.uHasTex, 4, hasTex);
    gl::f.Uniform1iv(sh.uKeyMode, 4, keyMode);
    gl::f.Uniform1iv(sh.uRgbOnly, 4, rgbOnly);
    gl::f.Uniform4fv(sh.uKey, 4, key);

    gl::f.BindVertexArray(sh.vao);
    gl::f.BindBuffer(GL_ARRAY_BUFFER, sh.vbo);
    gl::f.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(pending.size() * sizeof(Vtx)), pending.data(), GL_STREAM_DRAW);
    gl::f.DrawArrays(pendingMode == kLineQuads ? GL_TRIANGLES : pendingMode, 0, GLsizei(pending.size()));
    pending.clear();
    SurfaceMarkDrawn(t);
    ++stats.glDraws;
    return kOk;
}

// ---- Direct3D ---------------------------------------------------------------------------------

int CreateDirect3D(Direct3D** out) {
    if (!out) return kErrInvalidParams;
    *out = nullptr;
    if (FailPointIs(FailPoint::Interface)) return kErrRefused;
    if (!IsOpen() && Open(nullptr) != kOk) return kErrNotReady;
    *out = new Direct3D();
    return kOk;
}

uint32_t Direct3D::Release() {
    const uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
}

namespace {
DeviceDesc MakeDesc() {
    DeviceDesc d;
    d.renderBitDepth = kBitDepth16 | kBitDepth32;
    d.minTextureWidth = d.minTextureHeight = 1;
    d.maxTextureWidth = d.maxTextureHeight = MaxTextureSize();
    d.textureCaps = kTexCapsPow2;
    d.maxTextureStages = 4;
    return d;
}
}  // namespace

int Direct3D::EnumDevices(EnumDevicesCallback cb, void* context) {
    if (!cb) return kErrInvalidParams;
    if (!IsOpen()) return kErrNotReady;
    const DeviceDesc desc = MakeDesc();
    cb("OpenGL hardware device", "GL HAL", &desc, DeviceType::Hal, context);
    return kOk;
}

int Direct3D::EnumZBufferFormats(DeviceType type, EnumFormatsCallback cb, void* context) {
    if (!cb) return kErrInvalidParams;
    if (type != DeviceType::Hal && type != DeviceType::TnLHal) return kErrUnsupported;
    const PixelFormat z = FormatZ16();
    cb(&z, context);
    return kOk;
}

int Direct3D::CreateDevice(DeviceType type, Surface* target, Device** out) {
    if (!out) return kErrInvalidParams;
    *out = nullptr;
    if (FailPointIs(FailPoint::Device)) return kErrRefused;
    if (type != DeviceType::Hal && type != DeviceType::TnLHal) return kErrUnsupported;
    if (!target || !IsRenderTargetFormat(target->Format()) || (target->Caps() & kCapsSystemMemory))
        return kErrInvalidParams;
    if (!MakeCurrent() || !EnsureShared()) return kErrNotReady;
    auto* d = new DeviceImpl;
    target->AddRef();
    d->target = target;
    d->vp = Viewport{0, 0, target->Width(), target->Height(), 0.0f, 1.0f};
    d->rs[kRsZEnable] = 0;
    d->rs[kRsZWriteEnable] = 1;
    d->rs[kRsZFunc] = kCmpLessEqual;
    d->rs[kRsShadeMode] = kShadeGouraud;
    d->rs[kRsCullMode] = kCullCcw;
    d->rs[kRsAlphaFunc] = kCmpAlways;
    d->rs[kRsSrcBlend] = kBlendOne;
    d->rs[kRsDestBlend] = kBlendZero;
    d->rs[kRsTextureFactor] = 0xFFFFFFFFu;
    d->rs[kRsTexturePerspective] = 1;
    d->rs[kRsLighting] = 1;
    for (uint32_t i = 0; i < 4; ++i) {
        uint32_t* s = d->tss[i];
        s[kTssColorOp] = i == 0 ? kTopModulate : kTopDisable;
        s[kTssAlphaOp] = i == 0 ? kTopSelectArg1 : kTopDisable;
        s[kTssColorArg1] = s[kTssAlphaArg1] = kTaTexture;
        s[kTssColorArg2] = s[kTssAlphaArg2] = kTaCurrent;
        s[kTssTexCoordIndex] = i;
        s[kTssAddress] = s[kTssAddressU] = s[kTssAddressV] = kTaddressWrap;
        s[kTssMagFilter] = s[kTssMinFilter] = kFilterPoint;
    }
    for (auto& m : d->transforms)
        for (int k = 0; k < 16; ++k) m[k] = k % 5 == 0 ? 1.0f : 0.0f;
    d->nextDev = g_devices;
    if (g_devices) g_devices->prevDev = d;
    g_devices = d;
    Device* dev = new Device(d);
    d->self = dev;
    *out = dev;
    return kOk;
}

// ---- Device -----------------------------------------------------------------------------------

Device::~Device() {
    DeviceImpl* d = impl_;
    d->Flush();
    for (auto*& t : d->tex)
        if (t) t->Release();
    d->target->Release();
    if (d->prevDev) d->prevDev->nextDev = d->nextDev;
    else g_devices = d->nextDev;
    if (d->nextDev) d->nextDev->prevDev = d->prevDev;
    delete d;
}

uint32_t Device::Release() {
    delete this;
    return 0;
}

int Device::GetCaps(DeviceDesc* out) const {
    if (!out) return kErrInvalidParams;
    *out = MakeDesc();
    return kOk;
}

int Device::EnumTextureFormats(EnumFormatsCallback cb, void* context) {
    if (!cb) return kErrInvalidParams;
    const PixelFormat list[] = {FormatR5G6B5(), FormatA1R5G5B5(), FormatA4R4G4B4(), FormatX8R8G8B8(),
                                FormatA8R8G8B8()};
    for (const PixelFormat& f : list)
        if (!cb(&f, context)) break;
    return kOk;
}

int Device::BeginScene() {
    impl_->Log(DeviceCall::BeginScene, 0);
    if (impl_->inScene) return kErrScene;
    impl_->inScene = true;
    return kOk;
}

int Device::EndScene() {
    impl_->Log(DeviceCall::EndScene, 0);
    if (!impl_->inScene) return kErrScene;
    impl_->inScene = false;
    return kOk;
}

int Device::SetRenderTarget(Surface* target, uint32_t) {
    DeviceImpl* d = impl_;
    d->Log(DeviceCall::RenderTarget, target != nullptr);
    if (!target || !IsRenderTargetFormat(target->Format()) || (target->Caps() & kCapsSystemMemory))
        return kErrInvalidParams;
    if (target == d->target) return kOk;
    d->Flush();
    target->AddRef();
    d->target->Release();
    d->target = target;
    return kOk;
}

Surface* Device::GetRenderTarget() const { return impl_->target; }

int Device::SetViewport(const Viewport& v) {
    DeviceImpl* d = impl_;
    d->Log(DeviceCall::SetViewport, v.x, v.y, v.width, v.height);
    if (v.width == 0 || v.height == 0 || v.x > 16384 || v.y > 16384 || v.width > 16384 || v.height > 16384 ||
        !(v.minZ >= 0.0f && v.maxZ <= 1.0f && v.minZ <= v.maxZ))
        return kErrInvalidParams;
    if (v.x != d->vp.x || v.y != d->vp.y || v.width != d->vp.width || v.height != d->vp.height) d->Flush();
    d->vp = v;
    return kOk;
}

int Device::GetViewport(Viewport* out) const {
    if (!out) return kErrInvalidParams;
    *out = impl_->vp;
    return kOk;
}

int Device::SetRenderState(RenderState st, uint32_t value) {
    DeviceImpl* d = impl_;
    d->Log(DeviceCall::RenderState, st, value);
    if (st >= kRsCount || !ValidRenderState(st, value)) return kErrInvalidParams;
    if (d->rs[st] == value) return kOk;
    d->Flush();
    d->rs[st] = value;
    return kOk;
}

int Device::GetRenderState(RenderState st, uint32_t* value) const {
    if (st >= kRsCount || !value) return kErrInvalidParams;
    *value = impl_->rs[st];
    return kOk;
}

int Device::SetTextureStageState(uint32_t stage, TextureStageState st, uint32_t value) {
    DeviceImpl* d = impl_;
    d->Log(DeviceCall::StageState, stage, st, value);
    if (stage >= 4 || st >= kTssCount || !ValidStageState(st, value)) return kErrInvalidParams;
    uint32_t* s = d->tss[stage];
    if (st == kTssAddress) {
        if (s[kTssAddressU] == value && s[kTssAddressV] == value) {
            s[kTssAddress] = value;
            return kOk;
        }
        d->Flush();
        s[kTssAddress] = s[kTssAddressU] = s[kTssAddressV] = value;
        return kOk;
    }
    if (s[st] == value) return kOk;
    d->Flush();
    s[st] = value;
    return kOk;
}

int Device::GetTextureStageState(uint32_t stage, TextureStageState st, uint32_t* value) const {
    if (stage >= 4 || st >= kTssCount || !value) return kErrInvalidParams;
    *value = impl_->tss[stage][st];
    return kOk;
}

int Device::SetTexture(uint32_t stage, Surface* texture) {
    DeviceImpl* d = impl_;
    d->Log(DeviceCall::Texture, stage, texture != nullptr);
    if (stage >= 4) return kErrInvalidParams;
    if (texture && !(texture->Caps() & kCapsTexture)) return kErrInvalidParams;
    if (d->tex[stage] == texture) return kOk;
    d->Flush();
    if (texture) texture->AddRef();
    if (d->tex[stage]) d->tex[stage]->Release();
    d->tex[stage] = texture;
    return kOk;
}

int Device::SetTransform(TransformType type, const float m[16]) {
    if (type > kTransformProjection || !m) return kErrInvalidParams;
    std::memcpy(impl_->transforms[type], m, sizeof(float) * 16);
    return kOk;
}

int Device::GetTransform(TransformType type, float m[16]) const {
    if (type > kTransformProjection || !m) return kErrInvalidParams;
    std::memcpy(m, impl_->transforms[type], sizeof(float) * 16);
    return kOk;
}

namespace {
// Where each field of a vertex format lies; false for formats the device does not draw.
struct Layout {
    uint32_t stride = 0, diffuse = 0, specular = 0, tex0 = 0, tex1 = 0, texCount = 0;
    bool hasDiffuse = false, hasSpecular = false;
};

bool ParseFvf(uint32_t fvf, Layout* l) {
    if ((fvf & 0xE) != kFvfXyzRhw) return false;
    if (fvf & ~(0xEu | kFvfDiffuse | kFvfSpecular | kFvfTexCountMask)) return false;
    l->texCount = (fvf & kFvfTexCountMask) >> 8;
    if (l->texCount > 8) return false;
    uint32_t off = 16;
    if ((l->hasDiffuse = (fvf & kFvfDiffuse) != 0)) l->diffuse = off, off += 4;
    if ((l->hasSpecular = (fvf & kFvfSpecular) != 0)) l->specular = off, off += 4;
    l->tex0 = off;
    l->tex1 = off + 8;
    l->stride = off + 8 * l->texCount;
    return true;
}

Vtx ReadVertex(const uint8_t* p, const Layout& l) {
    Vtx v{};
    std::memcpy(&v.x, p, 16);
    v.diffuse = 0xFFFFFFFFu;
    if (l.hasDiffuse) std::memcpy(&v.diffuse, p + l.diffuse, 4);
    if (l.hasSpecular) std::memcpy(&v.specular, p + l.specular, 4);
    if (l.texCount >= 1) std::memcpy(&v.u0, p + l.tex0, 8);
    if (l.texCount >= 2) std::memcpy(&v.u1, p + l.tex1, 8);
    return v;
}

// An axis-aligned line segment as the pixels a line rasteriser with the diamond exit rule
// covers: from the pixel of its start up to, not including, the pixel of its end.
bool AxisLineToQuad(const Vtx& a, const Vtx& b, bool flat, std::vector<Vtx>& out) {
    const bool horizontal = std::fabs(a.y - b.y) < 1e-4f;
    const bool vertical = std::fabs(a.x - b.x) < 1e-4f;
    if (!horizontal && !vertical) return false;
    const float sa = horizontal ? a.x : a.y, sb = horizontal ? b.x : b.y;
    const float across = horizontal ? a.y : a.x;
    const float pa = std::floor(sa + 0.5f), pb = std::floor(sb + 0.5f);
    if (pa == pb) return true;  // nothing leaves the first pixel
    const float lo = pa < pb ? pa : pb + 1.0f, hi = pa < pb ? pb : pa + 1.0f;
    const float row = std::floor(across + 0.5f);
    const Vtx& first = pa < pb ? a : b;
    const Vtx& last = flat ? first : (pa < pb ? b : a);
    Vtx q[4];
    for (int i = 0; i < 4; ++i) q[i] = (i & 1) ? last : first;
    // q0, q2 at the low end; q1, q3 at the high end; q0, q1 on one side of the row.
    for (int i = 0; i < 4; ++i) {
        const float along = (i & 1) ? hi - 0.5f : lo - 0.5f;
        const float side = (i & 2) ? row + 0.5f : row - 0.5f;
        q[i].x = horizontal ? along : side;
        q[i].y = horizontal ? side : along;
    }
    const Vtx tri[6] = {q[0], q[1], q[2], q[3], q[2], q[1]};
    out.insert(out.end(), tri, tri + 6);
    return true;
}
}  // namespace

namespace {
int Append(DeviceImpl* d, PrimitiveType type, const uint8_t* base, const Layout& l, const uint16_t* idx,
           uint32_t n, uint32_t vertexCount) {
    auto vert = [&](uint32_t i) -> Vtx { return ReadVertex(base + size_t(idx ? idx[i] : i) * l.stride, l); };
    if (idx)
        for (uint32_t i = 0; i < n; ++i)
            if (idx[i] >= vertexCount) return kErrInvalidParams;
    const bool flat = d->rs[kRsShadeMode] == kShadeFlat;
    std::vector<Vtx> tris, lineQuads, lines, points;
    switch (type) {
    case kPtTriangleList:
        for (uint32_t i = 0; i + 2 < n; i += 3) tris.insert(tris.end(), {vert(i), vert(i + 1), vert(i + 2)});
        break;
    case kPtTriangleStrip:
        // Odd triangles swap their last two vertices: the winding stays, the first vertex (which
        // gives the colour under flat shading) stays first.
        for (uint32_t i = 0; i + 2 < n; ++i) {
            if (idx && (idx[i] == idx[i + 1] || idx[i + 1] == idx[i + 2] || idx[i] == idx[i + 2])) continue;
            if (i & 1) tris.insert(tris.end(), {vert(i), vert(i + 2), vert(i + 1)});
            else tris.insert(tris.end(), {vert(i), vert(i + 1), vert(i + 2)});
        }
        break;
    case kPtTriangleFan:
        for (uint32_t i = 1; i + 1 < n; ++i) tris.insert(tris.end(), {vert(i), vert(i + 1), vert(0)});
        break;
    case kPtLineList:
    case kPtLineStrip: {
        const uint32_t step = type == kPtLineList ? 2 : 1;
        for (uint32_t i = 0; i + 1 < n; i += step) {
            const Vtx a = vert(i), b = vert(i + 1);
            if (!AxisLineToQuad(a, b, flat, lineQuads)) lines.insert(lines.end(), {a, b});
        }
        break;
    }
    case kPtPointList:
        for (uint32_t i = 0; i < n; ++i) points.push_back(vert(i));
        break;
    default: return kErrInvalidParams;
    }
    auto add = [d](GLenum mode, const std::vector<Vtx>& v) {
        if (v.empty()) return;
        if (!d->pending.empty() && (d->pendingMode != mode || d->pending.size() + v.size() > kMaxPending)) d->Flush();
        d->pendingMode = mode;
        d->pending.insert(d->pending.end(), v.begin(), v.end());
    };
    add(GL_TRIANGLES, tris);
    add(kLineQuads, lineQuads);
    add(GL_LINES, lines);
    add(GL_POINTS, points);
    return kOk;
}
}  // namespace

int Device::DrawPrimitive(PrimitiveType type, uint32_t fvf, const void* vertices, uint32_t count, uint32_t) {
    DeviceImpl* d = impl_;
    d->Log(DeviceCall::DrawPrimitive, type, fvf, count, 0);
    Layout l;
    if (!ParseFvf(fvf, &l)) return kErrUnsupported;
    if (!vertices && count) return kErrInvalidParams;
    ++d->stats.drawCalls;
    return Append(d, type, static_cast<const uint8_t*>(vertices), l, nullptr, count, count);
}

int Device::DrawIndexedPrimitive(PrimitiveType type, uint32_t fvf, const void* vertices, uint32_t vertexCount,
                                 const uint16_t* indices, uint32_t indexCount, uint32_t) {
    DeviceImpl* d = impl_;
    d->Log(DeviceCall::DrawIndexedPrimitive, type, fvf, vertexCount, indexCount);
    Layout l;
    if (!ParseFvf(fvf, &l)) return kErrUnsupported;
    if ((!vertices && vertexCount) || (!indices && indexCount)) return kErrInvalidParams;
    ++d->stats.drawCalls;
    return Append(d, type, static_cast<const uint8_t*>(vertices), l, indices, indexCount, vertexCount);
}

int Device::Load(Surface* dst, const int32_t* point, Surface* src, const Rect* srcRect, uint32_t) {
    if (!dst || !src) return kErrInvalidParams;
    if (!(dst->Format() == src->Format())) return kErrWrongFormat;
    return dst->BltFast(point ? point[0] : 0, point ? point[1] : 0, src, srcRect, kBltFastNoColorKey);
}

int Device::PresentToWindow(Surface* target) {
    if (!target) return kErrInvalidParams;
    if (ContextOnOwnWindow()) return kErrUnsupported;
    FlushAllDevices();
    if (!MakeCurrent()) return kErrNotReady;
    SurfaceState* s = target->state();
    if (SurfaceEnsureFbo(s) != kOk) return kErrGl;
    int ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(ContextWindow(), &ww, &wh);
    gl::f.BindFramebuffer(GL_READ_FRAMEBUFFER, s->fbo);
    gl::f.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl::f.DrawBuffer(GL_BACK);
    gl::f.Disable(GL_SCISSOR_TEST);
    // Surface row 0 is GL row 0; the window shows row 0 at the top.
    gl::f.BlitFramebuffer(0, 0, GLint(s->desc.width), GLint(s->desc.height), 0, wh, ww, 0, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
    gl::f.BindFramebuffer(GL_FRAMEBUFFER, 0);
    SDL_GL_SwapWindow(ContextWindow());
    return kOk;
}

const DeviceStats& Device::Stats() const {
    impl_->stats.uploads = g_uploadCount;
    impl_->stats.readBacks = g_readBackCount;
    return impl_->stats;
}

void Device::SetCallLog(std::vector<DeviceCall>* log) { impl_->log = log; }

}  // namespace d3d
