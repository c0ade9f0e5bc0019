// ConvertPixelFormatBlt: the per-pixel conversion that defines every result, and the loops for the
// common cases (same format, palette sources, 16/24/32-bit conversions, colour key to alpha), each
// producing exactly the per-pixel path's bytes.
#include "library/graphics/pixelconvert.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Copies a rectangle of pixels from one ColorData format into another. Convert validates both
// formats, fills a Job, decides where alpha comes from, drops flags that cannot apply, and then
// runs the first loop that fits: palette index copy, same-format copy, the per-pixel path for any
// rarer flag, a palette lookup table, or the mask-shift templates with their dedicated 888/565
// loops. Source rows are found through SrcAt and destination pixels through DstAt, which places
// the rectangle at (dstX, dstY). kDither is a 4x4 ordered-dither matrix; a channel is rounded up
// where its dropped bits exceed the scaled matrix entry.
constexpr int kDither[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Little-endian read of a 1- to 4-byte pixel; any size other than 1, 2 or 3 reads 4 bytes.
inline uint32_t ReadPixel(const uint8_t* p, int bytes) {
    switch (bytes) {
    case 1:
        return p[0];
    case 2:
        return static_cast<uint32_t>(p[0] | p[1] << 8);
    case 3:
        return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16);
    default: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

// Stores the low bytes of v; the 3-byte case writes the lowest byte first.
inline void WritePixel(uint8_t* p, int bytes, uint32_t v) {
    switch (bytes) {
    case 1:
        p[0] = static_cast<uint8_t>(v);
        break;
    case 2: {
        auto w = static_cast<uint16_t>(v);
        std::memcpy(p, &w, 2);
        break;
    }
    case 3:
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v >> 16);
        break;
    default:
        std::memcpy(p, &v, 4);
        break;
    }
}

// Bits a pixel of that size can hold: 2 bytes gives 0xFFFF, and 4 or more gives all ones without
// shifting a 32-bit value by 32.
inline uint32_t SizeMask(int bytes) {
    return bytes >= 4 ? 0xFFFFFFFFu : (1u << (bytes * 8)) - 1u;
}

// Largest value of a field of that many bits: 5 gives 31, and 32 or more gives all ones.
inline uint32_t WidthMax(int width) {
    return width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1u;
}

// A channel value of srcWidth bits resized to dstWidth bits by shifting.
inline uint32_t Resize(uint32_t v, int srcWidth, int dstWidth) {
    // A missing channel on either side gives 0. Widening shifts left with zero low bits (5-bit 31
    // to 8 bits is 248); narrowing drops low bits (8-bit 200 to 5 bits is 25).
    if (srcWidth == 0 || dstWidth == 0) return 0;
    return dstWidth >= srcWidth ? static_cast<uint32_t>(uint64_t{v} << (dstWidth - srcWidth))
                                : v >> (srcWidth - dstWidth);
}

// One channel of a pixel reduced to a mask-shift form: ((p & srcMask) << left >> right) & dstMask.
struct ChannelMove {
    uint32_t srcMask;
    uint32_t dstMask;
    int left;
    int right;
};

// net is how far the channel's top bit moves. For 8-bit red at shift 16 into 5-bit red at shift
// 11, net = 11 - 16 + (5 - 8) = -8, so the bits are shifted right 8 and the top five land in
// 0xF800. A missing channel gives all-zero masks, so Apply yields 0.
inline ChannelMove MakeMove(uint32_t srcMask, int srcShift, int srcWidth, uint32_t dstMask, int dstShift,
                            int dstWidth) {
    if (srcWidth == 0 || dstWidth == 0) return {0, 0, 0, 0};
    int net = dstShift - srcShift + (dstWidth - srcWidth);
    return {srcMask, dstMask, net > 0 ? net : 0, net < 0 ? -net : 0};
}

inline uint32_t Apply(const ChannelMove& m, uint32_t p) {
    return (((p & m.srcMask) << m.left) >> m.right) & m.dstMask;
}

// Everything one conversion needs; Convert turns each flag into 0 or 1. left, top, width and
// height describe the source rectangle.
struct Job {
    uint8_t* dst;
    int dstPitch;
    const ColorData* df;
    const uint8_t* src;
    int srcPitch;
    const ColorData* sf;
    const uint8_t* ap;
    int apPitch;
    const ColorData* af;
    int dstX, dstY;
    int left, top, width, height;
    int mirror, keyToAlpha, dither, alphaOnly, alphaFromRed, transparentCopy;
    uint32_t keyColor;
    int alphaFrom; // 0 none, 1 source, 2 alpha image
};

// With mirror the row is written right to left, so i = 0 lands at dstX + width - 1. Offsets are
// computed in intptr_t so that a large row times pitch does not overflow int.
inline uint8_t* DstAt(const Job& j, int i, int row) {
    int x = j.dstX + (j.mirror ? j.width - 1 - i : i);
    return j.dst + static_cast<intptr_t>(j.dstY + row) * j.dstPitch +
           static_cast<intptr_t>(x) * j.df->pixelBytes;
}

// The source is never mirrored; i counts from the rectangle's left edge.
inline const uint8_t* SrcAt(const Job& j, int i, int row) {
    return j.src + static_cast<intptr_t>(j.top + row) * j.srcPitch +
           static_cast<intptr_t>(j.left + i) * j.sf->pixelBytes;
}

// The packed key for the colour-key-to-alpha rule: 0xRRGGBB in the destination format, RGB bits only.
inline uint32_t KeyRgbInDest(const Job& j) {
    const ColorData* d = j.df;
    // Alpha and filler bits are masked off so the key can be compared with a colour built from RGB
    // bits only.
    return PackColor(d, static_cast<int>(j.keyColor >> 16 & 0xFF), static_cast<int>(j.keyColor >> 8 & 0xFF),
                     static_cast<int>(j.keyColor & 0xFF), 255) &
           (d->redMask | d->greenMask | d->blueMask);
}

// Path 1: 8-bit to 8-bit byte copy; returns the largest value copied.
int CopyIndices(const Job& j) {
    int maxv = 0;
    for (int row = 0; row < j.height; ++row) {
        const uint8_t* s = SrcAt(j, 0, row);
        if (!j.mirror) {
            uint8_t* d = DstAt(j, 0, row);
            std::memcpy(d, s, static_cast<size_t>(j.width));
            // The largest index is found in a separate pass after the memcpy; Convert returns it
            // to the caller.
            for (int i = 0; i < j.width; ++i)
                if (s[i] > maxv) maxv = s[i];
        } else {
            for (int i = 0; i < j.width; ++i) {
                *DstAt(j, i, row) = s[i];
                if (s[i] > maxv) maxv = s[i];
            }
        }
    }
    return maxv;
}

// Path 2: same format, rows copied as they are; with transparent copy the key pixels are skipped.
void CopySameFormat(const Job& j) {
    const int bytes = j.sf->pixelBytes;
    const size_t rowBytes = static_cast<size_t>(j.width) * static_cast<size_t>(bytes);
    // Without mirror or key, whole rows are moved with memmove, which also tolerates overlapping
    // source and destination.
    if (!j.mirror && !j.transparentCopy) {
        for (int row = 0; row < j.height; ++row)
            std::memmove(DstAt(j, 0, row), SrcAt(j, 0, row), rowBytes);
        return;
    }
    // The key is cut to the pixel size so that it can match: a key of 0x12345678 compares as
    // 0x5678 against 2-byte pixels.
    const uint32_t key = j.keyColor & SizeMask(bytes);
    for (int row = 0; row < j.height; ++row) {
        const uint8_t* s = SrcAt(j, 0, row);
        for (int i = 0; i < j.width; ++i, s += bytes) {
            uint32_t p = ReadPixel(s, bytes);
            if (j.transparentCopy && p == key) continue;
            WritePixel(DstAt(j, i, row), bytes, p);
        }
    }
}

// The per-pixel path: every flag, every format pair. All other conversion loops give its bytes.
void ConvertGeneral(const Job& j) {
    const ColorData* sf = j.sf;
    const ColorData* df = j.df;
    const int sb = sf->pixelBytes;
    const int db = df->pixelBytes;
    // An 8-bit source is read as palette indices, and its colours come from the palette.
    const bool srcPal = sf->bitDepth == 8;
    const uint32_t key = j.keyColor & SizeMask(sb);
    const uint32_t keyRgb = j.keyToAlpha ? KeyRgbInDest(j) : 0;

    // Source channel geometry; a palette source gives 8-bit components from its palette.
    const int sw[3] = {srcPal ? 8 : sf->redWidth, srcPal ? 8 : sf->greenWidth, srcPal ? 8 : sf->blueWidth};
    const int dw[3] = {df->redWidth, df->greenWidth, df->blueWidth};
    const int ds[3] = {df->redShift, df->greenShift, df->blueShift};
    const uint32_t dm[3] = {df->redMask, df->greenMask, df->blueMask};
    const int aw = df->alphaWidth;

    for (int row = 0; row < j.height; ++row) {
        for (int i = 0; i < j.width; ++i) {
            const uint32_t p = ReadPixel(SrcAt(j, i, row), sb);
            if (j.transparentCopy && p == key) continue;
            uint8_t* out = DstAt(j, i, row);
            // For a palette destination only a palette source writes its index, or 0 with
            // alphaOnly; any other source leaves the pixel as it was.
            if (db == 1 || df->bitDepth == 8) {
                // A palette destination takes indices only, from a palette source.
                if (srcPal) WritePixel(out, 1, j.alphaOnly ? 0 : p);
                continue;
            }
            uint32_t c[3];
            if (srcPal) {
                // The index is masked so that it stays inside the 256-entry palette.
                const ColorPaletteEntry& e = sf->palette[p & 0xFF];
                c[0] = e.red;
                c[1] = e.green;
                c[2] = e.blue;
            } else {
                // Channels are taken at their own width without scaling; a zero-width channel
                // gives 0.
                c[0] = sw[0] ? (p & sf->redMask) >> sf->redShift : 0;
                c[1] = sw[1] ? (p & sf->greenMask) >> sf->greenShift : 0;
                c[2] = sw[2] ? (p & sf->blueMask) >> sf->blueShift : 0;
            }
            uint32_t plain = 0; // the undithered colour, for the key comparison
            uint32_t colour = 0;
            for (int k = 0; k < 3; ++k) {
                if (dw[k] == 0) continue;
                uint32_t n = Resize(c[k], sw[k], dw[k]);
                plain |= static_cast<uint32_t>(uint64_t{n} << ds[k]) & dm[k];
                // Only narrowing channels are dithered. From 8 bits to 5, d = 3: the dropped bits
                // (0..7) are compared with 8 * entry / 16, so at entry 8 the threshold is 4 and a
                // remainder of 5 adds one to n, unless n is already 31.
                if (j.dither && sw[k] > dw[k]) {
                    int d = sw[k] - dw[k];
                    uint64_t dropped = c[k] & ((uint64_t{1} << d) - 1);
                    uint64_t threshold = ((uint64_t{1} << d) * kDither[row & 3][i & 3]) >> 4;
                    if (dropped > threshold && n < WidthMax(dw[k])) ++n;
                }
                colour |= static_cast<uint32_t>(uint64_t{n} << ds[k]) & dm[k];
            }
            // Filler bits are always set; alphaOnly leaves only the filler and alpha bits.
            uint32_t v = df->fillerMask | (j.alphaOnly ? 0 : colour);
            if (aw != 0) {
                uint32_t a;
                // Alpha sources are tried in this order: red channel, source alpha, alpha image,
                // key comparison, and otherwise fully opaque. Red is masked to its width, which is
                // 8 bits for a palette source.
                if (j.alphaFromRed) {
                    a = Resize(c[0] & WidthMax(sw[0]), sw[0], aw);
                } else if (j.alphaFrom == 1) {
                    a = Resize((p & sf->alphaMask) >> sf->alphaShift, sf->alphaWidth, aw);
                } else if (j.alphaFrom == 2) {
                    // The alpha image gives its blue channel (every channel of a grey picture).
                    const ColorData* af = j.af;
                    // The alpha image is read at the source's own coordinates (left + i, top +
                    // row), so it must cover the same rectangle.
                    const uint8_t* ap = j.ap + static_cast<intptr_t>(j.top + row) * j.apPitch +
                                        static_cast<intptr_t>(j.left + i) * af->pixelBytes;
                    uint32_t q = ReadPixel(ap, af->pixelBytes);
                    a = af->bitDepth == 8 ? Resize(af->palette[q & 0xFF].blue, 8, aw)
                                          : Resize((q & af->blueMask) >> af->blueShift, af->blueWidth, aw);
                } else if (j.keyToAlpha) {
                    // The key is compared with the undithered colour, so dithering never changes
                    // which pixels become transparent.
                    a = plain == keyRgb ? 0 : WidthMax(aw);
                } else {
                    a = WidthMax(aw);
                }
                v |= static_cast<uint32_t>(uint64_t{a} << df->alphaShift) & df->alphaMask;
            }
            WritePixel(out, db, v);
        }
    }
}

// Palette source through a 256-entry table of converted colours.
void ConvertFromPalette(const Job& j) {
    // Each palette entry is converted once, so every pixel then costs one table lookup.
    uint32_t lut[256];
    const ColorData* df = j.df;
    const uint32_t keyRgb = j.keyToAlpha ? KeyRgbInDest(j) : 0;
    for (int k = 0; k < 256; ++k) {
        const ColorPaletteEntry& e = j.sf->palette[k];
        uint32_t rgb =
            (static_cast<uint32_t>(uint64_t{Resize(e.red, 8, df->redWidth)} << df->redShift) & df->redMask) |
            (static_cast<uint32_t>(uint64_t{Resize(e.green, 8, df->greenWidth)} << df->greenShift) &
             df->greenMask) |
            (static_cast<uint32_t>(uint64_t{Resize(e.blue, 8, df->blueWidth)} << df->blueShift) &
             df->blueMask);
        // Alpha is the whole alpha mask (opaque), or 0 for an entry whose converted colour equals
        // the key.
        uint32_t a = df->alphaMask;
        if (j.keyToAlpha && rgb == keyRgb) a = 0;
        lut[k] = df->fillerMask | rgb | a;
    }
    const int db = df->pixelBytes;
    for (int row = 0; row < j.height; ++row) {
        const uint8_t* s = SrcAt(j, 0, row);
        uint8_t* d = DstAt(j, 0, row);
        // The destination size picks the loop, and any size other than 2 or 3 writes 4 bytes.
        // Convert sends mirrored jobs elsewhere, so pixels here are laid left to right from
        // DstAt(j, 0, row).
        switch (db) {
        case 2:
            for (int i = 0; i < j.width; ++i)
                WritePixel(d + 2 * i, 2, lut[s[i]]);
            break;
        case 3:
            for (int i = 0; i < j.width; ++i)
                WritePixel(d + 3 * i, 3, lut[s[i]]);
            break;
        default:
            for (int i = 0; i < j.width; ++i)
                WritePixel(d + 4 * i, 4, lut[s[i]]);
            break;
        }
    }
}

// Mask-shift conversion of 16, 24 and 32-bit pixels, the pixel size known at compile time; with
// KeyAlpha the alpha is 0 where the converted colour equals the key.
template <int SB, int DB, bool KeyAlpha> void ConvertMasked(const Job& j) {
    const ColorData* sf = j.sf;
    const ColorData* df = j.df;
    const ChannelMove r =
        MakeMove(sf->redMask, sf->redShift, sf->redWidth, df->redMask, df->redShift, df->redWidth);
    const ChannelMove g = MakeMove(sf->greenMask, sf->greenShift, sf->greenWidth, df->greenMask,
                                   df->greenShift, df->greenWidth);
    const ChannelMove b =
        MakeMove(sf->blueMask, sf->blueShift, sf->blueWidth, df->blueMask, df->blueShift, df->blueWidth);
    // Alpha comes from the source when it has one, else it is opaque (key-to-alpha has a source without).
    const ChannelMove a = sf->alphaWidth != 0 ? MakeMove(sf->alphaMask, sf->alphaShift, sf->alphaWidth,
                                                         df->alphaMask, df->alphaShift, df->alphaWidth)
                                              : ChannelMove{0, 0, 0, 0};
    // fixed holds the bits every pixel gets: the filler, plus full alpha when the source has none
    // and the key rule is off. With KeyAlpha the alpha is added per pixel instead.
    const uint32_t fixed = df->fillerMask | (sf->alphaWidth == 0 && !KeyAlpha ? df->alphaMask : 0);
    const uint32_t keyRgb = KeyAlpha ? KeyRgbInDest(j) : 0;
    const uint32_t alphaFull = df->alphaMask;
    for (int row = 0; row < j.height; ++row) {
        const uint8_t* s = SrcAt(j, 0, row);
        uint8_t* d = DstAt(j, 0, row);
        for (int i = 0; i < j.width; ++i) {
            uint32_t p;
            if constexpr (SB == 2) {
                uint16_t w;
                std::memcpy(&w, s + 2 * i, 2);
                p = w;
            } else if constexpr (SB == 3) {
                p = static_cast<uint32_t>(s[3 * i] | s[3 * i + 1] << 8 | s[3 * i + 2] << 16);
            } else {
                std::memcpy(&p, s + 4 * i, 4);
            }
            // From 565 to X8R8G8B8, red moves 16 - 11 + 3 = 8 bits left, so 0xF800 becomes
            // 0xF80000 and the widened channel keeps zero low bits.
            uint32_t rgb = Apply(r, p) | Apply(g, p) | Apply(b, p);
            uint32_t v = fixed | rgb | Apply(a, p);
            // Pixels whose converted colour differs from the key get full alpha; matching pixels
            // get 0.
            if constexpr (KeyAlpha) v |= rgb == keyRgb ? 0 : alphaFull;
            if constexpr (DB == 2) {
                auto w = static_cast<uint16_t>(v);
                std::memcpy(d + 2 * i, &w, 2);
            } else if constexpr (DB == 3) {
                d[3 * i] = static_cast<uint8_t>(v);
                d[3 * i + 1] = static_cast<uint8_t>(v >> 8);
                d[3 * i + 2] = static_cast<uint8_t>(v >> 16);
            } else {
                std::memcpy(d + 4 * i, &v, 4);
            }
        }
    }
}

// Exact 5:6:5 with no alpha bits.
bool Is565(const ColorData* c) {
    return c->bitDepth == 16 && c->redMask == 0xF800 && c->greenMask == 0x7E0 && c->blueMask == 0x1F &&
           c->alphaMask == 0;
}

// Alpha is not checked, so an A8R8G8B8 format also matches; its alpha is dropped when converting
// to 565.
bool Is888In32(const ColorData* c) {
    return c->bitDepth == 32 && c->redMask == 0xFF0000 && c->greenMask == 0xFF00 && c->blueMask == 0xFF;
}

// The library's two screen formats, eight pixels at a time where the processor has SSE2.
void Convert888To565(const Job& j) {
    for (int row = 0; row < j.height; ++row) {
        const uint8_t* s = SrcAt(j, 0, row);
        uint8_t* d = DstAt(j, 0, row);
        int i = 0;
#ifdef __SSE2__
        // Each pass loads eight 32-bit pixels in two 16-byte halves, applies the same shifts and
        // masks as the scalar loop to each lane, and packs the results into eight 16-bit values.
        // The scalar loop below handles the last fewer than eight pixels.
        const __m128i mr = _mm_set1_epi32(0xF800), mg = _mm_set1_epi32(0x7E0), mb = _mm_set1_epi32(0x1F);
        for (; i + 8 <= j.width; i += 8) {
            __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
            __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i + 16));
            auto pack = [&](__m128i p) {
                __m128i v = _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(p, 8), mr),
                                                      _mm_and_si128(_mm_srli_epi32(p, 5), mg)),
                                         _mm_and_si128(_mm_srli_epi32(p, 3), mb));
                // Sign-extend the 16-bit values so that the saturating pack keeps them exactly.
                return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);
            };
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * i), _mm_packs_epi32(pack(lo), pack(hi)));
        }
