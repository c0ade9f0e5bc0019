// MEMIMG: the memory image that the software renderer draws on and reads from, with its creation,
// views, release, fills and the transfers of decoded images into it.
#pragma once

#include <cstdint>

#include "library/graphics/colordata.h"
#include "library/graphics/pixelconvert.h"

struct GraphImage;

constexpr uint32_t kMemImgMagic = 0x12345678;

// Run bytes of the row run table: (run length - 1) in bits 0-5 with one of the tags; kRunRowEnd
// closes each row.
constexpr uint8_t kRunTransparent = 0x00;
constexpr uint8_t kRunOpaque = 0x40;
constexpr uint8_t kRunPartial = 0x80;
constexpr uint8_t kRunRowEnd = 0xC0;

// Kinds of memory image.
constexpr int kMemImgKind565 = 0;   // 16-bit 5:6:5 (4 bytes with alpha: colour, alpha, spare byte)
constexpr int kMemImgKind32 = 1;    // 32-bit X8R8G8B8 (alpha in the fourth byte with alpha)
constexpr int kMemImgKindMask = 2;  // one byte per pixel
constexpr int kMemImgKindDepth = 3; // 16-bit depth

// Fields in this order; callers embed the record and zero it before creation.
struct MEMIMG {
    uint32_t magic; // kMemImgMagic while valid: written last on creation, cleared on release
    int32_t width;
    int32_t height;
    int32_t pitch;              // bytes from one row to the next
    int32_t pitchShift;         // log2 of the pitch, or -1
    const ColorData* colorData; // the standard record of (kind, alpha, palette)
    uint32_t transColor;        // in the image's own format; the palette index for a palette image
    int32_t kind;
    int32_t usePalette;   // 1 byte per pixel, indices into the palette; never with useAlpha
    int32_t paletteCount; // every stored index is below it
    int32_t useAlpha;
    int32_t premulValid;   // alphaBuffer holds the premultiplied copy
    int32_t runTableValid; // runTable holds the run table of the current pixels
    int32_t bufferGiven;   // the pixels belong to someone else; release leaves them
    uint8_t* palette;      // 256 entries in the image's format (2 bytes for kind 0, 4 for kind 1)
    uint8_t* paletteCopy;
    uint8_t paletteBlock[1024];
    uint8_t paletteCopyBlock[1024];
    uint8_t* pixels;      // top row
    uint8_t* alphaBuffer; // pitch x height: premultiplied copy of an alpha image
    uint8_t* runTable;    // (width + 5) x height: the row run table
};

// Creates the image on a zeroed record (caller-set pixels, alpha buffer and run table are kept and
// not allocated). pitch -1 means (width x bytes per pixel + 15) & ~15. 0, or -1 when the record is
// already valid or memory runs out (nothing allocated by the call stays allocated).
int CreateMemImg(MEMIMG* img, int width, int height, int pitch, uint32_t transColor, int kind, int usePalette,
                 int useAlpha, int makeWorkBuffers);
// kind -1: the 16-bit kind when the requested screen depth is 16, else the 32-bit kind.
int CreateScreenMemImg(MEMIMG* img, int width, int height, int kind);
int CreateZBufferMemImg(MEMIMG* img, int width, int height);
// A view of a rectangle of src: shares its pixels and palette, owns nothing, is never released.
int InitMemImgView(MEMIMG* view, const MEMIMG* src, int x, int y, int width, int height);
// 1 when the image is valid and has pixels.
int IsMemImgValid(const MEMIMG* img);
int ReleaseMemImg(MEMIMG* img);

// Stores value into every pixel of rect (the whole image when null), clipped to the image.
int FillMemImgRect(MEMIMG* img, const ImageRect* rect, uint32_t value);
int ConvertMemImgRect(MEMIMG* dst, const MEMIMG* src, const ImageRect* rect, int dx, int dy);
int CopyMemImgToGraphImage(GraphImage* dst, const MEMIMG* img, int x, int y, int width, int height, int dx,
                           int dy);
// Converts the rectangle (x, y, w, h) of image (with alphaImage as the alpha when given) into mem at
// (dx, dy), then rebuilds the palette, the premultiplied copy and the run table as far as they apply.
// ditherFlag is handed to the conversion. With keyToAlpha, an alpha image filled from a picture
// without alpha (and no alpha image) gets alpha 0 where the picture holds keyColorRgb (0xRRGGBB).
int TransferImageToMemImg(const GraphImage* image, const GraphImage* alphaImage, MEMIMG* mem, int x, int y,
                          int width, int height, int dx, int dy, int ditherFlag, int keyToAlpha = 0,
                          uint32_t keyColorRgb = 0);

// Builds the run table of the whole image into img->runTable. Returns the bytes written.
int BuildRowRunTable(const MEMIMG* img);
