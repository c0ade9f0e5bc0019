// ColorData builders, colour packing and unpacking, pixel-value conversion, the standard formats and
// screen colour codes.
#include "library/graphics/colordata.h"

#include <cstring>

namespace {

// Width and shift of the lowest run of set bits of a mask (0 and 0 for an empty mask).
void MaskRun(uint32_t mask, uint8_t* width, uint8_t* shift) {
    // Without this guard the search below would never find a set bit and would shift past 31.
    if (mask == 0) {
        *width = 0;
        *shift = 0;
        return;
    }
    int s = 0;
    // Finds the lowest set bit and then counts the run above it; for 0x07E0 this gives shift 5 and
    // width 6.
    while (((mask >> s) & 1u) == 0)
        ++s;
    int w = 0;
    // The s + w < 32 bound stops the count at bit 31 for masks that reach the top; 0xFF000000
    // gives shift 24 and width 8.
    while (s + w < 32 && ((mask >> (s + w)) & 1u) != 0)
        ++w;
    *width = static_cast<uint8_t>(w);
    *shift = static_cast<uint8_t>(s);
}

uint32_t DepthBits(int bitDepth) {
    if (bitDepth <= 0) return 0;
    // 1u << 32 is undefined, so a depth of 32 or more returns all ones directly; depth 16 gives
    // 0xFFFF.
    if (bitDepth >= 32) return 0xFFFFFFFFu;
    return (1u << bitDepth) - 1u;
}

// One 8-bit component placed into a channel: narrowed by dropping low bits, widened by shifting up.
uint32_t PackComponent(int c, uint8_t width, uint8_t shift) {
    if (width == 0) return 0;
    uint32_t v = static_cast<uint32_t>(c) & 0xFFu;
    // For example 200 into a 5-bit channel at shift 11 becomes 200 >> 3 = 25, then 25 << 11 =
    // 0xC800; a 16-bit channel would instead get 200 << 8.
    v = width <= 8 ? v >> (8 - width) : v << (width - 8);
    // The shift happens in 64 bits and the cast keeps only the low 32, so bits pushed past bit 31
    // are dropped.
    return static_cast<uint32_t>(static_cast<uint64_t>(v) << shift);
}

int UnpackComponent(uint32_t pixel, uint32_t mask, uint8_t width, uint8_t shift) {
    if (width == 0) return 0;
    uint64_t v = (pixel & mask) >> shift;
    uint64_t maxv = (uint64_t{1} << width) - 1;
    if (v > maxv) v = maxv; // a mask with holes: only its lowest run counts
    // Scales the field back to 0..255 with truncation, so 5-bit 25 gives 6375 / 31 = 205 and an
    // 8-bit 200 does not return exactly after packing.
    return static_cast<int>(v * 255 / maxv);
}

uint32_t ConvertChannel(uint32_t pixel, uint32_t srcMask, uint8_t srcShift, uint8_t srcWidth,
                        uint32_t dstMask, uint8_t dstShift, uint8_t dstWidth) {
    // A channel missing on either side contributes nothing to the converted pixel.
    if (dstWidth == 0 || srcWidth == 0) return 0;
    uint64_t v = (pixel & srcMask) >> srcShift;
    // Converts by plain bit shifts, not rescaling: 5-bit 25 widens to 200 and narrows back to 25;
    // the final & dstMask keeps the result inside the destination channel.
    v = dstWidth >= srcWidth ? v << (dstWidth - srcWidth) : v >> (srcWidth - dstWidth);
    return static_cast<uint32_t>(v << dstShift) & dstMask;
}

} // namespace

