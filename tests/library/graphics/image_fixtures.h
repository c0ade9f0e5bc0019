// Small image files made in the tests: byte writers for BMP, TGA, DDS and BGRA, PNG and JPEG made with
// the libraries' own encoders, and a stream over a byte vector.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "library/core/fileaccess.h"

using Bytes = std::vector<uint8_t>;

struct ByteWriter {
    Bytes b;
    ByteWriter& u8(uint32_t v) {
        b.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    ByteWriter& u16(uint32_t v) { return u8(v).u8(v >> 8); }
    ByteWriter& u32(uint32_t v) { return u16(v).u16(v >> 16); }
    ByteWriter& raw(const Bytes& v) {
        b.insert(b.end(), v.begin(), v.end());
        return *this;
    }
    ByteWriter& text(const char* s) {
        while (*s)
            u8(static_cast<uint8_t>(*s++));
        return *this;
    }
    ByteWriter& zeros(size_t n) {
        b.insert(b.end(), n, 0);
        return *this;
    }
};

// BMP: file header, 40-byte info header, then `tail` (palette or masks) and the pixel data.
inline Bytes MakeBmp(int32_t width, int32_t height, int bits, uint32_t compression, const Bytes& tail,
                     const Bytes& pixels) {
    ByteWriter w;
    const uint32_t offBits = static_cast<uint32_t>(14 + 40 + tail.size());
    w.text("BM").u32(static_cast<uint32_t>(offBits + pixels.size())).u32(0).u32(offBits);
    w.u32(40)
        .u32(static_cast<uint32_t>(width))
        .u32(static_cast<uint32_t>(height))
        .u16(1)
        .u16(static_cast<uint32_t>(bits));
    w.u32(compression).u32(static_cast<uint32_t>(pixels.size())).u32(2835).u32(2835).u32(0).u32(0);
    w.raw(tail).raw(pixels);
    return w.b;
}

// A palette of n entries: entry i is (blue i*10, green i*20, red i*30) as stored.
inline Bytes BmpPalette(int n) {
    ByteWriter w;
    for (int i = 0; i < n; ++i)
        w.u8(i * 10).u8(i * 20).u8(i * 30).u8(0x77);
    return w.b;
}

// TGA header and data; footer appended when asked.
inline Bytes MakeTga(int type, int mapType, int mapFirst, int mapLength, int mapBits, int width, int height,
                     int bits, int descriptor, const Bytes& id, const Bytes& map, const Bytes& data,
                     bool footer) {
    ByteWriter w;
    w.u8(static_cast<uint32_t>(id.size())).u8(mapType).u8(type).u16(mapFirst).u16(mapLength).u8(mapBits);
    w.u16(0).u16(0).u16(width).u16(height).u8(bits).u8(descriptor);
    w.raw(id).raw(map).raw(data);
    if (footer) w.u32(0).u32(0).text("TRUEVISION-XFILE").u8('.').u8(0);
    return w.b;
}

// DDS: magic, the 124-byte description and the pixel data.
inline Bytes MakeDds(uint32_t flags, int width, int height, int pitch, uint32_t pfFlags, uint32_t fourCC,
                     int bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a, const Bytes& data) {
    ByteWriter w;
    w.text("DDS ").u32(124).u32(flags).u32(static_cast<uint32_t>(height)).u32(static_cast<uint32_t>(width));
    w.u32(static_cast<uint32_t>(pitch)).u32(0).u32(1).zeros(44);
    w.u32(32).u32(pfFlags).u32(fourCC).u32(static_cast<uint32_t>(bits)).u32(r).u32(g).u32(b).u32(a);
    w.u32(0x1000).zeros(16);
    w.raw(data);
    return w.b;
}

inline Bytes MakeBgra(uint32_t format, uint32_t width, uint32_t height, const Bytes& data) {
    ByteWriter w;
    w.text("BGRA").u32(format).u32(width).u32(height).raw(data);
    return w.b;
}

// A PNG written by libpng. rows: height rows of packed samples as PNG stores them.
Bytes MakePng(int width, int height, int bitDepth, int colorType, const std::vector<Bytes>& rows,
              const std::vector<uint8_t>& paletteRgb = {}, const Bytes& trns = {}, bool interlaced = false);
// A JPEG written by libjpeg from interleaved samples (1 or 3 components, or 4 as CMYK).
Bytes MakeJpeg(int width, int height, int components, const Bytes& samples, int quality = 95);

// A read-only stream over bytes that counts reads like the library's streams do: kind 0 counts whole
// elements with a final partial one as 1 (memory streams), kind 1 whole elements only (plain files).
struct VectorStream {
    Bytes data;
    size_t position = 0;
    int kind = 0;
    StreamData stream();
};
