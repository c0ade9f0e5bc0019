// Rotated sprites and textured triangles beside their anchors in the same run: a frame of 2000
// rotated 16 x 16 alpha bullets onto a 640 x 480 image (DrawRotateMemImg, SDL's software renderer
// with SDL_RenderCopyEx, pixman OVER through a rotation transform), and a 256 x 256 texture drawn
// as two turned and scaled triangles (DrawQuadMemImg, pixman OVER through the same affine transform).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "bench/softrender_bench.h"
#include "library/softrender/quad.h"
#include "library/softrender/rotate.h"

namespace {

using namespace softbench;
constexpr int kBullet = 16, kBullets = 2000, kTex = 256;

// A round bullet: transparent corners, an opaque core and a translucent rim.
uint32_t BulletPixel(int x, int y) {
    // The pixel centres of a 16-wide grid run from 0 to 15, so 7.5 is the middle. Alpha is
    // clamp((7.5 - r) / 2, 0, 1) * 255. At r ≤ 5.5 it is 255; at r = 6.5 it is 127; at a corner
    // such as (0, 0), where r ≈ 10.6, it is 0.
    const double dx = x - 7.5, dy = y - 7.5, r = std::sqrt(dx * dx + dy * dy);
    const uint32_t a = uint32_t(std::fmin(1.0, std::fmax(0.0, (7.5 - r) / 2.0)) * 255.0);
    // Red falls from 255 to 135 across x and green rises from 0 to 180 down y, so each channel
    // stays within a byte. Blue is fixed.
    return a << 24 | uint32_t(255 - x * 8) << 16 | uint32_t(y * 12) << 8 | 0x40;
}
// The alpha byte is left zero; the pixman version ORs in 0xFF000000 to make the texture opaque.
uint32_t TexturePixel(int x, int y) { return uint32_t(x) << 16 | uint32_t(y) << 8 | uint32_t((x ^ y) & 255); }

// BulletX, BulletY and BulletAngle depend only on i, so all three bullet benchmarks draw the same
// scene. Multiplying by 97 and 61 before the modulo scatters the positions over the image.
int BulletX(int i) { return (i * 97) % kW; }
int BulletY(int i) { return (i * 61) % kH; }
// Radians, growing without bound: i = 1999 gives about 739.6.
float BulletAngle(int i) { return float(i) * 0.37f; }

void BM_Bullets_DrawRotateMemImg(benchmark::State& state) {
    ResetState();
    Mem dst(kW, kH, 0), spr(kBullet, kBullet, 1);
    for (int y = 0; y < kBullet; ++y)
        for (int x = 0; x < kBullet; ++x) spr.Set(x, y, BulletPixel(x, y));
    for (auto _ : state) {
        for (int i = 0; i < kBullets; ++i)
            DrawRotateMemImg(&dst.m, &spr.m, BulletX(i), BulletY(i), BulletAngle(i), 1.0f, 1, 0, nullptr);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBullets);
}
BENCHMARK(BM_Bullets_DrawRotateMemImg)->Unit(benchmark::kMillisecond);

void BM_Bullets_SDLRenderCopyEx(benchmark::State& state) {
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_XRGB8888);
    SDL_Surface* spr = SDL_CreateRGBSurfaceWithFormat(0, kBullet, kBullet, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < kBullet; ++y)
        for (int x = 0; x < kBullet; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(spr->pixels) + y * spr->pitch)[x] = BulletPixel(x, y);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(dst);
    SDL_Texture* tex = SDL_CreateTextureFromSurface(r, spr);
    // Blending makes the straight-alpha sprite cover the target the way OVER does in the pixman
    // run.
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    for (auto _ : state) {
        for (int i = 0; i < kBullets; ++i) {
            // The rectangle starts half a sprite before BulletX and BulletY, so those give the
            // bullet's centre. The null centre argument turns the sprite about that rectangle's
            // middle.
            const SDL_Rect rc{BulletX(i) - kBullet / 2, BulletY(i) - kBullet / 2, kBullet, kBullet};
            // SDL takes degrees: for i = 1, 0.37 rad * 180 / π ≈ 21.2°.
            SDL_RenderCopyEx(r, tex, nullptr, &rc, double(BulletAngle(i)) * 180.0 / M_PI, nullptr, SDL_FLIP_NONE);
        }
        // Drawing can be batched by the renderer, so this flush makes the work happen inside the
        // timed iteration.
        SDL_RenderFlush(r);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBullets);
    SDL_DestroyTexture(tex);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(spr);
    SDL_FreeSurface(dst);
}
BENCHMARK(BM_Bullets_SDLRenderCopyEx)->Unit(benchmark::kMillisecond);

