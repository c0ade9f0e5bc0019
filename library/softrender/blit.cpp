// DrawMemImg: the unscaled blit's set-up, clipping and choice of one pixel loop per draw.
#include <algorithm>
#include <cstddef>

#include "library/graphics/colordata.h"
#include "library/graphics/memimg.h"
#include "library/softrender/blitloops.h"
#include "library/softrender/softrender.h"

namespace {

// Adds in 64 bits and clamps, so a right or bottom edge near the int range stays at INT32_MAX
// instead of wrapping below the left edge; x = INT32_MAX - 10 with width 100 gives INT32_MAX,
// which clipping then cuts back.
int32_t SatAdd(int32_t a, int32_t b) {
    int64_t v = int64_t(a) + b;
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Chooses one loop for the draw. Draws without an alpha source, brightness or blend image get
// special forms by mode and p; every other draw takes the general per-pixel loop with all its
// settings.
template <int Kind, int Src, uint32_t Mode, bool Bright, bool Blend, bool Trans>
void RunPerPixel(BlitRun& r, const MEMIMG* src, uint32_t p, int mmx) {
    using PS = PixelSpecial;
    constexpr bool plain = Src != kSrcAlpha && !Bright && !Blend;
    // Grouped loops (quads, pairs, the special p) compare the low byte or half of the transparent
    // colour; the others the whole value.
    const uint32_t whole = src->transColor;
    const uint32_t low = Src == kSrcPal ? whole & 0xFF : (Kind == kPix16 ? whole & 0xFFFF : whole);
    r.key = whole;
    if constexpr (plain && Mode == kBlendNone) {
        r.key = low;
        if constexpr (Src == kSrcDir && !Trans) CopyRowsLoop<Kind>(r);
        else UnscaledLoop<Kind, Src, Mode, false, false, Trans, PS::kNone>(r);
    } else if constexpr (plain && Mode == kBlendAlpha) {
        // Only the p = 128 and p = 255 forms narrow the key to the low byte or half; the other
        // forms keep the whole transparent colour set above.
        if (p == 128) {
            r.key = low;
            UnscaledLoop<Kind, Src, Mode, false, false, Trans, PS::kHalf>(r);
        } else if constexpr (Kind == kPix16) {
            UnscaledLoop<Kind, Src, Mode, false, false, Trans, PS::kMix6>(r);
        } else {
            UnscaledLoop<Kind, Src, Mode, false, false, Trans, PS::kNone>(r);
        }
    } else if constexpr (plain && (Mode == kBlendAdd || Mode == kBlendSub)) {
        // At p = 255, 16-bit draws go to the pair loop. 32-bit draws take the saturating form only
        // when the frame's mmx flag is exactly 1, and the plain form otherwise.
        if (p == 255) {
            r.key = low;
            if constexpr (Kind == kPix16) PairLoop<Src, Mode, Trans>(r);
            else if (mmx == 1) UnscaledLoop<Kind, Src, Mode, false, false, Trans, PS::kSat255>(r);
            else UnscaledLoop<Kind, Src, Mode, false, false, Trans, PS::kPlain255>(r);
        } else {
            UnscaledLoop<Kind, Src, Mode, false, false, Trans, PS::kNone>(r);
        }
    } else {
        UnscaledLoop<Kind, Src, Mode, Bright, Blend, Trans, PS::kNone>(r);
    }
}

}  // namespace

void DrawMemImg(MEMIMG* dst, const MEMIMG* src, int x, int y, int transFlag, const MEMIMG* blend) {
    // The destination must share the source's kind and be neither paletted nor alpha; otherwise
    // nothing is drawn.
    if (src->kind != dst->kind || dst->usePalette == 1 || dst->useAlpha == 1) return;
    if (dst->kind != kPix16 && dst->kind != kPix32) return;
    // A blend image must cover the source, one byte per pixel.
    if (blend && (blend->width < src->width || blend->height < src->height ||
                  (blend->colorData && blend->colorData->pixelBytes != 1)))
        return;
    const DrawState& st = GetDrawState();
    // The rectangle is left, top, right, bottom, with right and bottom exclusive.
    int32_t rc[4] = {x, y, SatAdd(x, src->width), SatAdd(y, src->height)};
    ClipRectUnlocked(rc, st.drawArea);
    const int w = rc[2] - rc[0], h = rc[3] - rc[1];
    if (w <= 0 || h <= 0) return;
    // How far clipping moved the left and top edges into the source; x = -5 clipped to 0 gives sx
    // = 5.
    const int sx = rc[0] - x, sy = rc[1] - y;

    const uint32_t p = uint32_t(st.blendParam) & 255;
    const int mode = EffectiveBlendMode(st.blendMode, p);
    if (mode < 0) return;

    // The run table describes whole rows from the image's first pixel, so it is used only when
    // nothing was clipped and the transparency flag is exactly 1.
    const bool runTable = transFlag == 1 && src->runTableValid == 1 && w == src->width && h == src->height;
    const int sb = src->colorData->pixelBytes, dbpp = dst->colorData->pixelBytes;
    BlitRun r{};
    r.src = src->pixels + std::ptrdiff_t(sy) * src->pitch + std::ptrdiff_t(sx) * sb;
    r.srcSkip = src->pitch - w * sb;
    r.dst = dst->pixels + std::ptrdiff_t(rc[1]) * dst->pitch + std::ptrdiff_t(rc[0]) * dbpp;
    r.dstSkip = dst->pitch - w * dbpp;
    if (blend) {
        // The blend image has one byte per pixel, so the column offset is added without scaling.
        r.blend = blend->pixels + std::ptrdiff_t(sy) * blend->pitch + sx;
        r.blendSkip = blend->pitch - w;
    }
    r.w = w;
    r.h = h;
    r.palette = src->palette;
    r.runTable = src->runTable;
    r.t = PixelTables::FromState(st);
    const int mmx = GetScreenFrameState().mmxFlag;

    const int variant = SourceVariant(src->usePalette, src->useAlpha);
    // Each runtime setting becomes a template argument here, once per draw, so the pixel loops do
    // not branch on them. The run-table path takes no transparency argument because its skip runs
    // already mark the transparent pixels.
    WithKindSrc(dst->kind, variant, [&](auto K, auto S) {
        WithMode(uint32_t(mode), [&](auto M) {
            WithBool(r.t.hasBright, [&](auto B) {
                WithBool(blend != nullptr, [&](auto BL) {
                    if (runTable) {
                        RunTableLoop<K(), S(), M(), B(), BL()>(r);
                        return;
                    }
                    WithBool(transFlag != 0, [&](auto T) { RunPerPixel<K(), S(), M(), B(), BL(), T()>(r, src, p, mmx); });
                });
            });
        });
    });
}
