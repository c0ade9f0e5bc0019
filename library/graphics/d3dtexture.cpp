// 3D graph pieces: the cut of a graph into a grid of power-of-two textures, the piece table, the
// pieces' shared textures and the transfer of pixels into them.
#include <algorithm>
#include <cstring>

#include "library/core/handle.h"
#include "library/core/log.h"
#include "library/graphics/graph.h"
#include "library/graphics/imageload.h"
#include "library/graphics/pixelconvert.h"
#include "library/graphics/d3dstate.h"
#include "library/graphics/screen.h"
#include "platform/sys/codepage.h"

// Gives the texture sizes along one side. A side no longer than max(deviceMin, 32) gets one
// texture, halved while it still covers size; with deviceMin 1, size 10 gives 32, then 16. A
// longer side is first capped: unless single is 1, a screen width between 9 and deviceMax sets the
// cap to the power of two from 8 that reaches it, so 640 gives 1024.
int GetTextureSizeFor(int size, int single, const TextureCutLimits& limits, int32_t* out, int capacity) {
    const int devMin = int(limits.deviceMin), devMax = int(limits.deviceMax);
    const int minimum = devMin > 32 ? devMin : 32;
    // Written only while there is room: a very long image must fail by its count, not overrun out.
    auto put = [&](int i, int v) {
        if (out && i < capacity) out[i] = v;
    };
    if (size <= minimum) {
        int s = minimum;
        while (s > devMin && s / 2 >= size) s /= 2;
        put(0, s);
        return 1;
    }
    int cap = devMax;
    if (single != 1 && limits.screenWidth <= devMax && limits.screenWidth > 8) {
        cap = 8;
        while (cap < limits.screenWidth) cap *= 2;
    }
    // s becomes the largest halving of the cap that is not above size. A side that fits in one
    // texture is one piece when single is 1 or the side is narrower than the screen. For example,
    // size 300 with a cap of 1024 gives s = 256, and the written piece is 512 because 256 < 300.
    int s = cap;
    while (s > minimum && s > size) s /= 2;
    if (2 * s <= cap && (single == 1 || size < limits.screenWidth)) {
        put(0, s < size ? 2 * s : s);
        return 1;
    }
    // Cuts the side into pieces of size s, halving s to the remainder. A remainder over three
    // quarters of s is taken whole by one doubled piece. For example, 700 with a cap of 1024 gives
    // 512, 128, then 64, because the last 28 exceeds 24. The count still rises past capacity so
    // the caller sees the overflow.
    int count = 0, remaining = size, last = 0, previous = 0;
    for (;;) {
        int piece = s;
        remaining -= s;
        if (remaining > 0 && remaining > 3 * s / 4 && s < cap) {
            piece = 2 * s;
            remaining = 0;
        }
        put(count++, piece);
        previous = last;
        last = piece;
        if (remaining <= 0) break;
        while (remaining < s && s > minimum) s /= 2;
    }
    // Two equal last pieces become one of twice the size when the device allows it.
    if (count >= 2 && last == previous && 2 * last <= cap) {
        // The merged piece replaces the first of the pair, and count drops so the second is no
        // longer reported.
        put(count - 2, 2 * last);
        --count;
    }
    return count;
}

int GetTextureSize(int size, int32_t* out, int single) {
    const Direct3DState& st = GetDirect3DState();
    // The limits come from the device state recorded at start-up and the current screen width.
    const TextureCutLimits limits{st.minTextureSize, st.maxTextureSize, GetScreenState().width};
    return GetTextureSizeFor(size, single, limits, out, kMaxGraphPieces);
}

