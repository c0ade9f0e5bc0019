// Colour arithmetic of the 3D device against a small model of the fixed-function pipeline:
// frame-buffer blending, texture-stage programs, the alpha test and the colour key.
#include "d3d_fixture.h"

#include <algorithm>
#include <cmath>

using namespace d3dtest;

namespace {

// ---- The model ----------------------------------------------------------------------------------

struct C4 {
    // Channels are doubles on a 0 to 255 scale, so fractions last until ToArgb rounds.
    double r, g, b, a;  // 0..255
};
C4 FromArgb(uint32_t v) { return {double((v >> 16) & 0xFF), double((v >> 8) & 0xFF), double(v & 0xFF), double(v >> 24)}; }
uint32_t ToArgb(C4 c) {
    // Values are clamped, then rounded to nearest, so overflow saturates: 300 → 255, -4 → 0, 127.5
    // → 128.
    auto q = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 255.0))); };
    return q(c.a) << 24 | q(c.r) << 16 | q(c.g) << 8 | q(c.b);
}

// Each blend factor is a per-channel multiplier on the 0 to 255 scale, worked out from source s
// and destination d.
C4 Factor(uint32_t f, C4 s, C4 d) {
    switch (f) {
    case d3d::kBlendZero: return {0, 0, 0, 0};
    case d3d::kBlendOne: return {255, 255, 255, 255};
    case d3d::kBlendSrcColor: return s;
    case d3d::kBlendSrcAlpha: return {s.a, s.a, s.a, s.a};
    case d3d::kBlendInvSrcAlpha: return {255 - s.a, 255 - s.a, 255 - s.a, 255 - s.a};
    case d3d::kBlendInvDestColor: return {255 - d.r, 255 - d.g, 255 - d.b, 255 - d.a};
    default: return {};
    }
}

// Each colour channel is s·fs/255 + d·fd/255. For alpha mode with source 0x80FF4010 on 0xFF7F8081,
// red is 255·128/255 + 127·127/255 = 191.25 → 191. Alpha is set to 255 because the blend test
// compares colour only.
uint32_t ModelBlend(uint32_t src, uint32_t dst, uint32_t sf, uint32_t df) {
    const C4 s = FromArgb(src), d = FromArgb(dst), fs = Factor(sf, s, d), fd = Factor(df, s, d);
    auto mix = [](double a, double fa, double b, double fb) { return a * fa / 255 + b * fb / 255; };
    return ToArgb({mix(s.r, fs.r, d.r, fd.r), mix(s.g, fs.g, d.g, fd.g), mix(s.b, fs.b, d.b, fd.b), 255});
}

// Add, Modulate2x and Modulate4x saturate at 255, and Subtract stops at 0. For example Modulate2x
// of 192 and 160 gives 2·192·160/255 = 240.9.
double ModelOp(uint32_t op, double a, double b) {
    switch (op) {
    case d3d::kTopSelectArg1: return a;
    case d3d::kTopSelectArg2: return b;
    case d3d::kTopModulate: return a * b / 255;
    case d3d::kTopModulate2x: return std::min(255.0, 2 * a * b / 255);
    case d3d::kTopModulate4x: return std::min(255.0, 4 * a * b / 255);
    case d3d::kTopAdd: return std::min(255.0, a + b);
    case d3d::kTopSubtract: return std::max(0.0, a - b);
    default: return a;
    }
}

// The six states SetStage writes for one stage, in the same order.
struct Stage {
    uint32_t cop, carg1, carg2, aop, aarg1, aarg2;
};
// diffuse and specular are the vertex colours, and factor is kRsTextureFactor. tex[i] is the
// single colour that fills stage i's texture.
struct Inputs {
    uint32_t diffuse, specular, factor, tex[4];
};

// The low four bits pick the source, and kTaComplement then inverts all four channels. A source
// matching none of the cases keeps cur. A texture source on a stage with no texture also reads
// cur.
C4 ModelArg(uint32_t arg, C4 cur, const Inputs& in, int stage, bool hasTex) {
    C4 v = cur;
    switch (arg & 0xF) {
    case d3d::kTaDiffuse: v = FromArgb(in.diffuse); break;
    case d3d::kTaTexture: v = hasTex ? FromArgb(in.tex[stage]) : cur; break;
    case d3d::kTaTFactor: v = FromArgb(in.factor); break;
    case d3d::kTaSpecular: v = FromArgb(in.specular); break;
    default: break;
    }
    if (arg & d3d::kTaComplement) v = {255 - v.r, 255 - v.g, 255 - v.b, 255 - v.a};
    return v;
}

