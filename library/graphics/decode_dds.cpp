// The DDS decoder: the top level of uncompressed RGB surfaces, given by masks or by a format number.
#include <cstring>

#include "library/core/memory.h"
#include "library/graphics/imagereader.h"

namespace {

// One entry of the table below: a format number with its pixel depth and four channel masks.
struct DdsFormat {
    uint32_t number;
    int bits;
    uint32_t red, green, blue, alpha;
};

// Searched by the four-character-code field when the pixel-format flags select it; a zero mask is
// passed on as it is.
constexpr DdsFormat kFormats[] = {
    {20, 24, 0xFF0000, 0xFF00, 0xFF, 0},
    {21, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    {22, 32, 0xFF0000, 0xFF00, 0xFF, 0},
    {23, 16, 0xF800, 0x7E0, 0x1F, 0},
    {24, 16, 0x7C00, 0x3E0, 0x1F, 0},
    {25, 16, 0x7C00, 0x3E0, 0x1F, 0x8000},
    {26, 16, 0xF00, 0xF0, 0xF, 0xF000},
    {27, 8, 0xE0, 0x1C, 0x3, 0},
    {29, 16, 0xE0, 0x1C, 0x3, 0xFF00},
    {30, 16, 0xF00, 0xF0, 0xF, 0},
    {31, 32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000},
    {32, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
    {33, 32, 0xFF, 0xFF00, 0xFF0000, 0},
    {35, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000},
};

// When this header flag is set, the header's pitch field gives the row length.
constexpr uint32_t kDescPitch = 0x8;
constexpr uint32_t kPfAlphaPixels = 0x1;
constexpr uint32_t kPfFourCC = 0x4;
constexpr uint32_t kPfRgb = 0x40;

// A mask is usable when it lies inside the pixel and is one run of bits.
bool MaskUsable(uint32_t mask, int bits) {
    // The mask must not reach past the pixel: at 16 bits, 0x10000 fails. At 32 bits the test is
    // skipped, because shifting a 32-bit value by 32 is undefined.
    if (bits < 32 && (mask >> bits) != 0) return false;
    if (mask == 0) return true;
    // low is the lowest set bit, and adding it carries through a single run and clears it: 0x7E0 +
    // 0x20 = 0x800 shares no bit with 0x7E0, but 0x5 + 0x1 = 0x6 keeps bit 2, so 0x5 fails.
    uint32_t low = mask & (~mask + 1);
    uint64_t run = uint64_t{mask} + low;
    return (run & uint64_t{mask}) == 0;
}

} // namespace

int ReadDdsFile(StreamData* stream, GraphImage* out) {
    ImageReader rd(stream);
    if (!rd.ok()) return -1;
    uint8_t magic[4];
    uint8_t desc[124];
    if (!rd.seek(0) || !rd.read(magic, 4) || std::memcmp(magic, "DDS", 3) != 0) return -1;
    if (!rd.read(desc, 124)) return -1;
    const uint32_t flags = LoadLe32(desc + 4);
    // The fields are read as signed, so values of 2^31 and above turn negative and fail the size
    // check below.
    const int64_t height = static_cast<int32_t>(LoadLe32(desc + 8));
    const int64_t width = static_cast<int32_t>(LoadLe32(desc + 12));
    const int64_t headerPitch = static_cast<int32_t>(LoadLe32(desc + 16));
    const uint32_t pfFlags = LoadLe32(desc + 76);
    const uint32_t fourCC = LoadLe32(desc + 80);

    int bits;
    uint32_t r, g, b, a;
    // The flags must be exactly RGB, or RGB with alpha; any other bit set fails.
    if (pfFlags == kPfRgb || pfFlags == (kPfRgb | kPfAlphaPixels)) {
        // The alpha mask is taken as given even without the alpha-pixels flag.
        bits = static_cast<int>(LoadLe32(desc + 84));
        r = LoadLe32(desc + 88);
        g = LoadLe32(desc + 92);
        b = LoadLe32(desc + 96);
        a = LoadLe32(desc + 100);
    } else if (pfFlags == kPfFourCC) {
        const DdsFormat* f = nullptr;
        for (const DdsFormat& k : kFormats)
            if (k.number == fourCC) f = &k;
        if (!f) return -1;
        bits = f->bits;
        r = f->red;
        g = f->green;
        b = f->blue;
        a = f->alpha;
    } else {
        return -1;
    }
    // Masked formats take their depth from the header, which must be a whole number of bytes.
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return -1;
    if (!MaskUsable(r, bits) || !MaskUsable(g, bits) || !MaskUsable(b, bits) || !MaskUsable(a, bits))
        return -1;
    const int bpp = bits / 8;
    // Without the flag a row is packed: width 10 at 24 bits gives 30 bytes. A header pitch may be
    // larger than that, but never smaller.
    const int64_t pitch = flags & kDescPitch ? headerPitch : int64_t{bpp} * width;
    if (width <= 0 || height <= 0 || pitch < width * bpp) return -1;
    if (!ImageSizeFits(width, height, pitch)) return -1;
    // Only the top surface is read, and it must be present in full.
    if (rd.remaining() < pitch * height) return -1;

    uint8_t* pixels = AllocImagePixels(pitch, height);
    if (!pixels) return -1;
    if (!rd.read(pixels, static_cast<size_t>(pitch * height))) {
        SV_FREE(pixels);
        return -1;
    }
    GraphImage img{};
    if (bits == 8) {
        // An 8-bit format is a palette format everywhere else: give each byte value its colour.
        ColorData direct{};
        BuildColorDataUnlocked(&direct, 8, r, g, b, a);
        SetColorDataPalette8(&img.colorData);
        ColorData rgb{};
        SetColorData24Rgb(&rgb);
        // Each of the 256 byte values is put through the masks into a 24-bit colour, whose low
        // byte goes first in its entry.
        for (uint32_t v = 0; v < 256; ++v) {
            uint32_t c = ConvertPixelValue(&rgb, &direct, v);
            img.colorData.palette[v] = ColorPaletteEntry{
                static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16), 0};
        }
    } else {
        BuildColorDataUnlocked(&img.colorData, bits, r, g, b, a);
    }
    img.width = static_cast<int32_t>(width);
    img.height = static_cast<int32_t>(height);
    img.pitch = static_cast<int32_t>(pitch);
    img.pixels = pixels;
    *out = img;
    return 0;
}
