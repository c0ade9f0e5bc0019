// A slow reference of the textured triangle, the quad and the rotated blit: the walk and the inverse
// mapping written out pixel by pixel, and every pixel computed channel by channel from the rules.
#pragma once

#include <cstdint>

#include "refmodel.h"

void RefDrawTriangleMemImg(MEMIMG* dst, const MEMIMG* src, const int32_t* v, int transFlag, const MEMIMG* blend,
                           uint32_t colour);
void RefDrawQuadMemImg(MEMIMG* dst, const MEMIMG* src, const int32_t* points, int transFlag, const MEMIMG* blend);
void RefDrawRotateMemImg(MEMIMG* dst, const MEMIMG* src, int32_t cx, int32_t cy, float angle, float scale,
                         int transFlag, int turnFlag, const MEMIMG* blend);
