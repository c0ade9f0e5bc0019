// The calls of the software graph and shape draws into the graphics subsystem: the software draw
// frame, the 3D batch, the mask and blend-graph images and the graph and piece lookups. Graphics
// fills the table at start-up; an entry left null acts as "nothing there" (lookups and Begin fail,
// flushes do nothing).
#pragma once

#include <cstdint>

struct MEMIMG;
struct GraphRecord;
struct LineItem;

// What the software graph draws need of a graph piece (a 2D surface).
struct PieceSource {
    MEMIMG* image;          // the surface data's memory image
    int x, y;               // the piece's position in that image
    int width, height;      // the piece's size
    int imageWidth, imageHeight;  // the surface data's image size
};

struct SoftwareDrawSeam {
    void (*flushVertices3D)();
    void (*endScene3D)();
    // Opens the frame on the draw target: pieceHandle -1 for none; rectangles as x1, y1, x2, y2.
    // 0, or -1 when nothing can be drawn (an empty clipped destination included). On success the
    // frame state's softDrawImage (and softSourceImage with a piece) are set: the draw image
    // addresses draw-target coordinates (at least the clipped destination rectangle valid), the
    // source image has the piece's width and height and addresses piece coordinates (at least the
    // source rectangle valid), since the stretch steps are worked out from the source's size.
    int (*beginSoftwareDraw)(int pieceHandle, int surfaceCopy, const int32_t* srcRect, const int32_t* dstRect,
                             int ownFormat, uint32_t* colour1, uint32_t* colour2);
    int (*flushSoftwareDraw)();
    MEMIMG* (*getMaskMemImage)();
    const MEMIMG* (*getBlendGraphMemImg)();
    int (*drawGraphBySurface2D)(int x, int y, const GraphRecord* graph, int transFlag, int intFlag);
    int (*drawLineListSoft)(const LineItem* items, int count);
    // The graph's first piece handle and its size; 0, or -1 for an invalid graph.
    int (*getGraphFirstPiece)(const GraphRecord* graph, int* pieceHandle, int* width, int* height);
    // 0, or -1 when the handle is not a valid 2D surface or has no surface data.
    int (*getPieceSource)(int pieceHandle, PieceSource* out);
};

SoftwareDrawSeam& GetSoftwareDrawSeam();
