// The blend states of the Direct3D back end on the library's own device: which stage program and
// render states each combination of blend inputs gives, the soft edge of a blend graph, and that
// unchanged inputs send nothing.
#include <vector>

#include "library/graphics/d3dstate.h"
#include "screen_fixture.h"

using namespace screentest;

namespace {

class BlendStateTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        index_ = GetDirect3DState().currentDevice;
        ASSERT_NE(GetDevice3D(index_), nullptr);
        dev_ = GetDevice3D(index_)->device;
        // As every draw does: no depth test (a new device's cache holds Z as on).
        ASSERT_EQ(SetDeviceZEnable(index_, 0), 0);
        for (d3d::Surface*& t : tex_) {
            d3d::SurfaceDesc desc{16, 16, d3d::FormatA8R8G8B8(), d3d::kCapsTexture};
            ASSERT_EQ(d3d::Surface::Create(desc, &t), d3d::kOk);
        }
    }
    void TearDown() override {
        if (dev_) dev_->SetCallLog(nullptr);
        for (d3d::Surface* t : tex_)
            if (t) {
                for (uint32_t s = 0; s < 4; ++s) dev_->SetTexture(s, nullptr);
                t->Release();
            }
        ScreenTest::TearDown();
    }
    // The inputs of one draw, then the states they give.
    void Apply(int mode, int alphaCh, int alphaTest, int diffColor, int diffAlpha, bool texture, bool blendTex,
               int param = 0, int range = 0) {
        SetDeviceBlendMode(index_, mode, alphaCh, alphaTest);
        SetDeviceUseDiffuseColor(index_, diffColor);
        SetDeviceUseDiffuseAlpha(index_, diffAlpha);
        SetDeviceTexture(index_, texture ? tex_[0] : nullptr);
        SetDeviceBlendTexture(index_, blendTex ? tex_[1] : nullptr, param, range);
        SetBlendModeStates(index_);
    }
    uint32_t Rs(d3d::RenderState s) const {
        uint32_t v = 0;
        dev_->GetRenderState(s, &v);
        return v;
    }
    uint32_t Tss(uint32_t stage, d3d::TextureStageState s) const {
        uint32_t v = 0;
        dev_->GetTextureStageState(stage, s, &v);
        return v;
    }
    // The device's stages against a program: every value the program gives, and the stage after.
    void ExpectProgram(const TextureStageProgram& p, const char* what) {
        for (int i = 0; i < p.count; ++i) {
            const TextureStageRecord& r = p.stages[i];
            const uint32_t st = uint32_t(i);
            const std::pair<int16_t, d3d::TextureStageState> values[] = {
                {r.alphaOp, d3d::kTssAlphaOp},     {r.alphaArg1, d3d::kTssAlphaArg1}, {r.alphaArg2, d3d::kTssAlphaArg2},
                {r.colorOp, d3d::kTssColorOp},     {r.colorArg1, d3d::kTssColorArg1}, {r.colorArg2, d3d::kTssColorArg2}};
            for (const auto& [value, state] : values)
                if (value >= 0) {
                    EXPECT_EQ(Tss(st, state), uint32_t(value)) << what << " stage " << i << " state " << state;
                }
        }
        if (p.count < 4) {
            EXPECT_EQ(Tss(uint32_t(p.count), d3d::kTssColorOp), uint32_t(d3d::kTopDisable)) << what;
            EXPECT_EQ(Tss(uint32_t(p.count), d3d::kTssAlphaOp), uint32_t(d3d::kTopDisable)) << what;
        }
    }

    int index_ = -1;
    d3d::Device* dev_ = nullptr;
    d3d::Surface* tex_[2] = {nullptr, nullptr};
};

