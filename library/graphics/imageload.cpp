// The image decoder table behind DecodeImageStream and the GraphImage buffer operations, including
// the description of an image as a top-down DIB.
#include "library/graphics/imageload.h"

#include <cstring>

#include "library/core/memory.h"
#include "library/graphics/imagereader.h"
#include "library/graphics/pixelconvert.h"

namespace {

// Number of caller decoder slots; a registration beyond it is refused.
constexpr int kUserDecoderSlots = 10;

// user holds userCount decoders in order of registration; the entries from userCount on are
// unused.
struct DecoderTable {
    ImageDecoder user[kUserDecoderSlots];
    int userCount;
};

// A function-local static, zero-initialised on first use, so the table is empty before any
// registration.
DecoderTable& Decoders() {
    static DecoderTable table{};
    return table;
}

// Fixed order: the formats with signatures first; TGA has none, so it comes after them.
constexpr ImageDecoder kBuiltInDecoders[] = {ReadBmpFile,  LoadJpegGraphImage, LoadPngGraphImage,
                                             ReadBgraFile, ReadTgaFile,        ReadDdsFile};

// Each decoder sees the stream from offset 0, whatever the previous one read, and a failed seek
// counts as a refusal. The decoder writes into a local record, so out changes only on success. An
// exception from a decoder is treated as a refusal so the next one is tried.
int TryDecoder(ImageDecoder decoder, StreamData* stream, GraphImage* out) {
    if (!RewindImageStream(stream)) return -1;
    GraphImage image{};
    int result;
    try {
        result = decoder(stream, &image);
    } catch (...) {
        result = -1;
    }
    if (result != 0) return -1;
    *out = image;
    return 0;
}

// Pixel sizes from 1 to 4 bytes are required because pixel values are handled as 32-bit numbers
// and swapped through a 4-byte buffer.
bool ImageUsable(const GraphImage* image) {
    return image && image->pixels && image->width > 0 && image->height > 0 &&
           image->colorData.pixelBytes >= 1 && image->colorData.pixelBytes <= 4;
}

// Offsets are computed in intptr_t so y times pitch does not overflow int: x 2, y 3, pitch 12 and
// 3 bytes per pixel give 3 × 12 + 2 × 3 = 42.
uint8_t* PixelAt(const GraphImage* image, int x, int y) {
    return image->pixels + static_cast<intptr_t>(y) * image->pitch +
           static_cast<intptr_t>(x) * image->colorData.pixelBytes;
}

// Bytes are read least significant first: 0x10, 0x20, 0x30 give 0x302010. StorePixel writes them
// back in the same order.
uint32_t LoadPixel(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return v;
}

void StorePixel(uint8_t* p, int bytes, uint32_t v) {
    for (int i = 0; i < bytes; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

int CreateBuffer(int width, int height, GraphImage* image, bool argb) {
    if (!image) return -1;
    // 24-bit rows are padded to a multiple of 4: width 5 gives 15 bytes, rounded to 16, while
    // 32-bit rows need no padding. Pitch and total size are computed in 64 bits so a large width
    // cannot wrap, and the total must fit in a positive 32-bit int.
    const int64_t pitch = argb ? int64_t{width} * 4 : (int64_t{width} * 3 + 3) & ~int64_t{3};
    if (width <= 0 || height <= 0 || pitch * height > 0x7FFFFFFF) return -1;
    uint8_t* pixels = static_cast<uint8_t*>(SV_ALLOC(static_cast<size_t>(pitch * height)));
    if (!pixels) return -1;
    // The record is cleared only after the allocation succeeded, so a failure leaves the caller's
    // image untouched.
    std::memset(image, 0, sizeof *image);
    if (argb)
        SetColorData32Argb(&image->colorData);
    else
        SetColorData24Rgb(&image->colorData);
    image->width = width;
    image->height = height;
    image->pitch = static_cast<int32_t>(pitch);
    image->pixels = pixels;
    return 0;
}

} // namespace

int AddUserImageDecoder(ImageDecoder decoder) {
    DecoderTable& t = Decoders();
    if (!decoder) {
        // Null resets the whole table, count included, removing every registered decoder.
        t = DecoderTable{};
        return 0;
    }
    if (t.userCount >= kUserDecoderSlots) return -1;
    t.user[t.userCount++] = decoder;
    return 0;
}

int DecodeImageStream(StreamData* stream, GraphImage* out) {
    if (!stream || !out) return -1;
    const DecoderTable& t = Decoders();
    // The first decoder that accepts wins. The caller's decoders come before the built-in ones, so
    // they can take over any format.
    for (int i = 0; i < t.userCount; ++i)
        if (TryDecoder(t.user[i], stream, out) == 0) return 0;
    for (ImageDecoder decoder : kBuiltInDecoders)
        if (TryDecoder(decoder, stream, out) == 0) return 0;
    return -1;
}

int CreateGraphImageBuffer(int width, int height, GraphImage* image) {
    return CreateBuffer(width, height, image, false);
}

int CreateGraphImageArgb32(int width, int height, GraphImage* image) {
    return CreateBuffer(width, height, image, true);
}

int ReleaseGraphImage(GraphImage* image) {
    if (!image) return 0;
    SV_FREE(image->pixels);
    // pixels is null afterwards.
    std::memset(image, 0, sizeof *image);
    return 0;
}

int FillGraphImage(GraphImage* image, int red, int green, int blue, int alpha) {
    if (!ImageUsable(image)) return 0;
    const int bytes = image->colorData.pixelBytes;
    // 1-byte pixels are palette indices, which a packed colour cannot express, so they are left
    // alone.
    if (bytes < 2) return 0;
    const uint32_t v = PackColor(&image->colorData, red, green, blue, alpha);
    // Rows start pitch bytes apart, so the padding at the end of each row is not written.
    for (int y = 0; y < image->height; ++y) {
        uint8_t* p = PixelAt(image, 0, y);
        for (int x = 0; x < image->width; ++x, p += bytes)
            StorePixel(p, bytes, v);
    }
    return 0;
}

int PutGraphImagePixel(GraphImage* image, int x, int y, int red, int green, int blue, int alpha) {
    if (!ImageUsable(image) || image->colorData.pixelBytes < 2) return 0;
    if (x < 0 || y < 0 || x >= image->width || y >= image->height) return 0;
    StorePixel(PixelAt(image, x, y), image->colorData.pixelBytes,
               PackColor(&image->colorData, red, green, blue, alpha));
    return 0;
}

int GetGraphImagePixel(const GraphImage* image, int x, int y, int* red, int* green, int* blue, int* alpha) {
    int r = 0, g = 0, b = 0, a = 0;
    if (ImageUsable(image) && x >= 0 && y >= 0 && x < image->width && y < image->height) {
        const int bytes = image->colorData.pixelBytes;
        const uint32_t v = LoadPixel(PixelAt(image, x, y), bytes);
        // A 1-byte value indexes the palette. Palette entries carry no alpha, so alpha stays 0.
        if (bytes == 1) {
            const ColorPaletteEntry& e = image->colorData.palette[v];
            r = e.red;
            g = e.green;
            b = e.blue;
        } else {
            UnpackColor(&image->colorData, v, &r, &g, &b, &a);
        }
    }
    // Null output pointers are skipped. Outside the image, or for an unusable image, all four
    // values are 0.
    if (red) *red = r;
    if (green) *green = g;
    if (blue) *blue = b;
    if (alpha) *alpha = a;
    return 0;
}

uint32_t GetGraphImagePixelColor(const GraphImage* image, int x, int y) {
    int r, g, b, a;
    GetGraphImagePixel(image, x, y, &r, &g, &b, &a);
    // Red 255, green 128, blue 0 and alpha 0 give 0x00FF8000.
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
           static_cast<uint32_t>(b);
}

int ConvertGraphImageInPlace(GraphImage* image) {
    if (!ImageUsable(image)) return -1;
    const int bytes = image->colorData.pixelBytes;
    for (int y = 0; y < image->height; ++y) {
        uint8_t* row = PixelAt(image, 0, y);
        // l and r move toward each other, swapping pixel by pixel. The middle pixel of an odd
        // width stays put, and a width of 1 swaps nothing. Running it twice gives the original row
        // back.
        for (int l = 0, r = image->width - 1; l < r; ++l, --r) {
            uint8_t tmp[4];
            std::memcpy(tmp, row + l * bytes, static_cast<size_t>(bytes));
            std::memcpy(row + l * bytes, row + r * bytes, static_cast<size_t>(bytes));
            std::memcpy(row + r * bytes, tmp, static_cast<size_t>(bytes));
        }
    }
    return 0;
}

int GraphImageToDibBits(const GraphImage* image, DibInfo* info, uint8_t** pixels, int forceCopy) {
    if (!ImageUsable(image) || !info || !pixels) return -1;
    const ColorData& cd = image->colorData;
    const bool palette = cd.bitDepth == 8;
    const int bits = palette ? 8 : 24;
    // DIB rows are padded to 4 bytes: width 10 at 24 bits gives 30, rounded to 32.
    const int64_t dibPitch = ((int64_t{image->width} * bits / 8) + 3) & ~int64_t{3};
    std::memset(info, 0, sizeof *info);
    info->header.size = 40;
    info->header.width = image->width;
    // A negative height marks the rows as top-down, matching the image's order.
    info->header.height = -image->height;
    info->header.planes = 1;
    info->header.bitCount = static_cast<uint16_t>(bits);
    info->header.compression = 0;
    if (palette) std::memcpy(info->colors, cd.palette, sizeof info->colors);

    // Only 8-bit palette images and 24-bit images with red, green and blue masks 0xFF0000, 0xFF00
    // and 0xFF are already byte for byte in DIB order; all others need converting.
    const bool sameLayout = palette || (cd.bitDepth == 24 && cd.redMask == 0xFF0000 &&
                                        cd.greenMask == 0xFF00 && cd.blueMask == 0xFF);
    // Without forceCopy and with a matching pitch, the image's own pixels are handed out, and the
    // result 0 tells the caller not to free them.
    if (sameLayout && !forceCopy && image->pitch == dibPitch) {
        *pixels = image->pixels;
        return 0;
    }
    auto* buffer = static_cast<uint8_t*>(SV_ALLOC_ZEROED(static_cast<size_t>(dibPitch * image->height)));
    if (!buffer) return -1;
    // With the same layout but another pitch, each row is copied into the zeroed buffer, whose
    // padding stays 0. Other layouts are converted to 24-bit RGB over the whole image.
    if (sameLayout) {
        const size_t rowBytes = static_cast<size_t>(image->width) * (palette ? 1 : 3);
        for (int y = 0; y < image->height; ++y)
            std::memcpy(buffer + y * dibPitch, PixelAt(image, 0, y), rowBytes);
    } else {
        ColorData rgb{};
        SetColorData24Rgb(&rgb);
        ImageRect r{0, 0, image->width, image->height};
        ConvertPixelFormatBlt(buffer, static_cast<int>(dibPitch), &rgb, image->pixels, image->pitch, &cd,
                              nullptr, 0, nullptr, 0, 0, &r, 0, 0, 0, 0, 0, 0, 0);
    }
    *pixels = buffer;
    return 1;
}

Dib* GraphImageToDib(const GraphImage* image) {
    DibInfo info;
    uint8_t* bits = nullptr;
    const int result = GraphImageToDibBits(image, &info, &bits, 0);
    if (result < 0) return nullptr;
    // The same pitch that GraphImageToDibBits computed, so the copied bytes match the rows it
    // produced.
    const int32_t pitch = ((image->width * info.header.bitCount / 8) + 3) & ~3;
    const size_t bytes = static_cast<size_t>(pitch) * static_cast<size_t>(image->height);
    // One allocation holds the Dib and, right after it, the rows. bits therefore points just past
    // the record, and FreeDib frees both at once.
    auto* dib = static_cast<Dib*>(SV_ALLOC(sizeof(Dib) + bytes));
    if (dib) {
        dib->info = info;
        dib->pitch = pitch;
        dib->bits = reinterpret_cast<uint8_t*>(dib + 1);
        std::memcpy(dib->bits, bits, bytes);
    }
    // The temporary buffer is freed only when GraphImageToDibBits made one (result 1); with 0 it
    // belongs to the image.
    if (result == 1) SV_FREE(bits);
    return dib;
}

void FreeDib(Dib* dib) {
    SV_FREE(dib);
}
