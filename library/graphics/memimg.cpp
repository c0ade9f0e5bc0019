// MEMIMG creation, views, release, fills and conversions, and the transfer of decoded images into a
// memory image with its palette, premultiplied copy and row run table.
#include "library/graphics/memimg.h"

#include <cstring>

#include "library/core/memory.h"
#include "library/graphics/imageload.h"

namespace {

// Palette images take 1 byte per pixel; a 565 image with alpha takes 4 (colour, alpha, spare).
// Otherwise the table by kind gives 565 2, 32-bit 4, mask 1, depth 2. CreateMemImg clears useAlpha
// for palette images before calling, so the order of the two tests never conflicts.
int BytesPerPixel(int kind, int usePalette, int useAlpha) {
    if (kind == kMemImgKind565 && useAlpha) return 4;
    if (usePalette) return 1;
    static const int kBytes[4] = {2, 4, 1, 2};
    return kBytes[kind];
}

// The exponent of the pitch when it equals the smallest power of two not below the row size.
int PitchShift(int pitch, int64_t rowSize) {
    // Example: a row of 40 bytes rounds up to 64 (e = 6), so a pitch of 48 gives -1, while a
    // 64-byte row with pitch 64 gives 6.
    int64_t p2 = 1;
    int e = 0;
    while (p2 < rowSize) {
        p2 <<= 1;
        ++e;
    }
    return p2 == pitch ? e : -1;
}

// Both the pixel buffer (pitch x height) and the run table ((width + 5) x height) must fit in a
// positive int32 byte count.
bool ValidSize(int width, int height, int64_t pitch) {
    return width > 0 && height > 0 && pitch > 0 && pitch * height <= 0x7FFFFFFF &&
           int64_t{width + 5} * height <= 0x7FFFFFFF;
}

// Clips a source rectangle at (dx, dy) to the source and destination sizes. False when empty.
bool ClipTransfer(ImageRect* r, int* dx, int* dy, int srcW, int srcH, int dstW, int dstH) {
    // A negative source origin moves the destination forward by the same amount: left -3 with dx
    // 10 becomes left 0, dx 13.
    if (r->left < 0) {
        *dx -= r->left;
        r->left = 0;
    }
    if (r->top < 0) {
        *dy -= r->top;
        r->top = 0;
    }
    // A negative destination origin skips that many source pixels instead: dx -5 with left 0
    // becomes left 5, dx 0.
    if (*dx < 0) {
        r->left -= *dx;
        *dx = 0;
    }
    if (*dy < 0) {
        r->top -= *dy;
        *dy = 0;
    }
    if (r->right > srcW) r->right = srcW;
    if (r->bottom > srcH) r->bottom = srcH;
    // The widths are compared in int64 so that huge right edges or destination sizes cannot
    // overflow. Example: left 5, right 100, dstW 50, dx 0 cuts right to 55.
    if (int64_t{r->right} - r->left > int64_t{dstW} - *dx) r->right = r->left + (dstW - *dx);
    if (int64_t{r->bottom} - r->top > int64_t{dstH} - *dy) r->bottom = r->top + (dstH - *dy);
    return r->right > r->left && r->bottom > r->top;
}

uint8_t* RowOf(const MEMIMG* img, int y) {
    return img->pixels + static_cast<intptr_t>(y) * img->pitch;
}

} // namespace

