// The PNG loader over libpng: every colour type and depth, reduced to 8-bit palette, grey, grey with
// an ignored alpha byte, 24-bit or 32-bit pixels in blue, green, red (alpha) order.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "library/core/memory.h"
#include "library/graphics/imagereader.h"

namespace {

// libpng calls this to read each block it needs, taking it from the ImageReader given to
// png_set_read_fn. A short stream or a failed read becomes png_error, which ends in the long jump
// of PngErrorExit.
void ReadPngStreamData(png_structp png, png_bytep dst, png_size_t length) {
    auto* rd = static_cast<ImageReader*>(png_get_io_ptr(png));
    if (rd->remaining() < static_cast<int64_t>(length) || !rd->read(dst, length))
        png_error(png, "Read Error");
}

// Errors return to the loader's jump point; nothing is printed.
[[noreturn]] void PngErrorExit(png_structp png, png_const_charp) {
    // Jumps back to the setjmp in LoadPngGraphImage with the value 1, so that setjmp returns
    // nonzero and the loader runs its cleanup branch.
    png_longjmp(png, 1);
}
void PngWarningSilent(png_structp, png_const_charp) {}

// When 0, chunk checksum errors are passed over quietly instead of failing the load (see the
// png_set_crc_action call in the loader).
int g_pngChecksums = 1;

} // namespace

void SetPngChecksumChecks(int on) {
    g_pngChecksums = on ? 1 : 0;
}

// One function with raw pointers only: a long jump out of libpng skips no destructor.
int LoadPngGraphImage(StreamData* stream, GraphImage* out) {
    ImageReader rd(stream);
    if (!rd.ok()) return -1;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngErrorExit, PngWarningSilent);
    if (!png) return -1;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return -1;
    }
    // Volatile because both are assigned after setjmp and read in the error branch after a long
    // jump; a plain local's value would be indeterminate there.
    uint8_t* volatile pixels = nullptr;
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        SV_FREE(pixels);
        SV_FREE(rows);
        png_destroy_read_struct(&png, &info, nullptr);
        return -1;
    }
    png_set_read_fn(png, &rd, ReadPngStreamData);
    if (!g_pngChecksums) png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    // No signature bytes were read beforehand, so png_read_info reads and checks the whole
    // signature itself.
    png_set_sig_bytes(png, 0);
    // A width or height above kMaxImageSide makes libpng raise an error while it reads the header,
    // which lands in the setjmp branch.
    png_set_user_limits(png, static_cast<png_uint_32>(kMaxImageSide),
                        static_cast<png_uint_32>(kMaxImageSide));
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    // These are the file's own values, taken before any transform; colorType is what later picks
    // the pixel format.
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);

    // Samples of 16 bits become 8 bits, and samples of 1, 2 or 4 bits are unpacked to one byte
    // each.
    png_set_strip_16(png);
    png_set_packing(png);
    int expanded = 0;
    // Expansion raises low-depth grey to 8 bits and turns a tRNS chunk into an alpha channel,
    // which also turns a palette image into colour. The expanded flag records this so the palette
    // branch below is skipped.
    if ((colorType == PNG_COLOR_TYPE_GRAY && bitDepth <= 8) || png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_expand(png);
        expanded = 1;
    }
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_size_t rowBytes = png_get_rowbytes(png, info);
    const int channels = png_get_channels(png, info);
    if (!ImageSizeFits(width, height, static_cast<int64_t>(rowBytes))) png_error(png, "Image too large");

    pixels = AllocImagePixels(static_cast<int64_t>(rowBytes), height);
    // One row pointer per line, each pointing into the single pixel block; for example, a rowBytes
    // of 300 puts row 2 at offset 600.
    rows = static_cast<png_bytep*>(SV_ALLOC(sizeof(png_bytep) * height));
    if (!pixels || !rows) png_error(png, "Out of memory");
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = pixels + static_cast<size_t>(y) * rowBytes;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    SV_FREE(rows);
    rows = nullptr;

    GraphImage img{};
    if (colorType == PNG_COLOR_TYPE_PALETTE && !expanded) {
        SetColorDataPalette8(&img.colorData);
        png_colorp palette = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &palette, &count) & PNG_INFO_PLTE) {
            for (int i = 0; i < count && i < 256; ++i)
                img.colorData.palette[i] =
                    ColorPaletteEntry{palette[i].blue, palette[i].green, palette[i].red, 0};
        }
    } else if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        // Grey with a tRNS chunk was expanded to grey plus alpha, so the channel count decides
        // here and colorType alone does not.
        if (channels == 1)
            SetColorDataGray8(&img.colorData);
        else // grey then alpha: the grey byte is every channel, the alpha byte lies outside them
            BuildColorDataUnlocked(&img.colorData, 16, 0xFF, 0xFF, 0xFF, 0);
    } else if (channels == 4) {
        // Four channels come from colour with alpha, or from a palette or colour image expanded
        // through tRNS.
        SetColorData32Argb(&img.colorData);
    } else {
        SetColorData24Rgb(&img.colorData);
    }
    img.width = static_cast<int32_t>(width);
    img.height = static_cast<int32_t>(height);
    img.pitch = static_cast<int32_t>(rowBytes);
    img.pixels = pixels;
    // The pixel block now belongs to out; only libpng's own structures are released here.
    png_destroy_read_struct(&png, &info, nullptr);
    *out = img;
    return 0;
}
