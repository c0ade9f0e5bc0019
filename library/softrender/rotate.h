// The rotated and scaled blit on memory images and the software path of the rotated graph draw.
#pragma once

#include <cstdint>

struct MEMIMG;
struct GraphRecord;

// Draws src rotated by angle (radians, clockwise on the screen) and scaled by scale about its centre
// pixel (width / 2, height / 2), which lands on (cx, cy). turnFlag != 0 mirrors it left to right
// (drawn as a quad of two triangles). Refusals are silent, as in the triangle.
void DrawRotateMemImg(MEMIMG* dst, const MEMIMG* src, int32_t cx, int32_t cy, float angle, float scale, int transFlag,
                      int turnFlag, const MEMIMG* blend);

// The box (x1, y1, x2, y2; right and bottom exclusive, before clipping) that DrawRotateMemImg
// examines for a width x height source: every pixel it may write lies inside it.
void RotateExaminedBox(int32_t width, int32_t height, int32_t cx, int32_t cy, float angle, float scale,
                       int32_t box[4]);

// The graph's first piece rotated and scaled about its centre, placed at (x, y) truncated toward
// zero. 0 when drawn (whatever the blit refused), -1 when there is no renderer, the piece or its
// image is missing, or the software draw frame cannot open.
int DrawGraphRotatedSoft(float x, float y, double scale, double angle, const GraphRecord* graph, int transFlag,
                         int turnFlag);
