// GraphImage buffer operations, the DIB description, and decoding through the library's own streams.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "image_fixtures.h"
#include "library/core/fileaccess.h"
#include "library/core/memory.h"
#include "library/graphics/imageload.h"

namespace {

TEST(GraphImage, BuffersFillAndPixels) {
    GraphImage g{};
    // Each row is padded to a multiple of four bytes, so width 3 at 24 bits gives 9 bytes per row,
    // rounded up to a pitch of 12.
    ASSERT_EQ(CreateGraphImageBuffer(3, 2, &g), 0);
    EXPECT_EQ(g.colorData.bitDepth, 24);
    EXPECT_EQ(g.pitch, 12);
    FillGraphImage(&g, 0x10, 0x20, 0x30, 0x40);
    // The fill stores blue first, so byte 0 of pixel (0,0) holds 0x30.
    EXPECT_EQ(g.pixels[0], 0x30);
    // Pixel (2,1) starts at 1 * 12 + 2 * 3 = 18, and its byte 2 is red, 0x10.
    EXPECT_EQ(g.pixels[1 * 12 + 6 + 2], 0x10);
    PutGraphImagePixel(&g, 2, 1, 1, 2, 3, 0);
    // A snapshot taken here lets the next two writes be checked as no-ops on every byte.
    const std::vector<uint8_t> before(g.pixels, g.pixels + 24);
    PutGraphImagePixel(&g, 3, 1, 9, 9, 9, 0); // outside: nothing
    PutGraphImagePixel(&g, -1, 0, 9, 9, 9, 0);
    EXPECT_EQ(std::vector<uint8_t>(g.pixels, g.pixels + 24), before);
    int r, gr, b, a;
    GetGraphImagePixel(&g, 2, 1, &r, &gr, &b, &a);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(b, 3);
    // The point (5,5) lies outside the image, and the four channels read there must sum to zero.
    GetGraphImagePixel(&g, 5, 5, &r, &gr, &b, &a);
    EXPECT_EQ(r + gr + b + a, 0);
    ReleaseGraphImage(&g);
    // Releasing the image clears both the pixel pointer and the size, not just the memory.
    EXPECT_EQ(g.pixels, nullptr);
    EXPECT_EQ(g.width, 0);

    ASSERT_EQ(CreateGraphImageArgb32(2, 1, &g), 0);
    // Two pixels at four bytes each give 8, with no padding.
    EXPECT_EQ(g.pitch, 8);
    FillGraphImage(&g, 1, 2, 3, 4);
    uint32_t v;
    std::memcpy(&v, g.pixels + 4, 4);
    // The 32-bit word holds alpha in the top byte, then red, green and blue: 4, 1, 2, 3.
    EXPECT_EQ(v, 0x04010203u);
    EXPECT_EQ(GetGraphImagePixelColor(&g, 1, 0), 0x04010203u);
    ReleaseGraphImage(&g);
    // A zero width is refused with -1.
    EXPECT_EQ(CreateGraphImageBuffer(0, 5, &g), -1);
}

TEST(GraphImage, MirrorInPlace) {
    for (int bytes : {1, 2, 3, 4}) {
        SCOPED_TRACE(bytes);
        GraphImage g{};
        BuildColorDataUnlocked(&g.colorData, bytes * 8, 0, 0, 0, 0);
        g.width = 3;
        g.height = 2;
        // The pitch is one byte longer than the row, so the conversion must leave that last
        // padding byte alone.
        g.pitch = 3 * bytes + 1;
        std::vector<uint8_t> px(static_cast<size_t>(g.pitch * 2));
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = static_cast<uint8_t>(i);
        g.pixels = px.data();
        const std::vector<uint8_t> before = px;
        ASSERT_EQ(ConvertGraphImageInPlace(&g), 0);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(0, std::memcmp(&px[y * g.pitch + x * bytes], &before[y * g.pitch + (2 - x) * bytes],
                                         bytes));
        EXPECT_EQ(px[g.pitch - 1], before[g.pitch - 1]);
    }
    GraphImage empty{};
    // With no pixels or size, the conversion returns -1.
    EXPECT_EQ(ConvertGraphImageInPlace(&empty), -1);
}

TEST(GraphImage, DibBits) {
    DibInfo info;
    uint8_t* bits = nullptr;
    // 24-bit, width 4: already a DIB, its own pixels serve.
    GraphImage g{};
    ASSERT_EQ(CreateGraphImageBuffer(4, 2, &g), 0);
    FillGraphImage(&g, 9, 8, 7, 0);
    // Flag 0 and result 0 mean no copy was made: the bits point into the image itself.
    EXPECT_EQ(GraphImageToDibBits(&g, &info, &bits, 0), 0);
    EXPECT_EQ(bits, g.pixels);
    EXPECT_EQ(info.header.size, 40u);
    // A negative height marks the DIB as top-down, which matches the image's row order.
    EXPECT_EQ(info.header.height, -2);
    EXPECT_EQ(info.header.bitCount, 24);
    // Forced copy.
    EXPECT_EQ(GraphImageToDibBits(&g, &info, &bits, 1), 1);
    EXPECT_NE(bits, g.pixels);
    EXPECT_EQ(std::memcmp(bits, g.pixels, 24), 0);
    FreeMemory(bits);
    ReleaseGraphImage(&g);
    // 24-bit with a natural pitch of 9: copied to pitch 12.
    GraphImage t{};
    SetColorData24Rgb(&t.colorData);
    std::vector<uint8_t> px{1, 2, 3, 4, 5, 6, 7, 8, 9};
    t.width = 3;
    t.height = 1;
    t.pitch = 9;
    t.pixels = px.data();
    // A pitch of 9 is not a multiple of four, so the rows are copied to pitch 12 with zero fill.
    ASSERT_EQ(GraphImageToDibBits(&t, &info, &bits, 0), 1);
    EXPECT_EQ(std::vector<uint8_t>(bits, bits + 12),
              (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0}));
    FreeMemory(bits);
    // 32-bit: converted to 24 bits.
    ASSERT_EQ(CreateGraphImageArgb32(1, 1, &g), 0);
    FillGraphImage(&g, 0x11, 0x22, 0x33, 0x80);
    ASSERT_EQ(GraphImageToDibBits(&g, &info, &bits, 0), 1);
    EXPECT_EQ(info.header.bitCount, 24);
    // Alpha is dropped, and the bytes come out in blue, green, red order.
    EXPECT_EQ(std::vector<uint8_t>(bits, bits + 3), (std::vector<uint8_t>{0x33, 0x22, 0x11}));
    FreeMemory(bits);
    // The owned DIB of a palette image keeps the palette.
    ReleaseGraphImage(&g);
    GraphImage p{};
    SetColorDataGray8(&p.colorData);
    std::vector<uint8_t> idx{5, 6, 7, 0};
    p.width = 3;
    p.height = 1;
    p.pitch = 4;
    p.pixels = idx.data();
    Dib* dib = GraphImageToDib(&p);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(dib->info.header.bitCount, 8);
    // Entry i of the gray palette has every channel equal to i.
    EXPECT_EQ(dib->info.colors[6].green, 6);
    EXPECT_EQ(dib->pitch, 4);
    EXPECT_EQ(dib->bits[2], 7);
    FreeDib(dib);
}