int CreateMemImg(MEMIMG* img, int width, int height, int pitch, uint32_t transColor, int kind, int usePalette,
                 int useAlpha, int makeWorkBuffers) {
    // A record already carrying the magic is refused, so a record must be zeroed or released
    // before it is created again.
    if (!img || img->magic == kMemImgMagic) return -1;
    if (kind < 0 || kind > 3) return -1;
    if (kind == kMemImgKindMask || kind == kMemImgKindDepth) usePalette = useAlpha = 0;
    if (usePalette) useAlpha = 0;
    usePalette = usePalette ? 1 : 0;
    useAlpha = useAlpha ? 1 : 0;
    const int bpp = BytesPerPixel(kind, usePalette, useAlpha);
    const int64_t rowSize = int64_t{width} * bpp;
    // Example: width 10 at 4 bytes gives rowSize 40 and a default pitch of 48, the next multiple
    // of 16.
    const int64_t realPitch = pitch == -1 ? (rowSize + 15) & ~int64_t{15} : pitch;
    if (!ValidSize(width, height, realPitch) || realPitch < rowSize) return -1;

    // Only what this call allocates is undone on failure; caller-given buffers stay the caller's.
    uint8_t* ownPixels = nullptr;
    uint8_t* ownAlpha = nullptr;
    uint8_t* ownRuns = nullptr;
    const size_t imageBytes = static_cast<size_t>(realPitch) * static_cast<size_t>(height);
    // Pixels are allocated first, so each later failure frees them together with whatever else
    // this call made.
    if (!img->pixels) {
        ownPixels = static_cast<uint8_t*>(SV_ALLOC_ZEROED(imageBytes));
        if (!ownPixels) return -1;
    }
    if (makeWorkBuffers) {
        if (useAlpha && !img->alphaBuffer) {
            ownAlpha = static_cast<uint8_t*>(SV_ALLOC_ZEROED(imageBytes));
            if (!ownAlpha) {
                SV_FREE(ownPixels);
                return -1;
            }
        }
        // Mask images get no run table. Its size, width + 5 bytes per row, covers the worst case
        // of one run byte per pixel plus the row end byte.
        if (kind != kMemImgKindMask && !img->runTable) {
            ownRuns = static_cast<uint8_t*>(
                SV_ALLOC_ZEROED(static_cast<size_t>(width + 5) * static_cast<size_t>(height)));
            if (!ownRuns) {
                SV_FREE(ownPixels);
                SV_FREE(ownAlpha);
                return -1;
            }
        }
    }
    // bufferGiven follows only the pixels; release frees the alpha buffer and run table whoever
    // set them.
    img->bufferGiven = ownPixels ? 0 : 1;
    if (ownPixels) img->pixels = ownPixels;
    if (ownAlpha) img->alphaBuffer = ownAlpha;
    if (ownRuns) img->runTable = ownRuns;
    img->width = width;
    img->height = height;
    img->pitch = static_cast<int32_t>(realPitch);
    img->pitchShift = PitchShift(img->pitch, rowSize);
    img->colorData = GetStandardColorData(kind, useAlpha, usePalette);
    img->transColor = transColor;
    img->kind = kind;
    img->usePalette = usePalette;
    // Every index of a zeroed palette image is in range.
    img->paletteCount = usePalette ? 256 : 0;
    img->useAlpha = useAlpha;
    img->premulValid = 0;
    img->runTableValid = 0;
    // The palette pointers aim into the record's own blocks, so the record must not be copied to
    // another address without resetting them.
    img->palette = img->paletteBlock;
    img->paletteCopy = img->paletteCopyBlock;
    // The magic is written last, so a failed creation leaves the record invalid.
    img->magic = kMemImgMagic;
    return 0;
}

int CreateScreenMemImg(MEMIMG* img, int width, int height, int kind) {
    if (!img) return -1;
    if (kind == -1) kind = GetScreenColorState()->requestedDepth == 16 ? kMemImgKind565 : kMemImgKind32;
    // Zeroing drops any caller-set buffers, so the pixels are always allocated here, and with
    // makeWorkBuffers 0 no alpha buffer or run table is made.
    std::memset(img, 0, sizeof *img);
    return CreateMemImg(img, width, height, -1, 0, kind, 0, 0, 0);
}

int CreateZBufferMemImg(MEMIMG* img, int width, int height) {
    if (!img) return -1;
    std::memset(img, 0, sizeof *img);
    return CreateMemImg(img, width, height, -1, 0, kMemImgKindDepth, 0, 0, 0);
}

