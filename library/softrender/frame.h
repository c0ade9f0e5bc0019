// The steps the software graph draws share around the graphics subsystem's software draw frame:
// the renderer check, the direct-mode target, leaving the 3D scene, and a graph's first piece as a
// source image (the piece's own rectangle as a view when it is part of a larger image).
#pragma once

#include <cstdint>

#include "library/graphics/drawstate.h"
#include "library/graphics/memimg.h"
#include "library/softrender/seam.h"

inline bool HasSoftwareRenderer(const ScreenFrameState& f) {
    return f.softwareRendering != 0 || f.directDraw != nullptr;
}

// The image direct software mode draws into: the mask image while mask drawing is on.
inline MEMIMG* DirectDrawTarget(const ScreenFrameState& f, const SoftwareDrawSeam& seam) {
    if (f.maskDrawing == 1) return seam.getMaskMemImage ? seam.getMaskMemImage() : nullptr;
    return f.drawTargetImage;
}

// Flushes the 3D batch, then ends the scene once the screen has started.
inline void LeaveScene3DForSoftware(const ScreenFrameState& f, const SoftwareDrawSeam& seam) {
    if (seam.flushVertices3D) seam.flushVertices3D();
    if (f.screenStarted == 1 && seam.endScene3D) seam.endScene3D();
}

// The frame's calls; an empty seam entry cannot begin a frame and has nothing to flush.
inline int BeginSoftDraw(const SoftwareDrawSeam& seam, int piece, int surfaceCopy, const int32_t* src,
                         const int32_t* dst, int ownFormat, uint32_t* c1, uint32_t* c2) {
    return seam.beginSoftwareDraw ? seam.beginSoftwareDraw(piece, surfaceCopy, src, dst, ownFormat, c1, c2) : -1;
}
inline void FlushSoftDraw(const SoftwareDrawSeam& seam) {
    if (seam.flushSoftwareDraw) seam.flushSoftwareDraw();
}

// A graph's first piece: its handle, the graph's size and the piece's image. False when the graph,
// the piece or its surface data is missing.
struct GraphPiece {
    int handle = -1;
    int graphWidth = 0, graphHeight = 0;
    PieceSource src{};
    // Set by Image() for a piece that is part of a larger image: every field but the palette blocks,
    // which a view never reads, so the 2 KB of them are not cleared on every draw.
    MEMIMG view;

    bool Find(const SoftwareDrawSeam& seam, const GraphRecord* graph) {
        if (!graph || !seam.getGraphFirstPiece || seam.getGraphFirstPiece(graph, &handle, &graphWidth, &graphHeight) != 0)
            return false;
        return seam.getPieceSource && seam.getPieceSource(handle, &src) == 0 && src.image;
    }
    // The piece as an image of its own: the whole surface image when the sizes agree, else a view.
    const MEMIMG* Image() {
        if (src.width == src.imageWidth && src.height == src.imageHeight) return src.image;
        InitMemImgView(&view, src.image, src.x, src.y, src.width, src.height);
        return &view;
    }
};
