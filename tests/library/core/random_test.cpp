// The MT19937 generator: the 69069 seeding and its blocks against the standard library's engine
// fed the same state.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "library/core/random.h"

namespace {

// The classic seeding, written out independently of the library's loop.
void ClassicSeed(uint32_t seed, uint32_t* state) {
    for (int i = 0; i < kMersenneWords; ++i) {
        const uint32_t high = seed & 0xFFFF0000u;
        seed = seed * 69069u + 1u;
        state[i] = high | (seed >> 16);
        seed = seed * 69069u + 1u;
    }
}

std::mt19937 EngineFromState(const uint32_t* state) {
    std::stringstream text;
    for (int i = 0; i < kMersenneWords; ++i)
        text << state[i] << ' ';
    text << kMersenneWords; // position at the end: the first call regenerates
    std::mt19937 engine;
    text >> engine;
    return engine;
}

} // namespace

TEST(Random, SeedingMatchesTheClassicGenerator) {
    uint32_t state[kMersenneWords];
    ClassicSeed(4357, state);
    EXPECT_EQ(state[0], 0x000011EFu);
    EXPECT_EQ(state[1], 0x6D945A49u);

    SeedMersenneTwister(4357);
    const MersenneTwister& mt = GetMersenneTwister();
    EXPECT_EQ(mt.seeded, 1);
    EXPECT_EQ(mt.readIndex, 0);
    EXPECT_EQ(mt.output[0], 2867219139u);
    EXPECT_EQ(mt.output[1], 1585203162u);
    EXPECT_EQ(mt.output[2], 3113124129u);
    EXPECT_EQ(mt.output[3], 2953900839u);
    EXPECT_EQ(mt.output[4], 2463794868u);
    EXPECT_EQ(mt.output[623], 589403970u);
    GenerateMersenneBlock();
    EXPECT_EQ(mt.output[0], 1044672925u);
}

TEST(Random, BlocksMatchTheStandardEngineForManySeeds) {
    const uint32_t seeds[] = {0, 1, 4357, 0xFFFFFFFFu, 0x12345678u, 5489u};
    for (uint32_t seed : seeds) {
        uint32_t state[kMersenneWords];
        ClassicSeed(seed, state);
        std::mt19937 engine = EngineFromState(state);
        SeedMersenneTwister(seed);
        const MersenneTwister& mt = GetMersenneTwister();
        for (int block = 0; block < 3; ++block) {
            for (int i = 0; i < kMersenneWords; ++i)
                ASSERT_EQ(mt.output[i], engine()) << "seed " << seed << " block " << block << " word " << i;
            // Both generators step the same state; they alternate to show that.
            if (block % 2 == 0)
                GenerateMersenneBlock();
            else
                GenerateMersenneBlockMMX();
        }
    }
}
