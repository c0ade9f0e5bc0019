// The cut of graphs into power-of-two textures: piece sizes along one side, and the grid.
#include <gtest/gtest.h>

#include <vector>

#include "library/graphics/d3dstate.h"

namespace {

std::vector<int32_t> Sizes(int size, int single, TextureCutLimits limits) {
    int32_t out[kMaxGraphPieces] = {};
    const int n = GetTextureSizeFor(size, single, limits, out, kMaxGraphPieces);
    return std::vector<int32_t>(out, out + (n < kMaxGraphPieces ? n : kMaxGraphPieces));
}

TEST(TextureCutTest, EachSideIsCutIntoPowerOfTwoTextures) {
    struct Case {
        int size, single;
        TextureCutLimits limits;
        std::vector<int32_t> sizes;
    };
    const TextureCutLimits screen640{1, 1024, 640};
    const Case cases[] = {
        {640, 0, screen640, {512, 128}},  // as wide as the screen: split at the screen's power of two
        {480, 0, screen640, {512}},
        {100, 0, screen640, {128}},
        {20, 0, screen640, {32}},
        {10, 0, screen640, {16}},
        {10, 0, {16, 1024, 640}, {16}},
        {10, 0, {32, 1024, 640}, {32}},
        {640, 1, {1, 2048, 640}, {1024}},  // a single-texture graph stays whole while the device allows
        {1100, 0, screen640, {1024, 64, 32}},
        {52, 0, {1, 64, 40}, {64}},   // two equal last pieces merge...
        {52, 0, {1, 32, 40}, {32, 32}},  // ...unless twice their size is over the cap
        {4096, 0, {1, 256, 640}, std::vector<int32_t>(16, 256)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sizes(c.size, c.single, c.limits), c.sizes) << c.size << " max " << c.limits.deviceMax;
        EXPECT_EQ(GetTextureSizeFor(c.size, c.single, c.limits, nullptr, 0), int(c.sizes.size())) << c.size;
    }
}

TEST(TextureCutTest, AVeryLongSideReportsItsCountWithoutWritingPastTheArray) {
    int32_t out[kMaxGraphPieces + 8];
    for (int32_t& v : out) v = -7;
    const int n = GetTextureSizeFor(200000, 0, {1, 2048, 640}, out, kMaxGraphPieces);
    EXPECT_GT(n, kMaxGraphPieces);
    for (int i = kMaxGraphPieces; i < kMaxGraphPieces + 8; ++i) EXPECT_EQ(out[i], -7) << i;
    PiecePlan plan[kMaxGraphPieces];
    EXPECT_EQ(PlanSurface3DGrid(1, 200000, 0, {1, 2048, 640}, false, plan), -1);
}

TEST(TextureCutTest, TheGridIsRowMajorAndSquareOnlyDevicesGetSquares) {
    PiecePlan plan[kMaxGraphPieces];
    ASSERT_EQ(PlanSurface3DGrid(640, 480, 0, {1, 1024, 640}, false, plan), 2);
    EXPECT_EQ(plan[0].x, 0);
    EXPECT_EQ(plan[0].texWidth, 512);
    EXPECT_EQ(plan[0].texHeight, 512);
    EXPECT_EQ(plan[0].width, 512);
    EXPECT_EQ(plan[0].height, 480);
    EXPECT_EQ(plan[1].x, 512);
    EXPECT_EQ(plan[1].texWidth, 128);
    EXPECT_EQ(plan[1].width, 128);
    // Rows follow columns.
    ASSERT_EQ(PlanSurface3DGrid(300, 300, 0, {1, 256, 640}, false, plan), 4);
    const int xs[] = {0, 256, 0, 256}, ys[] = {0, 0, 256, 256};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(plan[i].x, xs[i]);
        EXPECT_EQ(plan[i].y, ys[i]);
    }
    EXPECT_EQ(plan[3].width, 44);
    EXPECT_EQ(plan[3].texWidth, 64);
    // Square textures only: the 128 x 512 column becomes four 128 squares, the last one partly used.
    ASSERT_EQ(PlanSurface3DGrid(640, 480, 0, {1, 1024, 640}, true, plan), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(plan[i].texWidth, plan[i].texHeight) << i;
    EXPECT_EQ(plan[4].x, 512);
    EXPECT_EQ(plan[4].y, 384);
    EXPECT_EQ(plan[4].height, 96);
    // Too many pieces, before or after the squares: refused.
    EXPECT_EQ(PlanSurface3DGrid(4096, 4096, 0, {1, 256, 640}, false, plan), -1);
    ASSERT_EQ(PlanSurface3DGrid(4096, 300, 0, {1, 256, 640}, false, plan), 32);
    EXPECT_EQ(PlanSurface3DGrid(4096, 300, 0, {1, 256, 640}, true, plan), -1);
}

}  // namespace
