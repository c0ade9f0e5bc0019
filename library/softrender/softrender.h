// The software renderer's operations on memory images and its software graph and shape draws.
// Every operation reads the draw state (GetDrawState) once at its start and writes only pixels.
#pragma once

#include <cstdint>

struct MEMIMG;

// One line of a line list: x1, y1, x2, y2, colour, and a sixth word the drawing does not read.
struct LineItem {
    int32_t x1, y1, x2, y2;
    uint32_t colour;
    int32_t param;
};

// Unscaled blit of the whole source with its top-left pixel at (x, y). transFlag != 0 skips
// transparent pixels (alpha sources: alpha rules); 1 admits the whole-image run-table paths.
// blend: the blend graph's one-byte image (read at source coordinates), or null.
void DrawMemImg(MEMIMG* dst, const MEMIMG* src, int x, int y, int transFlag, const MEMIMG* blend);

// Stretched blit into rect (x1, y1, x2, y2; right and bottom exclusive); x1 > x2 mirrors left to
// right and y1 > y2 top to bottom.
void DrawStretchMemImg(MEMIMG* dst, const MEMIMG* src, const int32_t* rect, int transFlag, const MEMIMG* blend);

// Fills rect (the whole image when null; corners in any order) clipped by the draw area.
void FillRectMemImg(MEMIMG* img, const int32_t* rect, uint32_t colour);

// A line from (x1, y1) toward (x2, y2), the end pixel excluded, clipped by the draw area.
void DrawLineMemImg(MEMIMG* img, int x1, int y1, int x2, int y2, uint32_t colour);
void DrawLineListMemImg(MEMIMG* img, const LineItem* items, int count);

// The software graph and shape draws: 0 when drawn, -1 when nothing could be drawn.
struct GraphRecord;
int DrawGraphStretchedSoft(int x1, int y1, int x2, int y2, const GraphRecord* graph, int transFlag, int intFlag,
                           int pieceHandle);
int DrawBoxFilledSoft(int x1, int y1, int x2, int y2, uint32_t colour);
int DrawBoxFrameSoft(int x1, int y1, int x2, int y2, uint32_t colour);

// The rectangle that a software draw frame must prepare for a line list: the end points' bounding
// box, right and bottom + 1, widened by one pixel on each side because a clipped end can land one
// pixel outside it (the draw area still clips it). 0, or -1 when count <= 0.
int LineListFrameRect(const LineItem* items, int count, int32_t* rect);
