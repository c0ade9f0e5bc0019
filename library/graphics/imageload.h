// GraphImage, the decoded picture, with its buffer operations, the decoder table behind
// DecodeImageStream and the decoders of the library's image formats.
#pragma once

#include <cstdint>

#include "library/graphics/colordata.h"

struct StreamData;

// Rows top to bottom, left to right; the pixels belong to the image.
struct GraphImage {
    ColorData colorData;
    int32_t width;
    int32_t height;
    int32_t pitch;
    uint8_t* pixels;
};

// A decoder: 0 when it accepted and decoded the stream (positioned at 0), nonzero otherwise; a
// refusing decoder leaves no buffer behind and the image untouched.
using ImageDecoder = int (*)(StreamData* stream, GraphImage* out);

// Tries the user decoders, then BMP, JPEG, PNG, BGRA, TGA and DDS, seeking to 0 before each. 0 or -1.
int DecodeImageStream(StreamData* stream, GraphImage* out);
// Registers a caller's decoder in the next of the ten user slots (tried before the built-in ones);
// null clears them all. 0, or -1 when all ten are taken.
int AddUserImageDecoder(ImageDecoder decoder);

int ReadBmpFile(StreamData* stream, GraphImage* out);
int ReadBgraFile(StreamData* stream, GraphImage* out);
int ReadTgaFile(StreamData* stream, GraphImage* out);
int ReadDdsFile(StreamData* stream, GraphImage* out);
int LoadPngGraphImage(StreamData* stream, GraphImage* out);
int LoadJpegGraphImage(StreamData* stream, GraphImage* out);
// Off lets the PNG decoder read chunks whose checksums do not match (for fuzzing only). On by default.
void SetPngChecksumChecks(int on);
// The largest pixel buffer a decoder makes (default and upper bound 256 MiB; 0 restores it), so that
// fuzzing spends its time on small pictures.
void SetImageByteLimit(int64_t bytes);
int64_t GetImageByteLimit();

// 24-bit (or 32-bit ARGB) image, pitch = width x bytes rounded up to 4, buffer not cleared. 0 or -1.
int CreateGraphImageBuffer(int width, int height, GraphImage* image);
int CreateGraphImageArgb32(int width, int height, GraphImage* image);
// Frees the buffer and clears the whole record.
int ReleaseGraphImage(GraphImage* image);
// Stores the packed colour in every pixel of 2, 3 and 4-byte images (8-bit images are left alone).
int FillGraphImage(GraphImage* image, int red, int green, int blue, int alpha);
// 2, 3 and 4-byte images; coordinates outside the image do nothing (put) or give zeros (get).
int PutGraphImagePixel(GraphImage* image, int x, int y, int red, int green, int blue, int alpha);
int GetGraphImagePixel(const GraphImage* image, int x, int y, int* red, int* green, int* blue, int* alpha);
// The colour as 0xAARRGGBB (alpha 0 in formats without alpha).
uint32_t GetGraphImagePixelColor(const GraphImage* image, int x, int y);
// Mirrors every row left to right (1 to 4 bytes per pixel): -1 for an empty image, else 0.
int ConvertGraphImageInPlace(GraphImage* image);

// The 40-byte device-independent bitmap header and its 256-entry palette (blue, green, red, 0).
struct DibHeader {
    uint32_t size;
    int32_t width;
    int32_t height;
    uint16_t planes;
    uint16_t bitCount;
    uint32_t compression;
    uint32_t imageSize;
    int32_t xPelsPerMeter;
    int32_t yPelsPerMeter;
    uint32_t colorsUsed;
    uint32_t colorsImportant;
};
static_assert(sizeof(DibHeader) == 40, "DibHeader layout");
struct DibInfo {
    DibHeader header;
    ColorPaletteEntry colors[256];
};

// Describes the image as a top-down DIB: 8-bit palette images as 8 bits, all others as 24 bits.
// 0: the image's own pixels serve (*pixels points into it); 1: *pixels is a new buffer of the DIB
// pitch (free it with FreeMemory); -1: out of memory.
int GraphImageToDibBits(const GraphImage* image, DibInfo* info, uint8_t** pixels, int forceCopy);
// A DIB owned in one block: the info followed by the rows. Null on failure. Free with FreeDib.
struct Dib {
    DibInfo info;
    int32_t pitch;
    uint8_t* bits;
};
Dib* GraphImageToDib(const GraphImage* image);
void FreeDib(Dib* dib);
