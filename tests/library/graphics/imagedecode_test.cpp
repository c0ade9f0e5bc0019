// The image decoders behind DecodeImageStream: a table of small files made here with the exact
// image each must give, and a table of files each must refuse without leaking.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <functional>
#include <random>
#include <string>
// jpeglib.h needs FILE declared first.
#include <jpeglib.h>

#include "image_fixtures.h"
#include "library/core/log.h"
#include "library/core/memory.h"
#include "library/graphics/imageload.h"
#include "platform/sys/codepage.h"

namespace {

struct Expect {
    int depth;
    uint32_t r, g, b, a;
    int width, height, pitch;
    Bytes pixels; // rows top down, width x bytes per pixel each (row padding not compared)
};

struct DecodeCase {
    std::string name;
    Bytes file;
    ImageDecoder decoder;
    Expect want;
    std::vector<std::pair<int, ColorPaletteEntry>> palette = {}; // entries to check
};

Expect E(int depth, uint32_t r, uint32_t g, uint32_t b, uint32_t a, int w, int h, int pitch, Bytes px) {
    return Expect{depth, r, g, b, a, w, h, pitch, std::move(px)};
}
constexpr uint32_t R24 = 0xFF0000, G24 = 0xFF00, B24 = 0xFF;

// A 24-bit row of 3-byte pixels padded to 4 bytes.
Bytes Pad4(Bytes row) {
    while (row.size() % 4)
        row.push_back(0);
    return row;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// TGA run-length packets: runs of equal pixels become repeat packets, the rest literal packets.
Bytes TgaRle(const Bytes& stored, int bpp) {
    Bytes out;
    const size_t n = stored.size() / bpp;
    size_t i = 0;
    auto same = [&](size_t a, size_t b) { return std::memcmp(&stored[a * bpp], &stored[b * bpp], bpp) == 0; };
    while (i < n) {
        size_t run = 1;
        while (i + run < n && run < 128 && same(i, i + run))
            ++run;
        if (run > 1) {
            out.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
            out.insert(out.end(), stored.begin() + i * bpp, stored.begin() + (i + 1) * bpp);
            i += run;
            continue;
        }
        size_t lit = 1;
        while (i + lit < n && lit < 128 && !(i + lit + 1 < n && same(i + lit, i + lit + 1)))
            ++lit;
        out.push_back(static_cast<uint8_t>(lit - 1));
        out.insert(out.end(), stored.begin() + i * bpp, stored.begin() + (i + lit) * bpp);
        i += lit;
    }
    return out;
}

// A 3 x 2 picture, 24-bit blue, green, red, with a run (A A) and a pair (D D).
const Bytes kA{1, 2, 3}, kB{4, 5, 6}, kC{7, 8, 9}, kD{10, 11, 12};
Bytes TgaPicture() {
    return Cat({kA, kA, kB, kC, kD, kD});
}

// The picture in a TGA storage order for the descriptor bits 4 (right to left) and 5 (top down).
Bytes TgaStored(const Bytes& topDown, int width, int height, int bpp, int descriptor) {
    Bytes out;
    for (int sy = 0; sy < height; ++sy) {
        int y = descriptor & 0x20 ? sy : height - 1 - sy;
        for (int sx = 0; sx < width; ++sx) {
            int x = descriptor & 0x10 ? width - 1 - sx : sx;
            const uint8_t* p = &topDown[(y * width + x) * bpp];
            out.insert(out.end(), p, p + bpp);
        }
    }
    return out;
}

Bytes DirectJpegDecode(const Bytes& file, int* components) {
    jpeg_decompress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_decompress(&c);
    jpeg_mem_src(&c, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&c, TRUE);
    jpeg_start_decompress(&c);
    *components = c.output_components;
    const size_t stride = static_cast<size_t>(c.output_width) * c.output_components;
    Bytes out(stride * c.output_height);
    while (c.output_scanline < c.output_height) {
        JSAMPROW row = out.data() + c.output_scanline * stride;
        jpeg_read_scanlines(&c, &row, 1);
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    if (c.output_components == 3)
        for (size_t i = 0; i < out.size(); i += 3)
            std::swap(out[i], out[i + 2]);
    return out;
}

std::vector<DecodeCase> DecodeCases() {
    std::vector<DecodeCase> cs;
    // BMP.
    const Bytes top24 = Cat({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    const Bytes bottom24 = Cat({{10, 11, 12}, {13, 14, 15}, {16, 17, 18}});
    const Expect bmp24 = E(24, R24, G24, B24, 0, 3, 2, 12, Cat({top24, bottom24}));
    cs.push_back({"BMP 24-bit bottom-up", MakeBmp(3, 2, 24, 0, {}, Cat({Pad4(bottom24), Pad4(top24)})),
                  ReadBmpFile, bmp24});
    cs.push_back({"BMP 24-bit top-down", MakeBmp(3, -2, 24, 0, {}, Cat({Pad4(top24), Pad4(bottom24)})),
                  ReadBmpFile, bmp24});
    cs.push_back({"BMP 8-bit with a short palette",
                  MakeBmp(5, 2, 8, 0, BmpPalette(4), Bytes{3, 2, 1, 0, 3, 0, 0, 0, 0, 1, 2, 3, 0, 9, 9, 9}),
                  ReadBmpFile,
                  E(8, R24, G24, B24, 0, 5, 2, 8, Bytes{0, 1, 2, 3, 0, 3, 2, 1, 0, 3}),
                  {{3, ColorPaletteEntry{30, 60, 90, 0}}, {4, ColorPaletteEntry{0, 0, 0, 0}}}});
    cs.push_back({"BMP 4-bit",
                  MakeBmp(3, 2, 4, 0, BmpPalette(16), Bytes{0x12, 0x30, 0, 0, 0x45, 0x60, 0, 0}),
                  ReadBmpFile,
                  E(8, R24, G24, B24, 0, 3, 2, 4, Bytes{4, 5, 6, 1, 2, 3}),
                  {{15, ColorPaletteEntry{150, 44, 194, 0}}}});
    cs.push_back({"BMP 1-bit through the palette",
                  MakeBmp(10, 1, 1, 0, BmpPalette(2), Bytes{0xB0, 0x40, 0, 0}), ReadBmpFile,
                  E(24, R24, G24, B24, 0, 10, 1, 32,
                    Cat({{10, 20, 30},
                         {0, 0, 0},
                         {10, 20, 30},
                         {10, 20, 30},
                         {0, 0, 0},
                         {0, 0, 0},
                         {0, 0, 0},
                         {0, 0, 0},
                         {0, 0, 0},
                         {10, 20, 30}}))});
    cs.push_back({"BMP 16-bit 5:5:5 widened by shifting",
                  MakeBmp(2, 1, 16, 0, {}, Bytes{0xFF, 0x7F, 0x1F, 0x00}), ReadBmpFile,
                  E(24, R24, G24, B24, 0, 2, 1, 8, Bytes{248, 248, 248, 248, 0, 0})});
    ByteWriter m565;
    m565.u32(0xF800).u32(0x7E0).u32(0x1F);
    cs.push_back({"BMP 16-bit bit fields 5:6:5", MakeBmp(2, 1, 16, 3, m565.b, Bytes{0x00, 0xF8, 0xE0, 0x07}),
                  ReadBmpFile, E(24, R24, G24, B24, 0, 2, 1, 8, Bytes{0, 0, 248, 0, 252, 0})});
    cs.push_back({"BMP 32-bit drops the fourth byte", MakeBmp(1, 1, 32, 0, {}, Bytes{0x33, 0x22, 0x11, 0x80}),
                  ReadBmpFile, E(24, R24, G24, B24, 0, 1, 1, 4, Bytes{0x33, 0x22, 0x11})});
    ByteWriter mrev;
    mrev.u32(0xFF).u32(0xFF00).u32(0xFF0000);
    cs.push_back({"BMP 32-bit bit fields", MakeBmp(1, 1, 32, 3, mrev.b, Bytes{0x11, 0x22, 0x33, 0x00}),
                  ReadBmpFile, E(24, R24, G24, B24, 0, 1, 1, 4, Bytes{0x33, 0x22, 0x11})});
    cs.push_back(
        {"BMP RLE8 with a delta, end of line and end of image",
         MakeBmp(4, 3, 8, 1, BmpPalette(8), Bytes{2, 5, 0, 2, 1, 1, 1, 7, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1}),
         ReadBmpFile, E(8, R24, G24, B24, 0, 4, 3, 4, Bytes{1, 2, 3, 0, 0, 0, 0, 7, 5, 5, 0, 0})});
    cs.push_back({"BMP RLE4 runs alternate nibbles, literal clipped to the row",
                  MakeBmp(5, 1, 4, 2, BmpPalette(16), Bytes{3, 0x12, 0, 3, 0x45, 0x60, 0, 1}), ReadBmpFile,
                  E(8, R24, G24, B24, 0, 5, 1, 8, Bytes{1, 2, 1, 4, 5})});

    // BGRA.
    cs.push_back({"BGRA 8 bits a channel", MakeBgra(0x08080808, 2, 1, Bytes{1, 2, 3, 4, 5, 6, 7, 8}),
                  ReadBgraFile, E(32, R24, G24, B24, 0xFF000000, 2, 1, 8, Bytes{1, 2, 3, 4, 5, 6, 7, 8})});
    cs.push_back({"BGRA 16 bits a channel keeps high bytes",
                  MakeBgra(0x10101010, 1, 1, Bytes{0x34, 0x12, 0xCD, 0xAB, 0xFF, 0x00, 0x00, 0xFF}),
                  ReadBgraFile, E(32, R24, G24, B24, 0xFF000000, 1, 1, 4, Bytes{0x12, 0xAB, 0x00, 0xFF})});

    // TGA: every type and storage order gives the same top-down picture.
    const Bytes pic = TgaPicture();
    for (int desc : {0x00, 0x20, 0x10, 0x30}) {
        const Bytes stored = TgaStored(pic, 3, 2, 3, desc);
        const std::string o = " descriptor " + std::to_string(desc);
        const Expect want = E(24, R24, G24, B24, 0, 3, 2, 9, pic);
        cs.push_back({"TGA type 2" + o, MakeTga(2, 0, 0, 0, 0, 3, 2, 24, desc, {}, {}, stored, true),
                      ReadTgaFile, want});
        cs.push_back({"TGA type 10" + o,
                      MakeTga(10, 0, 0, 0, 0, 3, 2, 24, desc, {9, 9}, {}, TgaRle(stored, 3), false),
                      ReadTgaFile, want});
        // Colour-mapped: index i names colour i of a map starting at index 5.
        Bytes map = Cat({kA, kB, kC, kD});
        Bytes idx;
        for (size_t i = 0; i < stored.size(); i += 3) {
            for (uint8_t k = 0; k < 4; ++k)
                if (std::memcmp(&stored[i], &map[k * 3], 3) == 0) idx.push_back(static_cast<uint8_t>(5 + k));
        }
        cs.push_back({"TGA type 1" + o, MakeTga(1, 1, 5, 4, 24, 3, 2, 8, desc, {}, map, idx, true),
                      ReadTgaFile, want});
        cs.push_back({"TGA type 9" + o, MakeTga(9, 1, 5, 4, 24, 3, 2, 8, desc, {}, map, TgaRle(idx, 1), true),
                      ReadTgaFile, want});
    }
    cs.push_back({"TGA 16-bit 5:5:5",
                  MakeTga(2, 0, 0, 0, 0, 2, 1, 16, 0x20, {}, {}, Bytes{0x1F, 0x80, 0x00, 0x7C}, false),
                  ReadTgaFile, E(16, 0x7C00, 0x3E0, 0x1F, 0, 2, 1, 4, Bytes{0x1F, 0x80, 0x00, 0x7C})});
    cs.push_back({"TGA 32-bit with alpha",
                  MakeTga(2, 0, 0, 0, 0, 1, 1, 32, 0x28, {}, {}, Bytes{1, 2, 3, 4}, false), ReadTgaFile,
                  E(32, R24, G24, B24, 0xFF000000, 1, 1, 4, Bytes{1, 2, 3, 4})});
    cs.push_back({"TGA true colour skips a declared colour map",
                  MakeTga(2, 1, 0, 2, 24, 1, 1, 24, 0x20, {}, Bytes(6, 0xEE), Bytes{7, 8, 9}, false),
                  ReadTgaFile, E(24, R24, G24, B24, 0, 1, 1, 3, Bytes{7, 8, 9})});
    {
        // A map from index 250 with 20 entries: only indices below 256 are kept.
        Bytes map;
        for (int i = 0; i < 20; ++i)
            map.insert(map.end(), {static_cast<uint8_t>(i), 0, 0});
        cs.push_back({"TGA colour map crossing index 255",
                      MakeTga(1, 1, 250, 20, 24, 2, 1, 8, 0x20, {}, map, Bytes{255, 0}, false), ReadTgaFile,
                      E(24, R24, G24, B24, 0, 2, 1, 6, Bytes{5, 0, 0, 0, 0, 0})});
    }
    {
        Bytes wide(4095 * 3, 0x42);
        cs.push_back({"TGA 4095 wide", MakeTga(2, 0, 0, 0, 0, 4095, 1, 24, 0x20, {}, {}, wide, false),
                      ReadTgaFile, E(24, R24, G24, B24, 0, 4095, 1, 4095 * 3, wide)});
    }

    // DDS.
    cs.push_back({"DDS A8R8G8B8 by masks with its own pitch",
                  MakeDds(0x100F, 2, 1, 12, 0x41, 0, 32, R24, G24, B24, 0xFF000000,
                          Bytes{1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0}),
                  ReadDdsFile, E(32, R24, G24, B24, 0xFF000000, 2, 1, 12, Bytes{1, 2, 3, 4, 5, 6, 7, 8})});
    cs.push_back({"DDS format 23 (5:6:5)",
                  MakeDds(0x1007, 2, 2, 0, 0x4, 23, 0, 0, 0, 0, 0, Bytes{1, 2, 3, 4, 5, 6, 7, 8}),
                  ReadDdsFile, E(16, 0xF800, 0x7E0, 0x1F, 0, 2, 2, 4, Bytes{1, 2, 3, 4, 5, 6, 7, 8})});
    cs.push_back({"DDS format 32 (A8B8G8R8)",
                  MakeDds(0x1007, 1, 1, 0, 0x4, 32, 0, 0, 0, 0, 0, Bytes{1, 2, 3, 4}), ReadDdsFile,
                  E(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, 1, 1, 4, Bytes{1, 2, 3, 4})});
    cs.push_back({"DDS format 27 (R3G3B2) becomes a palette",
                  MakeDds(0x1007, 2, 1, 0, 0x4, 27, 0, 0, 0, 0, 0, Bytes{0xE0, 0x1F}),
                  ReadDdsFile,
                  E(8, R24, G24, B24, 0, 2, 1, 2, Bytes{0xE0, 0x1F}),
                  {{0xE0, ColorPaletteEntry{0, 0, 224, 0}}, {0x1F, ColorPaletteEntry{192, 224, 0, 0}}}});

    // PNG, written by libpng.
    const std::vector<uint8_t> pal4{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    cs.push_back({"PNG 2-bit palette",
                  MakePng(4, 1, 2, PNG_COLOR_TYPE_PALETTE, {Bytes{0x1B}}, pal4),
                  LoadPngGraphImage,
                  E(8, R24, G24, B24, 0, 4, 1, 4, Bytes{0, 1, 2, 3}),
                  {{2, ColorPaletteEntry{90, 80, 70, 0}}, {4, ColorPaletteEntry{0, 0, 0, 0}}}});
    cs.push_back({"PNG palette with transparency",
                  MakePng(2, 1, 8, PNG_COLOR_TYPE_PALETTE, {Bytes{0, 1}}, pal4, Bytes{0, 255}),
                  LoadPngGraphImage,
                  E(32, R24, G24, B24, 0xFF000000, 2, 1, 8, Bytes{30, 20, 10, 0, 60, 50, 40, 255})});
    cs.push_back({"PNG 1-bit grey",
                  MakePng(3, 1, 1, PNG_COLOR_TYPE_GRAY, {Bytes{0xA0}}),
                  LoadPngGraphImage,
                  E(8, R24, G24, B24, 0, 3, 1, 3, Bytes{255, 0, 255}),
                  {{128, ColorPaletteEntry{128, 128, 128, 0}}}});
    cs.push_back({"PNG grey with alpha",
                  MakePng(2, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, {Bytes{10, 200, 20, 100}}), LoadPngGraphImage,
                  E(16, 0xFF, 0xFF, 0xFF, 0, 2, 1, 4, Bytes{10, 200, 20, 100})});
    cs.push_back({"PNG grey with a transparent value",
                  MakePng(2, 1, 8, PNG_COLOR_TYPE_GRAY, {Bytes{7, 9}}, {}, Bytes{7}), LoadPngGraphImage,
                  E(16, 0xFF, 0xFF, 0xFF, 0, 2, 1, 4, Bytes{7, 0, 9, 255})});
    cs.push_back({"PNG 16-bit RGB",
                  MakePng(1, 1, 16, PNG_COLOR_TYPE_RGB, {Bytes{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}}),
                  LoadPngGraphImage, E(24, R24, G24, B24, 0, 1, 1, 3, Bytes{0x9A, 0x56, 0x12})});
    cs.push_back({"PNG RGBA", MakePng(1, 1, 8, PNG_COLOR_TYPE_RGB_ALPHA, {Bytes{1, 2, 3, 4}}),
                  LoadPngGraphImage, E(32, R24, G24, B24, 0xFF000000, 1, 1, 4, Bytes{3, 2, 1, 4})});
    {
        std::vector<Bytes> rows;
        Bytes bgr;
        for (int y = 0; y < 5; ++y) {
            Bytes r;
            for (int x = 0; x < 5; ++x) {
                uint8_t v[3] = {static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 50),
                                static_cast<uint8_t>(x * y)};
                r.insert(r.end(), v, v + 3);
                bgr.insert(bgr.end(), {v[2], v[1], v[0]});
            }
            rows.push_back(r);
        }
        cs.push_back({"PNG interlaced RGB", MakePng(5, 5, 8, PNG_COLOR_TYPE_RGB, rows, {}, {}, true),
                      LoadPngGraphImage, E(24, R24, G24, B24, 0, 5, 5, 15, bgr)});
    }

    // JPEG, written by libjpeg; compared with libjpeg's own decode.
    {
        Bytes rgb;
        for (int i = 0; i < 3 * 2; ++i)
            rgb.insert(rgb.end(), {static_cast<uint8_t>(40 * i), 128, static_cast<uint8_t>(255 - 30 * i)});
        Bytes file = MakeJpeg(3, 2, 3, rgb);
        int comps = 0;
        cs.push_back({"JPEG colour 3 wide", file, LoadJpegGraphImage,
                      E(24, R24, G24, B24, 0, 3, 2, 9, DirectJpegDecode(file, &comps))});
        Bytes grey{0, 60, 120, 180, 240, 250, 10, 20};
        Bytes gfile = MakeJpeg(4, 2, 1, grey);
        cs.push_back({"JPEG grey",
                      gfile,
                      LoadJpegGraphImage,
                      E(8, R24, G24, B24, 0, 4, 2, 4, DirectJpegDecode(gfile, &comps)),
                      {{200, ColorPaletteEntry{200, 200, 200, 0}}}});
    }
    return cs;
}

void CheckImage(const GraphImage& img, const DecodeCase& c) {
    const Expect& w = c.want;
    EXPECT_EQ(img.colorData.bitDepth, w.depth);
    EXPECT_EQ(img.colorData.redMask, w.r);
    EXPECT_EQ(img.colorData.greenMask, w.g);
    EXPECT_EQ(img.colorData.blueMask, w.b);
    EXPECT_EQ(img.colorData.alphaMask, w.a);
    EXPECT_EQ(img.width, w.width);
    EXPECT_EQ(img.height, w.height);
    EXPECT_EQ(img.pitch, w.pitch);
    ASSERT_NE(img.pixels, nullptr);
    const size_t rowBytes = static_cast<size_t>(w.width) * (w.depth / 8);
    ASSERT_EQ(w.pixels.size(), rowBytes * w.height);
    for (int y = 0; y < w.height; ++y) {
        Bytes got(img.pixels + y * img.pitch, img.pixels + y * img.pitch + rowBytes);
        Bytes want(w.pixels.begin() + y * rowBytes, w.pixels.begin() + (y + 1) * rowBytes);
        ASSERT_EQ(got, want) << "row " << y;
    }
    for (const auto& [index, entry] : c.palette) {
        const ColorPaletteEntry& e = img.colorData.palette[index];
        EXPECT_EQ(std::memcmp(&e, &entry, 4), 0)
            << "palette entry " << index << ": " << int(e.blue) << "," << int(e.green) << "," << int(e.red)
            << "," << int(e.reserved);
    }
}

TEST(ImageDecode, EveryFormatGivesItsImage) {
    for (const DecodeCase& c : DecodeCases()) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.file.empty());
        for (int kind : {0, 1}) {
            SCOPED_TRACE(kind == 0 ? "memory-like stream" : "file-like stream");
            VectorStream vs{c.file, 0, kind};
            StreamData sd = vs.stream();
            GraphImage img{};
            ASSERT_EQ(DecodeImageStream(&sd, &img), 0);
            CheckImage(img, c);
            ReleaseGraphImage(&img);
            // The format's own decoder gives the same.
            vs.position = 0;
            ASSERT_EQ(c.decoder(&sd, &img), 0);
            CheckImage(img, c);
            ReleaseGraphImage(&img);
        }
    }
}

TEST(ImageDecode, OtherDecodersRefuseEachFormatWithoutLeaving) {
    const ImageDecoder all[] = {ReadBmpFile,  LoadJpegGraphImage, LoadPngGraphImage,
                                ReadBgraFile, ReadTgaFile,        ReadDdsFile};
    for (const DecodeCase& c : DecodeCases()) {
        SCOPED_TRACE(c.name);
        for (ImageDecoder d : all) {
            if (d == c.decoder) continue;
            VectorStream vs{c.file, 0, 0};
            StreamData sd = vs.stream();
            GraphImage img{};
            img.width = 77;
            const int before = GetAllocCount();
            EXPECT_NE(d(&sd, &img), 0);
            EXPECT_EQ(img.width, 77);
            EXPECT_EQ(GetAllocCount(), before);
        }
    }
}

struct Refusal {
    std::string name;
    Bytes file;
};

Bytes Truncated(Bytes b, size_t n) {
    b.resize(b.size() - n);
    return b;
}

std::vector<Refusal> Refusals() {
    std::vector<Refusal> rs;
    std::mt19937 rng(7);
    Bytes noise(300);
    for (auto& v : noise)
        v = static_cast<uint8_t>(rng());
    noise[2] = 3; // not a TGA type that is read
    rs.push_back({"random bytes", noise});
    rs.push_back({"empty", {}});
    const Bytes px24 = Bytes(8, 1);
    rs.push_back({"BMP header only", Truncated(MakeBmp(2, 1, 24, 0, {}, px24), 32)});
    rs.push_back({"BMP width 0", MakeBmp(0, 1, 24, 0, {}, px24)});
    rs.push_back({"BMP height 0", MakeBmp(2, 0, 24, 0, {}, px24)});
    rs.push_back({"BMP most negative height", MakeBmp(2, INT32_MIN, 24, 0, {}, px24)});
    rs.push_back({"BMP 2 bits", MakeBmp(2, 1, 2, 0, BmpPalette(4), px24)});
    rs.push_back({"BMP embedded JPEG", MakeBmp(2, 1, 0, 4, {}, px24)});
    rs.push_back({"BMP RLE8 on 24 bits", MakeBmp(2, 1, 24, 1, {}, px24)});
    rs.push_back({"BMP truncated rows", MakeBmp(2, 3, 24, 0, {}, px24)});
    rs.push_back({"BMP huge width", MakeBmp(0x40000000, 2, 24, 0, {}, px24)});
    rs.push_back({"BMP largest width and height", MakeBmp(INT32_MAX, -INT32_MAX, 32, 0, {}, px24)});
    {
        Bytes b = MakeBmp(2, 1, 24, 0, {}, px24);
        b[10] = 0xFF;
        b[11] = 0xFF; // pixel offset past the end
        rs.push_back({"BMP pixel offset past the end", b});
    }
    {
        ByteWriter m;
        m.u32(0x1F0000).u32(0x7E0).u32(0x1F);
        rs.push_back({"BMP 16-bit mask beyond the pixel", MakeBmp(2, 1, 16, 3, m.b, Bytes(4, 0))});
    }
    rs.push_back({"BGRA unknown format word", MakeBgra(0x08080800, 1, 1, Bytes(4, 0))});
    rs.push_back({"BGRA 2^30 x 2^30", MakeBgra(0x08080808, 0x40000000, 0x40000000, Bytes(64, 0))});
    rs.push_back({"BGRA width 0", MakeBgra(0x08080808, 0, 1, Bytes(4, 0))});
    rs.push_back({"BGRA short data", MakeBgra(0x08080808, 2, 2, Bytes(15, 0))});
    rs.push_back({"BGRA 16 short data", MakeBgra(0x10101010, 2, 1, Bytes(15, 0))});
    rs.push_back({"TGA origin", [] {
                      Bytes b = MakeTga(2, 0, 0, 0, 0, 1, 1, 24, 0, {}, {}, Bytes(3, 0), false);
                      b[8] = 1;
                      return b;
                  }()});
    rs.push_back(
        {"TGA 4096 wide", MakeTga(2, 0, 0, 0, 0, 4096, 1, 24, 0, {}, {}, Bytes(4096 * 3, 0), false)});
    rs.push_back({"TGA 15 bits", MakeTga(2, 0, 0, 0, 0, 1, 1, 15, 0, {}, {}, Bytes(2, 0), false)});
    rs.push_back({"TGA type 3", MakeTga(3, 0, 0, 0, 0, 1, 1, 8, 0, {}, {}, Bytes(1, 0), false)});
    rs.push_back({"TGA width 0", MakeTga(2, 0, 0, 0, 0, 0, 1, 24, 0, {}, {}, Bytes(3, 0), false)});
    rs.push_back(
        {"TGA 16-bit indices", MakeTga(1, 1, 0, 2, 24, 1, 1, 16, 0, {}, Bytes(6, 0), Bytes(2, 0), false)});
    rs.push_back({"TGA short raw data", MakeTga(2, 0, 0, 0, 0, 2, 2, 24, 0, {}, {}, Bytes(11, 0), true)});
    rs.push_back({"TGA run-length data ends early",
                  MakeTga(10, 0, 0, 0, 0, 4, 4, 24, 0, {}, {}, Bytes{0x83, 1, 2, 3}, false)});
    rs.push_back({"TGA literal packet past the data",
                  MakeTga(10, 0, 0, 0, 0, 4, 1, 24, 0, {}, {}, Bytes{0x03, 1, 2, 3}, false)});
    rs.push_back({"TGA colour map past the end",
                  MakeTga(1, 1, 0, 200, 24, 1, 1, 8, 0, {}, Bytes(9, 0), Bytes{0}, false)});
    rs.push_back(
        {"DDS compressed (DXT1)", MakeDds(0x1007, 4, 4, 0, 0x4, 0x31545844, 0, 0, 0, 0, 0, Bytes(8, 0))});
    rs.push_back(
        {"DDS unknown format number", MakeDds(0x1007, 1, 1, 0, 0x4, 28, 0, 0, 0, 0, 0, Bytes(4, 0))});
    rs.push_back(
        {"DDS luminance flags", MakeDds(0x1007, 1, 1, 0, 0x20000, 0, 8, 0xFF, 0, 0, 0, Bytes(4, 0))});
    rs.push_back({"DDS bit count 0", MakeDds(0x1007, 1, 1, 0, 0x40, 0, 0, R24, G24, B24, 0, Bytes(4, 0))});
    rs.push_back(
        {"DDS bit count 12", MakeDds(0x1007, 1, 1, 0, 0x40, 0, 12, 0xF00, 0xF0, 0xF, 0, Bytes(4, 0))});
    rs.push_back(
        {"DDS mask beyond the pixel", MakeDds(0x1007, 1, 1, 0, 0x40, 0, 16, R24, G24, B24, 0, Bytes(4, 0))});
    rs.push_back(
        {"DDS pitch below the row", MakeDds(0x100F, 4, 1, 8, 0x40, 0, 32, R24, G24, B24, 0, Bytes(64, 0))});
    rs.push_back({"DDS truncated pixels", MakeDds(0x1007, 2, 2, 0, 0x4, 21, 0, 0, 0, 0, 0, Bytes(15, 0))});
    rs.push_back({"DDS truncated description", Bytes{'D', 'D', 'S', ' ', 124, 0, 0, 0}});
    const Bytes png = MakePng(2, 2, 8, PNG_COLOR_TYPE_RGB, {Bytes(6, 1), Bytes(6, 2)});
    rs.push_back({"PNG truncated", Truncated(png, 20)});
    rs.push_back({"PNG signature only", Bytes(png.begin(), png.begin() + 8)});
    {
        Bytes b = png;
        b[20] ^= 0x55; // inside IHDR: its CRC no longer matches
        rs.push_back({"PNG bad header checksum", b});
    }
    Bytes rgb(8 * 8 * 3, 90);
    const Bytes jpg = MakeJpeg(8, 8, 3, rgb);
    rs.push_back({"JPEG header cut", Bytes(jpg.begin(), jpg.begin() + 20)});
    rs.push_back({"JPEG CMYK", MakeJpeg(8, 8, 4, Bytes(8 * 8 * 4, 100))});
    return rs;
}

TEST(ImageDecode, BadFilesAreRefusedAndLeakNothing) {
    for (const Refusal& r : Refusals()) {
        SCOPED_TRACE(r.name);
        // Memory streams count a final partial element as one, plain files only whole ones.
        for (int kind : {0, 1}) {
            VectorStream vs{r.file, 0, kind};
            StreamData sd = vs.stream();
            GraphImage img{};
            const int before = GetAllocCount();
            EXPECT_EQ(DecodeImageStream(&sd, &img), -1) << "stream kind " << kind;
            EXPECT_EQ(img.pixels, nullptr);
            EXPECT_EQ(GetAllocCount(), before);
        }
    }
}

// Damaged run-length data decodes within bounds; what is not written stays 0.
TEST(ImageDecode, HostileRunLengthDataStaysInsideTheImage) {
    struct Case {
        const char* name;
        Bytes file;
        Bytes want;
    } cases[] = {
        {"RLE8 run past the row end", MakeBmp(3, 1, 8, 1, BmpPalette(4), Bytes{200, 1, 0, 1}),
         Bytes{1, 1, 1}},
        {"RLE8 delta beyond the image", MakeBmp(3, 2, 8, 1, BmpPalette(4), Bytes{1, 2, 0, 2, 250, 250, 1, 3}),
         Bytes{0, 0, 0, 2, 0, 0}},
        {"RLE8 literal past the data end", MakeBmp(3, 1, 8, 1, BmpPalette(4), Bytes{0, 200, 1, 2}),
         Bytes{1, 2, 0}},
        {"RLE4 literal longer than the row",
         MakeBmp(2, 1, 4, 2, BmpPalette(4), Bytes{0, 9, 0x12, 0x33, 0x44, 0x55, 0x66, 0}), Bytes{1, 2}},
        {"RLE8 without an end", MakeBmp(2, 2, 8, 1, BmpPalette(4), Bytes{2, 3}), Bytes{0, 0, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VectorStream vs{c.file, 0, 0};
        StreamData sd = vs.stream();
        GraphImage img{};
        ASSERT_EQ(ReadBmpFile(&sd, &img), 0);
        Bytes got;
        for (int y = 0; y < img.height; ++y)
            got.insert(got.end(), img.pixels + y * img.pitch, img.pixels + y * img.pitch + img.width);
        EXPECT_EQ(got, c.want);
        ReleaseGraphImage(&img);
    }
}

TEST(ImageDecode, JpegEndings) {
    Bytes rgb(16 * 16 * 3);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<uint8_t>(i * 7);
    const Bytes jpg = MakeJpeg(16, 16, 3, rgb);
    // Cut in the middle of the scan: the missing end is made up and the picture decodes.
    size_t sos = 0;
    while (sos + 1 < jpg.size() && !(jpg[sos] == 0xFF && jpg[sos + 1] == 0xDA))
        ++sos;
    ASSERT_LT(sos + 1, jpg.size());
    VectorStream cut{Bytes(jpg.begin(), jpg.begin() + (sos + jpg.size()) / 2), 0, 0};
    StreamData sd = cut.stream();
    GraphImage img{};
    EXPECT_EQ(LoadJpegGraphImage(&sd, &img), 0);
    EXPECT_EQ(img.width, 16);
    ReleaseGraphImage(&img);
    // An empty stream is an error.
    VectorStream empty{{}, 0, 0};
    sd = empty.stream();
    EXPECT_EQ(LoadJpegGraphImage(&sd, &img), -1);
}

int AcceptEverything(StreamData*, GraphImage* out) {
    GraphImage g{};
    if (CreateGraphImageBuffer(1, 1, &g) != 0) return -1;
    *out = g;
    return 0;
}

TEST(ImageDecode, UserDecodersComeFirst) {
    const Bytes bmp = MakeBmp(3, 2, 24, 0, {}, Bytes(24, 1));
    VectorStream vs{bmp, 0, 0};
    StreamData sd = vs.stream();
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(AddUserImageDecoder(AcceptEverything), 0);
    EXPECT_EQ(AddUserImageDecoder(AcceptEverything), -1);
    GraphImage img{};
    ASSERT_EQ(DecodeImageStream(&sd, &img), 0);
    EXPECT_EQ(img.width, 1);
    ReleaseGraphImage(&img);
    AddUserImageDecoder(nullptr);
    ASSERT_EQ(DecodeImageStream(&sd, &img), 0);
    EXPECT_EQ(img.width, 3);
    ReleaseGraphImage(&img);
}

} // namespace

namespace {

TEST(ImageDecode, ByteLimitRefusesLargerPictures) {
    const Bytes bgra = MakeBgra(0x08080808, 4, 4, Bytes(64, 1));
    Bytes rgb(16 * 16 * 3, 50);
    const Bytes jpg = MakeJpeg(16, 16, 3, rgb);
    const Bytes rle = MakeBmp(64, 64, 8, 1, BmpPalette(2), Bytes{0, 1});
    for (const Bytes* file : {&bgra, &jpg, &rle}) {
        VectorStream vs{*file, 0, 0};
        StreamData sd = vs.stream();
        GraphImage img{};
        SetImageByteLimit(63);
        EXPECT_EQ(DecodeImageStream(&sd, &img), -1);
        SetImageByteLimit(0);
        EXPECT_EQ(GetImageByteLimit(), int64_t{1} << 28);
        ASSERT_EQ(DecodeImageStream(&sd, &img), 0);
        ReleaseGraphImage(&img);
    }
}

} // namespace

namespace {

std::string g_logged;
void KeepLog(const char* text, size_t length) {
    g_logged.append(text, length);
}

// The BMP depths that are widened to 24 bits say why they failed when the picture's memory is
// refused; the others fail silently, like every other decoder.
TEST(ImageDecode, BmpWideningLogsAFailedAllocation) {
    const std::string line = SJ("２４ビットカラー化したグラフィックを格納するメモリ領域の確保に失敗しました");
    struct Case {
        const char* name;
        Bytes file;
        bool logs;
    } cases[] = {
        {"16-bit", MakeBmp(2, 1, 16, 0, {}, Bytes(4, 0x55)), true},
        {"1-bit", MakeBmp(8, 1, 1, 0, BmpPalette(2), Bytes(4, 0x55)), true},
        {"24-bit", MakeBmp(1, 1, 24, 0, {}, Bytes(4, 0x55)), false},
        {"8-bit", MakeBmp(4, 1, 8, 0, BmpPalette(2), Bytes(4, 1)), false},
    };
    SetLogDebugSink(KeepLog);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_logged.clear();
        VectorStream vs{c.file, 0, 0};
        StreamData sd = vs.stream();
        GraphImage img{};
        const int before = GetAllocCount();
        SetAllocFailAfter(0);
        EXPECT_EQ(ReadBmpFile(&sd, &img), -1);
        SetAllocFailAfter(-1);
        EXPECT_EQ(img.pixels, nullptr);
        EXPECT_EQ(GetAllocCount(), before);
        EXPECT_EQ(g_logged.find(line) != std::string::npos, c.logs) << g_logged;
        vs.position = 0;
        ASSERT_EQ(ReadBmpFile(&sd, &img), 0);
        ReleaseGraphImage(&img);
    }
    SetLogDebugSink(nullptr);
}

} // namespace