#endif
        for (; i < j.width; ++i) {
            uint32_t p;
            std::memcpy(&p, s + 4 * i, 4);
            // The top 5 bits of red, 6 of green and 5 of blue are kept: 0xFF8040 gives 0xF800 |
            // 0x400 | 0x8 = 0xFC08.
            auto v = static_cast<uint16_t>(((p >> 8) & 0xF800) | ((p >> 5) & 0x7E0) | ((p >> 3) & 0x1F));
            std::memcpy(d + 2 * i, &v, 2);
        }
    }
}

// fixed (filler plus alpha) is ORed into every pixel. Channels are widened by shifting only, so a
// red of 0x1F becomes 0xF8, not 0xFF.
void Convert565To888(const Job& j, uint32_t fixed) {
    for (int row = 0; row < j.height; ++row) {
        const uint8_t* s = SrcAt(j, 0, row);
        uint8_t* d = DstAt(j, 0, row);
        int i = 0;
#ifdef __SSE2__
        const __m128i zero = _mm_setzero_si128(), f = _mm_set1_epi32(static_cast<int>(fixed));
        const __m128i mr = _mm_set1_epi32(0xF800), mg = _mm_set1_epi32(0x7E0), mb = _mm_set1_epi32(0x1F);
        for (; i + 8 <= j.width; i += 8) {
            __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * i));
            auto widen = [&](__m128i p) {
                return _mm_or_si128(_mm_or_si128(f, _mm_slli_epi32(_mm_and_si128(p, mr), 8)),
                                    _mm_or_si128(_mm_slli_epi32(_mm_and_si128(p, mg), 5),
                                                 _mm_slli_epi32(_mm_and_si128(p, mb), 3)));
            };
            // The eight 16-bit pixels are zero-extended to 32 bits in two groups of four, and each
            // group is stored as 16 bytes.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), widen(_mm_unpacklo_epi16(w, zero)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i + 16), widen(_mm_unpackhi_epi16(w, zero)));
        }