int InitMemImgView(MEMIMG* view, const MEMIMG* src, int x, int y, int width, int height) {
    if (!view || !src) return -1;
    view->width = width;
    view->height = height;
    view->pitch = src->pitch;
    view->pitchShift = src->pitchShift;
    view->colorData = src->colorData;
    view->transColor = src->transColor;
    view->kind = src->kind;
    view->usePalette = src->usePalette;
    view->paletteCount = src->paletteCount;
    view->useAlpha = src->useAlpha;
    view->premulValid = 0;
    view->runTableValid = 0;
    // The pixels are the source's: an accidental release of the view must not free them.
    view->bufferGiven = 1;
    view->palette = src->palette;
    view->paletteCopy = src->paletteCopy;
    // With no colour data the byte offset of x is taken as 0, so only the row offset moves the
    // view.
    const int bpp = src->colorData ? src->colorData->pixelBytes : 0;
    view->pixels = src->pixels
                       ? src->pixels + static_cast<intptr_t>(y) * src->pitch + static_cast<intptr_t>(x) * bpp
                       : nullptr;
    view->alphaBuffer = nullptr;
    view->runTable = nullptr;
    view->magic = kMemImgMagic;
    return 0;
}

int IsMemImgValid(const MEMIMG* img) {
    return img && img->magic == kMemImgMagic && img->pixels ? 1 : 0;
}

int ReleaseMemImg(MEMIMG* img) {
    if (!img || img->magic != kMemImgMagic) return 0;
    // Only the pixels honour bufferGiven; a view has null alpha and run pointers, so its release
    // frees nothing.
    if (!img->bufferGiven) SV_FREE(img->pixels);
    SV_FREE(img->alphaBuffer);
    SV_FREE(img->runTable);
    img->pixels = nullptr;
    img->alphaBuffer = nullptr;
    img->runTable = nullptr;
    // Clearing the magic makes IsMemImgValid fail and lets CreateMemImg accept the record again.
    img->magic = 0;
    return 0;
}

int FillMemImgRect(MEMIMG* img, const ImageRect* rect, uint32_t value) {
    if (!IsMemImgValid(img)) return -1;
    ImageRect r = rect ? *rect : ImageRect{0, 0, img->width, img->height};
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    if (r.right > img->width) r.right = img->width;
    if (r.bottom > img->height) r.bottom = img->height;
    if (r.right <= r.left || r.bottom <= r.top) return 0;
    const int bpp = img->colorData->pixelBytes;
    for (int y = r.top; y < r.bottom; ++y) {
        uint8_t* p = RowOf(img, y) + static_cast<intptr_t>(r.left) * bpp;
        const int n = r.right - r.left;
        // One-byte images take the low 8 bits of value, two-byte images the low 16, and all others
        // the full 32; memcpy writes each pixel without needing alignment.
        switch (bpp) {
        case 1:
            std::memset(p, static_cast<int>(value & 0xFF), static_cast<size_t>(n));
            break;
        case 2: {
            auto v = static_cast<uint16_t>(value);
            for (int i = 0; i < n; ++i)
                std::memcpy(p + 2 * i, &v, 2);
            break;
        }
        default:
            for (int i = 0; i < n; ++i)
                std::memcpy(p + 4 * i, &value, 4);
            break;
        }
    }
    return 0;
}

int ConvertMemImgRect(MEMIMG* dst, const MEMIMG* src, const ImageRect* rect, int dx, int dy) {
    if (!IsMemImgValid(dst) || !IsMemImgValid(src)) return -1;
    ImageRect r = rect ? *rect : ImageRect{0, 0, src->width, src->height};
    if (!ClipTransfer(&r, &dx, &dy, src->width, src->height, dst->width, dst->height)) return 0;
    return ConvertPixelFormatBlt(dst->pixels, dst->pitch, dst->colorData, src->pixels, src->pitch,
                                 src->colorData, nullptr, 0, nullptr, dx, dy, &r, 0, 0, 0, 0, 0, 0, 0);
}

int CopyMemImgToGraphImage(GraphImage* dst, const MEMIMG* img, int x, int y, int width, int height, int dx,
                           int dy) {
    if (!dst || !dst->pixels || !IsMemImgValid(img)) return -1;
    // Palette, alpha, mask and depth images are not copied; such a call returns 0 with nothing
    // changed.
    if ((img->kind != kMemImgKind565 && img->kind != kMemImgKind32) || img->usePalette || img->useAlpha)
        return 0;
    // The right and bottom edges are summed in int64 and then narrowed to the rectangle's int32
    // fields.
    ImageRect r{x, y, static_cast<int32_t>(int64_t{x} + width), static_cast<int32_t>(int64_t{y} + height)};
    if (width <= 0 || height <= 0) return 0;
    if (!ClipTransfer(&r, &dx, &dy, img->width, img->height, dst->width, dst->height)) return 0;
    return ConvertPixelFormatBlt(dst->pixels, dst->pitch, &dst->colorData, img->pixels, img->pitch,
                                 img->colorData, nullptr, 0, nullptr, dx, dy, &r, 0, 0, 0, 0, 0, 0, 0);
}

