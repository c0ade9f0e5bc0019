// The per-pixel arithmetic shared by every software draw: packed add and subtract (32-bit and
// 5:6:5, single pixels and 16-bit pairs), the packed-byte saturating forms, half sums, weighted
// lerps and the two brightness forms. All exact: these decide the destination bytes.
#pragma once

#include <cstdint>

// ---- 5:6:5 fields (never widened) ----
inline uint32_t Red565(uint32_t c) { return (c >> 11) & 31; }
inline uint32_t Green565(uint32_t c) { return (c >> 5) & 63; }
inline uint32_t Blue565(uint32_t c) { return c & 31; }
inline uint32_t Pack565(uint32_t r, uint32_t g, uint32_t b) { return r << 11 | g << 5 | b; }

// ---- 32-bit channel bytes (blue byte 0, green 1, red 2) ----
inline uint32_t Byte(uint32_t c, int i) { return (c >> (8 * i)) & 255; }
inline uint32_t Pack888(uint32_t r, uint32_t g, uint32_t b, uint32_t fourth) {
    return fourth << 24 | r << 16 | g << 8 | b;
}

// ---- packed add and subtract ----
// 32-bit: blue an exact saturating sum; green and red summed on their upper seven bits, their lowest
// bit the OR of both lowest bits and the carry from below; the fourth byte becomes the red carry.
inline uint32_t PackedAdd32(uint32_t d, uint32_t s) {
    const uint32_t sum = (d & 0xFEFEFF) + (s & 0xFEFEFF);
    const uint32_t v = sum & 0x1010100;
    return (v - (v >> 8)) | ((d | s) & 0x10100) | sum;
}
// 32-bit: blue an exact saturating difference; green and red subtract their upper seven bits, 0 on
// underflow, lowest bit 1 when the channel below did not underflow; the fourth byte becomes 0.
inline uint32_t PackedSub32(uint32_t d, uint32_t s) {
    const uint32_t r = (d | 0x1010100) - (s & 0xFEFEFEFF);
    const uint32_t v = r & 0x1010100;
    return (v - (v >> 8)) & r;
}
// The plain add of whole values: as PackedAdd32 but the lowest bits of green and red come only from
// the carry below.
inline uint32_t PlainAdd32(uint32_t d, uint32_t s) {
    const uint32_t sum = (d & 0xFEFEFF) + (s & 0xFEFEFF);
    const uint32_t y = sum & 0x1010100;
    return (y - (y >> 8)) | sum;
}
// Packed-byte saturating forms on all four bytes.
inline uint32_t SatAdd32(uint32_t d, uint32_t s) {
    uint32_t r = 0;
    for (int i = 0; i < 32; i += 8) {
        uint32_t v = ((d >> i) & 255) + ((s >> i) & 255);
        r |= (v > 255 ? 255 : v) << i;
    }
    return r;
}
inline uint32_t SatSub32(uint32_t d, uint32_t s) {
    uint32_t r = 0;
    for (int i = 0; i < 32; i += 8) {
        uint32_t a = (d >> i) & 255, b = (s >> i) & 255;
        r |= (a > b ? a - b : 0) << i;
    }
    return r;
}
// (c >> 1) + (d >> 1) per colour byte; the fourth byte becomes 0.
inline uint32_t HalfSum32(uint32_t c, uint32_t d) { return ((c >> 1) & 0x7F7F7F) + ((d >> 1) & 0x7F7F7F); }

// 5:6:5 packed add: blue exact saturating; green on its upper five bits (62 or 63 when saturated),
// lowest bit the OR of both lowest bits and the blue carry; red likewise over green.
inline uint32_t PackedAdd565(uint32_t d, uint32_t s) {
    const uint32_t sum = (d & 0xF7DF) + (s & 0xF7DF);
    const uint32_t v = sum & 0x10820;
    return ((v - (v >> 5)) | ((d | s) & 0x820) | sum) & 0xFFFF;
}
// 5:6:5 packed subtract: green's lowest bit always 0; red's lowest bit 1 when green did not underflow.
inline uint32_t PackedSub565(uint32_t d, uint32_t s) {
    const uint32_t r = (d | 0x10820) - (s & 0xF7DF);
    const uint32_t v = r & 0x10820;
    return ((v - (v >> 5)) & r) & 0xFFFF;
}
// The single add of the pair loops: the lowest bits of green and red come only from the carry below.
inline uint32_t SingleAdd565(uint32_t d, uint32_t s) {
    const uint32_t t = (s & 0xF7DF) + (d & 0xF7DF);
    const uint32_t q = t & 0x08210820;
    return (t | (q - (q >> 5))) & 0xFFFF;
}
// Two 5:6:5 pixels in one word, the left pixel in the low half: the left red's carry or borrow
// reaches the right pixel's blue.
inline uint32_t PairAdd565(uint32_t d, uint32_t s) {
    const uint64_t t64 = uint64_t(s & 0xF7DEF7DF) + uint64_t(d & 0xF7DEF7DF);
    const uint32_t t = uint32_t(t64);
    const uint32_t k = uint32_t(t64 >> 32);
    const uint32_t q = t & 0x08210820;
    return t | (q - (q >> 5) - k * 0x08000000u);
}
inline uint32_t PairSub565(uint32_t d, uint32_t s) {
    const uint32_t a = d | 0x08210820, b = s & 0xF7DEF7DF;
    const uint32_t e = a - b;
    const bool borrow = a < b;
    const uint32_t q = e & 0x08210820;
    return e & ((q - (q >> 5)) | (borrow ? 0u : 0xF8000000u));
}
inline uint32_t HalfSum565(uint32_t c, uint32_t d) { return ((c >> 1) & 0x7BEF) + ((d >> 1) & 0x7BEF); }

// ---- weighted forms ----
// d + floor((c - d) x w / 2^shift) for one channel, with 0 <= w <= 2^shift; exact in 32 bits as long
// as the channel fits 8 bits and shift <= 24 (the sum is below 255 x 2^shift).
inline uint32_t LerpChannel(uint32_t c, uint32_t d, uint32_t w, int shift) {
    return (c * w + d * ((1u << shift) - w)) >> shift;
}

// ---- brightness ----
// The shift form of fills and lines: (c x b) >> 8 per channel; the fourth byte of a 32-bit colour is
// kept. bright is 0xRRGGBB.
inline uint32_t BrightShift32(uint32_t c, uint32_t bright) {
    uint32_t b = (Byte(c, 0) * Byte(bright, 0)) >> 8;
    uint32_t g = (Byte(c, 1) * Byte(bright, 1)) >> 8;
    uint32_t r = (Byte(c, 2) * Byte(bright, 2)) >> 8;
    return Pack888(r, g, b, c >> 24);
}
inline uint32_t BrightShift565(uint32_t c, uint32_t bright) {
    return Pack565((Red565(c) * Byte(bright, 2)) >> 8, (Green565(c) * Byte(bright, 1)) >> 8,
                   (Blue565(c) * Byte(bright, 0)) >> 8);
}
