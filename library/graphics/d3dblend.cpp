// Blend states of the Direct3D back end: the setters collect the blend inputs (mode, the graph's
// alpha channel or alpha test, brightness, blend graph) and SetBlendModeStates turns them into
// render states and a texture-stage program, sending only what differs from the device's cache.
#include "library/graphics/d3dstate.h"

namespace {

// Short names for the tables below.
constexpr int16_t D = d3d::kTaDiffuse, C = d3d::kTaCurrent, T = d3d::kTaTexture, F = d3d::kTaTFactor,
                  S = d3d::kTaSpecular, N = -1;
constexpr int16_t kDis = d3d::kTopDisable, kSel1 = d3d::kTopSelectArg1, kSel2 = d3d::kTopSelectArg2,
                  kMod = d3d::kTopModulate, kAdd = d3d::kTopAdd;

// Stage records as operation(argument 1, argument 2) for alpha, then colour.
constexpr TextureStageRecord Stage(int16_t aOp, int16_t a1, int16_t a2, int16_t cOp, int16_t c1, int16_t c2) {
    // The braced list follows the record's member order, which puts the two arguments before the
    // operation, alpha before colour; Stage takes the operation first, so it reorders them.
    return TextureStageRecord{a1, a2, aOp, c1, c2, cOp};
}
// N is -1, and SendStageState skips negative values, so only the two disable operations of this
// record reach the device.
constexpr TextureStageRecord kOff = Stage(kDis, N, N, kDis, N, N);
// Stage 0 of every blend program: alpha is the blend texture's alpha plus the texture factor's
// alpha, colour is the diffuse colour; the soft edge changes this alpha operation to subtract.
constexpr TextureStageRecord kBlend0 = Stage(kAdd, T, F, kSel2, N, D);  // blend graph's alpha + factor
// The graph's colour on a blend stage: as it is, or modulated by the diffuse colour (brightness).
constexpr TextureStageRecord GraphStage(int16_t aOp, int16_t a1, int16_t a2, bool modulate) {
    return modulate ? Stage(aOp, a1, a2, kMod, T, D) : Stage(aOp, a1, a2, kSel1, T, N);
}
// k is the last part of TextureStageEntry: 0 plain, 1 the graph's alpha channel, 2 alpha test. The
// graph's stage is stage 2 when k is 1 and stage 1 otherwise, which is where SetBlendModeStates
// binds the graph's texture.
constexpr TextureStageProgram BlendEntry(int k, int withDiffuseAlpha, bool modulate) {
    // The second argument of stage 1 is given even where the operation ignores it: the soft edge
    // turns the operation into a scaling modulate, which must not read a value left by another draw.
    const TextureStageRecord scale = Stage(kSel1, C, D, kSel1, T, N);
    const TextureStageRecord specular = Stage(kMod, S, C, kSel1, C, N);
    const TextureStageRecord diffuse = Stage(kMod, D, C, kSel1, C, N);
    // Stage 1 takes the graph's colour and keeps the alpha built in stage 0, multiplied by the
    // diffuse alpha when withDiffuseAlpha is set.
    if (k == 0)
        return withDiffuseAlpha ? TextureStageProgram{2, {kBlend0, GraphStage(kMod, D, C, modulate), kOff, kOff}}
                                : TextureStageProgram{2, {kBlend0, modulate ? Stage(kSel1, C, D, kMod, T, D) : scale,
                                                          kOff, kOff}};
    // Stage 1 multiplies the stage-0 alpha by the specular alpha, stage 2 by the graph's alpha,
    // and the optional stage 3 by the diffuse alpha.
    if (k == 1)
        return withDiffuseAlpha
                   ? TextureStageProgram{4, {kBlend0, specular, GraphStage(kMod, T, C, modulate), diffuse}}
                   : TextureStageProgram{3, {kBlend0, specular, GraphStage(kMod, T, C, modulate), kOff}};
    // Alpha test: the graph's alpha times the stage-0 alpha, then the diffuse alpha when asked
    // for.
    return withDiffuseAlpha ? TextureStageProgram{3, {kBlend0, GraphStage(kMod, T, C, modulate), diffuse, kOff}}
                            : TextureStageProgram{2, {kBlend0, GraphStage(kMod, T, C, modulate), kOff, kOff}};
}
constexpr TextureStageProgram One(TextureStageRecord r) { return TextureStageProgram{1, {r, kOff, kOff, kOff}}; }

// Alpha from the diffuse colour, from the texture, or both multiplied; colour from the texture or
// texture x diffuse.
constexpr TextureStageRecord kADcT = Stage(kSel2, N, D, kSel1, T, N), kATcT = Stage(kSel1, T, N, kSel1, T, N),
                             kAMcT = Stage(kMod, T, D, kSel1, T, N), kADcM = Stage(kSel2, N, D, kMod, T, D),
                             kATcM = Stage(kSel1, T, N, kMod, T, D), kAMcM = Stage(kMod, T, D, kMod, T, D);

}  // namespace

