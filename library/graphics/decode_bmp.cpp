// The BMP decoder: uncompressed 1, 4, 8, 16, 24 and 32-bit pictures, bit fields, RLE8 and RLE4.
#include <cstring>
#include <vector>

#include "library/core/log.h"
#include "library/core/memory.h"
#include "library/graphics/imagereader.h"
#include "platform/sys/codepage.h"

namespace {

// Header values gathered for decoding; DecodeRle reads only width, height and bottomUp from it.
struct BmpInfo {
    uint32_t headerSize;
    int64_t width;
    int64_t height; // |height field|
    // True for a positive height field, whose rows are stored last row first.
    bool bottomUp;
    int bits;
    uint32_t compression;
    uint32_t masks[3];
    ColorPaletteEntry palette[256];
};

// RLE8 and RLE4 into a zero-filled 8-bit image: every write clipped to its row and the image, every
// literal bounded by the data. Pixels not written stay 0.
void DecodeRle(const uint8_t* data, size_t n, const BmpInfo& bi, uint8_t* out, int64_t pitch, bool rle4) {
    int64_t x = 0, line = 0;
    auto put = [&](uint8_t v) {
        if (x < bi.width && line < bi.height) {
            int64_t row = bi.bottomUp ? bi.height - 1 - line : line;
            out[row * pitch + x] = v;
        }
        // x advances even when the write is clipped, so once past the width the rest of that row
        // is dropped.
        ++x;
    };
    size_t pos = 0;
    // Each command is two bytes; decoding stops when fewer than two remain or every line is done.
    while (pos + 1 < n && line < bi.height) {
        const uint8_t a = data[pos], b = data[pos + 1];
        pos += 2;
        if (a > 0) {
            // An encoded run gives a copies of b, for RLE4 alternating its high and low nibble: a
            // = 5, b = 0x12 gives 1 2 1 2 1.
            for (int k = 0; k < a && x < bi.width; ++k)
                put(rle4 ? static_cast<uint8_t>(k & 1 ? b & 0xF : b >> 4) : b);
            continue;
        }
        // An escape: 0 ends the line, 1 ends the picture, 2 moves by the next two bytes, and 3 or
        // more starts literal pixels.
        if (b == 0) {
            x = 0;
            ++line;
        } else if (b == 1) {
            break;
        } else if (b == 2) {
            // A delta without its two offset bytes ends decoding.
            if (pos + 1 >= n) break;
            x += data[pos];
            line += data[pos + 1];
            pos += 2;
        } else {
            // b literal pixels in whole bytes (two a byte for RLE4), padded to an even count.
            const size_t bytes = rle4 ? (b + 1u) / 2u : b;
            for (size_t k = 0; k < b; ++k) {
                const size_t at = pos + (rle4 ? k / 2 : k);
                if (at >= n) break;
                put(rle4 ? static_cast<uint8_t>(k & 1 ? data[at] & 0xF : data[at] >> 4) : data[at]);
            }
            // RLE4 with b = 5 covers 3 bytes and steps 4; RLE8 with b = 3 also steps 4.
            pos += bytes + (bytes & 1);
        }
    }
}

} // namespace