int BuildColorDataUnlocked(ColorData* cd, int bitDepth, uint32_t redMask, uint32_t greenMask,
                           uint32_t blueMask, uint32_t alphaMask) {
    // pixelBytes is bitDepth / 8 by integer division.
    cd->bitDepth = static_cast<uint16_t>(bitDepth);
    cd->pixelBytes = static_cast<uint16_t>(bitDepth / 8);
    cd->redMask = redMask;
    cd->greenMask = greenMask;
    cd->blueMask = blueMask;
    cd->alphaMask = alphaMask;
    // The filler mask is every bit inside the depth that no channel mask covers; 32 bits with
    // masks 0xFF0000, 0xFF00 and 0xFF and no alpha give 0xFF000000 at width 8, shift 24.
    cd->fillerMask = DepthBits(bitDepth) & ~(redMask | greenMask | blueMask | alphaMask);
    MaskRun(redMask, &cd->redWidth, &cd->redShift);
    MaskRun(greenMask, &cd->greenWidth, &cd->greenShift);
    MaskRun(blueMask, &cd->blueWidth, &cd->blueShift);
    MaskRun(alphaMask, &cd->alphaWidth, &cd->alphaShift);
    MaskRun(cd->fillerMask, &cd->fillerWidth, &cd->fillerShift);
    return 0;
}

int BuildColorData(ColorData* cd, int bitDepth, uint32_t redMask, uint32_t greenMask, uint32_t blueMask,
                   uint32_t alphaMask) {
    // A pure computation: public without the library lock.
    return BuildColorDataUnlocked(cd, bitDepth, redMask, greenMask, blueMask, alphaMask);
}

// Copies the bit count and the four masks from the format; its other fields are not read.
int ColorDataFromPixelFormat(const PixelFormatDesc* pf, ColorData* cd) {
    return BuildColorDataUnlocked(cd, static_cast<int>(pf->bitCount), pf->redMask, pf->greenMask,
                                  pf->blueMask, pf->alphaMask);
}

int BuildRgbPixelFormatUnlocked(PixelFormatDesc* pf, int bitCount, uint32_t redMask, uint32_t greenMask,
                                uint32_t blueMask, uint32_t alphaMask) {
    // Zeroing first leaves every field not set below at zero.
    std::memset(pf, 0, sizeof *pf);
    pf->size = sizeof *pf;
    pf->flags = kPixelFormatRgb;
    pf->bitCount = static_cast<uint32_t>(bitCount);
    pf->redMask = redMask;
    pf->greenMask = greenMask;
    pf->blueMask = blueMask;
    pf->alphaMask = alphaMask;
    return 0;
}

int BuildRgbPixelFormat(PixelFormatDesc* pf, int bitCount, uint32_t redMask, uint32_t greenMask,
                        uint32_t blueMask, uint32_t alphaMask) {
    return BuildRgbPixelFormatUnlocked(pf, bitCount, redMask, greenMask, blueMask, alphaMask);
}

int SetColorDataPalette8(ColorData* cd) {
    // At depth 8 the 0xFF blue mask covers every depth bit, so the build leaves the filler empty;
    // the next two lines replace it.
    BuildColorDataUnlocked(cd, 8, 0xFF0000, 0xFF00, 0xFF, 0);
    // The masks describe the palette entries, whose fourth byte belongs to no channel.
    cd->fillerMask = 0xFF000000u;
    MaskRun(cd->fillerMask, &cd->fillerWidth, &cd->fillerShift);
    return 0;
}

int SetColorData24Rgb(ColorData* cd) {
    return BuildColorDataUnlocked(cd, 24, 0xFF0000, 0xFF00, 0xFF, 0);
}

int SetColorData32Argb(ColorData* cd) {
    return BuildColorDataUnlocked(cd, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u);
}

int SetColorDataGray8(ColorData* cd) {
    SetColorDataPalette8(cd);
    // Each palette entry gets equal red, green and blue equal to its index, so index 128 is mid
    // grey.
    for (int i = 0; i < 256; ++i) {
        auto v = static_cast<uint8_t>(i);
        cd->palette[i] = ColorPaletteEntry{v, v, v, 0};
    }
    return 0;
}

int RecomputeFillerBits(ColorData* cd) {
    int sum = cd->redWidth + cd->greenWidth + cd->blueWidth + cd->alphaWidth;
    // If the channel widths fill the depth the filler is cleared, otherwise it is rebuilt from the
    // masks; 16-bit 5-6-5 sums to 16 and gets 0, while 32-bit RGB without alpha sums to 24 and
    // gets 0xFF000000.
    if (sum == cd->bitDepth)
        cd->fillerMask = 0;
    else
        cd->fillerMask =
            DepthBits(cd->bitDepth) & ~(cd->redMask | cd->greenMask | cd->blueMask | cd->alphaMask);
    return 0;
}

