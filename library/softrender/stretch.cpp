// DrawStretchMemImg: the stretched and mirrored blit: 16.16 steps, clipping, mirrored starts, the
// two stepping forms and the choice of one pixel loop per draw.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "library/graphics/colordata.h"
#include "library/graphics/memimg.h"
#include "library/softrender/blitloops.h"
#include "library/softrender/softrender.h"

namespace {

// The parameters of one clipped draw, filled once by DrawStretchMemImg and read unchanged by the
// loop. accX0 and accY0 are 16.16 accumulators: each destination pixel takes 65536 off, and when
// the accumulator drops to zero or below, the source moves on one pixel and the step is added
// back.
struct StretchRun {
    uint8_t* dst;
    int dstPitch;
    const uint8_t* src;      // first drawn source pixel
    int srcCol, srcRow;      // source column and row steps in bytes (negative when mirrored)
    const uint8_t* blend;
    int blendCol, blendRow;
    int cw, ch;
    int32_t accX0, accY0;
    int32_t stepX, stepY;
    uint32_t key;
    const uint8_t* palette;
    PixelTables t;
};

// StopAtZero: the plain copy and subtract-at-255 loops stop advancing when the accumulator reaches
// exactly 0; every other loop goes past it.
template <int Kind, int Src, uint32_t Mode, bool Bright, bool Blend, bool Trans, PixelSpecial Sp, bool StopAtZero>
void StretchLoop(const StretchRun& r) {
    using S = SrcPix<Kind, Src>;
    constexpr int db = kDstBpp<Kind>;
    const uint8_t* srow = r.src;
    const uint8_t* brow = r.blend;
    uint8_t* drow = r.dst;
    int32_t accY = r.accY0;
    // y counts the drawn rows. The loop breaks after the last row, before any source step, so the
    // walk never moves a row past the last one read.
    for (int y = 0;;) {
        const uint8_t* s = srow;
        const uint8_t* b = brow;
        uint8_t* d = drow;
        int32_t acc = r.accX0;
        int n = r.cw;
        for (;;) {
            const uint32_t raw = S::Raw(s);
            const uint32_t c = S::Colour(raw, r.palette);
            // Without a blend image the weight stays 1.
            uint32_t w = 1;
            if constexpr (Blend) w = r.t.graphMap[*b];
            // What the source pixel does, decided once for every destination pixel it covers.
            bool skip = false;
            uint32_t a = 255;
            if constexpr (Src == kSrcAlpha) {
                a = S::Alpha(raw);
                if constexpr (Trans) skip = a == 0;
            } else if constexpr (Trans) {
                skip = raw == r.key;
            }
            // One source pixel is written to consecutive destination pixels while the accumulator
            // stays positive. Example: width 2 into 5 pixels gives a step of 163840; source pixel
            // 0 covers three pixels (163840, 98304, 32768, then -32768 ends the run) and pixel 1
            // covers the last two.
            for (;;) {
                if (!skip) {
                    if constexpr (Src == kSrcAlpha) {
                        AlphaSourcePixel<Kind, Mode, Bright, Blend, Trans>(r.t, d, c, a, w);
                    } else {
                        BlendPixel<Kind, Mode, Bright, Blend ? 1 : 0, Sp>(r.t, d, c, w);
                    }
                }
                d += db;
                if (--n == 0) break;
                acc -= 65536;
                if (acc > 0) continue;
                break;
            }
            // The row ends here without stepping the source, so no column past the last drawn one
            // is read.
            if (n == 0) break;
            // On a shrink one destination pixel can pass several source pixels, so the step is
            // added until the accumulator is positive again.
            do {
                s += r.srcCol;
                if constexpr (Blend) b += r.blendCol;
                acc += r.stepX;
            } while (StopAtZero ? acc < 0 : acc <= 0);
        }
        if (++y == r.ch) break;
        drow += r.dstPitch;
        accY -= 65536;
        // Rows follow the same accumulator rule as columns, on accY and the row steps.
        if (accY <= 0) {
            do {
                srow += r.srcRow;
                if constexpr (Blend) brow += r.blendRow;
                accY += r.stepY;
            } while (StopAtZero ? accY < 0 : accY <= 0);
        }
    }
}

template <int Kind, int Src, uint32_t Mode, bool Bright, bool Blend, bool Trans>
void RunStretch(StretchRun& r, const MEMIMG* src, int mmx) {
    using PS = PixelSpecial;
    // The special loops apply only to a non-alpha source with no brightness and no blend image.
    constexpr bool plain = Src != kSrcAlpha && !Bright && !Blend;
    r.key = src->transColor;
    if constexpr (plain && Mode == kBlendNone) {
        StretchLoop<Kind, Src, Mode, false, false, Trans, PS::kNone, true>(r);
    } else if constexpr (plain && Mode == kBlendSub) {
        // Subtract at parameter 255 takes a special pixel form. For 32-bit images the screen
        // frame's mmx flag picks between the kSat255 and kPlain255 forms.
        if (r.t.p == 255) {
            if constexpr (Kind == kPix32) {
                if (mmx == 1) StretchLoop<Kind, Src, Mode, false, false, Trans, PS::kSat255, true>(r);
                else StretchLoop<Kind, Src, Mode, false, false, Trans, PS::kPlain255, true>(r);
            } else {
                StretchLoop<Kind, Src, Mode, false, false, Trans, PS::kPlain255, true>(r);
            }
        } else {
            StretchLoop<Kind, Src, Mode, false, false, Trans, PS::kNone, false>(r);
        }
    } else {
        StretchLoop<Kind, Src, Mode, Bright, Blend, Trans, PS::kNone, false>(r);
    }
}

}  // namespace