TEST_P(BlendStateTest, TheInputsChooseTheStageProgramAndTheBlendFactors) {
    using namespace d3d;
    struct Case {
        int mode, alphaCh, alphaTest, diffColor, diffAlpha;
        bool blendTex;
        int entry;
        uint32_t blendEnable, src, dest, alphaTestOn, alphaRef, alphaFunc;
    };
    const Case cases[] = {
        // Plain draws: a texture without alpha, with an alpha channel, with alpha test.
        {0, 0, 0, 0, 0, false, 0, 0, 0, 0, 0, 0, 0},
        {0, 1, 0, 0, 0, false, 1, 1, kBlendSrcAlpha, kBlendInvSrcAlpha, 0, 0, 0},
        {0, 0, 1, 0, 0, false, 2, 0, 0, 0, 1, 16, kCmpGreater},
        // Blend modes use the diffuse alpha; brightness the diffuse colour.
        {1, 0, 0, 0, 1, false, 3, 1, kBlendSrcAlpha, kBlendInvSrcAlpha, 0, 0, 0},
        {2, 1, 0, 0, 1, false, 4, 1, kBlendSrcAlpha, kBlendOne, 0, 0, 0},
        {4, 0, 1, 0, 1, false, 5, 1, kBlendZero, kBlendSrcColor, 1, 16, kCmpGreater},
        {0, 0, 0, 1, 0, false, 6, 0, 0, 0, 0, 0, 0},
        {0, 1, 0, 1, 0, false, 7, 1, kBlendSrcAlpha, kBlendInvSrcAlpha, 0, 0, 0},
        {3, 0, 0, 1, 1, false, 9, 1, kBlendInvDestColor, kBlendZero, 0, 0, 0},
        {5, 1, 0, 1, 1, false, 10, 1, kBlendSrcAlpha, kBlendOne, 0, 0, 0},
        // With a blend graph and a hard edge: alpha test at the parameter, no blending.
        {0, 0, 0, 0, 0, true, 12, 0, kBlendSrcAlpha, kBlendInvSrcAlpha, 1, 40, kCmpGreaterEqual},
        {1, 1, 0, 0, 1, true, 16, 0, kBlendSrcAlpha, kBlendInvSrcAlpha, 1, 40, kCmpGreaterEqual},
        {0, 0, 1, 1, 0, true, 20, 0, kBlendSrcAlpha, kBlendInvSrcAlpha, 1, 40, kCmpGreaterEqual},
        {2, 0, 0, 1, 1, true, 21, 0, kBlendSrcAlpha, kBlendOne, 1, 40, kCmpGreaterEqual},
    };
    for (const Case& c : cases) {
        const std::string what = "mode " + std::to_string(c.mode) + " entry " + std::to_string(c.entry);
        ASSERT_EQ(TextureStageEntry(c.diffAlpha, c.diffColor, c.blendTex, c.alphaCh, c.alphaTest), c.entry) << what;
        Apply(c.mode, c.alphaCh, c.alphaTest, c.diffColor, c.diffAlpha, true, c.blendTex, 40, 0);
        ExpectProgram(kTextureStageTable[c.entry], what.c_str());
        EXPECT_EQ(Rs(kRsAlphaBlendEnable), c.blendEnable) << what;
        if (c.blendEnable || c.blendTex) {
            EXPECT_EQ(Rs(kRsSrcBlend), c.src) << what;
            EXPECT_EQ(Rs(kRsDestBlend), c.dest) << what;
        }
        EXPECT_EQ(Rs(kRsAlphaTestEnable), c.alphaTestOn) << what;
        if (c.alphaTestOn) {
            EXPECT_EQ(Rs(kRsAlphaRef), c.alphaRef) << what;
            EXPECT_EQ(Rs(kRsAlphaFunc), c.alphaFunc) << what;
        }
        // The graph's texture sits on stage 0, or after the blend graph's on stage 1 (2 with alpha).
        EXPECT_EQ(GetDevice3D(index_)->cache.stages[c.blendTex ? (c.alphaCh ? 2 : 1) : 0].texture, tex_[0]) << what;
    }
    // With Z on, a plain texture is cut at alpha 0 so that its transparent texels leave Z alone.
    SetDeviceZEnable(index_, 1);
    Apply(1, 0, 0, 1, 0, true, false);
    EXPECT_EQ(Rs(kRsAlphaTestEnable), 1u);
    EXPECT_EQ(Rs(kRsAlphaRef), 0u);
    EXPECT_EQ(Rs(kRsAlphaFunc), uint32_t(kCmpGreater));
    SetDeviceZEnable(index_, 0);
    // Some rows written out: the graph as it is; the blend graph's alpha plus the factor on stage 0.
    Apply(0, 1, 0, 0, 0, true, false);
    EXPECT_EQ(Tss(0, kTssAlphaOp), uint32_t(kTopSelectArg1));
    EXPECT_EQ(Tss(0, kTssAlphaArg1), uint32_t(kTaTexture));
    EXPECT_EQ(Tss(0, kTssColorOp), uint32_t(kTopSelectArg1));
    Apply(0, 0, 0, 1, 1, true, true, 40, 0);
    EXPECT_EQ(Tss(0, kTssAlphaOp), uint32_t(kTopAdd));
    EXPECT_EQ(Tss(0, kTssAlphaArg2), uint32_t(kTaTFactor));
    EXPECT_EQ(Tss(0, kTssColorOp), uint32_t(kTopSelectArg2));
    EXPECT_EQ(Tss(1, kTssAlphaOp), uint32_t(kTopModulate));
    EXPECT_EQ(Tss(1, kTssColorOp), uint32_t(kTopModulate));
    EXPECT_EQ(Rs(kRsTextureFactor), 0x00FFFFFFu);
    // Without a texture, colour and alpha come from the diffuse colour in every mode, also right
    // after a draw that modulated its texture by the diffuse colour.
    for (const int mode : {3, 0, 1, 4}) {
        Apply(1, 0, 0, 1, 1, true, false);
        Apply(mode, 0, 0, 1, 1, false, false);
        ExpectProgram(kUntexturedStages, ("untextured mode " + std::to_string(mode)).c_str());
        EXPECT_EQ(Tss(0, kTssColorArg1), uint32_t(kTaDiffuse)) << mode;
    }
    Apply(3, 0, 0, 0, 1, false, false);
    EXPECT_EQ(Rs(kRsSrcBlend), uint32_t(kBlendInvDestColor));
}

