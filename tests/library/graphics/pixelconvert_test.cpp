// ConvertPixelFormatBlt: every loop against the per-pixel path, guard bands, and the behaviours that
// callers rely on.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "library/graphics/pixelconvert.h"

namespace {

// Describes one pixel layout by bit depth and channel masks; for depth 8, MakeFormat ignores the
// masks and builds a palette format instead.
struct Format {
    const char* name;
    int depth;
    uint32_t r, g, b, a;
};

// Eleven layouts of 8, 16, 24 and 32 bits. The first two tests try every ordered pair of them,
// including each layout with itself.
const Format kFormats[] = {
    {"P8", 8, 0, 0, 0, 0},
    {"X1R5G5B5", 16, 0x7C00, 0x3E0, 0x1F, 0},
    {"R5G6B5", 16, 0xF800, 0x7E0, 0x1F, 0},
    {"A1R5G5B5", 16, 0x7C00, 0x3E0, 0x1F, 0x8000},
    {"A4R4G4B4", 16, 0xF00, 0xF0, 0xF, 0xF000},
    {"565+alpha", 32, 0xF800, 0x7E0, 0x1F, 0xFF0000},
    {"R8G8B8", 24, 0xFF0000, 0xFF00, 0xFF, 0},
    {"X8R8G8B8", 32, 0xFF0000, 0xFF00, 0xFF, 0},
    {"A8R8G8B8", 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    {"A8B8G8R8", 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
    {"A2R10G10B10", 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000},
};

// A palette format gets random entries drawn from the shared generator, so palette conversions see
// varied colours and each later image differs from the one before.
ColorData MakeFormat(const Format& f, std::mt19937& rng) {
    ColorData cd{};
    if (f.depth == 8) {
        SetColorDataPalette8(&cd);
        for (auto& e : cd.palette)
            e = ColorPaletteEntry{static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
                                  static_cast<uint8_t>(rng()), 0};
    } else {
        BuildColorDataUnlocked(&cd, f.depth, f.r, f.g, f.b, f.a);
    }
    return cd;
}

// One named combination of switches, passed to the blit in the order Blt lists them.
struct Flags {
    const char* name;
    int mirror, keyToAlpha, dither, alphaOnly, alphaFromRed, transparentCopy, alphaImage;
};

// Ten sets: each switch alone, plus mirror combined with key to alpha and with dither.
const Flags kFlagSets[] = {
    {"none", 0, 0, 0, 0, 0, 0, 0},
    {"mirror", 1, 0, 0, 0, 0, 0, 0},
    {"transparent copy", 0, 0, 0, 0, 0, 1, 0},
    {"key to alpha", 0, 1, 0, 0, 0, 0, 0},
    {"key to alpha mirrored", 1, 1, 0, 0, 0, 0, 0},
    {"dither", 0, 0, 1, 0, 0, 0, 0},
    {"alpha only", 0, 0, 0, 1, 0, 0, 0},
    {"alpha from red", 0, 0, 0, 0, 1, 0, 0},
    {"alpha image", 0, 0, 0, 0, 0, 0, 1},
    {"dither mirrored", 1, 0, 1, 0, 0, 0, 0},
};

constexpr int kW = 13, kH = 7;      // source image
constexpr int kDW = 19, kDH = 11;   // destination image
const ImageRect kRect{2, 1, 11, 7}; // 9 x 6 inside the source
// The 9 x 6 rectangle lands at columns 5 to 13 and rows 3 to 8 of the 19 x 11 destination, leaving
// margins on every side that must stay untouched.
constexpr int kDX = 5, kDY = 3;

// Holds one case's formats and buffers. The key is the raw source value of the rectangle's first
// pixel, as Prepare assembles it.
struct Images {
    ColorData srcFmt, dstFmt, alphaFmt;
    std::vector<uint8_t> src, alpha, dst;
    int srcPitch, dstPitch, alphaPitch;
    uint32_t key;
};

Images Prepare(const Format& s, const Format& d, std::mt19937& rng) {
    Images im;
    im.srcFmt = MakeFormat(s, rng);
    im.dstFmt = MakeFormat(d, rng);
    SetColorDataGray8(&im.alphaFmt);
    const int sb = im.srcFmt.pixelBytes, db = im.dstFmt.pixelBytes;
    // Each row is padded by 3, 5 and 1 extra bytes. The blit must then step by pitch rather than
    // by width, and the destination's padding serves as a guard band.
    im.srcPitch = kW * sb + 3;
    im.dstPitch = kDW * db + 5;
    im.alphaPitch = kW + 1;
    im.src.resize(static_cast<size_t>(im.srcPitch * kH));
    im.dst.resize(static_cast<size_t>(im.dstPitch * kDH));
    im.alpha.resize(static_cast<size_t>(im.alphaPitch * kH));
    // All three buffers, padding included, start as random bytes, so any stray write shows up as a
    // changed byte.
    for (auto& v : im.src)
        v = static_cast<uint8_t>(rng());
    for (auto& v : im.dst)
        v = static_cast<uint8_t>(rng());
    for (auto& v : im.alpha)
        v = static_cast<uint8_t>(rng());
    // Several source pixels hold the first pixel of the rectangle, which serves as the key.
    const uint8_t* first = im.src.data() + kRect.top * im.srcPitch + kRect.left * sb;
    // Copies the first pixel to twelve random spots inside the 9 x 6 rectangle so that keying hits
    // several pixels. memmove is used because a pick can be the first pixel itself.
    for (int k = 0; k < 12; ++k) {
        int x = kRect.left + static_cast<int>(rng() % 9), y = kRect.top + static_cast<int>(rng() % 6);
        std::memmove(im.src.data() + y * im.srcPitch + x * sb, first, static_cast<size_t>(sb));
    }
    // Assembles the key little-endian: a 24-bit pixel stored as bytes 56 34 12 gives 0x123456.
    uint32_t p = 0;
    for (int i = 0; i < sb; ++i)
        p |= static_cast<uint32_t>(first[i]) << (8 * i);
    im.key = p;
    return im;
}

// The key colour as 0xRRGGBB for the colour-key-to-alpha flag: the first pixel's colour.
uint32_t KeyRgb(const Images& im) {
    // A palette key is an index, so its colour comes from the palette entry.
    if (im.srcFmt.bitDepth == 8) {
        const ColorPaletteEntry& e = im.srcFmt.palette[im.key & 0xFF];
        return static_cast<uint32_t>(e.red << 16 | e.green << 8 | e.blue);
    }
    // ConvertPixelValue takes the destination format first. Here it turns the key into X8R8G8B8,
    // and the top byte is dropped.
    ColorData xrgb{};
    BuildColorDataUnlocked(&xrgb, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    return ConvertPixelValue(&xrgb, &im.srcFmt, im.key) & 0xFFFFFF;
}

using BltFn = int (*)(void*, int, const ColorData*, const void*, int, const ColorData*, const void*, int,
                      const ColorData*, int, int, const ImageRect*, int, int, uint32_t, int, int, int, int);

// Key to alpha wants the key as 0xRRGGBB, while every other mode wants the raw source value. The
// alpha image and its grey format go in only with the alpha image switch, and null otherwise.
int Blt(BltFn fn, Images& im, const Flags& f) {
    const uint32_t key = f.keyToAlpha ? KeyRgb(im) : im.key;
    return fn(im.dst.data(), im.dstPitch, &im.dstFmt, im.src.data(), im.srcPitch, &im.srcFmt,
              f.alphaImage ? im.alpha.data() : nullptr, im.alphaPitch, f.alphaImage ? &im.alphaFmt : nullptr,
              kDX, kDY, &kRect, f.mirror, f.keyToAlpha, key, f.dither, f.alphaOnly, f.alphaFromRed,
              f.transparentCopy);
}

// Tells whether a destination pixel lies in the 9 x 6 block starting at (kDX, kDY).
bool InsideRect(int x, int y) {
    return x >= kDX && x < kDX + (kRect.right - kRect.left) && y >= kDY &&
           y < kDY + (kRect.bottom - kRect.top);
}

TEST(ConvertPixelFormatBlt, EveryLoopMatchesThePerPixelPathAndStaysInItsRectangle) {
    std::mt19937 rng(12345);
    for (const Format& s : kFormats) {
        for (const Format& d : kFormats) {
            for (const Flags& f : kFlagSets) {
                SCOPED_TRACE(testing::Message() << s.name << " -> " << d.name << " / " << f.name);
                // The generator advances for every case, so each of the 1210 combinations gets
                // fresh data.
                Images fast = Prepare(s, d, rng);
                // The copy is taken before either call, so both functions start from
                // byte-identical buffers and formats.
                Images general = fast;
                const std::vector<uint8_t> before = fast.dst;
                const int rf = Blt(ConvertPixelFormatBlt, fast, f);
                const int rg = Blt(ConvertPixelFormatBltGeneral, general, f);
                EXPECT_EQ(rf, rg);
                ASSERT_EQ(fast.dst, general.dst);
                // Nothing outside the destination rectangle changes, padding included.
                const int db = fast.dstFmt.pixelBytes;
                for (int y = 0; y < kDH; ++y) {
                    for (int i = 0; i < fast.dstPitch; ++i) {
                        const size_t at = static_cast<size_t>(y * fast.dstPitch + i);
                        // Bytes at or past kDW * db are row padding and always count as outside.
                        // Otherwise i / db is the pixel column: for 2-byte pixels, byte 10 is
                        // column 5, the first one inside.
                        if (!(i < kDW * db && InsideRect(i / db, y))) {
                            ASSERT_EQ(fast.dst[at], before[at]) << "byte " << i << " of row " << y;
                        }
                    }
                }
            }
        }
    }
}

// Without flags every converted pixel is ConvertPixelValue of its source (palette sources through the
// palette entry as an 8:8:8 colour).
TEST(ConvertPixelFormatBlt, PlainConversionIsConvertPixelValue) {
    std::mt19937 rng(99);
    ColorData xrgb{};
    BuildColorDataUnlocked(&xrgb, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    for (const Format& s : kFormats) {
        for (const Format& d : kFormats) {
            // 8-bit destinations are skipped; Behaviours shows that a direct-colour source writes
            // nothing there.
            if (d.depth == 8) continue;
            SCOPED_TRACE(testing::Message() << s.name << " -> " << d.name);
            Images im = Prepare(s, d, rng);
            Blt(ConvertPixelFormatBlt, im, kFlagSets[0]);
            const int sb = im.srcFmt.pixelBytes, db = im.dstFmt.pixelBytes;
            // When both formats match, the expected result is the raw source value rather than a
            // conversion.
            const bool same = IsSameColorData(&im.srcFmt, &im.dstFmt);
            for (int y = kRect.top; y < kRect.bottom; ++y)
                for (int x = kRect.left; x < kRect.right; ++x) {
                    uint32_t p = 0, q = 0;
                    for (int i = 0; i < sb; ++i)
                        p |= uint32_t{im.src[y * im.srcPitch + x * sb + i]} << (8 * i);
                    // Maps the source position to the destination: the rectangle's corner (2, 1)
                    // lands at (5, 3).
                    const int ox = kDX + x - kRect.left, oy = kDY + y - kRect.top;
                    for (int i = 0; i < db; ++i)
                        q |= uint32_t{im.dst[oy * im.dstPitch + ox * db + i]} << (8 * i);
                    uint32_t want;
                    if (same) {
                        want = p; // same format: copied as it is
                    } else if (im.srcFmt.bitDepth == 8) {
                        const ColorPaletteEntry& e = im.srcFmt.palette[p];
                        want = ConvertPixelValue(&im.dstFmt, &xrgb,
                                                 static_cast<uint32_t>(e.red << 16 | e.green << 8 | e.blue));
                    } else {
                        want = ConvertPixelValue(&im.dstFmt, &im.srcFmt, p);
                    }
                    // q collects only db bytes, so the expectation is cut to the same width, for
                    // example masked with 0xFFFF for 16-bit pixels.
                    if (db < 4) want &= (1u << (8 * db)) - 1;
                    ASSERT_EQ(q, want) << x << "," << y;
                }
        }
    }
}

struct Small {
    ColorData fmt;
    std::vector<uint32_t> px; // one 32-bit word per pixel regardless of format, converted below
};

// Writes the low `bytes` bytes of each word little-endian, dropping higher bits; 0x123456 at three
// bytes becomes 56 34 12.
std::vector<uint8_t> Pack(const std::vector<uint32_t>& px, int bytes) {
    std::vector<uint8_t> out(px.size() * static_cast<size_t>(bytes));
    for (size_t i = 0; i < px.size(); ++i)
        for (int b = 0; b < bytes; ++b)
            out[i * bytes + b] = static_cast<uint8_t>(px[i] >> (8 * b));
    return out;
}

// Reverses Pack, leaving bytes above the pixel width zero.
std::vector<uint32_t> Unpack(const std::vector<uint8_t>& raw, int bytes) {
    std::vector<uint32_t> out(raw.size() / static_cast<size_t>(bytes));
    for (size_t i = 0; i < out.size(); ++i)
        for (int b = 0; b < bytes; ++b)
            out[i] |= uint32_t{raw[i * bytes + b]} << (8 * b);
    return out;
}

// One row of pixels converted with the given flags; the destination starts as `dst`.
std::vector<uint32_t> Row(const ColorData& sf, const std::vector<uint32_t>& src, const ColorData& df,
                          std::vector<uint32_t> dst, int mirror, int keyToAlpha, uint32_t key,
                          int transparent, int* result = nullptr) {
    // With a single row, the pitch is simply the buffer size. The rectangle spans the whole
    // source, and no alpha image, dither, alpha only or alpha from red is used.
    auto s = Pack(src, sf.pixelBytes);
    auto d = Pack(dst, df.pixelBytes);
    ImageRect r{0, 0, static_cast<int32_t>(src.size()), 1};
    int res = ConvertPixelFormatBlt(d.data(), static_cast<int>(d.size()), &df, s.data(),
                                    static_cast<int>(s.size()), &sf, nullptr, 0, nullptr, 0, 0, &r, mirror,
                                    keyToAlpha, key, 0, 0, 0, transparent);
    if (result) *result = res;
    return Unpack(d, df.pixelBytes);
}

TEST(ConvertPixelFormatBlt, Behaviours) {
    const ColorData* xrgb = GetStandardColorData(1, 0, 0);
    const ColorData* argb = GetStandardColorData(1, 1, 0);
    const ColorData* k565 = GetStandardColorData(0, 0, 0);
    ColorData p8{};
    SetColorDataPalette8(&p8);
    using V = std::vector<uint32_t>;

    // X8R8G8B8 to 5:6:5 keeps the top bits.
    EXPECT_EQ(Row(*xrgb, V{0xFFFFFFFF, 0xFF123456, 0x00080408}, *k565, V{0, 0, 0}, 0, 0, 0, 0),
              (V{0xFFFF, 0x11AA, 0x0821}));
    // Same-format transparent copy leaves the key pixels' destination alone.
    EXPECT_EQ(Row(*k565, V{1, 7, 2, 7}, *k565, V{9, 9, 9, 9}, 0, 0, 7, 1), (V{1, 9, 2, 9}));
    // Between formats too (key compared as a source pixel value).
    EXPECT_EQ(Row(*k565, V{0xFFFF, 7}, *xrgb, V{5, 5}, 0, 0, 7, 1), (V{0xFFF8FCF8, 5}));
    // 24-bit keys compare 24 bits.
    ColorData rgb24{};
    // Sets up a three-byte layout for the 24-bit key cases below.
    SetColorData24Rgb(&rgb24);
    // The key's top byte 0xFF is ignored, so 0x123456 matches and its destination stays 0, while
    // 0x010203 is copied.
    EXPECT_EQ(Row(rgb24, V{0x123456, 0x010203}, rgb24, V{0, 0}, 0, 0, 0xFF123456, 1), (V{0, 0x010203}));
    // Mirror: the first source column lands in the last destination column, and ignores the key.
    EXPECT_EQ(Row(*k565, V{1, 2, 3}, *k565, V{0, 0, 0}, 1, 0, 2, 1), (V{3, 2, 1}));
    // Pure blue 0xFF0000FF becomes 0x001F and pure green becomes 0x07E0. Mirroring then reverses
    // their order.
    EXPECT_EQ(Row(*xrgb, V{0xFF0000FF, 0xFF00FF00}, *k565, V{0, 0}, 1, 0, 0, 0), (V{0x07E0, 0x001F}));
    // 8-bit to 8-bit returns the largest index, 0 for all zeros; mirrored too.
    int res = -1;
    // The return value is the largest index written, 200 out of 3, 200 and 17.
    EXPECT_EQ(Row(p8, V{3, 200, 17}, p8, V{0, 0, 0}, 0, 0, 0, 0, &res), (V{3, 200, 17}));
    EXPECT_EQ(res, 200);
    // The zeros overwrite the 5s: there is no key here, so index 0 is written like any other.
    EXPECT_EQ(Row(p8, V{0, 0}, p8, V{5, 5}, 0, 0, 0, 0, &res), (V{0, 0}));
    EXPECT_EQ(res, 0);
    EXPECT_EQ(Row(p8, V{1, 2, 3}, p8, V{0, 0, 0}, 1, 0, 0, 0), (V{3, 2, 1}));
    // A direct-colour source into an 8-bit destination writes nothing.
    EXPECT_EQ(Row(*xrgb, V{0xFFFFFFFF}, p8, V{4}, 0, 0, 0, 0), (V{4}));
    // Colour key to alpha: key pixels get alpha 0, the others 255; same format family and across.
    EXPECT_EQ(Row(*xrgb, V{0xFFFF00FF, 0xFF010203, 0x00FF00FF}, *argb, V{0, 0, 0}, 0, 1, 0xFF00FF, 0),
              (V{0x00FF00FF, 0xFF010203, 0x00FF00FF}));
    EXPECT_EQ(Row(rgb24, V{0xFF00FF, 0x010203}, *GetStandardColorData(0, 1, 0), V{0, 0}, 0, 1, 0xFF00FF, 0),
              (V{0xFF00F81F, 0xFFFF0000}));
    // Key to alpha is dropped when the source carries alpha itself.
    EXPECT_EQ(Row(*argb, V{0x80FF00FF}, *argb, V{0}, 0, 1, 0xFF00FF, 0), (V{0x80FF00FF}));
    // Width 0 and inverted rectangles change nothing.
    std::vector<uint8_t> d(8, 0xAA), s(8, 0x11);
    // Covers zero width, left past right, and top past bottom. The 8-byte buffers hold two
    // X8R8G8B8 pixels on a row with pitch 8.
    for (ImageRect r : {ImageRect{0, 0, 0, 1}, ImageRect{1, 0, 0, 1}, ImageRect{0, 1, 2, 0}}) {
        EXPECT_EQ(ConvertPixelFormatBlt(d.data(), 8, xrgb, s.data(), 8, xrgb, nullptr, 0, nullptr, 0, 0, &r,
                                        0, 0, 0, 0, 0, 0, 0),
                  0);
        EXPECT_EQ(d, std::vector<uint8_t>(8, 0xAA));
    }
}

TEST(ConvertPixelFormatBlt, AlphaSources) {
    const ColorData* argb = GetStandardColorData(1, 1, 0);
    const ColorData* xrgb = GetStandardColorData(1, 0, 0);
    ColorData grey{};
    SetColorDataGray8(&grey);
    // Alpha image: its grey value becomes the alpha of a source without alpha.
    const uint32_t src[2] = {0xFF102030, 0xFF405060};
    const uint8_t alpha[2] = {0x00, 0x9A};
    uint32_t dst[2] = {0, 0};
    ImageRect r{0, 0, 2, 1};
    // Pitch 8 means two 4-byte pixels, and the alpha pitch is 2. The grey values 0x00 and 0x9A
    // replace the sources' 0xFF top bytes.
    ConvertPixelFormatBlt(dst, 8, argb, src, 8, xrgb, alpha, 2, &grey, 0, 0, &r, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(dst[0], 0x00102030u);
    EXPECT_EQ(dst[1], 0x9A405060u);
    // Alpha from red, alpha only.
    ConvertPixelFormatBlt(dst, 8, argb, src, 8, xrgb, nullptr, 0, nullptr, 0, 0, &r, 0, 0, 0, 0, 0, 1, 0);
    EXPECT_EQ(dst[0], 0x10102030u);
    // With alpha only also set, just the alpha from red 0x40 is written, and the colour bits come
    // out zero.
    ConvertPixelFormatBlt(dst, 8, argb, src, 8, xrgb, nullptr, 0, nullptr, 0, 0, &r, 0, 0, 0, 0, 1, 1, 0);
    EXPECT_EQ(dst[1], 0x40000000u);
}

TEST(ConvertPixelFormatBlt, DitherRaisesCellsByTheOrderedMatrixAndSaturates) {
    ColorData grey{};
    SetColorDataGray8(&grey);
    const ColorData* k565 = GetStandardColorData(0, 0, 0);
    // Flat grey 0x84: 5-bit value 16 with dropped bits 4 (of 8), so cells whose threshold (8 m) >> 4 is
    // below 4, i.e. matrix entries 0 to 7, get 17.
    static const int kMatrix[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // 0x84 checks the threshold split across the matrix. 0xFF checks that 31 plus a raise stays at
    // 31.
    for (uint8_t level : {uint8_t{0x84}, uint8_t{0xFF}}) {
        std::vector<uint8_t> src(8 * 8, level);
        std::vector<uint16_t> dst(8 * 8, 0);
        ImageRect r{0, 0, 8, 8};
        // The destination pitch of 16 holds eight 2-byte pixels, and the grey source pitch is 8.
        // Dither is the fourth switch after the rectangle.
        ConvertPixelFormatBlt(dst.data(), 16, k565, src.data(), 8, &grey, nullptr, 0, nullptr, 0, 0, &r, 0, 0,
                              0, 1, 0, 0, 0);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // Only the 5-bit red and blue fields are checked; the 6-bit green field drops
                // different bits.
                const int red = dst[y * 8 + x] >> 11;
                const int blue = dst[y * 8 + x] & 0x1F;
                // Each cell uses the matrix entry at (y & 3, x & 3), so the 8 x 8 block covers the
                // matrix four times.
                int want = level == 0xFF ? 31 : (kMatrix[y & 3][x & 3] < 8 ? 17 : 16);
                EXPECT_EQ(red, want) << x << "," << y;
                EXPECT_EQ(blue, want) << x << "," << y;
            }
    }
}

} // namespace
