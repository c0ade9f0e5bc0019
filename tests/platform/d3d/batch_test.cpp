// Draws that join one batch although their stage-0 texture or blend factors differ: the pixels
// are those of the draws made one at a time, and the GL draw count shows what was joined.
#include "d3d_fixture.h"

using namespace d3dtest;

namespace {

// An 8 x 8 picture with a soft alpha edge, in its own tint.
std::vector<uint32_t> Picture(uint32_t tint) {
    std::vector<uint32_t> p(64);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            const uint32_t a = x == 0 || y == 7 ? 0x40 : (x + y) % 5 == 0 ? 0xFF : 0xC0;
            p[y * 8 + x] = a << 24 | (tint * 53 + x * 20) % 256 << 16 | (tint * 97 + y * 30) % 256 << 8 | (tint * 31) % 256;
        }
    return p;
}

struct Blend {
    uint32_t enable, src, dst;
};
constexpr Blend kAlpha{1, d3d::kBlendSrcAlpha, d3d::kBlendInvSrcAlpha}, kAdd{1, d3d::kBlendSrcAlpha, d3d::kBlendOne},
    kOff{0, d3d::kBlendOne, d3d::kBlendZero}, kOneOne{1, d3d::kBlendOne, d3d::kBlendOne},
    kOneInv{1, d3d::kBlendOne, d3d::kBlendInvSrcAlpha}, kMultiply{1, d3d::kBlendZero, d3d::kBlendSrcColor};

class BatchTest : public DeviceTest {
  protected:
    std::vector<d3d::Surface*> textures_;

    void SetUp() override {
        DeviceTest::SetUp();
        for (uint32_t i = 0; i < 10; ++i) textures_.push_back(MakeTexture(8, 8, d3d::FormatA8R8G8B8(), Picture(i)));
        // Texture times diffuse, colour and alpha, as sprites with a blend parameter are drawn.
        for (uint32_t op : {d3d::kTssColorOp, d3d::kTssAlphaOp}) dev_->SetTextureStageState(0, d3d::TextureStageState(op), d3d::kTopModulate);
        dev_->SetTextureStageState(0, d3d::kTssColorArg1, d3d::kTaTexture);
        dev_->SetTextureStageState(0, d3d::kTssColorArg2, d3d::kTaDiffuse);
        dev_->SetTextureStageState(0, d3d::kTssAlphaArg1, d3d::kTaTexture);
        dev_->SetTextureStageState(0, d3d::kTssAlphaArg2, d3d::kTaDiffuse);
    }
    void TearDown() override {
        if (dev_) dev_->SetTexture(0, nullptr);
        for (d3d::Surface* t : textures_) t->Release();
        DeviceTest::TearDown();
    }

    struct Sprite {
        uint32_t texture;
        Blend blend;
        float x, y;
        uint32_t diffuse;
        d3d::Viewport vp{};  // none: the whole target
        bool select = false;  // the texture's colour as it is, not times the diffuse colour
    };

    // Draws the sprites on a grey target, one GL draw each when alone, and returns the target's
    // pixels and the number of GL draws it took.
    std::pair<std::vector<uint32_t>, uint32_t> Draw(d3d::Surface* target, const std::vector<Sprite>& sprites, bool alone) {
        dev_->SetRenderTarget(target, 0);
        Fill(target, 0xFF605040);
        const uint32_t before = dev_->Stats().glDraws;
        for (const Sprite& s : sprites) {
            dev_->SetTexture(0, textures_[s.texture]);
            dev_->SetRenderState(d3d::kRsAlphaBlendEnable, s.blend.enable);
            dev_->SetRenderState(d3d::kRsSrcBlend, s.blend.src);
            dev_->SetRenderState(d3d::kRsDestBlend, s.blend.dst);
            dev_->SetTextureStageState(0, d3d::kTssColorOp, s.select ? d3d::kTopSelectArg1 : d3d::kTopModulate);
            const d3d::Viewport whole{0, 0, target->Width(), target->Height(), 0.0f, 1.0f};
            EXPECT_EQ(dev_->SetViewport(s.vp.width ? s.vp : whole), d3d::kOk);
            EXPECT_EQ(DrawTexQuad(s.x - 0.5f, s.y - 0.5f, s.x + 7.5f, s.y + 7.5f, s.diffuse), d3d::kOk);
            // A change of a state that always ends the batch.
            if (alone) dev_->SetRenderState(d3d::kRsTextureFactor, dev_->Stats().glDraws);
        }
        std::vector<uint32_t> px = Pixels(target);
        const uint32_t draws = dev_->Stats().glDraws - before;
        dev_->SetRenderTarget(target_, 0);
        return {std::move(px), draws};
    }

