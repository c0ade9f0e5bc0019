// The library's own graph operations for texture fonts: the cache graphs made as 16-bit 3D graphs,
// glyph cells copied into their textures, and the cells drawn through the ordinary graph draws.
#include "library/graphics/d3dstate.h"
#include "library/graphics/dispatch.h"
#include "library/graphics/font.h"
#include "library/graphics/graph.h"
#include "library/graphics/graphload.h"
#include "library/graphics/imageload.h"
#include "library/graphics/pixelconvert.h"
#include "library/graphics/screen.h"

namespace {

// The creation settings a cache graph needs, forced for one creation and given back afterwards on
// every path: 16 bits, alpha test (the transparent colour) unless the cells carry an alpha channel,
// 3D pieces, and no draw-target graph (those never get 3D pieces).
class CacheGraphSettings {
  public:
    explicit CacheGraphSettings(int alphaTest) : saved_(GetDrawState()) {
        DrawState& ds = GetDrawState();
        ds.newGraphDepth = 16;
        ds.alphaTestDefault = alphaTest;
        ds.useGraph3D = 1;
        ds.createDrawValid = 0;
    }
    ~CacheGraphSettings() {
        DrawState& ds = GetDrawState();
        ds.newGraphDepth = saved_.newGraphDepth;
        ds.alphaTestDefault = saved_.alphaTestDefault;
        ds.useGraph3D = saved_.useGraph3D;
        ds.createDrawValid = saved_.createDrawValid;
    }
    CacheGraphSettings(const CacheGraphSettings&) = delete;
    CacheGraphSettings& operator=(const CacheGraphSettings&) = delete;

  private:
    const DrawState saved_;
};

// The device's 16-bit texture format for the flags has these channel widths.
bool Offers(int alphaChannel, int transparent, int a, int r, int g, int b) {
    const ColorData* cd = GetTextureFormatByFlags(alphaChannel, transparent, 0, 0);
    return cd && cd->bitDepth == 16 && cd->alphaWidth == a && cd->redWidth == r && cd->greenWidth == g &&
           cd->blueWidth == b;
}

int TextureFontsAvailable() {
    if (!GetDrawState().useGraph3D || !GetGraphManageState().direct3DEnabled ||
        !GetDirect3DState().direct3D || GetSoftwareRenderFlag())
        return 0;
    return Offers(1, 0, 4, 4, 4, 4) && Offers(0, 1, 1, 5, 5, 5) ? 1 : 0;
}

int CreateCacheGraph(int width, int height, int antiAlias, int32_t* deletedFlag) {
    int handle;
    {
        const CacheGraphSettings forced(antiAlias ? 0 : 1);
        handle = CreateGraphOfSize(width, height, 1, antiAlias, 0);
    }
    if (handle == -1) return -1;
    const GraphRecord* g = GetGraphRecord(handle);
    // Cells are copied into textures: a graph without 3D pieces cannot hold them.
    if (!g->uses3D) {
        DeleteGraphHandleUnlocked(handle, 0);
        return -1;
    }
    SetGraphDeletedFlag(handle, deletedFlag);
    FillGraph(handle, 255, 255, 255, 0);
    return handle;
}

// A graph sharing the textures of a 3D cache graph must be a 3D graph itself, whatever the
// caller's settings are now.
int DeriveCacheGraph(int x, int y, int width, int height, int base) {
    const GraphRecord* b = GetGraphRecord(base);
    if (!b) return -1;
    const CacheGraphSettings forced(b->alphaTestFlag);
    return DeriveGraph(x, y, width, height, base);
}

int DeleteCacheGraph(int handle) {
    return DeleteGraphHandleUnlocked(handle, 0);
}

int UploadToCacheGraph(int graph, const GraphImage* image, int sx, int sy, int w, int h, int dx, int dy) {
    GraphRecord* g = GetGraphRecord(graph);
    if (!g || !g->uses3D) return -1;
    const ImageRect rect{sx, sy, sx + w, sy + h};
    return TransferImageRectToGraphTextures(image, nullptr, &rect, dx, dy, g);
}

int DrawCell(int x, int y, int sx, int sy, int w, int h, int graph) {
    return DrawGraphSourceRectUnlocked(x, y, sx, sy, w, h, graph, 1, 0);
}

int DrawCellStretched(int x1, int y1, int x2, int y2, int sx, int sy, int w, int h, int graph) {
    return DrawGraphStretchedSourceRect(x1, y1, x2, y2, sx, sy, w, h, graph, 1);
}

int DrawCellFourCorner(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                       int graph) {
    return DrawGraphFourCorner(x1, y1, x2, y2, x3, y3, x4, y4, graph, 1);
}

// Narrows (and restores) the draw area around one turned character; the area the caller asked for
// stays what it was.
int SetCellDrawArea(int x1, int y1, int x2, int y2) {
    DrawState& ds = GetDrawState();
    int32_t requested[4];
    for (int i = 0; i < 4; ++i)
        requested[i] = ds.requestedDrawArea[i];
    const int r = SetDrawArea(x1, y1, x2, y2);
    for (int i = 0; i < 4; ++i)
        ds.requestedDrawArea[i] = requested[i];
    return r;
}

// The memory path draws straight into the target's image, so no work surface is made. There is no
// batch flush of our own either: locking a texture to copy a cell into it draws every quad the
// device still holds, so quads queued earlier in a string keep the glyph they were given.
const FontGraphBackend kLibraryBackend = {
    TextureFontsAvailable, nullptr, nullptr,  CreateCacheGraph,  DeriveCacheGraph,   DeleteCacheGraph,
    UploadToCacheGraph,    nullptr, DrawCell, DrawCellStretched, DrawCellFourCorner, SetCellDrawArea,
};

} // namespace

const FontGraphBackend* LibraryFontGraphBackend() {
    return &kLibraryBackend;
}