// texMask: bit i set when stage i has a texture.
uint32_t ModelStages(const std::vector<Stage>& stages, const Inputs& in, uint32_t texMask) {
    // The chain starts from diffuse, so a disabled stage 0 yields the diffuse colour.
    C4 cur = FromArgb(in.diffuse);
    for (size_t i = 0; i < stages.size(); ++i) {
        const Stage& s = stages[i];
        // The first disabled colour op ends the chain and later stages are ignored. That is why
        // the test appends off after each program.
        if (s.cop == d3d::kTopDisable) break;
        const bool has = (texMask >> i) & 1;
        const C4 c1 = ModelArg(s.carg1, cur, in, int(i), has), c2 = ModelArg(s.carg2, cur, in, int(i), has);
        const C4 a1 = ModelArg(s.aarg1, cur, in, int(i), has), a2 = ModelArg(s.aarg2, cur, in, int(i), has);
        // With the alpha op disabled, the stage passes the current alpha on.
        C4 next{ModelOp(s.cop, c1.r, c2.r), ModelOp(s.cop, c1.g, c2.g), ModelOp(s.cop, c1.b, c2.b),
                s.aop == d3d::kTopDisable ? cur.a : ModelOp(s.aop, a1.a, a2.a)};
        cur = FromArgb(ToArgb(next));  // each stage holds 8 bits
    }
    return ToArgb(cur);
}

// Gives the colour a texel of format f shows after quantisation. Alpha is dropped to match reads
// masked with 0xFFFFFF.
uint32_t EncodeDecode(const d3d::PixelFormat& f, uint32_t argb) {
    return d3d::DecodePixel(f, d3d::EncodePixel(f, argb)) & 0xFFFFFF;
}

// Adds a 16 × 16 A8R8G8B8 target for checks that need alpha, because target_ from SetUp is
// X8R8G8B8.
class PipelineTest : public DeviceTest {
  protected:
    d3d::Surface* argbTarget_ = nullptr;
    void SetUp() override {
        DeviceTest::SetUp();
        argbTarget_ = MakeTarget(16, 16, d3d::FormatA8R8G8B8());
    }
    void TearDown() override {
        // target_ is bound again before argbTarget_ is released, so the device never keeps the
        // released surface.
        if (dev_) dev_->SetRenderTarget(target_, 0);
        if (argbTarget_) argbTarget_->Release();
        DeviceTest::TearDown();
    }
    // All six states are written every time, so nothing from an earlier case leaks into the next.
    void SetStage(uint32_t i, const Stage& s) {
        dev_->SetTextureStageState(i, d3d::kTssColorOp, s.cop);
        dev_->SetTextureStageState(i, d3d::kTssColorArg1, s.carg1);
        dev_->SetTextureStageState(i, d3d::kTssColorArg2, s.carg2);
        dev_->SetTextureStageState(i, d3d::kTssAlphaOp, s.aop);
        dev_->SetTextureStageState(i, d3d::kTssAlphaArg1, s.aarg1);
        dev_->SetTextureStageState(i, d3d::kTssAlphaArg2, s.aarg2);
    }
};

// ---- Blending -----------------------------------------------------------------------------------