// Rows are blend modes 0..9; column 0 is the destination factor and column 1 the source factor. N
// rows send nothing, so the device keeps its previous factors unless a textured branch sets
// source-alpha factors.
const int16_t kBlendFactorTable[10][2] = {
    {N, N},
    {d3d::kBlendInvSrcAlpha, d3d::kBlendSrcAlpha},
    {d3d::kBlendOne, d3d::kBlendSrcAlpha},
    {d3d::kBlendZero, d3d::kBlendInvDestColor},
    {d3d::kBlendSrcColor, d3d::kBlendZero},
    {d3d::kBlendOne, d3d::kBlendSrcAlpha},
    {N, N},
    {N, N},
    {d3d::kBlendOne, d3d::kBlendZero},
    {d3d::kBlendZero, d3d::kBlendInvDestColor},
};

// Indexed by TextureStageEntry, which is 3 * group + k. Rows 0..11 are one-stage programs and rows
// 12..23 are blend programs. For example, diffuse alpha plus a blend texture plus an alpha channel
// gives group 5 and k 1, so row 16, which is BlendEntry(1, 1, false) with four stages.
const TextureStageProgram kTextureStageTable[24] = {
    One(kADcT), One(kATcT), One(kATcT), One(kADcT), One(kAMcT), One(kAMcT),
    One(kADcM), One(kATcM), One(kATcM), One(kADcM), One(kAMcM), One(kAMcM),
    BlendEntry(0, 0, false), BlendEntry(1, 0, false), BlendEntry(2, 0, false),
    BlendEntry(0, 1, false), BlendEntry(1, 1, false), BlendEntry(2, 1, false),
    BlendEntry(0, 0, true), BlendEntry(1, 0, true), BlendEntry(2, 0, true),
    BlendEntry(0, 1, true), BlendEntry(1, 1, true), BlendEntry(2, 1, true),
};

// Alpha and colour both come from the diffuse colour.
const TextureStageProgram kUntexturedStages = One(Stage(kSel2, N, D, kSel1, D, N));

int TextureStageEntry(int useDiffuseAlpha, int useDiffuseColor, int blendTexture, int alphaChannel, int alphaTest) {
    const int group = (useDiffuseAlpha ? 1 : 0) + (useDiffuseColor ? 2 : 0) + (blendTexture ? 4 : 0);
    // An alpha channel takes precedence over alpha test when both are set.
    const int k = alphaChannel ? 1 : alphaTest ? 2 : 0;
    return 3 * group + k;
}

namespace {

Device3DRecord* Ready(int index) {
    Device3DRecord* rec = GetDirect3DState().direct3D ? GetDevice3D(index) : nullptr;
    // Null when Direct3D is not set up, the index has no record, or the record has no device.
    return rec && rec->device ? rec : nullptr;
}

// Sends a render state when it differs from the cached value (always under force); -1 skips.
void SendRenderState(Device3DRecord* rec, d3d::RenderState state, int64_t value, int64_t* cached) {
    // A negative value means leave the state as it is. Under force the value is sent even when it
    // equals the cached one.
    if (value < 0 || (!rec->cache.force && *cached == value)) return;
    rec->device->SetRenderState(state, uint32_t(value));
    *cached = value;
}
void SendStageState(Device3DRecord* rec, uint32_t stage, d3d::TextureStageState state, int16_t value,
                    int32_t* cached) {
    if (value < 0 || (!rec->cache.force && *cached == value)) return;
    rec->device->SetTextureStageState(stage, state, uint32_t(value));
    *cached = value;
}
// A null texture is sent and cached as well, which unbinds the stage.
void SendTexture(Device3DRecord* rec, uint32_t stage, d3d::Surface* texture) {
    Device3DStateCache::Stage& s = rec->cache.stages[stage];
    if (!rec->cache.force && s.texture == texture) return;
    rec->device->SetTexture(stage, texture);
    s.texture = texture;
}

// Sends with no cache check: both filters are written on the first stages stages every time this
// is called.
void SendFilter(Device3DRecord* rec, int stages) {
    const uint32_t f = rec->cache.filter ? d3d::kFilterLinear : d3d::kFilterPoint;
    for (int i = 0; i < stages; ++i) {
        rec->device->SetTextureStageState(uint32_t(i), d3d::kTssMagFilter, f);
        rec->device->SetTextureStageState(uint32_t(i), d3d::kTssMinFilter, f);
    }
}

// A setter of one blend input: records the value and marks the blend state for rebuilding.
int SetInput(int index, int32_t Device3DStateCache::*field, int value) {
    Device3DRecord* rec = Ready(index);
    if (!rec) return -1;
    // Only a real change marks the states dirty, so repeating the same value costs no rebuild.
    if (rec->cache.*field != value) {
        rec->cache.*field = value;
        rec->cache.statesDirty = 1;
    }
    return 0;
}

}  // namespace

