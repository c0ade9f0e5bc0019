// The library's raw "BGRA" format: a 16-byte header, then blue, green, red, alpha pixels top down at
// 8 or 16 bits a channel.
#include <cstring>
#include <vector>

#include "library/core/memory.h"
#include "library/graphics/imagereader.h"

int ReadBgraFile(StreamData* stream, GraphImage* out) {
    ImageReader rd(stream);
    if (!rd.ok()) return -1;
    uint8_t hd[16];
    if (!rd.seek(0) || !rd.read(hd, 16) || std::memcmp(hd, "BGRA", 4) != 0) return -1;
    const uint32_t format = LoadLe32(hd + 4);
    const int64_t width = LoadLe32(hd + 8);
    const int64_t height = LoadLe32(hd + 12);
    // Only two formats are taken, 8 or 16 bits in every channel; any other value fails.
    if (format != 0x08080808 && format != 0x10101010) return -1;
    const int channelBytes = format == 0x08080808 ? 1 : 2;
    // The image always keeps one byte a channel, so a row is 4 × width bytes at either file depth.
    const int64_t pitch = width * 4;
    if (!ImageSizeFits(width, height, pitch)) return -1;
    // All the pixel data must be present before anything is allocated: 10 by 2 pixels at 16 bits
    // need 160 bytes after the header.
    if (rd.remaining() < width * height * 4 * channelBytes) return -1;

    std::vector<uint8_t> row(channelBytes == 2 ? static_cast<size_t>(width * 8) : 0);
    uint8_t* pixels = AllocImagePixels(pitch, height);
    if (!pixels) return -1;
    bool ok = true;
    if (channelBytes == 1) {
        ok = rd.read(pixels, static_cast<size_t>(pitch * height));
    } else {
        for (int64_t y = 0; y < height && ok; ++y) {
            ok = rd.read(row.data(), row.size());
            uint8_t* d = pixels + y * pitch;
            for (int64_t i = 0; i < width * 4; ++i)
                d[i] = row[static_cast<size_t>(2 * i + 1)];
        }
    }
    if (!ok) {
        SV_FREE(pixels);
        return -1;
    }
    GraphImage img{};
    SetColorData32Argb(&img.colorData);
    img.width = static_cast<int32_t>(width);
    img.height = static_cast<int32_t>(height);
    img.pitch = static_cast<int32_t>(pitch);
    img.pixels = pixels;
    *out = img;
    return 0;
}