int IsSameColorData(const ColorData* a, const ColorData* b) {
    // Only the depth and the four masks are compared, not the palette or the filler fields.
    return a->bitDepth == b->bitDepth && a->redMask == b->redMask && a->greenMask == b->greenMask &&
                   a->blueMask == b->blueMask && a->alphaMask == b->alphaMask
               ? 1
               : 0;
}

uint32_t PackColor(const ColorData* cd, int red, int green, int blue, int alpha) {
    // Contributions are ORed: for formats whose channels overlap (the one-byte and depth formats) a sum
    // would carry into neighbouring bits.
    uint32_t p = PackComponent(red, cd->redWidth, cd->redShift) |
                 PackComponent(green, cd->greenWidth, cd->greenShift) |
                 PackComponent(blue, cd->blueWidth, cd->blueShift) | cd->fillerMask;
    if (cd->alphaWidth != 0) p |= PackComponent(alpha, cd->alphaWidth, cd->alphaShift);
    return p;
}

int UnpackColor(const ColorData* cd, uint32_t pixel, int* red, int* green, int* blue, int* alpha) {
    if (red) *red = UnpackComponent(pixel, cd->redMask, cd->redWidth, cd->redShift);
    if (green) *green = UnpackComponent(pixel, cd->greenMask, cd->greenWidth, cd->greenShift);
    if (blue) *blue = UnpackComponent(pixel, cd->blueMask, cd->blueWidth, cd->blueShift);
    if (alpha) *alpha = UnpackComponent(pixel, cd->alphaMask, cd->alphaWidth, cd->alphaShift);
    return 0;
}

// The result starts from the destination filler, so those bits are always set in the output.
uint32_t ConvertPixelValue(const ColorData* dst, const ColorData* src, uint32_t pixel) {
    uint32_t p = dst->fillerMask;
    p |= ConvertChannel(pixel, src->redMask, src->redShift, src->redWidth, dst->redMask, dst->redShift,
                        dst->redWidth);
    p |= ConvertChannel(pixel, src->greenMask, src->greenShift, src->greenWidth, dst->greenMask,
                        dst->greenShift, dst->greenWidth);
    p |= ConvertChannel(pixel, src->blueMask, src->blueShift, src->blueWidth, dst->blueMask, dst->blueShift,
                        dst->blueWidth);
    // A source without alpha yields a destination with its whole alpha mask set; a 5-6-5 pixel
    // converted to 32-bit ARGB gets 0xFF000000 added.
    if (src->alphaWidth == 0)
        p |= dst->alphaMask;
    else
        p |= ConvertChannel(pixel, src->alphaMask, src->alphaShift, src->alphaWidth, dst->alphaMask,
                            dst->alphaShift, dst->alphaWidth);
    return p;
}

namespace {

// Both arrays are indexed [kind][alpha][palette], with the last two indexes 0 or 1.
struct StandardFormats {
    ColorData data[4][2][2];
    PixelFormatDesc formats[4][2][2];
};

const StandardFormats& Standard() {
    // Built once on first use; a function-local static is safe for the two library threads.
    static const StandardFormats table = [] {
        StandardFormats t{};
        for (int alpha = 0; alpha < 2; ++alpha) {
            for (int pal = 0; pal < 2; ++pal) {
                uint32_t a0 = alpha ? 0xFF0000u : 0;
                // Kind 0 uses 5-6-5 masks at depth 8 with a palette, 32 with alpha, and 16
                // otherwise; its alpha mask is 0xFF0000.
                int d0 = pal ? 8 : (alpha ? 32 : 16);
                BuildColorDataUnlocked(&t.data[0][alpha][pal], d0, 0xF800, 0x07E0, 0x001F, a0);
                BuildRgbPixelFormatUnlocked(&t.formats[0][alpha][pal], d0, 0xF800, 0x07E0, 0x001F, a0);
                uint32_t a1 = alpha ? 0xFF000000u : 0;
                int d1 = pal ? 8 : 32;
                BuildColorDataUnlocked(&t.data[1][alpha][pal], d1, 0xFF0000, 0xFF00, 0xFF, a1);
                BuildRgbPixelFormatUnlocked(&t.formats[1][alpha][pal], d1, 0xFF0000, 0xFF00, 0xFF, a1);
                // Kinds 2 and 3 give every channel the same mask, the overlapping case that makes
                // PackColor OR its contributions instead of adding them.
                BuildColorDataUnlocked(&t.data[2][alpha][pal], 8, 0xFF, 0xFF, 0xFF, 0xFF);
                BuildRgbPixelFormatUnlocked(&t.formats[2][alpha][pal], 8, 0xFF, 0xFF, 0xFF, 0xFF);
                BuildColorDataUnlocked(&t.data[3][alpha][pal], 16, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF);
                BuildRgbPixelFormatUnlocked(&t.formats[3][alpha][pal], 16, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF);
            }
        }
        return t;
    }();
    return table;
}

} // namespace