int ReadBmpFile(StreamData* stream, GraphImage* out) {
    ImageReader rd(stream);
    if (!rd.ok()) return -1;
    const int64_t fileSize = rd.size();
    uint8_t fh[14];
    if (!rd.seek(0) || !rd.read(fh, 14) || fh[0] != 'B' || fh[1] != 'M') return -1;
    const int64_t offBits = LoadLe32(fh + 10);
    uint8_t ih[56];
    std::memset(ih, 0, sizeof ih);
    if (!rd.read(ih, 44)) return -1;

    BmpInfo bi{};
    bi.headerSize = LoadLe32(ih);
    const int32_t w = static_cast<int32_t>(LoadLe32(ih + 4));
    const int32_t h = static_cast<int32_t>(LoadLe32(ih + 8));
    bi.bits = LoadLe16(ih + 14);
    bi.compression = LoadLe32(ih + 16);
    if (bi.headerSize < 40 || bi.headerSize > 0x10000) return -1;
    // A negative height marks a top-down picture; INT32_MIN is refused since its magnitude, 2^31,
    // would not fit the image's 32-bit height.
    if (w <= 0 || h == 0 || h == INT32_MIN) return -1;
    bi.width = w;
    bi.height = h < 0 ? -int64_t{h} : h;
    bi.bottomUp = h > 0;
    const int bits = bi.bits;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return -1;
    // Compression 1 needs 8 bits and 2 needs 4 (the run-length forms), and 3 needs 16 or 32 (bit
    // fields); any other number fails.
    switch (bi.compression) {
    case 0:
        break;
    case 1:
        if (bits != 8) return -1;
        break;
    case 2:
        if (bits != 4) return -1;
        break;
    case 3:
        if (bits != 16 && bits != 32) return -1;
        break;
    default:
        return -1;
    }

    // The palette follows the whole info header; it may hold fewer than 2^bits entries.
    if (bits <= 8) {
        const int64_t palStart = 14 + int64_t{bi.headerSize};
        int64_t entries = int64_t{1} << bits;
        // Only the entries that fit between the palette and the pixel data are read: a 40-byte
        // header with pixels at 118 leaves 16, so even an 8-bit picture gets 16 entries. A
        // negative room reads none.
        const int64_t room = (offBits - palStart) / 4;
        if (room < entries) entries = room < 0 ? 0 : room;
        if (entries > 0) {
            uint8_t pal[1024];
            if (!rd.seek(palStart)) return -1;
            // A short read keeps the entries it got; the rest stay zero from bi{}.
            const size_t got = rd.readSome(pal, static_cast<size_t>(entries) * 4) / 4;
            for (size_t i = 0; i < got; ++i)
                bi.palette[i] = ColorPaletteEntry{pal[4 * i], pal[4 * i + 1], pal[4 * i + 2], 0};
        }
    }
    if (bi.compression == 3) {
        // The masks sit right after the 40-byte header (inside it for the longer headers).
        uint8_t m[12];
        // Offset 54 is the 14-byte file header plus 40.
        if (!rd.seek(54) || !rd.read(m, 12)) return -1;
        for (int i = 0; i < 3; ++i)
            bi.masks[i] = LoadLe32(m + 4 * i);
    } else if (bits == 16) {
        // Without bit fields, 16-bit pixels are 5-5-5 and 32-bit ones 8-8-8.
        bi.masks[0] = 0x7C00;
        bi.masks[1] = 0x3E0;
        bi.masks[2] = 0x1F;
    } else if (bits == 32) {
        bi.masks[0] = 0xFF0000;
        bi.masks[1] = 0xFF00;
        bi.masks[2] = 0xFF;
    }
    if (bits >= 16) {
        // Every mask must lie within the pixel depth; at 32 bits any mask passes.
        const uint32_t depthBits = bits == 32 ? 0xFFFFFFFFu : 0xFFFFu;
        for (uint32_t m : bi.masks)
            if (m & ~depthBits) return -1;
    }

    // The pixel data: from the pixel offset to the end of the file.
    if (offBits < 14 || offBits > fileSize) return -1;
    const int64_t dataSize = fileSize - offBits;
    // Pixel data of more than 2^31 − 1 bytes is refused.
    if (dataSize > 0x7FFFFFFF) return -1;
    const bool rle = bi.compression == 1 || bi.compression == 2;

    // Output geometry decided before any allocation; the size check also keeps the products below
    // within 64 bits.
    int64_t outPitch;
    int outDepth;
    // Palette-index depths keep their indices in an 8-bit image, while 1, 16, 24 and 32 bits
    // become 24-bit colour. Rows are padded to 4 bytes: width 5 gives pitch 8, or 16 at 24 bits.
    if (rle || bits == 4 || bits == 8) {
        outPitch = (bi.width + 3) & ~int64_t{3};
        outDepth = 8;
    } else {
        outPitch = (bi.width * 3 + 3) & ~int64_t{3};
        outDepth = 24;
    }
    if (!ImageSizeFits(bi.width, bi.height, outPitch)) return -1;
    // File rows are padded to 4 bytes too: 1 bit at width 33 gives (33 + 31) / 32 × 4 = 8 bytes.
    const int64_t rowBytes = ((int64_t{bits} * bi.width + 31) / 32) * 4;
    // Uncompressed data must hold every row; run-length data takes whatever the file has.
    if (!rle && dataSize < rowBytes * bi.height) return -1;

    std::vector<uint8_t> data;
    try {
        // Run-length data is read to the end of the file and other data only as far as its rows; a
        // failed allocation fails the decode.
        data.resize(static_cast<size_t>(rle ? dataSize : rowBytes * bi.height));
    } catch (...) {
        return -1;
    }
    if (!rd.seek(offBits) || !rd.read(data.data(), data.size())) return -1;

    // True when 24-bit output is built pixel by pixel rather than copied from a 24-bit file; only
    // then is a failed allocation logged.
    const bool direct = outDepth == 24 && !(bits == 24 && bi.compression == 0);
    uint8_t* pixels = AllocImagePixels(outPitch, bi.height);
    if (!pixels) {
        if (direct)
            LogWrite(SJ("２４ビットカラー化したグラフィックを格納するメモリ領域の確保に失敗しました\n"));
        return -1;
    }

    GraphImage img{};
    if (outDepth == 8) {
        SetColorDataPalette8(&img.colorData);
        std::memcpy(img.colorData.palette, bi.palette, sizeof bi.palette);
    } else {
        SetColorData24Rgb(&img.colorData);
    }
    img.width = static_cast<int32_t>(bi.width);
    img.height = static_cast<int32_t>(bi.height);
    img.pitch = static_cast<int32_t>(outPitch);
    img.pixels = pixels;

    if (rle) {
        // Skipped and clipped pixels are never written, so the whole buffer, padding included, is
        // zeroed first.
        std::memset(pixels, 0, static_cast<size_t>(outPitch * bi.height));
        DecodeRle(data.data(), data.size(), bi, pixels, outPitch, bi.compression == 2);
    } else {
        ColorData src{};
        // src describes the file's pixel layout from its masks, with no alpha mask; for 1, 4, 8
        // and 24 bits it stays empty.
        if (bits == 16 || bits == 32)
            BuildColorDataUnlocked(&src, bits, bi.masks[0], bi.masks[1], bi.masks[2], 0);
        for (int64_t y = 0; y < bi.height; ++y) {
            // When the picture is bottom-up, output row y comes from file row height − 1 − y: for
            // height 4, output row 0 is file row 3.
            const uint8_t* s = data.data() + (bi.bottomUp ? bi.height - 1 - y : y) * rowBytes;
            uint8_t* d = pixels + y * outPitch;
            switch (bits) {
            case 1:
                for (int64_t x = 0; x < bi.width; ++x) {
                    // The leftmost pixel is the top bit: x = 10 reads byte 1, shifted right by 5.
                    const ColorPaletteEntry& e = bi.palette[(s[x >> 3] >> (7 - (x & 7))) & 1];
                    d[3 * x] = e.blue;
                    d[3 * x + 1] = e.green;
                    d[3 * x + 2] = e.red;
                }
                break;
            case 4:
                for (int64_t x = 0; x < bi.width; ++x)
                    d[x] = static_cast<uint8_t>(x & 1 ? s[x >> 1] & 0xF : s[x >> 1] >> 4);
                break;
            case 8:
                std::memcpy(d, s, static_cast<size_t>(bi.width));
                break;
            case 24:
                // 24-bit rows are copied byte for byte, in the file's order.
                std::memcpy(d, s, static_cast<size_t>(bi.width * 3));
                break;
            default:
                for (int64_t x = 0; x < bi.width; ++x) {
                    uint32_t p = bits == 16 ? LoadLe16(s + 2 * x) : LoadLe32(s + 4 * x);
                    // The pixel is converted into the image's 24-bit layout and stored low byte
                    // first.
                    uint32_t v = ConvertPixelValue(&img.colorData, &src, p);
                    d[3 * x] = static_cast<uint8_t>(v);
                    d[3 * x + 1] = static_cast<uint8_t>(v >> 8);
                    d[3 * x + 2] = static_cast<uint8_t>(v >> 16);
                }
                break;
            }
            // Row padding is zeroed so that whole rows compare equal.
            const int64_t used = outDepth == 8 ? bi.width : bi.width * 3;
            std::memset(d + used, 0, static_cast<size_t>(outPitch - used));
        }
    }
    *out = img;
    return 0;
}
