// ConvertPixelFormatBlt on a 640 x 480 picture, X8R8G8B8 to 5:6:5 and back, beside SDL2's
// SDL_ConvertPixels of the same pixels; also the general per-pixel path for scale.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "library/graphics/pixelconvert.h"

namespace {

// 307,200 pixels per picture.
constexpr int kW = 640, kH = 480;

// One random picture in each format, built once through Pics() and read by every benchmark.
struct Pictures {
    std::vector<uint32_t> xrgb;
    std::vector<uint16_t> rgb565;
    Pictures() : xrgb(kW * kH), rgb565(kW * kH) {
        // A fixed seed, so every run converts the same pixels.
        std::mt19937 rng(1);
        // The top byte is forced to 0xFF so the unused X byte is the same everywhere, while the
        // colour bits stay random.
        for (auto& p : xrgb)
            p = rng() | 0xFF000000u;
        // The cast keeps the low 16 bits of each 32-bit draw as one 5:6:5 pixel.
        for (auto& p : rgb565)
            p = static_cast<uint16_t>(rng());
    }
};

Pictures& Pics() {
    // A function-local static: built on the first call and kept for the whole process.
    static Pictures p;
    return p;
}

// The whole picture is converted.
const ImageRect kRect{0, 0, kW, kH};

void Blt32To565(benchmark::State& state) {
    std::vector<uint16_t> out(kW * kH);
    // Going by the buffers and pitches, the first argument 1 pairs with 4-byte pixels and 0 with
    // 2-byte pixels.
    const ColorData* src = GetStandardColorData(1, 0, 0);
    const ColorData* dst = GetStandardColorData(0, 0, 0);
    for (auto _ : state) {
        // Pitches are in bytes: kW * 2 = 1280 for the 5:6:5 rows and kW * 4 = 2560 for the 32-bit
        // rows.
        ConvertPixelFormatBlt(out.data(), kW * 2, dst, Pics().xrgb.data(), kW * 4, src, nullptr, 0, nullptr,
                              0, 0, &kRect, 0, 0, 0, 0, 0, 0, 0);
        benchmark::DoNotOptimize(out.data());
    }
    // Items are pixels: 307,200 per iteration.
    state.SetItemsProcessed(state.iterations() * kW * kH);
}

void Sdl32To565(benchmark::State& state) {
    std::vector<uint16_t> out(kW * kH);
    for (auto _ : state) {
        // The same width, height and pitches as the blit, so both sides do the same work.
        SDL_ConvertPixels(kW, kH, SDL_PIXELFORMAT_XRGB8888, Pics().xrgb.data(), kW * 4,
                          SDL_PIXELFORMAT_RGB565, out.data(), kW * 2);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
}

// The reverse direction reads the random 5:6:5 picture, not the output of Blt32To565.
void Blt565To32(benchmark::State& state) {
    std::vector<uint32_t> out(kW * kH);
    const ColorData* src = GetStandardColorData(0, 0, 0);
    const ColorData* dst = GetStandardColorData(1, 0, 0);
    for (auto _ : state) {
        ConvertPixelFormatBlt(out.data(), kW * 4, dst, Pics().rgb565.data(), kW * 2, src, nullptr, 0, nullptr,
                              0, 0, &kRect, 0, 0, 0, 0, 0, 0, 0);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
}

void Sdl565To32(benchmark::State& state) {
    std::vector<uint32_t> out(kW * kH);
    for (auto _ : state) {
        SDL_ConvertPixels(kW, kH, SDL_PIXELFORMAT_RGB565, Pics().rgb565.data(), kW * 2,
                          SDL_PIXELFORMAT_XRGB8888, out.data(), kW * 4);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
}

// Both directions in one pass: there and back.
void BltRoundTrip(benchmark::State& state) {
    // mid holds the 5:6:5 result that the second conversion turns back into 32 bits.
    std::vector<uint16_t> mid(kW * kH);
    std::vector<uint32_t> back(kW * kH);
    const ColorData* c32 = GetStandardColorData(1, 0, 0);
    const ColorData* c16 = GetStandardColorData(0, 0, 0);
    for (auto _ : state) {
        ConvertPixelFormatBlt(mid.data(), kW * 2, c16, Pics().xrgb.data(), kW * 4, c32, nullptr, 0, nullptr,
                              0, 0, &kRect, 0, 0, 0, 0, 0, 0, 0);
        ConvertPixelFormatBlt(back.data(), kW * 4, c32, mid.data(), kW * 2, c16, nullptr, 0, nullptr, 0, 0,
                              &kRect, 0, 0, 0, 0, 0, 0, 0);
        benchmark::DoNotOptimize(back.data());
    }
    // Each pixel is converted twice per iteration, 614,400 items in all.
    state.SetItemsProcessed(state.iterations() * kW * kH * 2);
}

void SdlRoundTrip(benchmark::State& state) {
    std::vector<uint16_t> mid(kW * kH);
    std::vector<uint32_t> back(kW * kH);
    for (auto _ : state) {
        SDL_ConvertPixels(kW, kH, SDL_PIXELFORMAT_XRGB8888, Pics().xrgb.data(), kW * 4,
                          SDL_PIXELFORMAT_RGB565, mid.data(), kW * 2);
        SDL_ConvertPixels(kW, kH, SDL_PIXELFORMAT_RGB565, mid.data(), kW * 2, SDL_PIXELFORMAT_XRGB8888,
                          back.data(), kW * 4);
        benchmark::DoNotOptimize(back.data());
    }
    state.SetItemsProcessed(state.iterations() * kW * kH * 2);
}

// The same arguments as Blt32To565 but through ConvertPixelFormatBltGeneral; comparing the two
// shows what the general per-pixel path costs.
void GeneralPath32To565(benchmark::State& state) {
    std::vector<uint16_t> out(kW * kH);
    const ColorData* src = GetStandardColorData(1, 0, 0);
    const ColorData* dst = GetStandardColorData(0, 0, 0);
    for (auto _ : state) {
        ConvertPixelFormatBltGeneral(out.data(), kW * 2, dst, Pics().xrgb.data(), kW * 4, src, nullptr, 0,
                                     nullptr, 0, 0, &kRect, 0, 0, 0, 0, 0, 0, 0);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
}

// Registered with default settings: the library picks the iteration counts, and the time unit is
// nanoseconds.
BENCHMARK(Blt32To565);
BENCHMARK(Sdl32To565);
BENCHMARK(Blt565To32);
BENCHMARK(Sdl565To32);
BENCHMARK(BltRoundTrip);
BENCHMARK(SdlRoundTrip);
BENCHMARK(GeneralPath32To565);

} // namespace