TEST_F(PipelineTest, BlendFactorsMatchTheModel) {
    struct Mode {
        const char* name;
        uint32_t src, dst;
        int tolerance;  // exact where the arithmetic has no rounding
    } modes[] = {
        {"alpha", d3d::kBlendSrcAlpha, d3d::kBlendInvSrcAlpha, 1},
        {"add", d3d::kBlendSrcAlpha, d3d::kBlendOne, 1},
        {"invert", d3d::kBlendInvDestColor, d3d::kBlendZero, 0},
        {"multiply", d3d::kBlendZero, d3d::kBlendSrcColor, 1},
        {"keep destination", d3d::kBlendZero, d3d::kBlendOne, 0},
        {"one, zero", d3d::kBlendOne, d3d::kBlendZero, 0},
    };
    // Source alphas 0x01 and 0x00 hit the edges of the alpha factors.
    const uint32_t sources[] = {0xFFFFFFFF, 0x80FF4010, 0x01808080, 0xC0123456, 0x00FFFFFF};
    const uint32_t dests[] = {0xFF000000, 0xFF7F8081, 0xFFFFFFFF, 0xFF10E0A0};
    // With stage 0 off, the quad's colour is exactly the source s.
    dev_->SetTextureStageState(0, d3d::kTssColorOp, d3d::kTopDisable);
    dev_->SetRenderState(d3d::kRsAlphaBlendEnable, 1);
    for (const Mode& m : modes) {
        dev_->SetRenderState(d3d::kRsSrcBlend, m.src);
        dev_->SetRenderState(d3d::kRsDestBlend, m.dst);
        for (uint32_t d : dests)
            for (uint32_t s : sources) {
                // Refilling before each draw makes each blend start from d.
                Fill(target_, d);
                ASSERT_EQ(DrawColorQuad(2, 2, 6, 6, s), d3d::kOk);
                // Pixel (3, 3) lies inside the quad from 2 to 6. The index is row · 64 + column on
                // the 64-wide target.
                const uint32_t got = Pixels(target_)[3 * 64 + 3];
                const uint32_t want = ModelBlend(s, d, m.src, m.dst);
                EXPECT_LE(MaxDiff(got, want), m.tolerance)
                    << m.name << std::hex << " src " << s << " dst " << d << " got " << got << " want " << want;
            }
    }
    // Blending off writes the source as it is, alpha included, on a target with alpha.
    dev_->SetRenderState(d3d::kRsAlphaBlendEnable, 0);
    // argbTarget_ stores alpha, so an exact 0x80FF4010 shows the alpha passed through unchanged.
    ASSERT_EQ(dev_->SetRenderTarget(argbTarget_, 0), d3d::kOk);
    ASSERT_EQ(DrawColorQuad(0, 0, 4, 4, 0x80FF4010), d3d::kOk);
    EXPECT_EQ(Pixels(argbTarget_)[0], 0x80FF4010u);
}

// ---- Texture stages ----------------------------------------------------------------------------