// Decoding through the library's memory streams, whose reads count a final partial element as one.
TEST(GraphImage, DecodesThroughMemoryStreams) {
    InitStreamFunctions();
    // PNG colour type 2 is 8-bit RGB, so the first pixel has red 1, green 2 and blue 3.
    const Bytes png = MakePng(2, 1, 8, 2, {Bytes{1, 2, 3, 4, 5, 6}});
    const Bytes bmp = MakeBmp(1, 1, 24, 0, {}, Bytes{7, 8, 9, 0});
    for (const Bytes* file : {&png, &bmp}) {
        const uintptr_t h = OpenMemoryStream(file->data(), file->size());
        ASSERT_NE(h, 0u);
        // StreamData pairs the memory-stream function table with this open handle.
        StreamData sd{*GetMemoryStreamFunctions(), h};
        GraphImage img{};
        ASSERT_EQ(DecodeImageStream(&sd, &img), 0);
        EXPECT_EQ(img.colorData.bitDepth, 24);
        // The decoded pixels store blue first: 3 for the PNG, and 7 straight from the BMP's BGR
        // bytes.
        EXPECT_EQ(img.pixels[0], file == &png ? 3 : 7);
        ReleaseGraphImage(&img);
        // Cut short: refused, not read past.
        const uintptr_t cut = OpenMemoryStream(file->data(), file->size() - 3);
        StreamData sc{*GetMemoryStreamFunctions(), cut};
        EXPECT_EQ(DecodeImageStream(&sc, &img), -1);
        CloseMemoryStream(cut);
        CloseMemoryStream(h);
    }
}

} // namespace
