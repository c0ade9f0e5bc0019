// What the software renderer benchmarks share: a 640 x 480 screen, the draw state reset onto it,
// 32-bit memory images and pixman's premultiplied colour.
#pragma once

#include <cstdint>
#include <cstring>

#include "library/graphics/drawstate.h"
#include "library/graphics/memimg.h"
#include "library/softrender/blendtables.h"

namespace softbench {

constexpr int kW = 640, kH = 480;

// Store mode, no brightness, the whole screen as the draw area, the tables built.
inline void ResetState() {
    DrawState& s = GetDrawState();
    s.drawArea[0] = 0, s.drawArea[1] = 0, s.drawArea[2] = kW, s.drawArea[3] = kH;
    s.blendMode = kBlendNone;
    s.blendParam = 0;
    SetDrawBrightnessRgb(s, kNoBrightness);
    BuildBlendTables();
}

// A 32-bit memory image, with an alpha channel or without, and its run and alpha buffers or not.
struct Mem {
    MEMIMG m{};
    Mem(int w, int h, int alpha, bool buffers = false) { CreateMemImg(&m, w, h, -1, 0, 1, 0, alpha, buffers ? 1 : 0); }
    ~Mem() { ReleaseMemImg(&m); }
    Mem(const Mem&) = delete;
    Mem& operator=(const Mem&) = delete;
    uint32_t* Row(int y) { return reinterpret_cast<uint32_t*>(m.pixels + y * m.pitch); }
    void Set(int x, int y, uint32_t v) { std::memcpy(m.pixels + y * m.pitch + x * 4, &v, 4); }
};

// pixman composites premultiplied colour.
inline uint32_t Premultiplied(uint32_t p) {
    const uint32_t a = p >> 24;
    auto ch = [&](int s) { return (((p >> s) & 255) * a / 255) << s; };
    return a << 24 | ch(16) | ch(8) | ch(0);
}

}  // namespace softbench
