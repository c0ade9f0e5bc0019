// A 40-character line of text (Latin, kana and kanji) drawn with the game's fonts through the public
// string draw on the three screen paths with a warm glyph cache: DirectDraw and software rendering
// (memory fonts, cells written into the target's pixels) and Direct3D (texture fonts, one textured
// quad a character, two when edged); the same line written straight into a memory image; and the
// line measured after the cache was emptied, which renders all of its characters again (the cost
// of cache misses: into the memory cache, or into the cache texture as well on Direct3D).
#include "library/core/api.h"
#include "library/graphics/api.h"
#include "library/graphics/d3dstate.h"
#include "library/graphics/font.h"
#include "library/graphics/memimg.h"
#include "library/graphics/screen.h"
#include "library_scene.h"
#include "platform/d3d/d3d.h"
#include <benchmark/benchmark.h>

namespace {

// 40 characters: 24 one-byte, 8 kana and 8 kanji.
const char* const kLine = "SCORE 0012345600 HI 99 "
                          "\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x83\x41\x83\x43\x83\x45\x83\x47"
                          "\x93\xFA\x96\x7B\x8C\xEA\x95\xB6\x8E\x9A\x89\xE6\x96\xCA\x95\x5C"
                          "!";

// The screen paths: the display with the 3D device refused, the 3D device, software rendering.
enum Path { kDirectDraw = 0, kDirect3D = 1, kSoftware = 2 };

// Batches the current 3D device has drawn so far (0 without one).
uint32_t DeviceDraws() {
    const Device3DRecord* rec = GetDevice3D(GetDirect3DState().currentDevice);
    return rec && rec->device ? rec->device->Stats().glDraws : 0;
}

// Refuses the 3D device for the DirectDraw path while the library lives.
struct DevicePolicy {
    explicit DevicePolicy(int path) {
        d3d::SetFailure(path == kDirectDraw ? d3d::FailPoint::Interface : d3d::FailPoint::None);
    }
    ~DevicePolicy() { d3d::SetFailure(d3d::FailPoint::None); }
};

class Scene {
  public:
    explicit Scene(int path) : policy_(path), library_("bench_text_", path == kSoftware) {
        ok_ = library_.ok();
        plain_ = CreateFontToHandle(nullptr, 18, 9, 0, -1, -1, 0, -1, -1);
        edged_ = CreateFontToHandle(nullptr, 24, 9, 1, -1, -1, 0, -1, -1);
        ok_ = ok_ && plain_ != -1 && edged_ != -1;
        // Each path draws with the fonts it is meant to measure.
        ok_ = ok_ && GetFontRecord(plain_)->textureCache == (path == kDirect3D ? 1 : 0);
    }
    bool ok() const { return ok_; }
    int font(int edged) const { return edged ? edged_ : plain_; }