int SetDeviceBlendMode(int index, int mode, int alphaChannel, int alphaTest) {
    // The mode is checked before anything is stored, so an invalid mode leaves all three inputs
    // unchanged.
    if (mode < 0 || mode > 9) return -1;  // the factor table has ten rows
    if (SetInput(index, &Device3DStateCache::blendMode, mode) != 0) return -1;
    SetInput(index, &Device3DStateCache::alphaChannel, alphaChannel);
    return SetInput(index, &Device3DStateCache::alphaTest, alphaTest);
}
int SetDeviceUseDiffuseColor(int index, int flag) { return SetInput(index, &Device3DStateCache::useDiffuseColor, flag); }
int SetDeviceUseDiffuseAlpha(int index, int flag) { return SetInput(index, &Device3DStateCache::useDiffuseAlpha, flag); }

int SetDeviceTexture(int index, d3d::Surface* texture) {
    Device3DRecord* rec = Ready(index);
    if (!rec) return -1;
    if (rec->cache.texture == texture) return 0;
    // Only switching between having and not having a texture changes the program. Swapping one
    // texture for another just sets textureDirty, so SetBlendModeStates only rebinds it.
    if ((rec->cache.texture == nullptr) != (texture == nullptr)) rec->cache.statesDirty = 1;
    rec->cache.texture = texture;
    rec->cache.textureDirty = 1;
    return 0;
}

int SetDeviceBlendTexture(int index, d3d::Surface* texture, int parameter, int range) {
    Device3DRecord* rec = Ready(index);
    if (!rec) return -1;
    Device3DStateCache& c = rec->cache;
    if (c.blendTexture != texture) {
        c.blendTexture = texture;
        c.statesDirty = 1;
    }
    // -1 leaves the stored parameter or range unchanged.
    if (parameter != -1) SetInput(index, &Device3DStateCache::blendParam, parameter);
    if (range != -1) SetInput(index, &Device3DStateCache::blendRange, range);
    return 0;
}

int SetDeviceZEnable(int index, int flag) {
    Device3DRecord* rec = Ready(index);
    if (!rec) return -1;
    if (!rec->cache.force && rec->cache.zEnable == flag) return 0;
    // Any flag other than 1 turns depth off, but the flag itself is what gets cached.
    rec->device->SetRenderState(d3d::kRsZEnable, flag == 1 ? 1 : 0);
    rec->cache.zEnable = flag;
    return 0;
}

int SetDeviceFilter(int index, int filter) {
    Device3DRecord* rec = Ready(index);
    // Only 0 (point) and 1 (linear) are accepted.
    if (!rec || (filter != 0 && filter != 1)) return -1;
    if (!rec->cache.force && rec->cache.filter == filter) return 0;
    rec->cache.filter = filter;
    SendFilter(rec, rec->cache.activeStages);
    return 0;
}

