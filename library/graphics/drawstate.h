// The draw state every draw reads (target, area, blend, brightness, blend graph, ...) and the screen
// and software-draw-frame values that the software renderer reads, with the shared rectangle clip.
#pragma once

#include <cstdint>

struct MEMIMG;

// Blend modes of DrawState::blendMode. kBlendInternal is set by the draw dispatch and draws nothing
// in the software renderer.
constexpr uint32_t kBlendNone = 0;
constexpr uint32_t kBlendAlpha = 1;
constexpr uint32_t kBlendAdd = 2;
constexpr uint32_t kBlendSub = 3;
constexpr uint32_t kBlendMul = 4;
constexpr uint32_t kBlendInternal = 5;

// Draw targets.
constexpr int32_t kDrawTargetBack = -2;
constexpr int32_t kDrawTargetFront = -4;

// 0xFFFFFF: no brightness.
constexpr uint32_t kNoBrightness = 0xFFFFFF;

// The one global set of draw settings. Zeroed by graph management start-up, then given defaults.
struct DrawState {
    int32_t drawTarget;          // kDrawTargetBack, kDrawTargetFront or a graph handle
    int32_t clientRect[4];       // window client rectangle while drawing to the front in a window
    int32_t drawArea[4];         // x1, y1, x2, y2; x2 and y2 exclusive; always inside the target
    float drawAreaF[4];          // float copies of drawArea
    int32_t requestedDrawArea[4];
    int32_t drawAreaEmpty;       // 1: every draw does nothing
    int32_t targetSize[2];       // width, height of the draw target
    int32_t drawMode;            // sampling: 0 nearest, 1 linear
    uint32_t blendMode;          // kBlendNone..kBlendMul, kBlendInternal; others draw nothing
    int32_t blendParam;          // 0..255 (clamped by the setter)
    int32_t blendGraph;          // graph handle or -1
    int32_t blendGraphParam[2];  // threshold a, ramp b, each 0..255
    // Brightness blue, green, red at increasing addresses: read little-endian and masked to 24 bits
    // it is 0xRRGGBB.
    uint8_t brightness[4];
    int32_t useGraph3D;
    int32_t createDrawValid;
    int32_t newGraphDepth;
    int32_t newGraphSystemMem;
    int32_t alphaTestDefault;
    int32_t drawDisabled;
    int32_t setting3D[4];
    float setting3DF;
    float worldMatrix[16];
    float viewMatrix[16];
    float projectionMatrix[16];
    float viewportMatrix[16];
    float productMatrix[16];
    float viewRotationT[9];
};

// The brightness as 0xRRGGBB.
inline uint32_t DrawBrightnessRgb(const DrawState& s) {
    return uint32_t(s.brightness[0]) | uint32_t(s.brightness[1]) << 8 | uint32_t(s.brightness[2]) << 16;
}
inline void SetDrawBrightnessRgb(DrawState& s, uint32_t rgb) {
    s.brightness[0] = uint8_t(rgb);
    s.brightness[1] = uint8_t(rgb >> 8);
    s.brightness[2] = uint8_t(rgb >> 16);
    s.brightness[3] = 0;
}

// Screen and software-draw-frame values read by the software graph and shape draws.
struct ScreenFrameState {
    int32_t softwareRendering;  // 1: the library renders without DirectDraw
    void* directDraw;           // the DirectDraw object, null when none
    int32_t frontOutput;        // with a depth other than 8: draws go straight into drawTargetImage
    int32_t screenDepth;        // bits
    int32_t screenStarted;      // 1 once the screen mode has been applied
    int32_t maskDrawing;        // 1 while drawing goes to the mask screen
    int32_t mmxFlag;            // 1 when the processor has the packed-byte instructions
    MEMIMG* drawTargetImage;    // the draw target's memory image
    MEMIMG* softDrawImage;      // set by BeginSoftwareDraw: the image to draw into
    MEMIMG* softSourceImage;    // set by BeginSoftwareDraw: the source piece's image
};

// The process-wide instances. The MMX flag is 1 on every machine so every machine gives the same
// pixels.
inline DrawState& GetDrawState() {
    static DrawState state = [] {
        DrawState s{};
        s.drawTarget = kDrawTargetFront;
        s.drawArea[2] = 640;
        s.drawArea[3] = 480;
        s.targetSize[0] = 640;
        s.targetSize[1] = 480;
        s.blendGraph = -1;
        SetDrawBrightnessRgb(s, kNoBrightness);
        s.useGraph3D = 1;
        s.alphaTestDefault = 1;
        return s;
    }();
    return state;
}
inline ScreenFrameState& GetScreenFrameState() {
    static ScreenFrameState state = [] {
        ScreenFrameState s{};
        s.mmxFlag = 1;
        return s;
    }();
    return state;
}

// Direct software mode: draws go straight into the target's memory image, with no frame.
inline bool IsDirectSoftwareMode(const ScreenFrameState& f) { return f.frontOutput == 1 && f.screenDepth != 8; }

// Clips a by b in place: a reversed a collapses (x2 = x1, y2 = y1; no swap), then every coordinate is
// clamped into b. A rectangle wholly outside b comes out with zero width or height. Returns 0.
inline int ClipRectUnlocked(int32_t* a, const int32_t* b) {
    auto clamp = [](int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); };
    if (a[2] < a[0]) a[2] = a[0];
    if (a[3] < a[1]) a[3] = a[1];
    a[3] = clamp(a[3], b[1], b[3]);
    a[1] = clamp(a[1], b[1], b[3]);
    a[2] = clamp(a[2], b[0], b[2]);
    a[0] = clamp(a[0], b[0], b[2]);
    return 0;
}
