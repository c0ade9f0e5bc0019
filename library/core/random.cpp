// The library's MT19937 random generator: 69069 seeding, block regeneration and tempering.
#include "library/core/random.h"

namespace {

// The one generator every function here reads and rewrites; GetMersenneTwister hands it out
// read-only.
MersenneTwister g_twister;

constexpr int kShift = 397;
constexpr uint32_t kMatrix = 0x9908B0DFu;

inline uint32_t Twist(uint32_t upper, uint32_t lower, uint32_t far) {
    // Top bit of one word joined with the low 31 bits of the next; an odd result also mixes in
    // kMatrix.
    const uint32_t y = (upper & 0x80000000u) | (lower & 0x7FFFFFFFu);
    return far ^ (y >> 1) ^ ((y & 1u) ? kMatrix : 0u);
}

inline uint32_t Temper(uint32_t y) {
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

void TemperBlock() {
    for (int i = 0; i < kMersenneWords; ++i)
        g_twister.output[i] = Temper(g_twister.state[i]);
    g_twister.readIndex = 0;
}

} // namespace

void SeedMersenneTwister(uint32_t seed) {
    uint32_t x = seed;
    for (int i = 0; i < kMersenneWords; ++i) {
        // Each state word takes the high 16 bits of two successive 69069 steps (wrapping mod
        // 2^32), the earlier step in the upper half.
        uint32_t word = x & 0xFFFF0000u;
        x = 69069u * x + 1u;
        word |= x >> 16;
        x = 69069u * x + 1u;
        g_twister.state[i] = word;
    }
    // CheckMMXSupport returns 1, so seeding always takes the paired generator.
    g_twister.mmx = CheckMMXSupport();
    g_twister.seeded = 1;
    if (g_twister.mmx)
        GenerateMersenneBlockMMX();
    else
        GenerateMersenneBlock();
}

int CheckMMXSupport() {
    return 1;
}

void GenerateMersenneBlock() {
    uint32_t* mt = g_twister.state;
    const int n = kMersenneWords;
    int i = 0;
    // The first 227 words (624 - 397) read a far word ahead of them, still unchanged in this pass.
    for (; i < n - kShift; ++i)
        mt[i] = Twist(mt[i], mt[i + 1], mt[i + kShift]);
    // mt[0] already holds its new value here; the last word takes its low 31 bits from this copy.
    g_twister.extra = mt[0];
    for (; i < n - 1; ++i)
        mt[i] = Twist(mt[i], mt[i + 1], mt[i + kShift - n]);
    mt[n - 1] = Twist(mt[n - 1], g_twister.extra, mt[kShift - 1]);
    TemperBlock();
}

void GenerateMersenneBlockMMX() {
    // Two words per step, as 64-bit lanes would compute them; 227 words before the wrap make the
    // last pair of the first part a single step.
    uint32_t* mt = g_twister.state;
    const int n = kMersenneWords;
    int i = 0;
    // Neither word of a pair reads the other's new value, so pairs give the single-word result;
    // the loop ends at i = 226, which the next loop does alone.
    for (; i + 1 < n - kShift; i += 2) {
        const uint32_t a = Twist(mt[i], mt[i + 1], mt[i + kShift]);
        const uint32_t b = Twist(mt[i + 1], mt[i + 2], mt[i + 1 + kShift]);
        mt[i] = a;
        mt[i + 1] = b;
    }
    for (; i < n - kShift; ++i)
        mt[i] = Twist(mt[i], mt[i + 1], mt[i + kShift]);
    g_twister.extra = mt[0];
    // Pairs run up to words 621 and 622, leaving only word 623 for the wrap step.
    for (; i + 2 < n; i += 2) {
        const uint32_t a = Twist(mt[i], mt[i + 1], mt[i + kShift - n]);
        const uint32_t b = Twist(mt[i + 1], mt[i + 2], mt[i + 1 + kShift - n]);
        mt[i] = a;
        mt[i + 1] = b;
    }
    for (; i < n - 1; ++i)
        mt[i] = Twist(mt[i], mt[i + 1], mt[i + kShift - n]);
    mt[n - 1] = Twist(mt[n - 1], g_twister.extra, mt[kShift - 1]);
    TemperBlock();
}

const MersenneTwister& GetMersenneTwister() {
    return g_twister;
}
