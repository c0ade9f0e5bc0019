// A slow reference model of the software renderer written channel by channel from the pixel rules,
// and small memory-image fixtures, for differential tests against the production loops.
#pragma once

#include <cstdint>
#include <vector>

#include "library/graphics/colordata.h"
#include "library/graphics/drawstate.h"
#include "library/graphics/memimg.h"
#include "library/softrender/seam.h"
#include "library/softrender/softrender.h"

// Saves the draw state, the frame values and the seam, and puts them back at the end of a test.
// The draw area starts as 0..640 x 0..480, with no brightness and the store mode.
struct StateGuard {
    DrawState saved = GetDrawState();
    ScreenFrameState savedFrame = GetScreenFrameState();
    SoftwareDrawSeam savedSeam = GetSoftwareDrawSeam();
    StateGuard();
    ~StateGuard();
};
void SetArea(int x1, int y1, int x2, int y2);

// A memory image over its own buffer (with a padded pitch), palette and run table.
struct TestImage {
    MEMIMG m{};
    ColorData cd{};
    std::vector<uint8_t> buf;
    std::vector<uint8_t> runs;

    TestImage(int kind, int usePalette, int useAlpha, int w, int h, int padBytes = 4);
    TestImage(const TestImage& o);
    TestImage& operator=(const TestImage&) = delete;
    int Bpp() const { return cd.pixelBytes; }
    uint32_t Get(int x, int y) const;
    void Set(int x, int y, uint32_t v);
    uint32_t PaletteEntry(int i) const;
    void SetPaletteEntry(int i, uint32_t v);
    // Builds the run table from the classification rules and sets runTableValid.
    void BuildRuns();
};

// The draw that the reference reproduces, read from the global draw state like the renderer.
void RefDrawMemImg(MEMIMG* dst, const MEMIMG* src, int x, int y, int transFlag, const MEMIMG* blend);
void RefDrawStretchMemImg(MEMIMG* dst, const MEMIMG* src, const int32_t* rect, int transFlag, const MEMIMG* blend);
void RefFillRectMemImg(MEMIMG* img, const int32_t* rect, uint32_t colour);

// Per-channel forms of the packed operations, for checking the mask formulas.
uint32_t RefPackedAdd32(uint32_t d, uint32_t s);
uint32_t RefPackedSub32(uint32_t d, uint32_t s);
uint32_t RefPackedAdd565(uint32_t d, uint32_t s);
uint32_t RefPackedSub565(uint32_t d, uint32_t s);
uint32_t RefPairAdd565(uint32_t d2, uint32_t s2);
uint32_t RefPairSub565(uint32_t d2, uint32_t s2);
