// The software renderer's lookup tables: built once into static storage and never freed.
#include "library/softrender/blendtables.h"

namespace {

BlendTables g_tables;
uint8_t g_blendGraphMap[256];

void Build(BlendTables& t) {
    // Built in the order mix, scale, 6-bit mix; divisions round toward zero as C's do.
    for (int p = 0; p < 256; ++p)
        for (int d = -255; d <= 255; ++d) t.mix[p][256 + d] = p * d / 255;
    for (int p = 0; p < 256; ++p)
        for (int v = 0; v < 256; ++v) t.scale[p][v] = uint32_t(p * v / 255);
    for (int a = 0; a < 64; ++a)
        for (int x = 0; x < 64; ++x)
            for (int y = 0; y < 64; ++y) t.mix6[a][x][y] = uint8_t((a * x + (63 - a) * y) / 63);
}

}  // namespace

const BlendTables& GetBlendTables() {
    static const bool built = (Build(g_tables), true);
    (void)built;
    return g_tables;
}

void BuildBlendTables() { GetBlendTables(); }

const uint8_t* GetBlendGraphMap() { return g_blendGraphMap; }

int BuildBlendGraphMap(int a, int b) {
    a = a < 0 ? 0 : (a > 255 ? 255 : a);
    b = b < 0 ? 0 : (b > 255 ? 255 : b);
    const int d = b + 1;
    const int k = 256 - ((65536 / d + 256) * a) / 256;
    for (int i = 0; i < 256; ++i) {
        int v = i * 256 / d + k;
        g_blendGraphMap[i] = uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
    return 0;
}