#endif
        for (; i < j.width; ++i) {
            uint16_t w;
            std::memcpy(&w, s + 2 * i, 2);
            const uint32_t p = w;
            uint32_t v = fixed | ((p & 0xF800) << 8) | ((p & 0x7E0) << 5) | ((p & 0x1F) << 3);
            std::memcpy(d + 4 * i, &v, 4);
        }
    }
}

template <bool KeyAlpha> bool DispatchMasked(const Job& j) {
    if constexpr (!KeyAlpha) {
        // The dedicated loops run only without the key rule. A 565 destination must have no filler
        // bits, and a 32-bit destination may have either no alpha or an 8-bit alpha in the top
        // byte, which the loop sets to full.
        if (Is888In32(j.sf) && Is565(j.df) && j.df->fillerMask == 0) {
            Convert888To565(j);
            return true;
        }
        if (Is565(j.sf) && Is888In32(j.df) && (j.df->alphaMask == 0 || j.df->alphaMask == 0xFF000000)) {
            Convert565To888(j, j.df->fillerMask | j.df->alphaMask);
            return true;
        }
    }
    // Sizes outside 2 to 4 fall through every case, so the function returns false and Convert uses
    // the per-pixel path.
    const int sb = j.sf->pixelBytes;
    const int db = j.df->pixelBytes;
#define SV_CASE(S, D)                                                                                        \
    if (sb == S && db == D) {                                                                                \
        ConvertMasked<S, D, KeyAlpha>(j);                                                                    \
        return true;                                                                                         \
    }
    SV_CASE(2, 2)
    SV_CASE(2, 3) SV_CASE(2, 4) SV_CASE(3, 2) SV_CASE(3, 3) SV_CASE(3, 4) SV_CASE(4, 2) SV_CASE(4, 3)
        SV_CASE(4, 4)
#undef SV_CASE
            return false;
}

