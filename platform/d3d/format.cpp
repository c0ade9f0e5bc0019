// Pixel formats of the 3D device: the fixed format list and conversion of pixels to and from
// 32-bit A8R8G8B8 words (narrow fields widened by bit replication, narrowed with rounding).
#include "platform/d3d/internal.h"

#include <bit>
#include <cstring>

namespace d3d {

// Two formats match only when flags, fourCC, bit count and all five masks agree, so X1R5G5B5 and
// A1R5G5B5 differ only in aMask and the alpha-pixels flag.
bool operator==(const PixelFormat& a, const PixelFormat& b) {
    return a.flags == b.flags && a.fourCC == b.fourCC && a.bitCount == b.bitCount && a.rMask == b.rMask &&
           a.gMask == b.gMask && a.bMask == b.bMask && a.aMask == b.aMask && a.zMask == b.zMask;
}

namespace {
// The alpha-pixels flag is set only for a nonzero alpha mask; fourCC and zMask keep PixelFormat's
// defaults.
PixelFormat Rgb(uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    PixelFormat f;
    f.flags = kPfRgb | (a ? uint32_t(kPfAlphaPixels) : 0u);
    f.bitCount = bits;
    f.rMask = r;
    f.gMask = g;
    f.bMask = b;
    f.aMask = a;
    return f;
}

// One colour field of a format: where it lies and how wide it is.
struct Field {
    uint32_t mask = 0;
    int shift = 0, bits = 0;
    // shift is the index of the lowest mask bit and bits its population, which treats the mask as
    // one contiguous run: 0x07E0 gives shift 5 and bits 6; a zero mask gives 0 and 0.
    explicit Field(uint32_t m) : mask(m), shift(m ? std::countr_zero(m) : 0), bits(std::popcount(m)) {}
};

// The four fields of a format, worked out once for a row of pixels.
struct Fields {
    Field a, r, g, b;
    explicit Fields(const PixelFormat& f) : a(f.aMask), r(f.rMask), g(f.gMask), b(f.bMask) {}
};

// Widens the field in raw to 8 bits.
inline uint32_t Widen(uint32_t raw, const Field& f) {
    // A format without this field contributes 0; Decode substitutes opaque alpha itself.
    if (f.mask == 0) return 0;
    const uint32_t v = (raw & f.mask) >> f.shift;
    // Fields of 8 bits or more keep their top 8 bits.
    if (f.bits >= 8) return v >> (f.bits - 8);
    uint32_t out = 0;
    // Narrow fields are repeated downward from bit 7 until the low bits are filled. For 5 bits and
    // v = 22 (10110): pos 3 gives 176, pos -2 adds 22 >> 2 = 5, giving 181. A full 5-bit 31
    // becomes 255, and a 1-bit field becomes 0 or 255.
    for (int pos = 8 - f.bits; pos > -f.bits; pos -= f.bits) out |= pos >= 0 ? v << pos : v >> -pos;
    return out & 0xFF;
}

// Narrows an 8-bit value into the field, rounding to the nearest step.
inline uint32_t Narrow(uint32_t v8, const Field& f) {
    if (f.mask == 0) return 0;
    uint32_t v;
    if (f.bits >= 8)
        v = v8 << (f.bits - 8);
    else {
        const uint32_t top = (1u << f.bits) - 1;
        // Scales 0..255 onto 0..top, rounding to nearest. For 5 bits, top = 31: 255 gives (7905 +
        // 127) / 255 = 31 and 128 gives 4095 / 255 = 16.
        v = (v8 * top + 127) / 255;
    }
    // The mask drops anything shifted past the field.
    return (v << f.shift) & f.mask;
}

inline uint32_t Decode(const Fields& f, uint32_t raw) {
    // A format without alpha decodes as opaque, so R5G6B5 raw 0xF800 gives 0xFFFF0000.
    const uint32_t a = f.a.mask ? Widen(raw, f.a) : 0xFF;
    return a << 24 | Widen(raw, f.r) << 16 | Widen(raw, f.g) << 8 | Widen(raw, f.b);
}

// Channels the format lacks encode to 0, so the alpha of the word is lost for X formats. For
// A1R5G5B5, 0x80FF0000 gives alpha (128 + 127) / 255 = 1 and red 31, giving 0x8000 | 0x7C00 =
// 0xFC00.
inline uint32_t Encode(const Fields& f, uint32_t argb) {
    return Narrow(argb >> 24, f.a) | Narrow((argb >> 16) & 0xFF, f.r) | Narrow((argb >> 8) & 0xFF, f.g) |
           Narrow(argb & 0xFF, f.b);
}

}  // namespace

PixelFormat FormatR5G6B5() { return Rgb(16, 0xF800, 0x07E0, 0x001F, 0); }
PixelFormat FormatX1R5G5B5() { return Rgb(16, 0x7C00, 0x03E0, 0x001F, 0); }
PixelFormat FormatA1R5G5B5() { return Rgb(16, 0x7C00, 0x03E0, 0x001F, 0x8000); }
PixelFormat FormatA4R4G4B4() { return Rgb(16, 0x0F00, 0x00F0, 0x000F, 0xF000); }
PixelFormat FormatX8R8G8B8() { return Rgb(32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0); }
PixelFormat FormatA8R8G8B8() { return Rgb(32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000); }
// A depth-only format: with no colour masks, DecodePixel gives 0xFF000000 for any raw value.
PixelFormat FormatZ16() {
    PixelFormat f;
    f.flags = kPfZBuffer;
    f.bitCount = 16;
    f.zMask = 0xFFFF;
    return f;
}

// Builds the Fields for every pixel; the row functions below build them once per row.
uint32_t DecodePixel(const PixelFormat& f, uint32_t raw) { return Decode(Fields(f), raw); }

uint32_t EncodePixel(const PixelFormat& f, uint32_t argb) { return Encode(Fields(f), argb); }

// Fills the low bpp bytes of v from memory; bpp must be 1 to 4, and the rest of v stays 0.
uint32_t ReadRaw(const uint8_t* p, uint32_t bpp) {
    uint32_t v = 0;
    std::memcpy(&v, p, bpp);  // little-endian pixels
    return v;
}

// Stores the first bpp bytes of v's memory, the low bytes on the little-endian layout ReadRaw
// assumes.
void WriteRaw(uint8_t* p, uint32_t bpp, uint32_t v) { std::memcpy(p, &v, bpp); }

void DecodeRow(const PixelFormat& f, const uint8_t* src, uint32_t* dst, uint32_t n) {
    // 16-bit formats give 2 and 32-bit formats give 4.
    const uint32_t bpp = f.bitCount / 8;
    // Word formats already hold A8R8G8B8 words, so pixels are copied without per-field work.
    if (IsWordFormat(f)) {
        std::memcpy(dst, src, n * 4u);
        // X8R8G8B8 has no alpha, so the copied top byte is forced to 0xFF, matching Decode's
        // opaque default.
        if (f.aMask != 0xFF000000)
            for (uint32_t i = 0; i < n; ++i) dst[i] |= 0xFF000000u;
        return;
    }
    const Fields fields(f);
    for (uint32_t i = 0; i < n; ++i) dst[i] = Decode(fields, ReadRaw(src + i * bpp, bpp));
}

void EncodeRow(const PixelFormat& f, const uint32_t* src, uint8_t* dst, uint32_t n) {
    const uint32_t bpp = f.bitCount / 8;
    // Bits that belong to no channel keep what the memory held.
    const uint32_t used = f.rMask | f.gMask | f.bMask | f.aMask;
    // For 4 bytes the full mask is written out, since 1u << 32 is undefined. X1R5G5B5 gives 0xFFFF
    // & ~0x7FFF = 0x8000; X8R8G8B8 gives 0xFF000000; A8R8G8B8 and R5G6B5 give 0.
    const uint32_t spare = (bpp == 4 ? 0xFFFFFFFFu : (1u << (bpp * 8)) - 1) & ~used;
    if (IsWordFormat(f)) {
        // A8R8G8B8 has no spare bits, so the words are stored as they are.
        if (!spare) {
            std::memcpy(dst, src, n * 4u);
            return;
        }
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t old;
            std::memcpy(&old, dst + i * 4, 4);
            // X8R8G8B8: red, green and blue come from the source, and the top byte keeps the old
            // memory byte.
            const uint32_t v = (src[i] & ~spare) | (old & spare);
            std::memcpy(dst + i * 4, &v, 4);
        }
        return;
    }
    const Fields fields(f);
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t* p = dst + i * bpp;
        // Memory is read only when the format has spare bits; Encode leaves those bits 0 for the
        // OR.
        const uint32_t keep = spare ? ReadRaw(p, bpp) & spare : 0;
        WriteRaw(p, bpp, Encode(fields, src[i]) | keep);
    }
}

bool IsWordFormat(const PixelFormat& f) {
    // Accepts only X8R8G8B8 and A8R8G8B8 layouts; other alpha masks or bit counts use the
    // per-field path.
    return f.bitCount == 32 && f.rMask == 0x00FF0000 && f.gMask == 0x0000FF00 && f.bMask == 0x000000FF &&
           (f.aMask == 0 || f.aMask == 0xFF000000);
}

bool IsRenderTargetFormat(const PixelFormat& f) {
    // Needs the RGB flag and 16 or 32 bits, and rejects any format also flagged fourCC, depth,
    // luminance, bump or alpha-only.
    return (f.flags & kPfRgb) && (f.bitCount == 16 || f.bitCount == 32) &&
           !(f.flags & (kPfFourCC | kPfZBuffer | kPfLuminance | kPfBumpDuDv | kPfAlphaOnly));
}

}  // namespace d3d