TEST_F(PipelineTest, StageProgramsMatchTheModel) {
    using namespace d3d;
    // tex[3] is never used, since only three textures are made. For modulate both, red is
    // 192·128/255 = 96.4 → 96 and alpha is 144·192/255 = 108.4 → 108.
    const Inputs in{0xC0806040, 0x40FF8000, 0x30FFFFFF, {0x90C0A020, 0xFF204080, 0xFF204080, 0}};
    // Both ops are disabled. Appended after each program, it ends the chain on the device just as
    // in the model.
    const Stage off{kTopDisable, kTaTexture, kTaCurrent, kTopDisable, kTaTexture, kTaCurrent};
    struct Case {
        const char* name;
        std::vector<Stage> stages;
        uint32_t texMask;  // bit i: stage i has a texture
        int tolerance;
    } cases[] = {
        {"texture as it is", {{kTopSelectArg1, kTaTexture, kTaDiffuse, kTopSelectArg1, kTaTexture, kTaDiffuse}}, 1, 0},
        {"texture colour, diffuse alpha", {{kTopSelectArg1, kTaTexture, kTaDiffuse, kTopSelectArg2, kTaTexture, kTaDiffuse}}, 1, 0},
        {"modulate both", {{kTopModulate, kTaTexture, kTaDiffuse, kTopModulate, kTaTexture, kTaDiffuse}}, 1, 1},
        {"stage 0 off gives diffuse", {off}, 1, 0},
        {"texture without a texture reads the current colour", {{kTopSelectArg1, kTaTexture, kTaDiffuse, kTopSelectArg1, kTaTexture, kTaDiffuse}}, 0, 0},
        {"add and subtract with the factor", {{kTopAdd, kTaTexture, kTaTFactor, kTopSubtract, kTaTexture, kTaTFactor}}, 1, 0},
        {"complement and specular", {{kTopModulate, kTaTexture | kTaComplement, kTaSpecular, kTopSelectArg1, kTaSpecular, kTaDiffuse}}, 1, 1},
        {"two stages, 2x and 4x",
         {{kTopSelectArg2, kTaTexture, kTaDiffuse, kTopAdd, kTaTexture, kTaTFactor},
          {kTopModulate2x, kTaTexture, kTaCurrent, kTopModulate4x, kTaCurrent, kTaDiffuse}}, 3, 2},
        {"three stages, the middle one untextured",
         {{kTopSelectArg1, kTaTexture, kTaDiffuse, kTopSubtract, kTaTexture, kTaTFactor},
          {kTopSelectArg1, kTaCurrent, kTaDiffuse, kTopModulate, kTaSpecular, kTaCurrent},
          {kTopModulate, kTaTexture, kTaCurrent, kTopModulate, kTaTexture, kTaCurrent}}, 5, 2},
    };
    // Each texture is one colour throughout, so filtering and coordinates cannot change the
    // sampled value.
    d3d::Surface* tex[3] = {MakeTexture(4, 4, d3d::FormatA8R8G8B8(), std::vector<uint32_t>(16, in.tex[0])),
                            MakeTexture(4, 4, d3d::FormatA8R8G8B8(), std::vector<uint32_t>(16, in.tex[1])),
                            MakeTexture(4, 4, d3d::FormatA8R8G8B8(), std::vector<uint32_t>(16, in.tex[2]))};
    ASSERT_EQ(dev_->SetRenderTarget(argbTarget_, 0), d3d::kOk);
    dev_->SetRenderState(d3d::kRsTextureFactor, in.factor);
    // Stage 1 reads the second coordinate pair, as the blend-graph draws do.
    dev_->SetTextureStageState(1, d3d::kTssTexCoordIndex, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Stage> stages = c.stages;
        stages.push_back(off);
        // All four stages are set in every case. Stages past the program are set to off.
        for (uint32_t i = 0; i < 4; ++i) SetStage(i, i < stages.size() ? stages[i] : off);
        // texMask 3 binds stages 0 and 1, and texMask 5 binds stages 0 and 2, leaving the middle
        // stage untextured.
        for (uint32_t i = 0; i < 3; ++i) dev_->SetTexture(i, (c.texMask >> i) & 1 ? tex[i] : nullptr);
        const BlendVertex v[3] = {{0, 0, 0, 1, in.diffuse, in.specular, 0.1f, 0.1f, 0.2f, 0.2f},
                                  {16, 0, 0, 1, in.diffuse, in.specular, 0.9f, 0.1f, 0.8f, 0.2f},
                                  {0, 16, 0, 1, in.diffuse, in.specular, 0.1f, 0.9f, 0.2f, 0.8f}};
        // One triangle covers the top-left half of the target. Its coordinate pairs stay inside
        // 0.1 to 0.9.
        ASSERT_EQ(dev_->DrawPrimitive(d3d::kPtTriangleList, kFvfBlend, v, 3, 0), d3d::kOk);
        // Pixel (2, 2) lies well inside the triangle, where x + y < 16.
        const uint32_t got = Pixels(argbTarget_)[2 * 16 + 2];
        const uint32_t want = ModelStages(stages, in, c.texMask);
        // Alpha is compared too, because argbTarget_ keeps it.
        EXPECT_LE(MaxDiff(got, want, true), c.tolerance) << std::hex << got << " want " << want;
    }
    for (uint32_t i = 0; i < 3; ++i) {
        dev_->SetTexture(i, nullptr);
        tex[i]->Release();
    }
}

// ---- Alpha test and colour key ---------------------------------------------------------------

TEST_F(PipelineTest, AlphaTestComparesTheEightBitAlpha) {
    // The values sit at and around the references 0, 16, 128 and 255, such as 15, 16 and 17 around
    // 16, so each comparison is checked at its boundary.
    const uint32_t alphas[8] = {0, 1, 15, 16, 17, 128, 254, 255};
    std::vector<uint32_t> pic;
    // Each texel is white with alpha a, so a pixel that passes reads 0xFFFFFF.
    for (uint32_t a : alphas) pic.push_back(a << 24 | 0xFFFFFF);
    d3d::Surface* tex = MakeTexture(8, 1, d3d::FormatA8R8G8B8(), pic);
    struct Case {
        uint32_t func, ref;
    } cases[] = {{d3d::kCmpGreater, 16}, {d3d::kCmpGreaterEqual, 16}, {d3d::kCmpGreater, 0},
                 {d3d::kCmpGreaterEqual, 255}, {d3d::kCmpLess, 128}, {d3d::kCmpEqual, 1}};
    SelectTexture();
    dev_->SetTexture(0, tex);
    dev_->SetRenderState(d3d::kRsAlphaTestEnable, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "func " << c.func << " ref " << c.ref);
        dev_->SetRenderState(d3d::kRsAlphaFunc, c.func);
        dev_->SetRenderState(d3d::kRsAlphaRef, c.ref);
        Fill(target_, 0xFF000000);
        // The 8 × 1 quad maps one texel to each pixel of row 0, so px[i] shows alphas[i].
        ASSERT_EQ(DrawTexQuad(-0.5f, -0.5f, 7.5f, 0.5f), d3d::kOk);
        const std::vector<uint32_t> px = Pixels(target_);
        for (int i = 0; i < 8; ++i) {
            const uint32_t a = alphas[i];
            // The last branch covers only kCmpEqual, the one remaining function used in the cases.
            const bool pass = c.func == d3d::kCmpGreater ? a > c.ref
                              : c.func == d3d::kCmpGreaterEqual ? a >= c.ref
                              : c.func == d3d::kCmpLess ? a < c.ref
                                                         : a == c.ref;
            // A failing texel leaves the black from Fill.
            EXPECT_EQ(px[i] & 0xFFFFFF, pass ? 0xFFFFFFu : 0u) << "alpha " << a;
        }
    }
    // A reference above 255 is refused, since it is compared with an 8-bit alpha.
    EXPECT_EQ(dev_->SetRenderState(d3d::kRsAlphaRef, 256), d3d::kErrInvalidParams);
    dev_->SetTexture(0, nullptr);
    tex->Release();
}

