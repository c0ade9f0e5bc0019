// Four-cornered and three-cornered draws made of textured triangles: a whole memory image onto four
// points, and the software path of the four-corner graph draw.
#pragma once

#include <cstdint>

struct MEMIMG;
struct GraphRecord;

// Draws src onto the points (x1, y1, ..., x4, y4) given in the order of its corners top-left,
// top-right, bottom-left, bottom-right, as the triangles (1, 2, 3) then (2, 3, 4); the diagonal from
// point 2 to point 3 belongs to both. Nothing is drawn when the points' box, widened by 2 pixels left
// and up and 4 right and down, misses the draw area.
void DrawQuadMemImg(MEMIMG* dst, const MEMIMG* src, const int32_t* points, int transFlag, const MEMIMG* blend);

// One triangle of a graph's first piece (v as DrawTriangleMemImg takes it, source coordinates within
// the piece) onto the current draw target; graph null fills with colour. 0, or -1 when there is no
// renderer, the piece or its image is missing, or the software draw frame cannot open.
int DrawGraphTriangleSoft(const int32_t* v, const GraphRecord* graph, int transFlag, uint32_t colour);

// The graph's first piece onto four points (top-left, top-right, bottom-left, bottom-right). The
// float form truncates each coordinate toward zero. 0, or -1 when neither triangle could be drawn.
int DrawGraphFourCornerSoft(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                            const GraphRecord* graph, int transFlag);
int DrawGraphFourCornerSoftInt(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4,
                               int32_t y4, const GraphRecord* graph, int transFlag);
