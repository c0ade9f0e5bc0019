// The textured triangle on memory images: an affine, nearest-texel mapping of a source image (or one
// flat colour) onto three destination points, under the draw state.
#pragma once

#include <cstdint>

struct MEMIMG;

// Draws one triangle of dst. v holds three vertices of four values each: destination x, y and
// source x, y in whole pixels (source coordinates name texel edges: the right edge is x = width).
// src null fills with colour (in dst's format). transFlag != 0 honours the source's transparent
// colour (alpha sources: alpha rules). blend: the blend graph's one-byte image, read at the source
// position, or null. Refusals are silent: kinds that differ, a palette or alpha destination, a
// degenerate triangle, a blend mode above 4, p = 0 where the mode draws nothing, a blend image
// smaller than the source. Clipped to the draw area within dst.
void DrawTriangleMemImg(MEMIMG* dst, const MEMIMG* src, const int32_t* v, int transFlag, const MEMIMG* blend,
                        uint32_t colour);
