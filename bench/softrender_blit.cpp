// Software renderer speed beside its anchors in the same run: an alpha sprite onto a 640 x 480
// image (DrawMemImg stored, alpha-blended and added, SDL_BlitSurface blending, pixman OVER), a
// full-screen store (DrawMemImg, memcpy) and an alpha fill (FillRectMemImg, SDL's blended fill). Items are pixels.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "bench/softrender_bench.h"
#include "library/graphics/colordata.h"
#include "library/softrender/softrender.h"

namespace {

using namespace softbench;
constexpr int kSprite = 64;

// A ball with a soft rim: transparent corners, an opaque middle and translucent edge pixels.
uint32_t SpritePixel(int x, int y) {
    // The centre of a 64-pixel row lies between pixels 31 and 32.
    const double dx = x - 31.5, dy = y - 31.5, r = std::sqrt(dx * dx + dy * dy);
    // Alpha is full up to radius 28 and zero from radius 31 on. Between them it falls linearly: at
    // r = 29.5, a = 0.5 and the alpha is 127.
    const double a = std::fmin(1.0, std::fmax(0.0, (31.0 - r) / 3.0));
    const uint32_t alpha = uint32_t(a * 255.0);
    // Each channel stays within a byte: x * 4 and y * 4 reach 252 at 63, and (x + y) * 2 reaches
    // 252 at 126.
    const uint32_t rgb = uint32_t((x * 4) << 16 | (y * 4) << 8 | ((x + y) * 2));
    return alpha << 24 | rgb;
}

// Sprite positions spread over the screen, partly over each other.
const int kSpots = 64;
// Each position keeps the whole 64-pixel sprite on screen: x runs over 0..575 and y over 0..415.
// For example, i = 1 gives (97, 61) and i = 10 gives (970 % 576, 610 % 416) = (394, 194).
int SpotX(int i) { return (i * 97) % (kW - kSprite); }
int SpotY(int i) { return (i * 61) % (kH - kSprite); }

// The sprite through its run table in a blend mode at parameter p.
void DrawSprites(benchmark::State& state, uint32_t mode, int p) {
    ResetState();
    GetDrawState().blendMode = mode;
    GetDrawState().blendParam = p;
    // The destination has no alpha channel. The sprite has one, and it also has the run and alpha
    // buffers that the run table needs.
    Mem dst(kW, kH, 0, false), spr(kSprite, kSprite, 1, true);
    for (int y = 0; y < kSprite; ++y)
        for (int x = 0; x < kSprite; ++x) spr.Row(y)[x] = SpritePixel(x, y);
    // The table is built from the finished pixels, so it must come after the fill loop. Only then
    // is it marked valid.
    BuildRowRunTable(&spr.m);
    spr.m.runTableValid = 1;
    int i = 0;
    for (auto _ : state) {
        DrawMemImg(&dst.m, &spr.m, SpotX(i), SpotY(i), 1, nullptr);
        // The index cycles over the 64 spots, so long runs repeat the same sequence of overlapping
        // positions.
        i = (i + 1) % kSpots;
        // Without this, the writes into the destination could be treated as dead and dropped from
        // the timed loop.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSprite * kSprite);
}
void BM_Sprite_DrawMemImg(benchmark::State& state) { DrawSprites(state, kBlendNone, 0); }
BENCHMARK(BM_Sprite_DrawMemImg);
// Alpha-blended (1) and added (2) at parameter 200.
void BM_Sprite_DrawMemImgBlend(benchmark::State& state) { DrawSprites(state, uint32_t(state.range(0)), 200); }
BENCHMARK(BM_Sprite_DrawMemImgBlend)->Arg(kBlendAlpha)->Arg(kBlendAdd);

// The same sprite on a 16-bit screen: 5:6:5 colour with its alpha byte, 4 bytes a pixel.
void BM_Sprite16_DrawMemImg(benchmark::State& state) {
    ResetState();
    MEMIMG dst{}, spr{};
    CreateMemImg(&dst, kW, kH, -1, 0, 0, 0, 0, 0);
    CreateMemImg(&spr, kSprite, kSprite, -1, 0, 0, 0, 1, 1);
    for (int y = 0; y < kSprite; ++y)
        for (int x = 0; x < kSprite; ++x) {
            const uint32_t p = SpritePixel(x, y);
            // Packs the top 5, 6 and 5 bits of red, green and blue into 5:6:5. For example, red
            // 0xF8 sits in bits 16..23, and shifting right by 8 and masking with 0xF800 puts its
            // five bits at 11..15.
            const uint32_t c = ((p >> 8) & 0xF800) | ((p >> 5) & 0x7E0) | ((p >> 3) & 0x1F);
            // The 8-bit alpha goes into bits 16..23, above the 16-bit colour.
            const uint32_t v = c | (p >> 24) << 16;
            std::memcpy(spr.pixels + y * spr.pitch + x * 4, &v, 4);
        }
    BuildRowRunTable(&spr);
    spr.runTableValid = 1;
    int i = 0;
    for (auto _ : state) {
        DrawMemImg(&dst, &spr, SpotX(i), SpotY(i), 1, nullptr);
        i = (i + 1) % kSpots;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSprite * kSprite);
    // These images are not wrapped in Mem, so they are released here by hand.
    ReleaseMemImg(&spr);
    ReleaseMemImg(&dst);
}
BENCHMARK(BM_Sprite16_DrawMemImg);

void BM_Sprite_SDLBlitBlend(benchmark::State& state) {
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_XRGB8888);
    SDL_Surface* spr = SDL_CreateRGBSurfaceWithFormat(0, kSprite, kSprite, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < kSprite; ++y)
        for (int x = 0; x < kSprite; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(spr->pixels) + y * spr->pitch)[x] = SpritePixel(x, y);
    // The destination is XRGB and the sprite ARGB. This mode makes the blit mix by the sprite's
    // alpha instead of copying over it.
    SDL_SetSurfaceBlendMode(spr, SDL_BLENDMODE_BLEND);
    int i = 0;
    for (auto _ : state) {
        SDL_Rect r{SpotX(i), SpotY(i), kSprite, kSprite};
        SDL_BlitSurface(spr, nullptr, dst, &r);
        i = (i + 1) % kSpots;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSprite * kSprite);
    SDL_FreeSurface(spr);
    SDL_FreeSurface(dst);
}
BENCHMARK(BM_Sprite_SDLBlitBlend);

void BM_Sprite_PixmanOver(benchmark::State& state) {
    std::vector<uint32_t> dstBits(size_t(kW) * kH), sprBits(size_t(kSprite) * kSprite);
    for (int y = 0; y < kSprite; ++y)
        for (int x = 0; x < kSprite; ++x) sprBits[size_t(y) * kSprite + x] = Premultiplied(SpritePixel(x, y));
    // The images borrow the vectors' storage with a stride of 4 bytes a pixel. The vectors are
    // declared first, so they are destroyed after the images are unreferenced.
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, dstBits.data(), kW * 4);
    pixman_image_t* spr = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSprite, kSprite, sprBits.data(), kSprite * 4);
    int i = 0;
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, spr, nullptr, dst, 0, 0, 0, 0, SpotX(i), SpotY(i), kSprite, kSprite);
        i = (i + 1) % kSpots;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSprite * kSprite);
    pixman_image_unref(spr);
    pixman_image_unref(dst);
}
BENCHMARK(BM_Sprite_PixmanOver);