    // Each pixel of a joined drawing against the same sprites drawn one at a time.
    void ExpectSamePixels(d3d::Surface* target, const std::vector<Sprite>& sprites, uint32_t joinedDraws) {
        const auto [alone, aloneDraws] = Draw(target, sprites, true);
        const auto [joined, draws] = Draw(target, sprites, false);
        EXPECT_EQ(aloneDraws, uint32_t(sprites.size()));
        EXPECT_EQ(draws, joinedDraws);
        ASSERT_EQ(alone.size(), joined.size());
        for (size_t i = 0; i < alone.size(); ++i)
            ASSERT_LE(MaxDiff(alone[i], joined[i]), 1) << "pixel " << i << std::hex << " alone " << alone[i]
                                                       << " joined " << joined[i];
    }
};

TEST_F(BatchTest, OtherTexturesAndPremultipliableBlendsJoinOnATargetWithoutAlpha) {
    // Overlapping sprites, so the order within the batch shows; every blend that premultiplying
    // can give, and a multiply in the middle, which ends the batch before and after it.
    const Blend blends[] = {kAlpha, kAdd, kOff, kOneOne, kOneInv, kAlpha, kAdd, kMultiply, kAdd, kAlpha, kOff, kAlpha};
    std::vector<Sprite> sprites;
    for (uint32_t i = 0; i < std::size(blends); ++i)
        sprites.push_back({i % 4, blends[i], float(i * 5 % 40), float(i * 3 % 20), i % 3 ? 0xC8FFFFFFu : 0x80FFC080u});
    ExpectSamePixels(target_, sprites, 3);

    // A 16-bit target too: the spare bits and the quantisation go through the same path.
    d3d::Surface* t565 = MakeTarget(64, 64, d3d::FormatR5G6B5());
    ExpectSamePixels(t565, sprites, 3);
    t565->Release();
}

TEST_F(BatchTest, TexturesBeyondTheSlotsAndBlendsOnATargetWithAlphaStartNewBatches) {
    // Ten textures: eight slots in the first batch, the rest in a second one.
    std::vector<Sprite> sprites;
    for (uint32_t i = 0; i < 10; ++i) sprites.push_back({i, kAlpha, float(i * 5), float(i * 4), 0xFFFFFFFFu});
    ExpectSamePixels(target_, sprites, 2);
    // Textures used again take their old slot.
    for (uint32_t i = 0; i < 10; ++i) sprites[i].texture = i % 3;
    ExpectSamePixels(target_, sprites, 1);

    // A target with alpha keeps every blend change its own batch (alpha is blended by the same
    // factors there), while textures still join.
    d3d::Surface* argb = MakeTarget(64, 64, d3d::FormatA8R8G8B8());
    const Blend blends[] = {kAlpha, kAlpha, kAdd, kAdd, kAlpha};
    sprites.clear();
    for (uint32_t i = 0; i < std::size(blends); ++i) sprites.push_back({i, blends[i], float(i * 6), float(i * 6), 0xC0FFFFFFu});
    ExpectSamePixels(argb, sprites, 3);
    argb->Release();
}

TEST_F(BatchTest, DrawsWithOtherViewportsJoinAndEachIsCutByItsOwn) {
    // Text draws each character with the draw area narrowed to it: overlapping sprites, each cut
    // by a viewport of its own (one-pixel ones and ones at the target's edges among them).
    const d3d::Viewport vps[] = {{2, 3, 5, 4, 0, 1}, {0, 0, 64, 64, 0, 1}, {6, 1, 1, 1, 0, 1}, {9, 0, 3, 64, 0, 1},
                                 {0, 10, 64, 2, 0, 1}, {12, 5, 52, 59, 0, 1}, {4, 4, 8, 8, 0, 1}};
    std::vector<Sprite> sprites;
    for (uint32_t i = 0; i < std::size(vps); ++i)
        sprites.push_back({i % 3, i % 2 ? kAdd : kAlpha, float(i * 2), float(i), 0xE0FFFFFFu, vps[i]});
    ExpectSamePixels(target_, sprites, 1);
}