void DrawStretchMemImg(MEMIMG* dst, const MEMIMG* src, const int32_t* rect, int transFlag, const MEMIMG* blend) {
    int32_t L = rect[0], T = rect[1], R = rect[2], B = rect[3];
    int mx = 1, my = 1;
    // Corners are put in order, and mx and my record the mirroring, which the source start and the
    // negative steps carry out.
    if (L > R) {
        std::swap(L, R);
        mx = -1;
    }
    if (T > B) {
        std::swap(T, B);
        my = -1;
    }
    const int64_t W = int64_t(R) - L, H = int64_t(B) - T;
    if (W == 0 || H == 0) return;
    // Same size without mirroring goes to the unscaled blit, which keeps its own paths.
    if (W == src->width && H == src->height && mx == 1 && my == 1) {
        DrawMemImg(dst, src, L, T, transFlag, blend);
        return;
    }
    // The destination must take the source kind's pixels, as in the unscaled blit.
    if (src->kind != dst->kind || dst->usePalette == 1 || dst->useAlpha == 1) return;
    if (src->kind != kPix16 && src->kind != kPix32) return;
    if (src->width <= 0 || src->height <= 0) return;
    if (blend && (blend->width < src->width || blend->height < src->height ||
                  (blend->colorData && blend->colorData->pixelBytes != 1)))
        return;
    // 16.16 steps formed in 32 bits: sizes of 32768 or more, or a zero step, cannot be drawn.
    if (W > 32767 || H > 32767) return;
    // The 16.16 step is destination pixels per source pixel; 5 over 2 gives 163840. The 32767
    // limit keeps W × 65536 within 32 bits.
    const uint32_t stepX = uint32_t(W * 65536) / uint32_t(src->width);
    const uint32_t stepY = uint32_t(H * 65536) / uint32_t(src->height);
    if (stepX == 0 || stepY == 0) return;
    // A step rounded down may reach one source pixel past the edge on an extreme shrink.
    if ((W - 1) * 65536 / stepX >= src->width || (H - 1) * 65536 / stepY >= src->height) return;

    const DrawState& st = GetDrawState();
    int32_t rc[4] = {L, T, R, B};
    ClipRectUnlocked(rc, st.drawArea);
    const int cw = rc[2] - rc[0], ch = rc[3] - rc[1];
    if (cw <= 0 || ch <= 0) return;
    // offX is the clipped-off destination width in 16.16. skipX is the number of source pixels it
    // passes, and remX is the part of the next one already used. With step 163840 and 4 pixels
    // clipped, skipX = 1 and accX0 = 65536, so source pixel 1 covers one more pixel, as in the
    // unclipped walk.
    const int32_t offX = (rc[0] - L) * 65536, offY = (rc[1] - T) * 65536;
    const int32_t skipX = offX / int32_t(stepX), remX = offX % int32_t(stepX);
    const int32_t skipY = offY / int32_t(stepY), remY = offY % int32_t(stepY);

    const uint32_t p = uint32_t(st.blendParam) & 255;
    const int mode = EffectiveBlendMode(st.blendMode, p);
    if (mode < 0) return;

    const int sb = src->colorData->pixelBytes, dbpp = dst->colorData->pixelBytes;
    // When mirrored, the first drawn column is counted back from the right edge.
    const int col = mx == 1 ? skipX : src->width - 1 - skipX;
    const int row = my == 1 ? skipY : src->height - 1 - skipY;
    StretchRun r{};
    r.src = src->pixels + std::ptrdiff_t(row) * src->pitch + std::ptrdiff_t(col) * sb;
    r.srcCol = mx * sb;
    r.srcRow = my * src->pitch;
    if (blend) {
        // The blend image has one byte per pixel, so the column is its byte offset, read at source
        // coordinates.
        r.blend = blend->pixels + std::ptrdiff_t(row) * blend->pitch + col;
        r.blendCol = mx;
        r.blendRow = my * blend->pitch;
    }
    r.dst = dst->pixels + std::ptrdiff_t(rc[1]) * dst->pitch + std::ptrdiff_t(rc[0]) * dbpp;
    r.dstPitch = dst->pitch;
    r.cw = cw;
    r.ch = ch;
    r.stepX = int32_t(stepX);
    r.stepY = int32_t(stepY);
    r.accX0 = int32_t(stepX) - remX;
    r.accY0 = int32_t(stepY) - remY;
    r.palette = src->palette;
    r.t = PixelTables::FromState(st);
    // This flag matters only for the subtract-at-255 choice.
    const int mmx = GetScreenFrameState().mmxFlag;

    // Each runtime setting becomes a compile-time constant, so one StretchLoop instantiation draws
    // the whole image with no per-pixel branching on them.
    const int variant = SourceVariant(src->usePalette, src->useAlpha);
    WithKindSrc(src->kind, variant, [&](auto K, auto S) {
        WithMode(uint32_t(mode), [&](auto M) {
            WithBool(r.t.hasBright, [&](auto Bt) {
                WithBool(blend != nullptr, [&](auto BL) {
                    WithBool(transFlag != 0, [&](auto T) { RunStretch<K(), S(), M(), Bt(), BL(), T()>(r, src, mmx); });
                });
            });
        });
    });
}