void BM_FullScreen_DrawMemImgStore(benchmark::State& state) {
    ResetState();
    Mem dst(kW, kH, 0, false), src(kW, kH, 0, false);
    // Fills every row, including any padding up to the pitch.
    std::memset(src.m.pixels, 0x5A, size_t(src.m.pitch) * kH);
    for (auto _ : state) {
        DrawMemImg(&dst.m, &src.m, 0, 0, 0, nullptr);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_FullScreen_DrawMemImgStore);

void BM_FullScreen_Memcpy(benchmark::State& state) {
    // Copies the same 640 x 480 x 4 bytes as the store, as a bound for it.
    std::vector<uint32_t> a(size_t(kW) * kH, 0x5A5A5A5A), b(size_t(kW) * kH);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_FullScreen_Memcpy);

void BM_AlphaFill_FillRectMemImg(benchmark::State& state) {
    ResetState();
    Mem dst(kW, kH, 0, false);
    GetDrawState().blendMode = kBlendAlpha;
    // The fill colour carries no alpha of its own, so the blend takes its weight from parameter
    // 128.
    GetDrawState().blendParam = 128;
    for (auto _ : state) {
        FillRectMemImg(&dst.m, nullptr, 0x00336699);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
    // The draw state is shared, so the alpha mode is reset here. Otherwise it would carry over
    // into later benchmarks in the run.
    ResetState();
}
BENCHMARK(BM_AlphaFill_FillRectMemImg);

// SDL's blended rectangle fill, reached through its software renderer on the surface.
void BM_AlphaFill_SDLBlendFill(benchmark::State& state) {
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_XRGB8888);
    // This renderer draws straight into the surface's pixels.
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(dst);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, 0x33, 0x66, 0x99, 128);
    for (auto _ : state) {
        SDL_RenderFillRect(r, nullptr);
        // Makes the batched fill run inside the timed iteration instead of being deferred.
        SDL_RenderFlush(r);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(dst);
}
BENCHMARK(BM_AlphaFill_SDLBlendFill);

}  // namespace