int PlanSurface3DGrid(int width, int height, int single, const TextureCutLimits& limits, bool squareOnly,
                      PiecePlan* out) {
    // Both arrays hold kMaxGraphPieces entries. A side with more pieces than that makes nc * nr
    // exceed the limit, so the check below returns before the unwritten entries are read.
    int32_t cols[kMaxGraphPieces], rows[kMaxGraphPieces];
    const int nc = GetTextureSizeFor(width, single, limits, cols, kMaxGraphPieces);
    const int nr = GetTextureSizeFor(height, single, limits, rows, kMaxGraphPieces);
    auto tooMany = [] {
        LogPrintf(SJ("エラー：画像の分割数が最大数の %d を超えました"), kMaxGraphPieces);
        return -1;
    };
    if (nc * nr > kMaxGraphPieces) return tooMany();
    int count = 0;
    // Lays the column and row sizes out in row-major order; each piece's position is the running
    // sum of the sizes before it. width and height stay 0 until the final pass.
    for (int r = 0, y = 0; r < nr; y += rows[r], ++r)
        for (int c = 0, x = 0; c < nc; x += cols[c], ++c) out[count++] = PiecePlan{x, y, 0, 0, cols[c], rows[r]};
    if (squareOnly) {
        // Each oblong texture becomes squares of its shorter side along its longer side; the
        // count is checked again because the squares may not fit the graph's piece array.
        const int grid = count;
        for (int i = 0; i < grid; ++i) {
            PiecePlan p = out[i];
            const int side = p.texWidth < p.texHeight ? p.texWidth : p.texHeight;
            const bool across = p.texWidth > p.texHeight;
            // Squares are added after the grid in out, and the original entry shrinks to the first
            // square. For example, 256 x 64 becomes four 64 x 64 squares at x, x+64, x+128 and
            // x+192.
            const int extra = (across ? p.texWidth : p.texHeight) / side - 1;
            if (count + extra > kMaxGraphPieces) return tooMany();
            out[i].texWidth = out[i].texHeight = side;
            for (int k = 1; k <= extra; ++k)
                out[count++] = PiecePlan{p.x + (across ? k * side : 0), p.y + (across ? 0 : k * side), 0, 0, side, side};
        }
    }
    // Pieces hold only the graph's pixels; squares past the graph's edge hold none.
    int kept = 0;
    // Clips each texture to the graph and compacts the array in place. For example, a 64-wide
    // texture at x = 64 in a 100-wide graph shows 36 pixels; a square starting at or past the edge
    // is dropped.
    for (int i = 0; i < count; ++i) {
        PiecePlan p = out[i];
        p.width = p.texWidth < width - p.x ? p.texWidth : width - p.x;
        p.height = p.texHeight < height - p.y ? p.texHeight : height - p.y;
        if (p.width > 0 && p.height > 0) out[kept++] = p;
    }
    return kept;
}

// --- The piece table, the pieces' textures and the transfer of pixels into them ---

namespace {

// One table, built on first use, holds the pieces of every 3D graph; the handles it returns carry
// kHandleKindGraphPiece3D.
HandleTable<Surface3DDataRecord>& Pieces() {
    static HandleTable<Surface3DDataRecord> table(kHandleKindGraphPiece3D, kHandleLimitGraphPiece3D,
                                                  HandleSlotChoice::UsedEnd);
    return table;
}

void ReleaseTexture(Texture3D* t) {
    // A null texture is ignored. The surface and the record go together only when the last holder
    // lets go, so textures shared by derived graphs outlive the graph that made them.
    if (!t || --t->refCount > 0) return;
    if (t->surface) t->surface->Release();
    delete t;
}

Texture3D* MakeTexture(int width, int height, const GraphRecord* g) {
    Direct3DState& st = GetDirect3DState();
    // The format record is picked from the graph's alpha channel, alpha test, 32-bit depth and
    // drawValid flags. refCount starts at 1 as the caller's own hold.
    const int index = GetTextureFormatIndex(MakeTextureFormatFlags(g->alphaChFlag, g->alphaTestFlag,
                                                                   g->colorBitDepth != 16, g->drawValid));
    const d3d::SurfaceDesc desc{uint32_t(width), uint32_t(height), st.formats[index].format,
                                d3d::kCapsTexture | d3d::kCapsManaged};
    d3d::Surface* s = nullptr;
    if (d3d::Surface::Create(desc, &s) != d3d::kOk) return nullptr;
    Texture3D* t = new Texture3D{s, 1, width, height, index, g->alphaChFlag, g->alphaTestFlag};
    // The colour key is set here from the transparent colour at creation; movie transfers set it
    // again later.
    SetSurfaceDataColorKey(t);
    return t;
}

void SetDiagonals(Surface3DDataRecord* p, const GraphRecord* g) {
    for (int i = 0; i < 4; ++i) {
        // On or above the diagonal from bottom-left to top-right: H (W - x) >= y W.
        const double vx = p->vertices[i].x, vy = p->vertices[i].y;
        // Uses the graph's size, not the piece's. In a 100 x 50 graph, the corner (0, 0) gives
        // 5000 >= 0, so it is 1. The corner (100, 50) gives 0 >= 5000, so it is 0. The point (50,
        // 25) gives 2500 >= 2500, so it is 1.
        p->diagonal[i] = double(g->height) * (double(g->width) - vx) >= vy * double(g->width) ? 1 : 0;
    }
}

// A piece at (x, y) of the graph showing width x height texels from (texX, texY) of texture.
int AddPiece(Texture3D* texture, int x, int y, int width, int height, int srcX, int srcY, int texX, int texY,
             const GraphRecord* g) {
    if (!GetDirect3DState().direct3D) {
        LogWrite(SJ("３Ｄグラフィックエンジンが初期化されていません\n"));
        return -1;
    }
    static const HandleMessages messages{SJ("３Ｄグラフィックの数が許容量を越えました。\n"),
                                         SJ("メモリの確保に失敗しました in AddSurface3DData \n")};
    // On a failed add the texture's count is left untouched, so the caller's release still
    // balances.
    const int handle = Pieces().Add(-1, messages);
    if (handle == -1) return -1;
    Surface3DDataRecord* p = Pieces().Get(handle);
    p->x = int16_t(x), p->y = int16_t(y), p->texX = int16_t(texX), p->texY = int16_t(texY);
    p->srcX = int16_t(srcX), p->srcY = int16_t(srcY), p->width = int16_t(width), p->height = int16_t(height);
    const float tw = float(texture->width), th = float(texture->height);
    // The UVs cover only the piece's texels. For example, texX 64 and width 100 in a 256-wide
    // texture give u0 = 0.25 and u1 = 164/256.
    const float u0 = float(texX) / tw, u1 = float(texX + width) / tw;
    const float v0 = float(texY) / th, v1 = float(texY + height) / th;
    const float x0 = float(x), x1 = float(x + width), y0 = float(y), y1 = float(y + height);
    // The vertices are in graph coordinates with z 0, rhw 1 and a white diffuse colour; the draws
    // are expected to move them and recolour them.
    p->vertices[0] = {x0, y0, 0, 1, 0xFFFFFFFF, u0, v0};
    p->vertices[1] = {x1, y0, 0, 1, 0xFFFFFFFF, u1, v0};
    p->vertices[2] = {x0, y1, 0, 1, 0xFFFFFFFF, u0, v1};
    p->vertices[3] = {x1, y1, 0, 1, 0xFFFFFFFF, u1, v1};
    SetDiagonals(p, g);
    p->texture = texture;
    // Each piece holds its own reference, released in DeleteSurface3DData.
    ++texture->refCount;
    return handle;
}

}  // namespace

