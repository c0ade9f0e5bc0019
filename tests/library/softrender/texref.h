// A slow reference of the textured triangle, the quad and the rotated blit: the walk and the inverse
// mapping written out pixel by pixel, and every pixel computed channel by channel from the rules.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "refmodel.h"

void RefDrawTriangleMemImg(MEMIMG* dst, const MEMIMG* src, const int32_t* v, int transFlag, const MEMIMG* blend,
                           uint32_t colour);
void RefDrawQuadMemImg(MEMIMG* dst, const MEMIMG* src, const int32_t* points, int transFlag, const MEMIMG* blend);
void RefDrawRotateMemImg(MEMIMG* dst, const MEMIMG* src, int32_t cx, int32_t cy, float angle, float scale,
                         int transFlag, int turnFlag, const MEMIMG* blend);

// Random fixtures for the differential tests: a source of the kind and variant (0 palette, 1 direct,
// 2 alpha) holding the transparent colour, alpha 0, 1, 254 and 255 among other values; a blend image
// holding 0 and 255; a destination of random bytes.
TestImage MakeTexSource(std::mt19937& rng, int kind, int variant, int w, int h);
TestImage MakeTexBlend(std::mt19937& rng, int w, int h);
TestImage MakeTexDest(std::mt19937& rng, int kind, int w, int h);
// A 32-bit source whose pixel (x, y) holds x + 1 in blue, y + 1 in green and fourth in its fourth byte.
TestImage NumberedSource(int w, int h, uint32_t fourth = 0);

// One draw setting of the differential tests, applied to the global draw state.
struct TexCase {
    int kind, variant, mode, p;
    uint32_t bright;
    bool blend;
    int trans;
    void Apply() const;
    std::string Describe() const;
};
// Every combination of kind, variant, mode 0..5, p in {0, 1, 128, 254, 255}, brightness none or
// tinted, blend image or not, transparency flag 0 or 1.
std::vector<TexCase> AllTexCases();