// A format with a pixel size of 1 to 4 bytes and a bitDepth of exactly eight bits per byte passes;
// a 2-byte format with bitDepth 15, for example, is refused, and Convert returns -1.
bool ValidFormat(const ColorData* cd) {
    return cd->pixelBytes >= 1 && cd->pixelBytes <= 4 && cd->bitDepth == cd->pixelBytes * 8;
}

int Convert(void* dstPixels, int dstPitch, const ColorData* dstFormat, const void* srcPixels, int srcPitch,
            const ColorData* srcFormat, const void* alphaPixels, int alphaPitch, const ColorData* alphaFormat,
            int dstX, int dstY, const ImageRect* srcRect, int mirror, int keyToAlpha, uint32_t keyColor,
            int dither, int alphaOnly, int alphaFromRed, int transparentCopy, bool generalOnly) {
    if (!dstPixels || !dstFormat || !srcPixels || !srcFormat || !srcRect) return -1;
    if (!ValidFormat(dstFormat) || !ValidFormat(srcFormat)) return -1;
    // A missing alpha format becomes an empty one, which ValidFormat rejects, so no alpha image is
    // used.
    static const ColorData kNoFormat{};
    if (!alphaFormat) alphaFormat = &kNoFormat;

    Job j{};
    j.dst = static_cast<uint8_t*>(dstPixels);
    j.dstPitch = dstPitch;
    j.df = dstFormat;
    j.src = static_cast<const uint8_t*>(srcPixels);
    j.srcPitch = srcPitch;
    j.sf = srcFormat;
    j.ap = static_cast<const uint8_t*>(alphaPixels);
    j.apPitch = alphaPitch;
    j.af = alphaFormat;
    j.dstX = dstX;
    j.dstY = dstY;
    j.left = srcRect->left;
    j.top = srcRect->top;
    // An inverted rectangle is empty rather than a negative count.
    j.width = srcRect->right > srcRect->left ? srcRect->right - srcRect->left : 0;
    j.height = srcRect->bottom > srcRect->top ? srcRect->bottom - srcRect->top : 0;
    j.mirror = mirror ? 1 : 0;
    j.keyToAlpha = keyToAlpha ? 1 : 0;
    j.keyColor = keyColor;
    j.dither = dither ? 1 : 0;
    j.alphaOnly = alphaOnly ? 1 : 0;
    j.alphaFromRed = alphaFromRed ? 1 : 0;
    j.transparentCopy = transparentCopy ? 1 : 0;

    const bool dstAlpha = dstFormat->alphaWidth != 0;
    // A palette source never supplies alpha, whatever its format says.
    const bool srcAlpha = srcFormat->alphaWidth != 0 && srcFormat->bitDepth != 8;
    // Source alpha takes precedence over an alpha image; the alpha image is used only when pixels
    // and a valid format are both given.
    if (dstAlpha && srcAlpha)
        j.alphaFrom = 1;
    else if (dstAlpha && j.ap && ValidFormat(alphaFormat))
        j.alphaFrom = 2;
    // The key rule needs a destination with alpha and no other alpha source. transparentCopy is
    // dropped whenever alpha comes from elsewhere or the row is mirrored.
    if (!dstAlpha || j.alphaFrom != 0 || j.alphaFromRed) j.keyToAlpha = 0;
    if (j.alphaFrom != 0 || j.mirror) j.transparentCopy = 0;
    // An empty rectangle returns 0 only after the checks above, so bad formats still give -1.
    if (j.width == 0 || j.height == 0) return 0;

    const bool dst8 = dstFormat->bitDepth == 8;
    const bool src8 = srcFormat->bitDepth == 8;
    // A palette destination without alphaOnly or transparent copy copies indices from a palette
    // source and returns the largest index; a source of any other format writes nothing and
    // returns 0.
    if (dst8 && !j.alphaOnly && !j.transparentCopy) return src8 ? CopyIndices(j) : 0;
    // Identical formats are copied as they are, unless the alpha has to be made or replaced.
    if (IsSameColorData(dstFormat, srcFormat) && !j.keyToAlpha && j.alphaFrom != 2 && !j.alphaOnly &&
        !j.alphaFromRed) {
        CopySameFormat(j);
        return 0;
    }
    // generalOnly is checked only here, after the index copy and the same-format copy, so those
    // two loops still run under ConvertPixelFormatBltGeneral.
    if (generalOnly || j.transparentCopy || j.dither || j.alphaOnly || j.alphaFromRed || j.mirror ||
        j.alphaFrom == 2 || dst8) {
        ConvertGeneral(j);
        return 0;
    }
    if (src8) {
        ConvertFromPalette(j);
        return 0;
    }
    // When no mask loop fits the pixel sizes, the per-pixel path does the work.
    if (j.keyToAlpha ? DispatchMasked<true>(j) : DispatchMasked<false>(j)) return 0;
    ConvertGeneral(j);
    return 0;
}

} // namespace