Surface3DDataRecord* GetSurface3DData(int handle) {
    // Negative handles and handles of other kinds are turned away before the table lookup.
    if (handle < 0 || (handle & kHandleKindMask) != kHandleKindGraphPiece3D) return nullptr;
    return Pieces().Get(handle);
}

int DeleteSurface3DData(int handle) {
    Surface3DDataRecord* p = GetSurface3DData(handle);
    if (!p) return -1;
    ReleaseTexture(p->texture);
    // The owner's flag is set before the slot is freed so the owner can tell that the record is
    // gone.
    if (p->deletedFlag) *p->deletedFlag = 1;
    return Pieces().Delete(handle);
}

int DeleteAllSurface3DData() {
    Pieces().DeleteAll([](int32_t, Surface3DDataRecord* p) { ReleaseTexture(p->texture); });
    // The pieces are freed even while Direct3D is down; only the return value reports that state.
    return GetDirect3DState().direct3D ? 0 : -1;
}

int GetSurface3DCount() { return Pieces().Count(); }

int DeleteGraphSurface3D(GraphRecord* g) {
    for (int i = 0; i < g->pieceCount; ++i) DeleteSurface3DData(g->pieces[i]);
    // Handles that are already gone are skipped by DeleteSurface3DData, so the count can be reset
    // unconditionally.
    g->pieceCount = 0;
    return 0;
}

int CreateSurface3DGrid(GraphRecord* g) {
    Direct3DState& st = GetDirect3DState();
    if (!st.direct3D) return -1;
    const TextureCutLimits limits{st.minTextureSize, st.maxTextureSize, GetScreenState().width};
    PiecePlan plan[kMaxGraphPieces];
    // drawValid is passed as single, so a draw-valid graph is cut as if it were narrower than the
    // screen.
    const int count = PlanSurface3DGrid(g->width, g->height, g->drawValid, limits,
                                        (st.deviceDesc.textureCaps & d3d::kTexCapsSquareOnly) != 0, plan);
    if (count < 0) return -1;
    g->pieceCount = 0;
    for (int i = 0; i < count; ++i) {
        Texture3D* t = MakeTexture(plan[i].texWidth, plan[i].texHeight, g);
        const int h = t ? AddPiece(t, plan[i].x, plan[i].y, plan[i].width, plan[i].height, plan[i].x, plan[i].y, 0,
                                   0, g)
                        : -1;
        // Balances MakeTexture's initial count. After a successful AddPiece the piece is the only
        // holder; after a failure this frees the texture. A null t is ignored.
        ReleaseTexture(t);  // the piece holds it now
        if (h == -1) {
            // Pieces already made are deleted, so a failed build leaves the graph with none.
            DeleteGraphSurface3D(g);
            return -1;
        }
        g->pieces[g->pieceCount++] = h;
    }
    return 0;
}