TEST_F(PipelineTest, ColorKeyCutsKeyedTexelsOnlyWhenEnabled) {
    const uint32_t key = 0xFFFF00FF, other = 0xFF20C040;
    struct Case {
        const char* name;
        d3d::PixelFormat format;
        uint32_t filter;
    } cases[] = {{"565", d3d::FormatR5G6B5(), d3d::kFilterPoint},
                 {"X888", d3d::FormatX8R8G8B8(), d3d::kFilterPoint},
                 {"1555 (with alpha)", d3d::FormatA1R5G5B5(), d3d::kFilterPoint},
                 {"565, linear", d3d::FormatR5G6B5(), d3d::kFilterLinear}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Left half keyed, right half not.
        std::vector<uint32_t> pic(8 * 8);
        for (int i = 0; i < 64; ++i) pic[i] = (i % 8) < 4 ? key : other;
        d3d::Surface* tex = MakeTexture(8, 8, c.format, pic);
        // Both ends of the key range are the key in the texture's own encoding. In R5G6B5,
        // 0xFFFF00FF becomes 31<<11 | 0 | 31 = 0xF81F.
        const d3d::ColorKey ck{d3d::EncodePixel(c.format, key), d3d::EncodePixel(c.format, key)};
        ASSERT_EQ(tex->SetColorKey(d3d::kColorKeySrcBlt, &ck), d3d::kOk);
        SelectTexture();
        dev_->SetTexture(0, tex);
        // Columns 1 and 6 are sampled at texel centres and lie well inside each half, so linear
        // filtering does not mix keyed and plain texels there.
        dev_->SetTextureStageState(0, d3d::kTssMagFilter, c.filter);
        dev_->SetTextureStageState(0, d3d::kTssMinFilter, c.filter);
        // The same texture is drawn with the key on and then off, so only the state changes
        // between the two draws.
        for (uint32_t enable : {1u, 0u}) {
            dev_->SetRenderState(d3d::kRsColorKeyEnable, enable);
            Fill(target_, 0xFF000000);
            ASSERT_EQ(DrawTexQuad(-0.5f, -0.5f, 7.5f, 7.5f), d3d::kOk);
            const std::vector<uint32_t> px = Pixels(target_);
            // A cut texel leaves the black from Fill. Uncut, it shows the key as quantised by the
            // format.
            EXPECT_EQ(px[4 * 64 + 1] & 0xFFFFFF, enable ? 0u : EncodeDecode(c.format, key)) << "enable " << enable;
            // The unkeyed half is drawn in both passes.
            EXPECT_EQ(px[4 * 64 + 6] & 0xFFFFFF, EncodeDecode(c.format, other)) << "enable " << enable;
        }
        // Without a key nothing is cut, even with the state on.
        ASSERT_EQ(tex->SetColorKey(d3d::kColorKeySrcBlt, nullptr), d3d::kOk);
        dev_->SetRenderState(d3d::kRsColorKeyEnable, 1);
        Fill(target_, 0xFF000000);
        ASSERT_EQ(DrawTexQuad(-0.5f, -0.5f, 7.5f, 7.5f), d3d::kOk);
        // With no key set, the key colour is drawn even though kRsColorKeyEnable is 1.
        EXPECT_EQ(Pixels(target_)[4 * 64 + 1] & 0xFFFFFF, EncodeDecode(c.format, key));
        dev_->SetTexture(0, nullptr);
        tex->Release();
    }
}

}  // namespace