void BM_Bullets_PixmanRotate(benchmark::State& state) {
    std::vector<uint32_t> dstBits(size_t(kW) * kH), sprBits(size_t(kBullet) * kBullet);
    for (int y = 0; y < kBullet; ++y)
        for (int x = 0; x < kBullet; ++x) sprBits[size_t(y) * kBullet + x] = Premultiplied(BulletPixel(x, y));
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, dstBits.data(), kW * 4);
    pixman_image_t* spr = pixman_image_create_bits(PIXMAN_a8r8g8b8, kBullet, kBullet, sprBits.data(), kBullet * 4);
    // Nearest sampling keeps pixman from paying for bilinear filtering.
    pixman_image_set_filter(spr, PIXMAN_FILTER_NEAREST, nullptr, 0);
    constexpr int kBox = 24;  // holds the bullet at any angle
    for (auto _ : state) {
        for (int i = 0; i < kBullets; ++i) {
            // Destination pixel of the box to source position: turned back about the two centres.
            const double c = std::cos(BulletAngle(i)), s = std::sin(BulletAngle(i)), h = kBox / 2.0, k = kBullet / 2.0;
            // pixman maps destination pixels to source positions. Here source = [c s; -s c] ·
            // (dest − h) + k, so the box centre (12, 12) lands on the sprite centre (8, 8).
            pixman_f_transform f = {{{c, s, k - c * h - s * h}, {-s, c, k + s * h - c * h}, {0, 0, 1}}};
            pixman_transform_t t;
            // pixman_transform_t holds fixed-point values, so the double matrix is converted on
            // every bullet.
            pixman_transform_from_pixman_f_transform(&t, &f);
            pixman_image_set_transform(spr, &t);
            // Box positions outside the 16 × 16 sprite sample as transparent under pixman's
            // default no-repeat, so OVER leaves those destination pixels unchanged.
            pixman_image_composite32(PIXMAN_OP_OVER, spr, nullptr, dst, 0, 0, 0, 0, BulletX(i) - kBox / 2,
                                     BulletY(i) - kBox / 2, kBox, kBox);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBullets);
    pixman_image_unref(spr);
    pixman_image_unref(dst);
}
BENCHMARK(BM_Bullets_PixmanRotate)->Unit(benchmark::kMillisecond);

// The texture turned by 0.5 and scaled by 1.4 about the screen's centre.
constexpr double kTexAngle = 0.5, kTexScale = 1.4;
// Places texture corner (u, v) on screen by centring it on the texture, scaling, turning and
// moving it to the screen centre. For (0, 0): ox = oy = −179.2, so x = kW/2 − 71.35 and y = kH/2 −
// 243.17 before rounding.
void TexCorner(int u, int v, int32_t* x, int32_t* y) {
    const double ox = (u - kTex / 2) * kTexScale, oy = (v - kTex / 2) * kTexScale;
    *x = int32_t(std::lround(kW / 2 + std::cos(kTexAngle) * ox - std::sin(kTexAngle) * oy));
    *y = int32_t(std::lround(kH / 2 + std::sin(kTexAngle) * ox + std::cos(kTexAngle) * oy));
}
// The covered area grows with the square of the scale: 256 * 256 * 1.96 = 128450.56, truncated to
// 128450.
constexpr int64_t kTexPixels = int64_t(kTex * kTex * kTexScale * kTexScale);

void TexturedQuad(benchmark::State& state, uint32_t mode, int p) {
    ResetState();
    // The blend settings go into the shared draw state. The final ResetState keeps them from
    // carrying into the next benchmark.
    GetDrawState().blendMode = mode;
    GetDrawState().blendParam = p;
    Mem dst(kW, kH, 0), tex(kTex, kTex, 0);
    for (int y = 0; y < kTex; ++y)
        for (int x = 0; x < kTex; ++x) tex.Set(x, y, TexturePixel(x, y));
    // These are four x, y pairs in the order (0,0), (kTex,0), (0,kTex), (kTex,kTex).
    int32_t pts[8];
    TexCorner(0, 0, &pts[0], &pts[1]);
    TexCorner(kTex, 0, &pts[2], &pts[3]);
    TexCorner(0, kTex, &pts[4], &pts[5]);
    TexCorner(kTex, kTex, &pts[6], &pts[7]);
    for (auto _ : state) {
        DrawQuadMemImg(&dst.m, &tex.m, pts, 0, nullptr);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTexPixels);
    ResetState();
}
void BM_TexturedQuad_Store(benchmark::State& state) { TexturedQuad(state, kBlendNone, 0); }
BENCHMARK(BM_TexturedQuad_Store);
void BM_TexturedQuad_Alpha128(benchmark::State& state) { TexturedQuad(state, kBlendAlpha, 128); }
BENCHMARK(BM_TexturedQuad_Alpha128);
void BM_TexturedQuad_Add(benchmark::State& state) { TexturedQuad(state, kBlendAdd, 200); }
BENCHMARK(BM_TexturedQuad_Add);

void BM_TexturedQuad_PixmanOver(benchmark::State& state) {
    std::vector<uint32_t> dstBits(size_t(kW) * kH), texBits(size_t(kTex) * kTex);
    for (int y = 0; y < kTex; ++y)
        for (int x = 0; x < kTex; ++x) texBits[size_t(y) * kTex + x] = 0xFF000000u | TexturePixel(x, y);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, dstBits.data(), kW * 4);
    pixman_image_t* tex = pixman_image_create_bits(PIXMAN_a8r8g8b8, kTex, kTex, texBits.data(), kTex * 4);
    pixman_image_set_filter(tex, PIXMAN_FILTER_NEAREST, nullptr, 0);
    // This is the inverse of TexCorner: source = k + R(−0.5) / 1.4 · (dest − centre). The screen
    // centre maps to (128, 128), and dividing by the scale undoes the 1.4 enlargement.
    const double c = std::cos(kTexAngle) / kTexScale, s = std::sin(kTexAngle) / kTexScale;
    const double cx = kW / 2.0, cy = kH / 2.0, k = kTex / 2.0;
    pixman_f_transform f = {{{c, s, k - c * cx - s * cy}, {-s, c, k + s * cx - c * cy}, {0, 0, 1}}};
    pixman_transform_t t;
    pixman_transform_from_pixman_f_transform(&t, &f);
    pixman_image_set_transform(tex, &t);
    // OVER with an opaque texture outside of which nothing is drawn: the turned square only.
    for (auto _ : state) {
        // Every screen pixel is visited, but those that map outside the texture sample as
        // transparent and stay unchanged.
        pixman_image_composite32(PIXMAN_OP_OVER, tex, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTexPixels);
    pixman_image_unref(tex);
    pixman_image_unref(dst);
}
BENCHMARK(BM_TexturedQuad_PixmanOver);

}  // namespace