const ColorData* GetStandardColorData(int kind, int alpha, int palette) {
    // A kind outside 0 to 3 gives null, while any nonzero alpha or palette argument selects index
    // 1.
    if (kind < 0 || kind > 3) return nullptr;
    return &Standard().data[kind][alpha ? 1 : 0][palette ? 1 : 0];
}

const PixelFormatDesc* GetStandardPixelFormat(int kind, int alpha, int palette) {
    if (kind < 0 || kind > 3) return nullptr;
    return &Standard().formats[kind][alpha ? 1 : 0][palette ? 1 : 0];
}

ScreenColorState* GetScreenColorState() {
    static ScreenColorState state = [] {
        // Value-initialisation leaves paletteScreen, frontOutput and the palette zero, so until
        // changed the screen is 16-bit 5-6-5 without alpha.
        ScreenColorState s{};
        s.requestedDepth = 16;
        s.screenDepth = 16;
        BuildColorDataUnlocked(&s.screen, 16, 0xF800, 0x07E0, 0x001F, 0);
        return s;
    }();
    return &state;
}

namespace {

// The record that front-output codes are made for: the library's standard format of the requested depth.
const ColorData* FrontOutputColorData(const ScreenColorState* s) {
    // A requested depth of 16 picks kind 0 and any other picks kind 1, both without alpha or
    // palette.
    return GetStandardColorData(s->requestedDepth == 16 ? 0 : 1, 0, 0);
}

} // namespace

uint32_t GetColorCodeUnlocked(int red, int green, int blue) {
    const ScreenColorState* s = GetScreenColorState();
    // Masking wraps out-of-range input instead of clamping: 256 becomes 0 and -1 becomes 255.
    red &= 0xFF;
    green &= 0xFF;
    blue &= 0xFF;
    if (s->paletteScreen) {
        uint32_t best = 0;
        // The starting bound is above the largest possible squared distance, 3 * 255 * 255 =
        // 195075, so some entry always wins; the strict < keeps the lowest index on ties.
        long bound = 0xFFFFFF;
        for (int i = 0; i < 256; ++i) {
            long dr = red - s->palette[i][0];
            long dg = green - s->palette[i][1];
            long db = blue - s->palette[i][2];
            long d = dr * dr + dg * dg + db * db;
            if (d < bound) {
                bound = d;
                best = static_cast<uint32_t>(i);
            }
        }
        return best;
    }
    // With front output on, codes are packed for the library's standard format of the requested
    // depth, not for the actual screen format.
    if (s->frontOutput) return PackColor(FrontOutputColorData(s), red, green, blue, 0);
    return PackColor(&s->screen, red, green, blue, 0);
}

int GetColorComponentsUnlocked(uint32_t code, int* red, int* green, int* blue) {
    const ScreenColorState* s = GetScreenColorState();
    if (s->paletteScreen) {
        // The palette has 256 entries, so larger codes return -1 without touching the outputs.
        if (code > 255) return -1;
        if (red) *red = s->palette[code][0];
        if (green) *green = s->palette[code][1];
        if (blue) *blue = s->palette[code][2];
        return 0;
    }
    const ColorData* cd = &s->screen;
    // The standard format is used only when front output is on and the real depth differs from the
    // requested one, so the unpacking matches GetColorCodeUnlocked in that case.
    if (s->frontOutput && s->screenDepth != s->requestedDepth) cd = FrontOutputColorData(s);
    return UnpackColor(cd, code, red, green, blue, nullptr);
}