namespace {

inline int ClassifyPixel(const MEMIMG* img, const uint8_t* row, int x) {
    // 0 transparent, 1 opaque, 2 partly transparent.
    if (img->usePalette) return row[x] == (img->transColor & 0xFF) ? 0 : 1;
    if (img->useAlpha) {
        // In a 565 image with alpha the alpha is the third byte of each 4-byte pixel; in a 32-bit
        // image it is the fourth.
        uint8_t a = img->kind == kMemImgKind565 ? row[4 * x + 2] : row[4 * x + 3];
        return a == 0 ? 0 : a == 255 ? 1 : 2;
    }
    uint32_t v;
    // Without alpha the raw pixel (zero-extended for 565) is compared with transColor in the
    // image's own format.
    if (img->kind == kMemImgKind565) {
        uint16_t w;
        std::memcpy(&w, row + 2 * x, 2);
        v = w;
    } else {
        std::memcpy(&v, row + 4 * x, 4);
    }
    return v == img->transColor ? 0 : 1;
}

void Premultiply(MEMIMG* img) {
    for (int y = 0; y < img->height; ++y) {
        const uint8_t* s = RowOf(img, y);
        // The premultiplied copy uses the same pitch and layout as the pixels, so both buffers are
        // indexed by the same offsets.
        uint8_t* d = img->alphaBuffer + static_cast<intptr_t>(y) * img->pitch;
        for (int x = 0; x < img->width; ++x, s += 4, d += 4) {
            if (img->kind == kMemImgKind565) {
                uint32_t a = s[2];
                uint32_t c = static_cast<uint32_t>(s[0] | s[1] << 8);
                // Scaling by a >> 8 rather than / 255 makes full alpha darken slightly: red 31 at
                // a = 255 becomes 31 x 255 >> 8 = 30.
                uint32_t r = ((c >> 11) & 0x1F) * a >> 8;
                uint32_t g = ((c >> 5) & 0x3F) * a >> 8;
                uint32_t b = (c & 0x1F) * a >> 8;
                uint32_t out = r << 11 | g << 5 | b;
                d[0] = static_cast<uint8_t>(out);
                d[1] = static_cast<uint8_t>(out >> 8);
                d[2] = s[2];
                d[3] = s[3];
            } else {
                uint32_t a = s[3];
                d[0] = static_cast<uint8_t>(s[0] * a >> 8);
                d[1] = static_cast<uint8_t>(s[1] * a >> 8);
                d[2] = static_cast<uint8_t>(s[2] * a >> 8);
                d[3] = s[3];
            }
        }
    }
}

} // namespace

int BuildRowRunTable(const MEMIMG* img) {
    if (!IsMemImgValid(img) || !img->runTable) return 0;
    // ClassifyPixel's 0, 1 and 2 index this table.
    static const uint8_t kTag[3] = {kRunTransparent, kRunOpaque, kRunPartial};
    uint8_t* out = img->runTable;
    for (int y = 0; y < img->height; ++y) {
        const uint8_t* row = RowOf(img, y);
        int x = 0;
        while (x < img->width) {
            const int cls = ClassifyPixel(img, row, x);
            int n = 1;
            // Runs stop at 64 pixels so that length - 1 fits in the six low bits. Example: 70
            // opaque then 3 transparent pixels write 0x7F, 0x45, 0x02 and then the row end byte.
            while (x + n < img->width && n < 64 && ClassifyPixel(img, row, x + n) == cls)
                ++n;
            *out++ = static_cast<uint8_t>(kTag[cls] | (n - 1));
            x += n;
        }
        *out++ = kRunRowEnd;
    }
    // Rows are packed back to back, not at a stride of width + 5, so a reader must walk the runs
    // from the start.
    return static_cast<int>(out - img->runTable);
}