  private:
    DevicePolicy policy_;
    LibraryScene library_;
    bool ok_ = false;
    int plain_ = -1, edged_ = -1;
};

// Args: path (0 DirectDraw, 1 Direct3D, 2 software), edged (0/1).
void BM_DrawLineWarm(benchmark::State& state) {
    Scene scene(int(state.range(0)));
    if (!scene.ok()) return state.SkipWithError("no screen or not the path's fonts");
    const int font = scene.font(int(state.range(1)));
    const uint32_t white = GetColorCode(255, 255, 255), red = GetColorCode(255, 0, 0);
    DrawStringWithFontHandle(0, 100, kLine, white, font, red, 0);
    const uint32_t drawsBefore = DeviceDraws();
    // Ten lines a frame, as a screen of text has; on Direct3D the frame ends with the device's work
    // done and the screen's pixels back in memory (one read-back shared by the ten lines), so that
    // no GL work is left for the next iteration.
    constexpr int kLines = 10;
    for (auto _ : state) {
        for (int i = 0; i < kLines; ++i)
            benchmark::DoNotOptimize(DrawStringWithFontHandle(0, 20 + 40 * i, kLine, white, font, red, 0));
        if (state.range(0) == kDirect3D) FlushVertices3D();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    // How many batches the device handed to OpenGL for one line.
    if (state.range(0) == kDirect3D)
        state.counters["gl_draws"] = double(DeviceDraws() - drawsBefore) / double(state.iterations() * kLines);
}

// The line drawn with every character missing, the cache emptied before each drawing: against the
// warm figure this is the cost of the misses, uploads into the cache texture included on Direct3D.
void BM_DrawLineCold(benchmark::State& state) {
    Scene scene(int(state.range(0)));
    if (!scene.ok()) return state.SkipWithError("no screen or not the path's fonts");
    const int font = scene.font(int(state.range(1)));
    const uint32_t white = GetColorCode(255, 255, 255), red = GetColorCode(255, 0, 0);
    for (auto _ : state) {
        ClearFontCache(font);
        benchmark::DoNotOptimize(DrawStringWithFontHandle(0, 100, kLine, white, font, red, 0));
    }
}

// The renderer alone writing into a 32-bit memory image.
void BM_RenderLineToMemImg(benchmark::State& state) {
    Scene scene(kSoftware);
    if (!scene.ok()) return state.SkipWithError("no screen");
    const int font = scene.font(int(state.range(0)));
    MEMIMG img{};
    CreateMemImg(&img, 640, 40, -1, 0, kMemImgKind32, 0, 0, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(RenderStringWithTextCache(1, 0, 4, 0, 1.0, 1.0, kLine, 0xFFFFFF, &img,
                                                           nullptr, 1, font, 0xFF0000, -1, 0, nullptr));
    ReleaseMemImg(&img);
}

// Every character missing: the cache emptied before each measure of the line (39 characters are
// rendered; the space is an advance only but is rendered too). Args: path (1 Direct3D: texture
// fonts, each cell copied into the cache texture; 2 software: memory fonts), edged (0/1).
void BM_MeasureLineCold(benchmark::State& state) {
    Scene scene(int(state.range(0)));
    if (!scene.ok()) return state.SkipWithError("no screen or not the path's fonts");
    const int font = scene.font(int(state.range(1)));
    for (auto _ : state) {
        ClearFontCache(font);
        benchmark::DoNotOptimize(RenderStringWithTextCache(0, 0, 0, 0, 1.0, 1.0, kLine, 0, nullptr, nullptr,
                                                           1, font, 0, -1, 0, nullptr));
    }
    state.counters["glyphs"] =
        benchmark::Counter(40.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_MeasureLineWarm(benchmark::State& state) {
    Scene scene(kSoftware);
    if (!scene.ok()) return state.SkipWithError("no screen");
    const int font = scene.font(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(RenderStringWithTextCache(0, 0, 0, 0, 1.0, 1.0, kLine, 0, nullptr, nullptr,
                                                           1, font, 0, -1, 0, nullptr));
}

// The DirectDraw figures are those of memory fonts drawn inside a software draw frame.
// Software rendering, once the library fell back to it, stays for the rest of the process: the
// scenes on the display paths are registered first.
BENCHMARK(BM_DrawLineWarm)
    ->ArgNames({"path", "edged"})
    ->Args({kDirectDraw, 0})
    ->Args({kDirectDraw, 1})
    ->Args({kDirect3D, 0})
    ->Args({kDirect3D, 1});
BENCHMARK(BM_DrawLineCold)->ArgNames({"path", "edged"})->Args({kDirect3D, 0})->Args({kDirect3D, 1});
BENCHMARK(BM_MeasureLineCold)->ArgNames({"path", "edged"})->Args({kDirect3D, 0})->Args({kDirect3D, 1});
BENCHMARK(BM_DrawLineWarm)->ArgNames({"path", "edged"})->Args({kSoftware, 0})->Args({kSoftware, 1});
BENCHMARK(BM_DrawLineCold)->ArgNames({"path", "edged"})->Args({kSoftware, 0})->Args({kSoftware, 1});
BENCHMARK(BM_MeasureLineCold)->ArgNames({"path", "edged"})->Args({kSoftware, 0})->Args({kSoftware, 1});
BENCHMARK(BM_RenderLineToMemImg)->Arg(0)->Arg(1)->ArgName("edged");
BENCHMARK(BM_MeasureLineWarm)->Arg(0)->Arg(1)->ArgName("edged");

} // namespace