TEST_P(BlendStateTest, TheSoftEdgeOfABlendGraphFollowsTheParameter) {
    struct Case {
        int param, range;
        uint32_t factorAlpha, stage0Op, stage1Op;
    };
    const Case cases[] = {
        {0, 64, 64, d3d::kTopAdd, d3d::kTopModulate4x},      {50, 64, 1, d3d::kTopAdd, d3d::kTopModulate4x},
        {128, 64, 97, d3d::kTopSubtract, d3d::kTopModulate4x}, {255, 64, 255, d3d::kTopSubtract, d3d::kTopModulate4x},
        {128, 100, 0, 0, d3d::kTopModulate2x},               {128, 200, 0, 0, d3d::kTopModulate},
    };
    for (const Case& c : cases) {
        Apply(1, 0, 0, 0, 1, true, true, c.param, c.range);
        EXPECT_EQ(Rs(d3d::kRsAlphaTestEnable), 0u);
        EXPECT_EQ(Rs(d3d::kRsAlphaBlendEnable), 1u);
        if (c.stage0Op) {
            EXPECT_EQ(Rs(d3d::kRsTextureFactor), c.factorAlpha << 24 | 0xFFFFFFu) << c.param;
            EXPECT_EQ(Tss(0, d3d::kTssAlphaOp), c.stage0Op) << c.param;
        }
        EXPECT_EQ(Tss(1, d3d::kTssAlphaOp), c.stage1Op) << c.param << " " << c.range;
        EXPECT_EQ(GetDevice3D(index_)->cache.skipDraw, c.param == 255 ? 1 : 0);
    }
    // A draw hidden by parameter 255 does not hide the draws after the blend graph is gone.
    Apply(0, 0, 0, 0, 0, true, false);
    EXPECT_EQ(GetDevice3D(index_)->cache.skipDraw, 0);
}

TEST_P(BlendStateTest, TheScalingStageNeverReadsAnArgumentLeftByAnotherDraw) {
    // A draw whose stage 1 multiplies the specular alpha by the current one...
    Apply(1, 1, 0, 0, 0, true, true, 128, 64);
    EXPECT_EQ(Tss(1, d3d::kTssAlphaArg2), uint32_t(d3d::kTaCurrent));
    // ...then a soft edge on a graph without alpha: stage 1 scales the current alpha by opaque diffuse.
    Apply(1, 0, 0, 0, 0, true, true, 128, 64);
    EXPECT_EQ(Tss(1, d3d::kTssAlphaOp), uint32_t(d3d::kTopModulate4x));
    EXPECT_EQ(Tss(1, d3d::kTssAlphaArg1), uint32_t(d3d::kTaCurrent));
    EXPECT_EQ(Tss(1, d3d::kTssAlphaArg2), uint32_t(d3d::kTaDiffuse));
}

TEST_P(BlendStateTest, UnchangedInputsSendNothingAndATextureSwapSendsOnlyTheTexture) {
    Apply(1, 1, 0, 1, 1, true, false);
    std::vector<d3d::DeviceCall> calls;
    dev_->SetCallLog(&calls);
    Apply(1, 1, 0, 1, 1, true, false);
    EXPECT_TRUE(calls.empty());
    // Another texture of the same kind: one SetTexture on stage 0 and nothing else.
    SetDeviceTexture(index_, tex_[1]);
    SetBlendModeStates(index_);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, d3d::DeviceCall::Texture);
    EXPECT_EQ(calls[0].a, 0u);
    // Out-of-table blend modes are refused.
    EXPECT_EQ(SetDeviceBlendMode(index_, 10, 0, 0), -1);
    EXPECT_EQ(SetDeviceBlendMode(index_, -1, 0, 0), -1);
}

INSTANTIATE_TEST_SUITE_P(Paths, BlendStateTest, ::testing::Values(Path::Direct3D), PathName);

}  // namespace
