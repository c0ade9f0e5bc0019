// Surface data (the pixels behind graph pieces, held as memory images and shared by reference
// count), 2D surfaces (a graph's rectangle of a surface data), image transfers into them and the
// blit of a 2D surface onto the draw target.
#pragma once

#include <cstdint>

#include "library/graphics/memimg.h"

struct GraphRecord;
struct GraphImage;

struct SurfaceDataRecord {
    int32_t check;
    uint8_t drawValid, alphaChFlag, alphaTestFlag, colorBitDepth;
    int32_t heldAsMemImg;
    MEMIMG image;
    int32_t width, height;
    int32_t refCount;
    int32_t useTransColor;
};

struct Surface2DRecord {
    int32_t check;
    int32_t* deletedFlag;
    int32_t pieceX, pieceY; // inside the graph
    int32_t x, y;           // inside the surface data
    int32_t width, height;
    uint32_t formatFlags;
    int32_t surfaceData;
};

// Format flags of a surface data: drawValid | alpha << 1 | alphaTest << 2 | depth << 8.
uint32_t MakeFormatFlags(int drawValid, int alpha, int alphaTest, int depth);

int AddSurfaceData(int refCount, int width, int height, int useTransColor, uint32_t formatFlags);
SurfaceDataRecord* GetSurfaceData(int handle);
int DeleteSurfaceData(int handle);
int AddSurfaceDataReference(int handle);
int ReleaseSurfaceDataReference(int handle);
int FillSurfaceData(int handle, int r, int g, int b, int a);
int GetSurfaceDataCount();

int AddSurface2D(int width, int height, int pieceX, int pieceY, uint32_t formatFlags,
                 const Surface2DRecord* source, int srcX, int srcY, int32_t* out);
Surface2DRecord* GetSurface2D(int handle);
int DeleteSurface2D(int handle);
int DeleteAllSurface2D();
int GetSurface2DCount();
int AddGraphSurface2D(GraphRecord* graph);
int AddGraphSurface2DShared(GraphRecord* graph, int srcX, int srcY, int width, int height,
                            const GraphRecord* source);
int DeleteGraphSurfaces2D(GraphRecord* graph);
int FillGraphSurfaces2D(GraphRecord* graph, int r, int g, int b, int a);
// The image of a graph's first 2D surface's surface data (null for 3D graphs or none).
MEMIMG* GetGraphMemImg(const GraphRecord* graph);
// Copies image (alpha from alphaImage when given) from (srcX, srcY) into every piece of the graph.
int TransferImageToGraphSurfaces2D(const GraphImage* image, const GraphImage* alphaImage, int srcX, int srcY,
                                   GraphRecord* graph, int conversionFlag);
int BltSurface2DToScreen(int x, int y, int handle, int transparent);
int DrawGraphBySurface2D(int x, int y, const GraphRecord* graph, int transparent, int intFlag);
// The rectangle lies inside the draw target and has the graph's size.
bool IsCaptureRectValid(int x1, int y1, int x2, int y2, const GraphRecord* graph);
int CaptureScreenToGraph2D(int x1, int y1, int x2, int y2, GraphRecord* graph);
int RestoreAllSurface2D();

// --- The software-draw bridge ---
int BeginSoftwareDraw(int pieceHandle, int surfaceCopy, const int32_t* srcRect, const int32_t* dstRect,
                      int ownFormat, uint32_t* colour1, uint32_t* colour2);
int FlushSoftwareDraw();
const MEMIMG* GetBlendGraphMemImg();
int DrawLineListSoftBridge(const struct LineItem* items, int count);
void FillSoftwareDrawSeam();
