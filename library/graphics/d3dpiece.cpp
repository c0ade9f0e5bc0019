// 3D graph pieces: the cut of a graph into a grid of power-of-two textures.
#include "library/core/log.h"
#include "library/graphics/d3dstate.h"
#include "library/graphics/screen.h"
#include "platform/sys/codepage.h"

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
    int s = cap;
    while (s > minimum && s > size) s /= 2;
    if (2 * s <= cap && (single == 1 || size < limits.screenWidth)) {
        put(0, s < size ? 2 * s : s);
        return 1;
    }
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
        put(count - 2, 2 * last);
        --count;
    }
    return count;
}

int GetTextureSize(int size, int32_t* out, int single) {
    const Direct3DState& st = GetDirect3DState();
    const TextureCutLimits limits{st.minTextureSize, st.maxTextureSize, GetScreenState().width};
    return GetTextureSizeFor(size, single, limits, out, kMaxGraphPieces);
}

int PlanSurface3DGrid(int width, int height, int single, const TextureCutLimits& limits, bool squareOnly,
                      PiecePlan* out) {
    int32_t cols[kMaxGraphPieces], rows[kMaxGraphPieces];
    const int nc = GetTextureSizeFor(width, single, limits, cols, kMaxGraphPieces);
    const int nr = GetTextureSizeFor(height, single, limits, rows, kMaxGraphPieces);
    auto tooMany = [] {
        LogPrintf(SJ("エラー：画像の分割数が最大数の %d を超えました"), kMaxGraphPieces);
        return -1;
    };
    if (nc * nr > kMaxGraphPieces) return tooMany();
    int count = 0;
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
            const int extra = (across ? p.texWidth : p.texHeight) / side - 1;
            if (count + extra > kMaxGraphPieces) return tooMany();
            out[i].texWidth = out[i].texHeight = side;
            for (int k = 1; k <= extra; ++k)
                out[count++] = PiecePlan{p.x + (across ? k * side : 0), p.y + (across ? 0 : k * side), 0, 0, side, side};
        }
    }
    // Pieces hold only the graph's pixels; squares past the graph's edge hold none.
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        PiecePlan p = out[i];
        p.width = p.texWidth < width - p.x ? p.texWidth : width - p.x;
        p.height = p.texHeight < height - p.y ? p.texHeight : height - p.y;
        if (p.width > 0 && p.height > 0) out[kept++] = p;
    }
    return kept;
}
