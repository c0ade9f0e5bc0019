// A 40-character line of text (Latin, kana and kanji) drawn with the game's fonts through the public
// string draw, on the display path and in software rendering mode, with a warm glyph cache; the
// same line written straight into a memory image; and the line measured after the cache was
// emptied, which renders all of its characters again (the cost of cache misses).
#include <benchmark/benchmark.h>
#include "library/core/api.h"
#include "library/graphics/api.h"
#include "library/graphics/font.h"
#include "library/graphics/memimg.h"
#include "library_scene.h"

namespace {

// 40 characters: 24 one-byte, 8 kana and 8 kanji.
const char* const kLine = "SCORE 0012345600 HI 99 "
                          "\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x83\x41\x83\x43\x83\x45\x83\x47"
                          "\x93\xFA\x96\x7B\x8C\xEA\x95\xB6\x8E\x9A\x89\xE6\x96\xCA\x95\x5C"
                          "!";

class Scene {
  public:
    explicit Scene(bool software) : library_("bench_text_", software) {
        ok_ = library_.ok();
        plain_ = CreateFontToHandle(nullptr, 18, 9, 0, -1, -1, 0, -1, -1);
        edged_ = CreateFontToHandle(nullptr, 24, 9, 1, -1, -1, 0, -1, -1);
        ok_ = ok_ && plain_ != -1 && edged_ != -1;
    }
    bool ok() const { return ok_; }
    int font(int edged) const { return edged ? edged_ : plain_; }

  private:
    LibraryScene library_;
    bool ok_ = false;
    int plain_ = -1, edged_ = -1;
};

// Args: software (0/1), edged (0/1).
void BM_DrawLineWarm(benchmark::State& state) {
    Scene scene(state.range(0) != 0);
    if (!scene.ok()) return state.SkipWithError("no screen");
    const int font = scene.font(int(state.range(1)));
    const uint32_t white = GetColorCode(255, 255, 255), red = GetColorCode(255, 0, 0);
    DrawStringWithFontHandle(0, 100, kLine, white, font, red, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(DrawStringWithFontHandle(0, 100, kLine, white, font, red, 0));
}
BENCHMARK(BM_DrawLineWarm)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"software", "edged"});

// The renderer alone writing into a 32-bit memory image.
void BM_RenderLineToMemImg(benchmark::State& state) {
    Scene scene(true);
    if (!scene.ok()) return state.SkipWithError("no screen");
    const int font = scene.font(int(state.range(0)));
    MEMIMG img{};
    CreateMemImg(&img, 640, 40, -1, 0, kMemImgKind32, 0, 0, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(RenderStringWithTextCache(1, 0, 4, 0, 1.0, 1.0, kLine, 0xFFFFFF, &img,
                                                           nullptr, 1, font, 0xFF0000, -1, 0, nullptr));
    ReleaseMemImg(&img);
}
BENCHMARK(BM_RenderLineToMemImg)->Arg(0)->Arg(1)->ArgName("edged");

// Every character missing: the cache emptied before each measure of the line (39 characters are
// rendered; the space is an advance only but is rendered too).
void BM_MeasureLineCold(benchmark::State& state) {
    Scene scene(true);
    if (!scene.ok()) return state.SkipWithError("no screen");
    const int font = scene.font(int(state.range(0)));
    for (auto _ : state) {
        ClearFontCache(font);
        benchmark::DoNotOptimize(RenderStringWithTextCache(0, 0, 0, 0, 1.0, 1.0, kLine, 0, nullptr, nullptr,
                                                           1, font, 0, -1, 0, nullptr));
    }
    state.counters["glyphs"] =
        benchmark::Counter(40.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MeasureLineCold)->Arg(0)->Arg(1)->ArgName("edged");

void BM_MeasureLineWarm(benchmark::State& state) {
    Scene scene(true);
    if (!scene.ok()) return state.SkipWithError("no screen");
    const int font = scene.font(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(RenderStringWithTextCache(0, 0, 0, 0, 1.0, 1.0, kLine, 0, nullptr, nullptr,
                                                           1, font, 0, -1, 0, nullptr));
}
BENCHMARK(BM_MeasureLineWarm)->Arg(0)->Arg(1)->ArgName("edged");

} // namespace
