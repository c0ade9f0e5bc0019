// The TGA decoder: colour-mapped and true-colour pictures (types 1, 2, 9 and 10), raw or run-length
// encoded, in any of the four storage orders.
#include <cstring>
#include <vector>

#include "library/core/memory.h"
#include "library/graphics/imagereader.h"

namespace {

// Compared with the 16 bytes at offset 8 of the 26-byte footer.
constexpr char kFooterSignature[] = "TRUEVISION-XFILE";

} // namespace

int ReadTgaFile(StreamData* stream, GraphImage* out) {
    ImageReader rd(stream);
    if (!rd.ok()) return -1;
    const int64_t fileSize = rd.size();
    int64_t dataEnd = fileSize;
    // Only a file large enough for both the 18-byte header and the 26-byte footer is checked. A
    // footer whose signature matches and whose first 32-bit field is 0 is left out of the pixel
    // data range.
    if (fileSize >= 18 + 26) {
        uint8_t footer[26];
        if (!rd.seek(fileSize - 26) || !rd.read(footer, 26)) return -1;
        if (std::memcmp(footer + 8, kFooterSignature, 16) == 0 && LoadLe32(footer) == 0)
            dataEnd = fileSize - 26;
    }
    uint8_t hd[18];
    if (!rd.seek(0) || !rd.read(hd, 18)) return -1;
    const int idLength = hd[0];
    const int mapType = hd[1];
    const int type = hd[2];
    // These are the colour map's first index, entry count and entry size, then the width, height,
    // pixel size and descriptor byte.
    const int mapFirst = LoadLe16(hd + 3);
    const int mapLength = LoadLe16(hd + 5);
    const int mapEntryBits = hd[7];
    const int width = LoadLe16(hd + 12);
    const int height = LoadLe16(hd + 14);
    const int pixelBits = hd[16];
    const int descriptor = hd[17];
    if (type != 1 && type != 2 && type != 9 && type != 10) return -1;
    const bool mapped = type == 1 || type == 9;
    const bool rle = type == 9 || type == 10;
    // Bytes 8 to 11 hold the image origin; any value other than 0 there is refused.
    if (LoadLe16(hd + 8) != 0 || LoadLe16(hd + 10) != 0) return -1;
    if (width == 0 || height == 0 || width > 4095 || height > 4095) return -1;
    // For mapped pictures the output depth is the map entry size, because each pixel is replaced
    // by its map entry.
    const int depth = mapped ? mapEntryBits : pixelBits;
    if (depth != 16 && depth != 24 && depth != 32) return -1;
    // Colour-mapped pixels are byte indices.
    if (mapped && pixelBits != 8) return -1;
    // bpp is the number of bytes per output pixel and inBpp the number per stored pixel; a mapped
    // picture with 24-bit entries gives 3 and 1.
    const int bpp = depth / 8;
    const int inBpp = mapped ? 1 : bpp;

    // The colour map: stored entries below index 256 kept, the rest read past.
    uint8_t map[256][4] = {};
    int64_t pos = 18 + idLength;
    // A colour map is skipped by its size even in a true-colour picture, and its entries are read
    // only when the picture is mapped. Entry bytes round up, so an entry of 15 bits takes 2 bytes.
    if (mapType != 0 || (mapped && mapLength > 0)) {
        const int entryBytes = (mapEntryBits + 7) / 8;
        const int64_t mapBytes = int64_t{mapLength} * entryBytes;
        if (mapped) {
            std::vector<uint8_t> raw(static_cast<size_t>(mapBytes));
            if (!rd.seek(pos) || !rd.read(raw.data(), raw.size())) return -1;
            // Entries go to map[mapFirst + i], keeping only their first bpp bytes. With mapFirst
            // 250 and 10 entries, only indices 250 to 255 are kept; any entry never set stays
            // zero.
            for (int i = 0; i < mapLength && mapFirst + i < 256; ++i)
                std::memcpy(map[mapFirst + i], raw.data() + static_cast<size_t>(i) * entryBytes,
                            static_cast<size_t>(bpp));
        }
        pos += mapBytes;
    }
    if (pos > dataEnd) return -1;
    const int64_t pixelCount = int64_t{width} * height;
    const int64_t pitch = int64_t{width} * bpp;
    if (!ImageSizeFits(width, height, pitch)) return -1;
    const int64_t avail = dataEnd - pos;
    // Raw data must be complete up front. Run-length data takes everything up to dataEnd, and each
    // packet is checked as it is read.
    if (!rle && avail < pixelCount * inBpp) return -1;
    std::vector<uint8_t> data(static_cast<size_t>(rle ? avail : pixelCount * inBpp));
    if (!rd.seek(pos) || !rd.read(data.data(), data.size())) return -1;

    // Unpack into stored order (pixel values of bpp bytes), then reorder to top-down left-to-right.
    std::vector<uint8_t> stored(static_cast<size_t>(pixelCount * bpp));
    // A mapped index byte selects one of the 256 map rows, so every byte value is in range.
    auto emit = [&](int64_t index, const uint8_t* v) {
        std::memcpy(stored.data() + index * bpp, mapped ? map[*v] : v, static_cast<size_t>(bpp));
    };
    if (!rle) {
        for (int64_t i = 0; i < pixelCount; ++i)
            emit(i, data.data() + i * inBpp);
    } else {
        int64_t i = 0;
        size_t at = 0;
        while (i < pixelCount) {
            if (at >= data.size()) return -1;
            const uint8_t head = data[at++];
            // The low 7 bits of the header give 1 to 128 pixels. With the high bit set, 0x83
            // repeats the next pixel value 4 times; 0x03 instead copies the 4 pixel values that
            // follow.
            const int64_t count = (head & 0x7F) + 1;
            if (head & 0x80) {
                if (at + inBpp > data.size()) return -1;
                // A packet that runs past the last pixel is cut short, and its extra pixels are
                // dropped.
                for (int64_t k = 0; k < count && i < pixelCount; ++k)
                    emit(i++, data.data() + at);
                at += static_cast<size_t>(inBpp);
            } else {
                if (at + static_cast<size_t>(count * inBpp) > data.size()) return -1;
                for (int64_t k = 0; k < count && i < pixelCount; ++k)
                    emit(i++, data.data() + at + k * inBpp);
                at += static_cast<size_t>(count * inBpp);
            }
        }
    }

    uint8_t* pixels = AllocImagePixels(pitch, height);
    if (!pixels) return -1;
    // A clear bit 5 in the descriptor means rows are stored bottom-up; a set bit 4 means each row
    // runs right to left.
    const bool bottomUp = (descriptor & 0x20) == 0;
    const bool rightToLeft = (descriptor & 0x10) != 0;
    for (int y = 0; y < height; ++y) {
        // For example, with height 3 stored bottom-up, output row 0 comes from stored row 2.
        const uint8_t* s = stored.data() + int64_t{bottomUp ? height - 1 - y : y} * pitch;
        uint8_t* d = pixels + int64_t{y} * pitch;
        if (!rightToLeft) {
            std::memcpy(d, s, static_cast<size_t>(pitch));
        } else {
            for (int x = 0; x < width; ++x)
                std::memcpy(d + int64_t{x} * bpp, s + int64_t{width - 1 - x} * bpp, static_cast<size_t>(bpp));
        }
    }

    GraphImage img{};
    // Pixels of 16 bits are read as five bits each of red, green and blue; the top bit falls
    // outside every mask.
    if (depth == 16)
        BuildColorDataUnlocked(&img.colorData, 16, 0x7C00, 0x3E0, 0x1F, 0);
    else if (depth == 24)
        SetColorData24Rgb(&img.colorData);
    else
        SetColorData32Argb(&img.colorData);
    img.width = width;
    img.height = height;
    img.pitch = static_cast<int32_t>(pitch);
    img.pixels = pixels;
    *out = img;
    return 0;
}