int DeriveSurface3D(GraphRecord* g, int x, int y, int width, int height, const GraphRecord* src) {
    g->pieceCount = 0;
    for (int i = 0; i < src->pieceCount; ++i) {
        const Surface3DDataRecord* s = GetSurface3DData(src->pieces[i]);
        if (!s) {
            DeleteGraphSurface3D(g);
            return -1;
        }
        // Each source piece is clipped to the rectangle and re-based to it, sharing the source
        // texture. For example, a 64 x 64 piece at (64, 0) with texX 0, cut by (100, 10, 50, 20),
        // becomes a 28 x 20 piece at (0, 0) reading texels from (36, 10).
        const int l = std::max<int>(x, s->x), t = std::max<int>(y, s->y);
        const int r = std::min<int>(x + width, s->x + s->width), b = std::min<int>(y + height, s->y + s->height);
        if (r <= l || b <= t) continue;
        const int h = AddPiece(s->texture, l - x, t - y, r - l, b - t, s->srcX + l - s->x, s->srcY + t - s->y,
                               s->texX + l - s->x, s->texY + t - s->y, g);
        // A piece added past the array's end is deleted again, then the whole derived graph is
        // undone.
        if (h == -1 || g->pieceCount >= kMaxGraphPieces) {
            if (h != -1) DeleteSurface3DData(h);
            DeleteGraphSurface3D(g);
            return -1;
        }
        g->pieces[g->pieceCount++] = h;
    }
    return 0;
}

namespace {

// Runs convert on each piece's texture pixels (locked whole), with the piece's record.
template <class Convert> int ForEachPieceLocked(GraphRecord* g, Convert convert) {
    if (!GetDirect3DState().direct3D) return -1;
    for (int i = 0; i < g->pieceCount; ++i) {
        Surface3DDataRecord* p = GetSurface3DData(g->pieces[i]);
        if (!p || !p->texture || !p->texture->surface) return -1;
        d3d::LockedRect lr;
        // A failed lock stops the walk, and pieces already converted keep their new pixels.
        if (p->texture->surface->Lock(nullptr, &lr, d3d::kLockWait) != d3d::kOk) return -1;
        const int r = convert(*p, lr, GetDirect3DState().formats[p->texture->formatIndex].colorData);
        p->texture->surface->Unlock();
        if (r != 0) return -1;
    }
    return 0;
}

}  // namespace

int TransferImageToGraphTextures(const GraphImage* image, const GraphImage* alpha, int srcX, int srcY,
                                 GraphRecord* g) {
    // (srcX, srcY) is where the graph starts in the image.
    const ImageRect rect{srcX, srcY, srcX + g->width, srcY + g->height};
    // The destination is (0, 0), so the whole graph is refilled from the image.
    return TransferImageRectToGraphTextures(image, alpha, &rect, 0, 0, g);
}

int FillGraph3D(GraphRecord* g, int r, int gr, int b, int a) {
    // A graph that cannot take 3D draws is left unfilled but still reports success.
    if (GetDirect3DState().unavailable3D) return 0;
    return ForEachPieceLocked(g, [&](const Surface3DDataRecord& p, const d3d::LockedRect& lr, const ColorData& cd) {
        // The colour is packed per piece because pieces may use different texture formats. Only
        // the piece's own texels are written; the texture's unused margin is left as it is.
        const uint32_t v = PackColor(&cd, r, gr, b, a);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                std::memcpy(lr.bits + (p.texY + y) * lr.pitch + (p.texX + x) * cd.pixelBytes, &v, cd.pixelBytes);
        return 0;
    });
}

// --- Movie frames ---

