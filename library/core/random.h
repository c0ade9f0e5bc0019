// The library's MT19937 random generator with the classic 69069 seeding.
#pragma once

#include <cstdint>

constexpr int kMersenneWords = 624;

struct MersenneTwister {
    uint32_t state[kMersenneWords];
    uint32_t extra;                  // copy of state word 0 used while regenerating
    uint32_t output[kMersenneWords]; // tempered block
    int readIndex;                   // 0 after each regeneration
    int seeded;
    int mmx;
};

// Fills the state with the 69069 generator from seed, then generates one block.
void SeedMersenneTwister(uint32_t seed);
// 1: every machine takes the paired generator, which yields the same block.
int CheckMMXSupport();
// Regenerates the state and the tempered output block.
void GenerateMersenneBlock();
// The same block, two words at a time.
void GenerateMersenneBlockMMX();
// The generator's state.
const MersenneTwister& GetMersenneTwister();
