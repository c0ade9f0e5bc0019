// The lookup tables behind every software draw: scale (p x v / 255), signed mix (p x d / 255),
// the 6-bit alpha mix of 5:6:5 fields and the blend-graph weight map.
#pragma once

#include <cstdint>

// [p][v] = floor(p x v / 255), 256 rows of 256.
using BlendScaleRow = uint32_t[256];
// 256 rows of 512; entry 256 + d of row p = p x d / 255 rounded toward zero (d = -255..255);
// entry 0 of a row stays 0.
using BlendMixRow = int32_t[512];
// [a][x][y] = floor((a x x + (63 - a) x y) / 63), a, x, y in 0..63.
using AlphaMix6Plane = uint8_t[64][64];

struct BlendTables {
    BlendScaleRow scale[256];
    BlendMixRow mix[256];
    AlphaMix6Plane mix6[64];
};

// Builds the three fixed tables once (idempotent; graphics calls it at screen start-up, and the
// accessors below build on first use so no draw can see them empty).
void BuildBlendTables();
const BlendTables& GetBlendTables();

inline const uint32_t* BlendScaleTableRow(uint32_t p) { return GetBlendTables().scale[p & 255]; }
// The centre of row p: index with the signed difference c - d.
inline const int32_t* BlendMixTableCentre(uint32_t p) { return GetBlendTables().mix[p & 255] + 256; }
// The 4096-byte block of a = p / 4: index x * 64 + y.
inline const uint8_t* AlphaMix6Block(uint32_t p) { return &GetBlendTables().mix6[(p & 255) >> 2][0][0]; }

// The 256-byte weight map of the blend graph; zeros until first built.
const uint8_t* GetBlendGraphMap();
// Rebuilds the weight map from the blend graph's threshold a and ramp b (each clamped to 0..255).
// Returns 0.
int BuildBlendGraphMap(int a, int b);
