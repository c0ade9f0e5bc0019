// The interface object and the device: enumeration, render and texture-stage states kept as
// values and turned into GL state when a batch is drawn, and the pre-transformed draws, queued
// while nothing but the stage-0 texture or the blend factors changes, so that many small draws
// become one batch: one vertex upload and state setting, then a GL draw per run of one texture.
// The fragment program is made for the stage settings of each batch.
#include "platform/d3d/internal.h"
#include "platform/d3d/shader.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <map>
#include <string>

namespace d3d {

extern uint32_t g_uploadCount;
extern uint32_t g_readBackCount;

namespace {

struct Vtx {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u0, v0, u1, v1;
    uint32_t draw;  // the stage-0 slot and the blend factors of the draw (see the fragment shader)
    int16_t clip[4];  // the viewport of the draw (left, top, right, bottom target pixels)
};
static_assert(sizeof(Vtx) == 52);

// What a fragment program is made for: everything the shader would otherwise test per fragment.
struct ProgramKey {
    uint8_t stages[4][8] = {};  // colour op and arguments, alpha op and arguments, coordinates, textured
    uint8_t slots = 0;          // 1: stage 0 samples a texture (uSlot0, set per run)
    uint8_t flat = 0, colorKey = 0, alphaTest = 0, alphaFunc = 0, premultiply = 0;
    uint8_t clip = 0;  // the draws of the batch have different viewports: each fragment is tested
    auto operator<=>(const ProgramKey&) const = default;
};

struct Program {
    GLuint id = 0;
    GLint uTarget = -1, uFactor = -1, uAlphaRef = -1, uKeyMode = -1, uRgbOnly = -1, uKey = -1, uSlot0 = -1;
};

// GL objects shared by every device of the context.
struct Shared {
    bool ready = false;
    GLuint vertexShader = 0, vao = 0, vbo = 0;
    std::map<ProgramKey, Program> programs;
    std::map<uint64_t, GLuint> samplers;
};
Shared g_shared;

// Whether a shader compiled or a program linked; GL's reason goes to the log when not.
bool Built(GLuint object, bool program) {
    GLint ok = 0;
    (program ? gl::f.GetProgramiv : gl::f.GetShaderiv)(object, program ? GL_LINK_STATUS : GL_COMPILE_STATUS, &ok);
    if (ok) return true;
    char log[1024] = {};
    (program ? gl::f.GetProgramInfoLog : gl::f.GetShaderInfoLog)(object, sizeof log, nullptr, log);
    SDL_Log("d3d: shader %s failed: %s", program ? "link" : "compile", log);
    return false;
}

GLuint Compile(GLenum kind, const char* src) {
    GLuint sh = gl::f.CreateShader(kind);
    gl::f.ShaderSource(sh, 1, &src, nullptr);
    gl::f.CompileShader(sh);
    if (!Built(sh, false)) {
        gl::f.DeleteShader(sh);
        return 0;
    }
    return sh;
}

bool EnsureShared() {
    if (g_shared.ready) return true;
    Shared& s = g_shared;
    s.vertexShader = Compile(GL_VERTEX_SHADER, kVertexShader);
    if (!s.vertexShader) return false;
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
    gl::f.VertexAttribIPointer(5, 1, GL_UNSIGNED_INT, stride, reinterpret_cast<void*>(offsetof(Vtx, draw)));
    gl::f.VertexAttribIPointer(6, 4, GL_SHORT, stride, reinterpret_cast<void*>(offsetof(Vtx, clip)));
    for (GLuint i = 0; i < 7; ++i) gl::f.EnableVertexAttribArray(i);
    s.ready = true;
    return true;
}

// The fragment shader's main() for one key: the stages written out one after the other.
std::string FragmentSource(const ProgramKey& k) {
    std::string src = kFragmentCommon;
    char line[256];
    const char* key = k.colorKey ? "true" : "false";
    auto coord = [&k](int i) {
        const int c = k.stages[i][6];
        return c == 0 ? "vTex0" : c == 1 ? "vTex1" : "vec2(0.0)";
    };
    src += "void main() {\n";
    // GL's window rows count from the target's first row, as the vertices do.
    if (k.clip)
        src += "    if (gl_FragCoord.x < float(vClip.x) || gl_FragCoord.y < float(vClip.y) ||\n"
               "        gl_FragCoord.x > float(vClip.z) || gl_FragCoord.y > float(vClip.w)) discard;\n";
    src += k.flat ? "    vec4 dif = vDiffuseFlat, spec = vSpecularFlat;\n" : "    vec4 dif = vDiffuse, spec = vSpecular;\n";
    src += "    vec4 t0 = vec4(0.0), t1 = vec4(0.0), t2 = vec4(0.0), t3 = vec4(0.0);\n";
    if (k.slots > 0) {
        // uSlot0 is pointed at the unit of the run being drawn; the vertex's slot picks that
        // unit's facts.
        std::snprintf(line, sizeof line, "    t0 = texel(texture(uSlot0, %s), int(vDraw & 15u), %s);\n", coord(0), key);
        src += line;
    }
    for (int i = 1; i < 4; ++i)
        if (k.stages[i][7]) {
            std::snprintf(line, sizeof line, "    t%d = texel(texture(uStage%d, %s), %d, %s);\n", i, i, coord(i),
                          kSlotCount + i - 1, key);
            src += line;
        }
    src += "    vec4 cur = dif;\n";
    for (int i = 0; i < 4 && k.stages[i][0] != kTopDisable; ++i) {
        const uint8_t* st = k.stages[i];
        std::snprintf(line, sizeof line, "    cur = stage(%d, %d, %d, %d, %d, %d, cur, t%d, %s, dif, spec);\n", st[0],
                      st[1], st[2], st[3], st[4], st[5], i, st[7] ? "true" : "false");
        src += line;
    }
    if (k.alphaTest) {
        std::snprintf(line, sizeof line,
                      "    if (!cmp(%d, int(floor(cur.a * 255.0 + 0.5)), uAlphaRef)) discard;\n", k.alphaFunc);
        src += line;
    }
    src += k.premultiply ? "    oColor = premultiplied(cur);\n}\n" : "    oColor = cur;\n}\n";
    return src;
}

// The program for a key, made on first use; null when GL refuses it.
const Program* GetProgram(const ProgramKey& k) {
    auto it = g_shared.programs.find(k);
    if (it != g_shared.programs.end()) return &it->second;
    const std::string src = FragmentSource(k);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, src.c_str());
    if (!fs) return nullptr;
    GLuint p = gl::f.CreateProgram();
    gl::f.AttachShader(p, g_shared.vertexShader);
    gl::f.AttachShader(p, fs);
    gl::f.LinkProgram(p);
    gl::f.DetachShader(p, g_shared.vertexShader);
    gl::f.DeleteShader(fs);
    if (!Built(p, true)) {
        gl::f.DeleteProgram(p);
        return nullptr;
    }
    Program prog;
    prog.id = p;
    auto loc = [p](const char* n) { return gl::f.GetUniformLocation(p, n); };
    prog.uTarget = loc("uTarget");
    prog.uFactor = loc("uFactor");
    prog.uAlphaRef = loc("uAlphaRef");
    prog.uKeyMode = loc("uKeyMode");
    prog.uRgbOnly = loc("uRgbOnly");
    prog.uKey = loc("uKey");
    prog.uSlot0 = loc("uSlot0");
    gl::f.UseProgram(p);
    for (int i = 1; i < 4; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "uStage%d", i);
        gl::f.Uniform1i(loc(name), kSlotCount + i - 1);
    }
    return &g_shared.programs.emplace(k, prog).first->second;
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

// A target without alpha reads as opaque: its destination alpha is one.
GLenum GlBlend(uint32_t b, bool targetAlpha) {
    if (!targetAlpha && (b == kBlendDestAlpha || b == kBlendInvDestAlpha || b == kBlendSrcAlphaSat))
        return b == kBlendDestAlpha ? GL_ONE : GL_ZERO;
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

// The queued draws and what they share. Draws with different stage-0 textures join one batch
// (each texture gets a slot, and the vertices name theirs), and so do draws whose blend factors
// differ, when the target has no alpha and every draw's factors can be had from (one, one minus
// source alpha) by premultiplying in the shader.
struct Batch {
    GLenum mode = GL_TRIANGLES;
    bool textured = false;  // stage 0 has a texture
    Surface* slots[kSlotCount] = {};
    uint32_t slotCount = 0;
    uint32_t blendEnable = 0, srcBlend = 0, destBlend = 0;  // the first draw's blend
    bool mergeable = false;    // the first draw's blend can be premultiplied
    uint32_t blendBits = 0;    // and its factors as the shader takes them
    bool premultiply = false;  // the factors differ: each vertex carries its own
    Viewport vp;               // the first draw's viewport
    bool clip = false;         // the viewports differ: each vertex carries its own
    uint32_t tss[4][kTssCount] = {};  // the stage states the batch is drawn with
};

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
    Batch batch;
    std::vector<Vtx> tris, lineQuads, lines, points;  // one draw's vertices, kept to save allocations
    DeviceImpl* prevDev = nullptr;
    DeviceImpl* nextDev = nullptr;

    void Log(DeviceCall::Kind k, uint32_t a, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0) {
        if (log) log->push_back(DeviceCall{k, a, b, c, d});
    }
    int Flush();
    void ClearBatch();
    uint32_t Prepare(GLenum mode, size_t count);
    bool whitenDraw = false;  // set by Prepare: the draw's diffuse colour reads as white
};

namespace {
DeviceImpl* g_devices = nullptr;
constexpr size_t kMaxPending = 1 << 16;
// Lines drawn as quads: triangles that culling never drops.
constexpr GLenum kLineQuads = 0x10000;

// Stage 0 giving the texture's colour as it is, or the texture times the diffuse colour, with no
// later stage: the two agree when the diffuse colour is white, so draws of both kinds (text and
// its edge in two colours, one of them white) can share one program.
enum class StageZero { Other, Select, Modulate };
StageZero StageZeroColour(const uint32_t (&tss)[4][kTssCount]) {
    const uint32_t* s = tss[0];
    if (tss[1][kTssColorOp] != kTopDisable) return StageZero::Other;
    if (s[kTssColorOp] == kTopSelectArg1 && s[kTssColorArg1] == kTaTexture) return StageZero::Select;
    if (s[kTssColorOp] == kTopModulate && ((s[kTssColorArg1] == kTaTexture && s[kTssColorArg2] == kTaDiffuse) ||
                                           (s[kTssColorArg1] == kTaDiffuse && s[kTssColorArg2] == kTaTexture)))
        return StageZero::Modulate;
    return StageZero::Other;
}

// Equal stage states, leaving out stage 0's colour operation and arguments when without is set.
bool SameStages(const uint32_t (&a)[4][kTssCount], const uint32_t (&b)[4][kTssCount], bool without) {
    if (!without) return std::memcmp(a, b, sizeof a) == 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < int(kTssCount); ++j) {
            if (without && i == 0 && (j == kTssColorOp || j == kTssColorArg1 || j == kTssColorArg2)) continue;
            if (a[i][j] != b[i][j]) return false;
        }
    return true;
}

bool SameViewport(const Viewport& a, const Viewport& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The blend factors of the render states as the shader's premultiplied output takes them: source
// one or source alpha, destination zero, one or one minus source alpha. False for other factors.
bool PremultipliedBlend(const uint32_t* rs, uint32_t* bits) {
    if (!rs[kRsAlphaBlendEnable]) {
        *bits = 0;  // (one, zero)
        return true;
    }
    const uint32_t src = rs[kRsSrcBlend], dst = rs[kRsDestBlend];
    if (src != kBlendOne && src != kBlendSrcAlpha) return false;
    if (dst != kBlendZero && dst != kBlendOne && dst != kBlendInvSrcAlpha) return false;
    *bits = (src == kBlendSrcAlpha ? 1u : 0u) << 4 | (dst == kBlendZero ? 0u : dst == kBlendOne ? 1u : 2u) << 5;
    return true;
}
}  // namespace

void FlushAllDevices() {
    for (DeviceImpl* d = g_devices; d; d = d->nextDev) d->Flush();
}

void DropDeviceGlObjects() {
    for (DeviceImpl* d = g_devices; d; d = d->nextDev) d->ClearBatch();
    Shared& s = g_shared;
    for (auto& [k, p] : s.programs) gl::f.DeleteProgram(p.id);
    if (s.vertexShader) gl::f.DeleteShader(s.vertexShader);
    if (s.vbo) gl::f.DeleteBuffers(1, &s.vbo);
    if (s.vao) gl::f.DeleteVertexArrays(1, &s.vao);
    for (auto& [k, v] : s.samplers) gl::f.DeleteSamplers(1, &v);
    g_shared = Shared{};
}

void DeviceImpl::ClearBatch() {
    pending.clear();
    for (uint32_t i = 0; i < batch.slotCount; ++i) batch.slots[i]->Release();
    batch = Batch{};
}

// Makes room for a draw of count vertices with the current states: the queued batch takes it, or
// is drawn first. Returns the draw's bits for its vertices.
uint32_t DeviceImpl::Prepare(GLenum mode, size_t count) {
    uint32_t blendBits = 0;
    const bool mergeable = target->Format().aMask == 0 && PremultipliedBlend(rs, &blendBits);
    Surface* texture = tex[0] && tex[0]->state() != target->state() ? tex[0] : nullptr;
    auto slotOf = [this](Surface* t) {
        for (uint32_t i = 0; i < batch.slotCount; ++i)
            if (batch.slots[i] == t) return int(i);
        return -1;
    };
    if (!pending.empty()) {
        bool joins = batch.mode == mode && pending.size() + count <= kMaxPending &&
                     (texture != nullptr) == batch.textured &&
                     (!texture || slotOf(texture) >= 0 || batch.slotCount < kSlotCount);
        const bool sameBlend = rs[kRsAlphaBlendEnable] == batch.blendEnable &&
                               (!batch.blendEnable ||
                                (rs[kRsSrcBlend] == batch.srcBlend && rs[kRsDestBlend] == batch.destBlend));
        if (!SameViewport(vp, batch.vp)) batch.clip = true;
        whitenDraw = false;
        if (!SameStages(tss, batch.tss, false)) {
            const StageZero now = StageZeroColour(tss), queued = StageZeroColour(batch.tss);
            const bool alike = now != StageZero::Other && queued != StageZero::Other && now != queued &&
                               SameStages(tss, batch.tss, true);
            joins = joins && alike;
            if (joins && now == StageZero::Select) whitenDraw = true;
            if (joins && queued == StageZero::Select) {
                // The batch turns to the modulating program; what it holds reads as white.
                for (Vtx& v : pending) v.diffuse |= 0x00FFFFFFu;
                std::memcpy(batch.tss, tss, sizeof tss);
            }
        }
        if (batch.premultiply) joins = joins && mergeable;
        else if (!sameBlend) joins = joins && mergeable && batch.mergeable;
        if (joins && !batch.premultiply && !sameBlend) {
            // The first draw of other factors: the queued vertices take the batch's first factors.
            batch.premultiply = true;
            for (Vtx& v : pending) v.draw |= batch.blendBits;
        }
        if (!joins) Flush();
    }
    if (pending.empty()) {
        batch.mode = mode;
        batch.textured = texture != nullptr;
        batch.blendEnable = rs[kRsAlphaBlendEnable];
        batch.srcBlend = rs[kRsSrcBlend];
        batch.destBlend = rs[kRsDestBlend];
        batch.mergeable = mergeable;
        batch.blendBits = blendBits;
        batch.premultiply = false;
        batch.vp = vp;
        batch.clip = false;
        std::memcpy(batch.tss, tss, sizeof tss);
        whitenDraw = false;
    }
    uint32_t slot = 0;
    if (texture) {
        const int found = slotOf(texture);
        if (found >= 0) {
            slot = uint32_t(found);
        } else {
            texture->AddRef();
            slot = batch.slotCount;
            batch.slots[batch.slotCount++] = texture;
        }
    }
    return slot | (batch.premultiply ? blendBits : 0u);
}

int DeviceImpl::Flush() {
    if (pending.empty()) return kOk;
    if (!MakeCurrent() || !EnsureShared()) {
        ClearBatch();
        return kErrNotReady;
    }
    SurfaceState* t = target->state();
    if (SurfaceEnsureFbo(t) != kOk) {
        ClearBatch();
        return kErrGl;
    }
    const int32_t tw = int32_t(t->desc.width), th = int32_t(t->desc.height);

    ProgramKey key;
    for (int i = 0; i < 4; ++i) {
        const uint32_t* st = batch.tss[i];
        const uint32_t v[7] = {st[kTssColorOp], st[kTssColorArg1], st[kTssColorArg2], st[kTssAlphaOp],
                               st[kTssAlphaArg1], st[kTssAlphaArg2], st[kTssTexCoordIndex]};
        for (int j = 0; j < 7; ++j) key.stages[i][j] = uint8_t(v[j]);
    }
    // A batch of several stage-0 textures is drawn as runs of one texture each: a program that
    // sampled every slot for every fragment would cost the rasteriser a fetch per slot, far more
    // than a draw call per run.
    key.slots = uint8_t(std::min<uint32_t>(batch.slotCount, 1));
    key.stages[0][7] = batch.textured;
    key.flat = rs[kRsShadeMode] == kShadeFlat;
    key.colorKey = rs[kRsColorKeyEnable] != 0;
    key.alphaTest = rs[kRsAlphaTestEnable] != 0;
    key.alphaFunc = key.alphaTest ? uint8_t(rs[kRsAlphaFunc]) : 0;
    key.premultiply = batch.premultiply;
    key.clip = batch.clip;

    // Textures first: uploads bind GL_TEXTURE_2D on the active unit. Units 0..7 hold the stage-0
    // slots, 8..10 the textures of stages 1 to 3.
    Surface* units[kUnitCount] = {};
    for (uint32_t i = 0; i < batch.slotCount; ++i) units[i] = batch.slots[i];
    for (int i = 1; i < 4; ++i)
        if (tex[i] && tex[i]->state() != t) units[kSlotCount + i - 1] = tex[i];  // a target cannot be read while drawn into
    int keyMode[kUnitCount] = {}, rgbOnly[kUnitCount] = {};
    float keyColor[kUnitCount * 4] = {};
    for (int u = 0; u < kUnitCount; ++u) {
        if (!units[u]) continue;
        SurfaceState* s = units[u]->state();
        if (SurfaceUpload(s) != kOk) {
            units[u] = nullptr;
            continue;
        }
        if (u >= kSlotCount) key.stages[u - kSlotCount + 1][7] = 1;
        rgbOnly[u] = s->desc.format.aMask == 0;
        if (s->hasKey) {
            keyMode[u] = rgbOnly[u] && s->keyMarked ? 1 : 2;
            const uint32_t k = DecodePixel(s->desc.format, s->key.low);
            keyColor[u * 4 + 0] = float((k >> 16) & 0xFF) / 255.0f;
            keyColor[u * 4 + 1] = float((k >> 8) & 0xFF) / 255.0f;
            keyColor[u * 4 + 2] = float(k & 0xFF) / 255.0f;
            keyColor[u * 4 + 3] = rgbOnly[u] ? 1.0f : float(k >> 24) / 255.0f;
        }
    }
    const Program* prog = GetProgram(key);
    if (!prog) {
        ClearBatch();
        return kErrGl;
    }
    for (int u = 0; u < kUnitCount; ++u) {
        const uint32_t* st = batch.tss[u < kSlotCount ? 0 : u - kSlotCount + 1];
        gl::f.ActiveTexture(GL_TEXTURE0 + GLenum(u));
        gl::f.BindTexture(GL_TEXTURE_2D, units[u] ? units[u]->state()->tex : 0);
        gl::f.BindSampler(GLuint(u), units[u] ? Sampler(st[kTssMagFilter], st[kTssMinFilter], st[kTssAddressU],
                                                        st[kTssAddressV], st[kTssBorderColor])
                                              : 0);
    }
    gl::f.ActiveTexture(GL_TEXTURE0);

    gl::f.BindFramebuffer(GL_FRAMEBUFFER, t->fbo);
    gl::f.DrawBuffer(GL_COLOR_ATTACHMENT0);
    gl::f.Viewport(0, 0, tw, th);
    // Pre-transformed vertices are absolute target pixels: the device viewport only clips, by the
    // scissor when the batch has one viewport, else by each vertex's own in the fragment program.
    const Viewport& cut = batch.clip ? Viewport{0, 0, uint32_t(tw), uint32_t(th)} : batch.vp;
    const int32_t x0 = std::min<int32_t>(int32_t(cut.x), tw), y0 = std::min<int32_t>(int32_t(cut.y), th);
    const int32_t x1 = std::min<int32_t>(int32_t(cut.x + cut.width), tw);
    const int32_t y1 = std::min<int32_t>(int32_t(cut.y + cut.height), th);
    gl::f.Enable(GL_SCISSOR_TEST);
    gl::f.Scissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    gl::f.Disable(GL_DITHER);
    gl::f.Enable(GL_DEPTH_CLAMP);
    // A target without alpha keeps the opaque alpha of its upload, so it reads as opaque.
    gl::f.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, t->desc.format.aMask ? GL_TRUE : GL_FALSE);
    gl::f.ProvokingVertex(GL_FIRST_VERTEX_CONVENTION);