int SetSurfaceDataColorKey(Texture3D* t) {
    if (!t || !t->surface) return -1;
    // Without alpha channel or alpha test, the transparent colour is cut by the colour key.
    if (t->alphaChFlag || t->alphaTestFlag) return 0;
    const ColorData& cd = GetDirect3DState().formats[t->formatIndex].colorData;
    const uint32_t rgb = GetGraphManageState().transColor;
    // transColor is read as 0xRRGGBB and packed opaque into the texture's format; both ends of the
    // key range are that one value.
    const uint32_t key = PackColor(&cd, int(rgb >> 16 & 255), int(rgb >> 8 & 255), int(rgb & 255), 255);
    const d3d::ColorKey ck{key, key};
    return t->surface->SetColorKey(d3d::kColorKeySrcBlt, &ck) == d3d::kOk ? 0 : -1;
}

int TransferMovieFrameToTextures(const GraphImage* frame, int alphaInLowerHalf, GraphRecord* g) {
    if (!frame || !frame->pixels) return -1;
    GraphImage picture = *frame, alpha = *frame;
    if (alphaInLowerHalf) {
        // Both halves take half the frame's height, and the alpha image starts that many pitches
        // down. For example, 480 rows give 240 each, and with an odd height the last row is
        // unused.
        picture.height = alpha.height = frame->height / 2;
        alpha.pixels = frame->pixels + size_t(frame->pitch) * size_t(picture.height);
    }
    if (TransferImageToGraphTextures(&picture, alphaInLowerHalf ? &alpha : nullptr, 0, 0, g) != 0) return -1;
    // The transparent colour may have changed since the textures were made.
    for (int i = 0; i < g->pieceCount; ++i)
        if (Surface3DDataRecord* p = GetSurface3DData(g->pieces[i])) SetSurfaceDataColorKey(p->texture);
    return 0;
}

int TransferImageRectToGraphTextures(const GraphImage* image, const GraphImage* alpha, const ImageRect* rect,
                                     int destX, int destY, GraphRecord* g) {
    if (!GetDirect3DState().direct3D || !image || !image->pixels || !rect) return -1;
    // An alpha image smaller than the picture is ignored rather than read past its end.
    if (alpha && (!alpha->pixels || alpha->width < image->width || alpha->height < image->height)) alpha = nullptr;
    // keyToAlpha and the transparent colour are passed to the conversion only for an alpha-test
    // graph with no alpha channel and no alpha image.
    const bool keyToAlpha = g->alphaTestFlag && !g->alphaChFlag && !alpha;
    const uint32_t key = GetGraphManageState().transColor;
    // The rectangle as it lands in the graph, kept inside the image it comes from.
    const int left = destX + std::max(0, -rect->left), top = destY + std::max(0, -rect->top);
    const int right = destX + std::min(rect->right, image->width) - rect->left;
    const int bottom = destY + std::min(rect->bottom, image->height) - rect->top;
    for (int i = 0; i < g->pieceCount; ++i) {
        const Surface3DDataRecord* p = GetSurface3DData(g->pieces[i]);
        if (!p || !p->texture || !p->texture->surface) return -1;
        const int l = std::max<int>(left, p->x), t = std::max<int>(top, p->y);
        const int r = std::min<int>(right, p->x + p->width), b = std::min<int>(bottom, p->y + p->height);
        if (r <= l || b <= t) continue;
        // Only the overlap is locked, so only it goes to the GPU again; the lock also draws what
        // the device still holds, which may read the old texels.
        const d3d::Rect area{p->texX + l - p->x, p->texY + t - p->y, p->texX + r - p->x, p->texY + b - p->y};
        d3d::LockedRect lr;
        if (p->texture->surface->Lock(&area, &lr, d3d::kLockWait) != d3d::kOk) return -1;
        // The same overlap in image coordinates: rect's origin plus the overlap's offset from the
        // destination.
        const ImageRect src{rect->left + l - destX, rect->top + t - destY, rect->left + r - destX,
                            rect->top + b - destY};
        const int converted = ConvertPixelFormatBlt(
            lr.bits, lr.pitch, &GetDirect3DState().formats[p->texture->formatIndex].colorData, image->pixels,
            image->pitch, &image->colorData, alpha ? alpha->pixels : nullptr, alpha ? alpha->pitch : 0,
            alpha ? &alpha->colorData : nullptr, 0, 0, &src, 0, keyToAlpha ? 1 : 0, key, 0, 0, 0, 0);
        p->texture->surface->Unlock();
        // The texture is unlocked before the result is checked, so a failed conversion does not
        // leave it locked; pieces done earlier keep their pixels.
        if (converted < 0) return -1;
    }
    return 0;
}