TEST_F(BatchTest, TextureColourAsItIsJoinsTextureTimesDiffuse) {
    // Text in white over its edge in a colour: the white draws take the texture's colour as it is,
    // the edge draws multiply it by their colour; either kind may come first.
    for (bool selectFirst : {true, false}) {
        std::vector<Sprite> sprites;
        for (uint32_t i = 0; i < 8; ++i) {
            const bool select = (i % 2 == 0) == selectFirst;
            // The select draws' own diffuse colour must not show.
            sprites.push_back({i % 3, kAlpha, float(i * 3), float(i * 2), select ? 0xE0102030u : 0xE0FF4020u, {}, select});
        }
        ExpectSamePixels(target_, sprites, 1);
    }
}

TEST_F(BatchTest, DestinationAlphaOfATargetWithoutAlphaIsOne) {
    // The spare byte of the target's memory is 0, which must not read as transparent.
    struct Case {
        uint32_t src, dst;
    } cases[] = {{d3d::kBlendDestAlpha, d3d::kBlendZero}, {d3d::kBlendOne, d3d::kBlendInvDestAlpha}};
    SelectTexture();
    dev_->SetTextureStageState(0, d3d::kTssColorOp, d3d::kTopDisable);
    dev_->SetRenderState(d3d::kRsAlphaBlendEnable, 1);
    for (const Case& c : cases) {
        d3d::LockedRect lr;
        ASSERT_EQ(target_->Lock(nullptr, &lr, d3d::kLockWait), d3d::kOk);
        for (uint32_t y = 0; y < 64; ++y)
            for (uint32_t x = 0; x < 64; ++x) std::memcpy(lr.bits + y * lr.pitch + x * 4, "\x10\x20\x30\x00", 4);
        ASSERT_EQ(target_->Unlock(), d3d::kOk);
        dev_->SetRenderState(d3d::kRsSrcBlend, c.src);
        dev_->SetRenderState(d3d::kRsDestBlend, c.dst);
        ASSERT_EQ(DrawColorQuad(0, 0, 4, 4, 0x80C08040), d3d::kOk);
        EXPECT_EQ(Pixels(target_)[0] & 0xFFFFFF, 0xC08040u) << c.src << " " << c.dst;
    }
}

TEST_F(BatchTest, KeyedTextureWithoutAlphaStaysKeyedAfterBeingDrawnInto) {
    // A drawable texture with a transparent colour: its keyed texels must stay cut after a draw
    // into another part of it.
    const uint32_t key = 0xFFFF00FF, other = 0xFF20C040;
    std::vector<uint32_t> pic(8 * 8);
    for (uint32_t i = 0; i < 64; ++i) pic[i] = i % 8 < 4 ? key : other;
    d3d::SurfaceDesc desc{8, 8, d3d::FormatX8R8G8B8(), d3d::kCapsTexture | d3d::kCapsRenderTarget};
    d3d::Surface* graph = nullptr;
    ASSERT_EQ(d3d::Surface::Create(desc, &graph), d3d::kOk);
    d3d::LockedRect lr;
    ASSERT_EQ(graph->Lock(nullptr, &lr, d3d::kLockWait), d3d::kOk);
    for (uint32_t i = 0; i < 64; ++i) std::memcpy(lr.bits + (i / 8) * lr.pitch + (i % 8) * 4, &pic[i], 4);
    ASSERT_EQ(graph->Unlock(), d3d::kOk);
    const d3d::ColorKey ck{key, key};  // raw pixels, spare byte included
    ASSERT_EQ(graph->SetColorKey(d3d::kColorKeySrcBlt, &ck), d3d::kOk);
    SelectTexture();
    dev_->SetRenderState(d3d::kRsColorKeyEnable, 1);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "as loaded" : "after a draw into it");
        Fill(target_, 0xFF000000);
        dev_->SetTexture(0, graph);
        ASSERT_EQ(DrawTexQuad(-0.5f, -0.5f, 7.5f, 7.5f), d3d::kOk);
        dev_->SetTexture(0, nullptr);
        const std::vector<uint32_t> px = Pixels(target_);
        EXPECT_EQ(px[2 * 64 + 1] & 0xFFFFFF, 0u);
        EXPECT_EQ(px[2 * 64 + 6] & 0xFFFFFF, other & 0xFFFFFF);
        // An untextured box into the graph's bottom-right corner.
        ASSERT_EQ(dev_->SetRenderTarget(graph, 0), d3d::kOk);
        dev_->SetTextureStageState(0, d3d::kTssColorOp, d3d::kTopDisable);
        ASSERT_EQ(DrawColorQuad(6, 6, 8, 8, 0xFF0000FF), d3d::kOk);
        ASSERT_EQ(dev_->SetRenderTarget(target_, 0), d3d::kOk);
        SelectTexture();
    }
    graph->Release();
}

}  // namespace