    if (rs[kRsZEnable] && SurfaceEnsureDepth(t) == kOk) {
        gl::f.BindFramebuffer(GL_FRAMEBUFFER, t->fbo);
        gl::f.Enable(GL_DEPTH_TEST);
        gl::f.DepthFunc(GlCmp(rs[kRsZFunc]));
        gl::f.DepthMask(rs[kRsZWriteEnable] ? GL_TRUE : GL_FALSE);
    } else {
        gl::f.Disable(GL_DEPTH_TEST);
    }
    if (batch.premultiply) {
        gl::f.Enable(GL_BLEND);
        gl::f.BlendEquation(GL_FUNC_ADD);
        gl::f.BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else if (batch.blendEnable) {
        gl::f.Enable(GL_BLEND);
        gl::f.BlendEquation(GL_FUNC_ADD);
        const bool alpha = t->desc.format.aMask != 0;
        gl::f.BlendFunc(GlBlend(batch.srcBlend, alpha), GlBlend(batch.destBlend, alpha));
    } else {
        gl::f.Disable(GL_BLEND);
    }
    // Counter-clockwise on a y-down screen is a negative area, which GL (y up) calls clockwise.
    if (rs[kRsCullMode] == kCullNone || batch.mode == kLineQuads) {
        gl::f.Disable(GL_CULL_FACE);
    } else {
        gl::f.Enable(GL_CULL_FACE);
        gl::f.FrontFace(GL_CCW);
        gl::f.CullFace(rs[kRsCullMode] == kCullCcw ? GL_BACK : GL_FRONT);
    }

    gl::f.UseProgram(prog->id);
    gl::f.Uniform2f(prog->uTarget, float(tw), float(th));
    const uint32_t tf = rs[kRsTextureFactor];
    gl::f.Uniform4f(prog->uFactor, float((tf >> 16) & 0xFF) / 255.0f, float((tf >> 8) & 0xFF) / 255.0f,
                    float(tf & 0xFF) / 255.0f, float(tf >> 24) / 255.0f);
    gl::f.Uniform1i(prog->uAlphaRef, int(rs[kRsAlphaRef]));
    gl::f.Uniform1iv(prog->uKeyMode, kUnitCount, keyMode);
    gl::f.Uniform1iv(prog->uRgbOnly, kUnitCount, rgbOnly);
    gl::f.Uniform4fv(prog->uKey, kUnitCount, keyColor);

    gl::f.BindVertexArray(g_shared.vao);
    gl::f.BindBuffer(GL_ARRAY_BUFFER, g_shared.vbo);
    gl::f.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(pending.size() * sizeof(Vtx)), pending.data(), GL_STREAM_DRAW);
    const GLenum mode = batch.mode == kLineQuads ? GL_TRIANGLES : batch.mode;
    if (key.slots == 1) {
        // The one-slot program samples uSlot0: pointed at each run's unit in turn (the vertices
        // keep their slot, which picks the unit's key and format facts).
        size_t first = 0;
        while (first < pending.size()) {
            const uint32_t slot = pending[first].draw & 15u;
            size_t end = first + 1;
            while (end < pending.size() && (pending[end].draw & 15u) == slot) ++end;
            gl::f.Uniform1i(prog->uSlot0, GLint(slot));
            gl::f.DrawArrays(mode, GLint(first), GLsizei(end - first));
            first = end;
        }
    } else {
        gl::f.DrawArrays(mode, 0, GLsizei(pending.size()));
    }
    ClearBatch();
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
    // Queued draws keep the viewport they were made with (each vertex carries it).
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
    // The blend may differ from draw to draw within a batch (DeviceImpl::Prepare decides).
    if (st != kRsAlphaBlendEnable && st != kRsSrcBlend && st != kRsDestBlend) d->Flush();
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
        s[kTssAddress] = s[kTssAddressU] = s[kTssAddressV] = value;
        return kOk;
    }
    // Queued draws keep the stage states they were made with (DeviceImpl::Prepare compares).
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
    // Stage 0's texture may differ from draw to draw within a batch (DeviceImpl::Prepare decides).
    if (stage != 0) d->Flush();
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
    std::vector<Vtx>&tris = d->tris, &lineQuads = d->lineQuads, &lines = d->lines, &points = d->points;
    tris.clear(), lineQuads.clear(), lines.clear(), points.clear();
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
    auto add = [d](GLenum mode, std::vector<Vtx>& v) {
        if (v.empty()) return;
        const uint32_t bits = d->Prepare(mode, v.size());
        const Viewport& vp = d->vp;
        const int16_t clip[4] = {int16_t(vp.x), int16_t(vp.y), int16_t(vp.x + vp.width), int16_t(vp.y + vp.height)};
        const uint32_t white = d->whitenDraw ? 0x00FFFFFFu : 0u;
        for (Vtx& x : v) {
            x.draw = bits;
            x.diffuse |= white;
            std::memcpy(x.clip, clip, sizeof clip);
        }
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
    gl::f.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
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