int SetBlendModeStates(int index) {
    Device3DRecord* rec = Ready(index);
    if (!rec) return -1;
    Device3DStateCache& c = rec->cache;
    // Returns -1 when nothing is pending, not only when there is no device.
    if (!c.statesDirty && !c.textureDirty && !c.force) return -1;
    if (c.textureDirty && !c.statesDirty && !c.force) {
        // Only the graph's texture changed: it goes where the current program reads it.
        const uint32_t stage = !c.blendTexture ? 0 : c.alphaChannel == 1 ? 2 : 1;
        SendTexture(rec, stage, c.texture);
        c.textureDirty = 0;
        return 0;
    }
    c.statesDirty = c.textureDirty = 0;
    const int mode = c.blendMode;
    int64_t dest = kBlendFactorTable[mode][0], src = kBlendFactorTable[mode][1];
    const bool blending = mode != 0 && mode != 6;
    int64_t blendEnable = blending ? 1 : 0, factor = 0xFFFFFFFF;
    // -1 is never sent, so the device keeps its current alpha test settings unless a branch below
    // sets them.
    int64_t alphaTest = 0, alphaRef = -1, alphaFunc = -1;
    const TextureStageProgram* program;
    TextureStageProgram edited;
    d3d::Surface* textures[4] = {nullptr, nullptr, nullptr, nullptr};
    if (!c.texture) {
        rec->vertexType = 0;
        c.skipDraw = 0;
        factor = -1;
        // Boxes show their own colour: stages left by a textured draw (a texture modulated by the
        // diffuse colour) would multiply the box colour by itself with no texture bound.
        program = &kUntexturedStages;
    } else if (!c.blendTexture) {
        // Vertex type 1 carries one texture coordinate set and type 2 carries two. DrawPieces
        // draws pieces only for these two types.
        rec->vertexType = 1;
        // A blend graph's hidden draw must not outlive the blend graph.
        c.skipDraw = 0;
        program = &kTextureStageTable[TextureStageEntry(c.useDiffuseAlpha, c.useDiffuseColor, 0, c.alphaChannel,
                                                        c.alphaTest)];
        textures[0] = c.texture;
        // Alpha-test graphs cut pixels whose alpha is 16 or less. With depth enabled, only pixels
        // of alpha 0 are cut.
        if (c.alphaTest) {
            alphaTest = 1;
            alphaRef = 16;
            alphaFunc = d3d::kCmpGreater;
        } else if (c.zEnable == 1) {
            alphaTest = 1;
            alphaRef = 0;
            alphaFunc = d3d::kCmpGreater;
        }
        // An alpha channel with no blend mode is drawn by ordinary source-alpha blending.
        if (c.alphaChannel && !blending) {
            dest = d3d::kBlendInvSrcAlpha;
            src = d3d::kBlendSrcAlpha;
        }
        blendEnable = c.alphaChannel || blending ? 1 : 0;
    } else {
        rec->vertexType = 2;
        // The program is copied because the soft edge rewrites two alpha operations, and the
        // shared table must stay unchanged.
        edited = kTextureStageTable[TextureStageEntry(c.useDiffuseAlpha, c.useDiffuseColor, 1, c.alphaChannel,
                                                      c.alphaTest)];
        program = &edited;
        textures[0] = c.blendTexture;
        textures[c.alphaChannel ? 2 : 1] = c.texture;
        if (!blending) {
            dest = d3d::kBlendInvSrcAlpha;
            src = d3d::kBlendSrcAlpha;
        }
        // At parameter 255, DrawPieces skips every piece while this state holds.
        c.skipDraw = c.blendParam == 255 ? 1 : 0;
        const int p = c.blendParam < 0 ? 0 : c.blendParam, r = c.blendRange;
        if (r < 2) {
            alphaTest = 1;
            // The texture factor's alpha is 0 here, so stage 0 yields the blend texture's alpha,
            // and pixels pass where the combined alpha is at least the reference. A reference of 0
            // would pass everything, so 1 is used for graphs with an alpha channel or alpha test,
            // which still cuts their fully transparent pixels.
            alphaRef = p == 0 && (c.alphaChannel || c.alphaTest) ? 1 : p;
            alphaFunc = d3d::kCmpGreaterEqual;
            blendEnable = 0;
            factor = 0x00FFFFFF;
        } else {
            // The soft edge: the blend graph's alpha is shifted by the parameter and scaled up by
            // the stage-1 modulate, so the band between transparent and opaque is about R wide.
            struct Band {
                int k, l, s, m;
                int16_t op;
            };
            // Fields: k is the shift scale, l the threshold between add and subtract, s the
            // divisor's bit count, and m the scale of the added alpha. Ranges up to 64 use
            // modulate 4x and up to 128 use 2x.
            const Band b = r <= 64    ? Band{0x500, 0x3FF, 10, 0x40, int16_t(d3d::kTopModulate4x)}
                           : r <= 128 ? Band{0x300, 0x1FF, 9, 0x80, int16_t(d3d::kTopModulate2x)}
                                      : Band{0x200, 0xFF, 8, 0xFF, int16_t(d3d::kTopModulate)};
            // For example, with range 64 and parameter 128: t = -(128 * 1280 / 255) = -642 and s =
            // 638, which is at most 1023. So alpha = 255 - 638 * 255 / 1024 = 255 - 158 = 97,
            // subtracted in stage 0.
            const int t = -(p * b.k / 255), s = t + b.k;
            int alpha;
            if (s > b.l) {
                alpha = (t + 256) * b.m / 256;
                edited.stages[0].alphaOp = d3d::kTopAdd;
            } else {
                alpha = (255 - s * 255 / (1 << b.s)) & 0xFF;
                edited.stages[0].alphaOp = d3d::kTopSubtract;
            }
            edited.stages[1].alphaOp = b.op;
            alphaTest = 0;
            blendEnable = 1;
            // The shifted alpha goes in the factor's top byte, with white colour channels.
            factor = int64_t(uint32_t(alpha) << 24 | 0xFFFFFFu);
        }
    }
    // A change in stage count resends the filter to every active stage under force, because
    // SendFilter checks no cache and new stages may never have received it.
    if (program->count != c.activeStages) {
        c.activeStages = program->count;
        const int32_t force = c.force;
        c.force = 1;
        SendFilter(rec, c.activeStages);
        c.force = force;
    }
    // Copied into 64-bit slots because SendRenderState takes int64_t pointers. The results are
    // written back to the cache just below.
    int64_t cached[7] = {c.alphaFunc, c.alphaRef, c.alphaTestEnable, c.alphaBlendEnable, c.textureFactor,
                         c.srcBlend, c.destBlend};
    SendRenderState(rec, d3d::kRsAlphaFunc, alphaFunc, &cached[0]);
    SendRenderState(rec, d3d::kRsAlphaRef, alphaRef, &cached[1]);
    SendRenderState(rec, d3d::kRsAlphaTestEnable, alphaTest, &cached[2]);
    SendRenderState(rec, d3d::kRsAlphaBlendEnable, blendEnable, &cached[3]);
    SendRenderState(rec, d3d::kRsTextureFactor, factor, &cached[4]);
    SendRenderState(rec, d3d::kRsSrcBlend, src, &cached[5]);
    SendRenderState(rec, d3d::kRsDestBlend, dest, &cached[6]);
    c.alphaFunc = int32_t(cached[0]);
    c.alphaRef = int32_t(cached[1]);
    c.alphaTestEnable = int32_t(cached[2]);
    c.alphaBlendEnable = int32_t(cached[3]);
    c.textureFactor = cached[4];
    c.srcBlend = int32_t(cached[5]);
    c.destBlend = int32_t(cached[6]);
    // One stage past the program is sent as kOff, so the device's chain ends there. A program of
    // four stages uses all four.
    const int last = program->count < 4 ? program->count + 1 : 4;
    for (int i = 0; i < last; ++i) {
        // Stage i-1's alpha operation was just written to the cache; once it is disabled, later
        // stages are unreachable and are not sent.
        if (i >= 2 && c.stages[i - 1].alphaOp == d3d::kTopDisable) break;
        const TextureStageRecord& r = i < program->count ? program->stages[i] : kOff;
        Device3DStateCache::Stage& cs = c.stages[i];
        const uint32_t st = uint32_t(i);
        // Unused slots in textures are null, which unbinds any texture a previous draw left on
        // that stage.
        SendTexture(rec, st, textures[i]);
        SendStageState(rec, st, d3d::kTssAlphaOp, r.alphaOp, &cs.alphaOp);
        SendStageState(rec, st, d3d::kTssAlphaArg1, r.alphaArg1, &cs.alphaArg1);
        SendStageState(rec, st, d3d::kTssAlphaArg2, r.alphaArg2, &cs.alphaArg2);
        SendStageState(rec, st, d3d::kTssColorOp, r.colorOp, &cs.colorOp);
        SendStageState(rec, st, d3d::kTssColorArg1, r.colorArg1, &cs.colorArg1);
        SendStageState(rec, st, d3d::kTssColorArg2, r.colorArg2, &cs.colorArg2);
    }
    return 0;
}