int TransferImageToMemImg(const GraphImage* image, const GraphImage* alphaImage, MEMIMG* mem, int x, int y,
                          int width, int height, int dx, int dy, int ditherFlag, int keyToAlpha,
                          uint32_t keyColorRgb) {
    if (!image || !image->pixels || !IsMemImgValid(mem)) return -1;
    // An alpha image smaller than the picture is ignored rather than read out of bounds.
    if (alphaImage &&
        (!alphaImage->pixels || alphaImage->width < image->width || alphaImage->height < image->height))
        alphaImage = nullptr;
    if (width <= 0 || height <= 0) return 0;
    ImageRect r{x, y, static_cast<int32_t>(int64_t{x} + width), static_cast<int32_t>(int64_t{y} + height)};
    if (!ClipTransfer(&r, &dx, &dy, image->width, image->height, mem->width, mem->height)) return 0;
    // Only a transfer that covers the whole memory image at the origin rebuilds the run table; any
    // partial one leaves runTableValid at 0.
    const bool whole =
        dx == 0 && dy == 0 && r.right - r.left == mem->width && r.bottom - r.top == mem->height;

    // Mask and depth images take only the converted pixels: no alpha image, palette, premultiplied
    // copy or run table, and their valid flags are left as they were.
    if (mem->kind == kMemImgKindMask || mem->kind == kMemImgKindDepth) {
        int res = ConvertPixelFormatBlt(mem->pixels, mem->pitch, mem->colorData, image->pixels, image->pitch,
                                        &image->colorData, nullptr, 0, nullptr, dx, dy, &r, 0, 0, 0,
                                        ditherFlag, 0, 0, 0);
        return res < 0 ? -1 : 0;
    }
    const int res = ConvertPixelFormatBlt(
        mem->pixels, mem->pitch, mem->colorData, image->pixels, image->pitch, &image->colorData,
        alphaImage ? alphaImage->pixels : nullptr, alphaImage ? alphaImage->pitch : 0,
        alphaImage ? &alphaImage->colorData : nullptr, dx, dy, &r, 0, keyToAlpha && !alphaImage ? 1 : 0,
        keyColorRgb, ditherFlag, 0, 0, 0);
    if (res < 0) return -1;

    if (mem->usePalette) {
        const ColorPaletteEntry* pal = image->colorData.palette;
        if (mem->kind == kMemImgKind565) {
            for (int i = 0; i < 256; ++i) {
                // Each 8-bit channel is cut to 5:6:5: red 0xFF, green 0x80, blue 0x10 gives 0xF800
                // | 0x400 | 0x02 = 0xFC02.
                auto v = static_cast<uint16_t>((pal[i].red & 0xF8) << 8 | (pal[i].green & 0xFC) << 3 |
                                               pal[i].blue >> 3);
                std::memcpy(mem->paletteBlock + 2 * i, &v, 2);
            }
            std::memcpy(mem->paletteCopyBlock, mem->paletteBlock, 512);
        } else {
            for (int i = 0; i < 256; ++i) {
                uint32_t v = static_cast<uint32_t>(pal[i].blue | pal[i].green << 8 | pal[i].red << 16);
                std::memcpy(mem->paletteBlock + 4 * i, &v, 4);
            }
            std::memcpy(mem->paletteCopyBlock, mem->paletteBlock, 1024);
        }
        // The count is set from the conversion's non-negative result plus one.
        mem->paletteCount = res + 1;
    }

    // The caches are marked stale before any rebuild, so a skipped rebuild never leaves an old
    // copy flagged as current.
    mem->premulValid = 0;
    mem->runTableValid = 0;
    if (mem->useAlpha && mem->alphaBuffer) {
        // The whole copy is refreshed, so it matches the pixels after a partial transfer too.
        Premultiply(mem);
        mem->premulValid = 1;
    }
    if (whole && mem->runTable) {
        BuildRowRunTable(mem);
        mem->runTableValid = 1;
    }
    return 0;
}