int ConvertPixelFormatBlt(void* dstPixels, int dstPitch, const ColorData* dstFormat, const void* srcPixels,
                          int srcPitch, const ColorData* srcFormat, const void* alphaPixels, int alphaPitch,
                          const ColorData* alphaFormat, int dstX, int dstY, const ImageRect* srcRect,
                          int mirror, int keyToAlpha, uint32_t keyColor, int dither, int alphaOnly,
                          int alphaFromRed, int transparentCopy) {
    return Convert(dstPixels, dstPitch, dstFormat, srcPixels, srcPitch, srcFormat, alphaPixels, alphaPitch,
                   alphaFormat, dstX, dstY, srcRect, mirror, keyToAlpha, keyColor, dither, alphaOnly,
                   alphaFromRed, transparentCopy, false);
}

// Gives the same results as ConvertPixelFormatBlt but takes the per-pixel path for every case past
// the index copy and the same-format copy.
int ConvertPixelFormatBltGeneral(void* dstPixels, int dstPitch, const ColorData* dstFormat,
                                 const void* srcPixels, int srcPitch, const ColorData* srcFormat,
                                 const void* alphaPixels, int alphaPitch, const ColorData* alphaFormat,
                                 int dstX, int dstY, const ImageRect* srcRect, int mirror, int keyToAlpha,
                                 uint32_t keyColor, int dither, int alphaOnly, int alphaFromRed,
                                 int transparentCopy) {
    return Convert(dstPixels, dstPitch, dstFormat, srcPixels, srcPitch, srcFormat, alphaPixels, alphaPitch,
                   alphaFormat, dstX, dstY, srcRect, mirror, keyToAlpha, keyColor, dither, alphaOnly,
                   alphaFromRed, transparentCopy, true);
}
