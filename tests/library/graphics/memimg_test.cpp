// Memory images: creation, views, release, fills, transfers with palette, premultiplied copy and run table.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "library/core/memory.h"
#include "library/graphics/imageload.h"
#include "library/graphics/memimg.h"

namespace {

// Each case is a requested kind, palette flag, alpha flag and width, with the expected bytes per
// pixel, pitch, pitch shift and the palette and alpha flags actually granted. Kind 0 at width 100
// gives 2 bytes per pixel and pitch 208, not 200, with shift -1. Width 256 gives pitch 512 and
// shift 9, since 512 is 2^9. The table also shows the palette dropped for kind 2, and alpha
// dropped for kinds 2 and 3 and whenever a palette is granted.
TEST(MemImg, CreationGeometry) {
    struct Case {
        int kind, palette, alpha, width;
        int bpp, pitch, shift, outPalette, outAlpha;
    } cases[] = {
        {0, 0, 0, 100, 2, 208, -1, 0, 0}, {0, 0, 0, 256, 2, 512, 9, 0, 0},  {0, 0, 1, 100, 4, 400, -1, 0, 1},
        {1, 0, 0, 100, 4, 400, -1, 0, 0}, {1, 1, 0, 100, 1, 112, -1, 1, 0}, {1, 1, 1, 64, 1, 64, 6, 1, 0},
        {2, 1, 1, 100, 1, 112, -1, 0, 0}, {3, 0, 1, 8, 2, 16, 4, 0, 0},     {0, 0, 0, 4, 2, 16, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << "/" << c.palette << "/" << c.alpha << " w" << c.width);
        MEMIMG m{};
        // The image is three rows high with pitch -1 and transparent colour 0; only kind, the two
        // flags and width vary between cases.
        ASSERT_EQ(CreateMemImg(&m, c.width, 3, -1, 0, c.kind, c.palette, c.alpha, 1), 0);
        EXPECT_EQ(m.magic, kMemImgMagic);
        EXPECT_EQ(m.colorData->pixelBytes, c.bpp);
        EXPECT_EQ(m.pitch, c.pitch);
        EXPECT_EQ(m.pitchShift, c.shift);
        EXPECT_EQ(m.usePalette, c.outPalette);
        EXPECT_EQ(m.useAlpha, c.outAlpha);
        // This compares pointers: the image must refer to the one shared standard record for the
        // granted kind, alpha and palette, not to a copy.
        EXPECT_EQ(m.colorData, GetStandardColorData(c.kind, c.outAlpha, c.outPalette));
        EXPECT_EQ(m.palette, m.paletteBlock);
        EXPECT_EQ(m.paletteCopy, m.paletteCopyBlock);
        // Only kind 2 goes without a run table.
        EXPECT_EQ(m.runTable != nullptr, c.kind != 2);
        EXPECT_EQ(m.alphaBuffer != nullptr, c.outAlpha == 1);
        EXPECT_EQ(IsMemImgValid(&m), 1);
        ReleaseMemImg(&m);
        // Release clears the magic and the pixel pointer, so the validity check below must then
        // fail.
        EXPECT_EQ(m.magic, 0u);
        EXPECT_EQ(m.pixels, nullptr);
        EXPECT_EQ(IsMemImgValid(&m), 0);
    }
}

TEST(MemImg, CreationRefusalsLeaveTheRecordAndMemoryAsTheyWere) {
    MEMIMG m{};
    ASSERT_EQ(CreateMemImg(&m, 10, 10, -1, 5, 1, 0, 0, 0), 0);
    MEMIMG copy = m;
    // The record is already a live image, so a second create is refused, and the byte-for-byte
    // compare proves no field was touched.
    EXPECT_EQ(CreateMemImg(&m, 20, 20, -1, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(std::memcmp(&m, &copy, sizeof m), 0);
    ReleaseMemImg(&m);

    MEMIMG bad{};
    // These are refused in turn: zero width, kind 4, and a 65536 by 65536 image of 4-byte pixels,
    // which would need 2^34 bytes.
    EXPECT_EQ(CreateMemImg(&bad, 0, 10, -1, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(CreateMemImg(&bad, 10, 10, -1, 0, 4, 0, 0, 0), -1);
    EXPECT_EQ(CreateMemImg(&bad, 10, 10, 8, 0, 1, 0, 0, 0), -1); // pitch below the row
    EXPECT_EQ(CreateMemImg(&bad, 0x10000, 0x10000, -1, 0, 1, 0, 0, 0), -1);

    // A failing work buffer frees what the call allocated and keeps the caller's pixels.
    const int before = GetAllocCount();
    // after is the count handed to SetAllocFailAfter, and -1 restores normal allocation; ownPixels
    // makes the caller supply the pixel buffer.
    struct Fail {
        int after;
        bool ownPixels;
    } fails[] = {{0, false}, {1, false}, {2, false}, {0, true}, {1, true}};
    for (const Fail& fc : fails) {
        SCOPED_TRACE(testing::Message() << fc.after << (fc.ownPixels ? " own pixels" : ""));
        std::vector<uint8_t> own(16 * 4 * 4);
        MEMIMG f{};
        f.pixels = fc.ownPixels ? own.data() : nullptr;
        SetAllocFailAfter(fc.after);
        EXPECT_EQ(CreateMemImg(&f, 16, 4, -1, 0, 1, 0, 1, 1), -1);
        SetAllocFailAfter(-1);
        EXPECT_EQ(f.magic, 0u);
        EXPECT_EQ(f.pixels, fc.ownPixels ? own.data() : nullptr);
        EXPECT_EQ(f.alphaBuffer, nullptr);
        EXPECT_EQ(f.runTable, nullptr);
        // An unchanged allocation count means every block the failed call allocated was freed
        // again.
        EXPECT_EQ(GetAllocCount(), before);
    }
}

TEST(MemImg, GivenPixelsStayTheCallers) {
    std::vector<uint8_t> own(64 * 8, 0x5A);
    const int before = GetAllocCount();
    MEMIMG m{};
    m.pixels = own.data();
    // Width 16 at 4 bytes per pixel fills the given pitch of 64 exactly, which is why the pitch
    // shift is 6.
    ASSERT_EQ(CreateMemImg(&m, 16, 8, 64, 0, 1, 0, 0, 0), 0);
    EXPECT_EQ(m.bufferGiven, 1);
    EXPECT_EQ(m.pitch, 64);
    EXPECT_EQ(m.pitchShift, 6);
    ReleaseMemImg(&m);
    // bufferGiven makes release leave the caller's buffer alone: no free is counted and its bytes
    // stay 0x5A.
    EXPECT_EQ(GetAllocCount(), before);
    EXPECT_EQ(own[0], 0x5A);
}

TEST(MemImg, ViewsShareThePixelsAndPalette) {
    MEMIMG src{};
    // Kind 0 with alpha uses 4-byte pixels (see the geometry table), which is why the view offset
    // below uses 3 * 4.
    ASSERT_EQ(CreateMemImg(&src, 40, 20, -1, 0x1234, 0, 0, 1, 1), 0);
    // These two fields are set by hand only to check which of them a view inherits: the palette
    // count is copied, the run-table flag is not.
    src.paletteCount = 7;
    src.runTableValid = 1;
    MEMIMG view{};
    // The view covers 10 by 4 pixels starting at column 3, row 5 of the source.
    ASSERT_EQ(InitMemImgView(&view, &src, 3, 5, 10, 4), 0);
    EXPECT_EQ(view.magic, kMemImgMagic);
    EXPECT_EQ(view.width, 10);
    EXPECT_EQ(view.height, 4);
    EXPECT_EQ(view.pixels, src.pixels + 5 * src.pitch + 3 * 4);
    EXPECT_EQ(view.pitch, src.pitch);
    EXPECT_EQ(view.transColor, 0x1234u);
    EXPECT_EQ(view.paletteCount, 7);
    EXPECT_EQ(view.palette, src.palette);
    // A view gets no run table or alpha buffer of its own, so both validity flags start cleared.
    EXPECT_EQ(view.runTableValid, 0);
    EXPECT_EQ(view.premulValid, 0);
    EXPECT_EQ(view.alphaBuffer, nullptr);
    EXPECT_EQ(view.runTable, nullptr);
    // Releasing a view by mistake frees nothing of its source.
    const int before = GetAllocCount();
    ReleaseMemImg(&view);
    EXPECT_EQ(GetAllocCount(), before);
    ReleaseMemImg(&src);
}

TEST(MemImg, FillClipsToTheImage) {
    for (int kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        MEMIMG m{};
        ASSERT_EQ(CreateMemImg(&m, 6, 4, -1, 0, kind, 0, 0, 0), 0);
        // The whole pitch is filled, row padding included, so the check below also proves that
        // padding is never written.
        std::memset(m.pixels, 0xEE, static_cast<size_t>(m.pitch * m.height));
        // The rectangle's fields are left, top, right and bottom, with right and bottom exclusive.
        // Clipping turns it into columns 0 to 2 and rows 2 to 3.
        ImageRect r{-2, 2, 3, 9};
        FillMemImgRect(&m, &r, 0x01020304);
        const int bpp = m.colorData->pixelBytes;
        for (int y = 0; y < 4; ++y)
            for (int i = 0; i < m.pitch; ++i) {
                const bool inside = y >= 2 && i < 3 * bpp;
                // The colour is written low byte first and cut to the pixel size, so kind 0 at 2
                // bytes per pixel stores 0x04, 0x03 per pixel.
                const uint8_t want = inside ? static_cast<uint8_t>(0x01020304 >> (8 * (i % bpp))) : 0xEE;
                ASSERT_EQ(m.pixels[y * m.pitch + i], want) << i << "," << y;
            }
        // A null rectangle fills the whole image; the check reads the last pixel of the last row.
        FillMemImgRect(&m, nullptr, 0);
        EXPECT_EQ(m.pixels[m.pitch * 3 + 5 * bpp], 0);
        ReleaseMemImg(&m);
    }
}

// The pixels come from the colour values written low byte first, over as many bytes as the image's
// pixel size.
GraphImage MakeImage32(int w, int h, const std::vector<uint32_t>& px, bool alpha) {
    GraphImage g{};
    EXPECT_EQ(alpha ? CreateGraphImageArgb32(w, h, &g) : CreateGraphImageBuffer(w, h, &g), 0);
    // Without alpha, the buffer is reset to a 24-bit red, green, blue layout so each value takes
    // three bytes.
    if (!alpha) BuildColorDataUnlocked(&g.colorData, 24, 0xFF0000, 0xFF00, 0xFF, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t v = px[static_cast<size_t>(y * w + x)];
            uint8_t* p = g.pixels + y * g.pitch + x * g.colorData.pixelBytes;
            for (int b = 0; b < g.colorData.pixelBytes; ++b)
                p[b] = static_cast<uint8_t>(v >> (8 * b));
        }
    return g;
}

// The table is copied row by row, up to and including each row's end byte, so it must hold exactly
// height terminators.
std::vector<uint8_t> RunTable(const MEMIMG& m) {
    std::vector<uint8_t> out;
    const uint8_t* p = m.runTable;
    for (int row = 0; row < m.height; ++row) {
        while (*p != kRunRowEnd)
            out.push_back(*p++);
        out.push_back(*p++);
    }
    return out;
}

// The cases show the encoding: the top two bits give the run type and the low six bits give the
// length minus one, so one byte covers at most 64 pixels. For example, 100 opaque pixels become
// 0x7F, which is 64, then 0x63, which is 36, then 0xC0, which ends the row.
TEST(MemImg, RunTableEncoding) {
    struct Case {
        const char* name;
        int width;
        bool alpha;
        std::vector<uint32_t> px; // 24-bit colour or A8R8G8B8
        std::vector<uint8_t> runs;
    };
    const uint32_t K = 0xFF00FF; // transparent colour
    std::vector<Case> cases;
    cases.push_back({"100 opaque", 100, false, std::vector<uint32_t>(100, 0x123456), {0x7F, 0x63, 0xC0}});
    {
        std::vector<uint32_t> px(65, 0x111111);
        px[64] = K;
        cases.push_back({"64 opaque then one transparent", 65, false, px, {0x7F, 0x00, 0xC0}});
    }
    {
        std::vector<uint32_t> px(65, K);
        cases.push_back({"65 transparent", 65, false, px, {0x3F, 0x00, 0xC0}});
    }
    {
        std::vector<uint32_t> px(9);
        std::vector<uint8_t> runs;
        for (int i = 0; i < 9; ++i) {
            px[i] = i & 1 ? K : 0x010101;
            runs.push_back(i & 1 ? 0x00 : 0x40);
        }
        runs.push_back(0xC0);
        cases.push_back({"alternating single pixels: width + 1 bytes", 9, false, px, runs});
    }
    cases.push_back({"alpha 0 / 128 / 255",
                     5,
                     true,
                     {0x00FFFFFF, 0x80102030, 0x80102030, 0xFF102030, 0x00000000},
                     {0x00, 0x81, 0x40, 0x00, 0xC0}});
    for (const Case& c : cases) {
        for (int kind : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << " kind " << kind);
            GraphImage g = MakeImage32(c.width, 1, c.px, c.alpha);
            MEMIMG m{};
            // The key is packed into the image's own format so that converted magenta pixels
            // compare equal to it.
            const uint32_t trans = PackColor(GetStandardColorData(kind, 0, 0), 0xFF, 0, 0xFF, 0);
            ASSERT_EQ(CreateMemImg(&m, c.width, 1, -1, trans, kind, 0, c.alpha, 1), 0);
            // Only a transfer covering the whole image leaves the run table marked valid; a
            // partial one does not (see the palette test).
            ASSERT_EQ(TransferImageToMemImg(&g, nullptr, &m, 0, 0, c.width, 1, 0, 0, 0), 0);
            EXPECT_EQ(m.runTableValid, 1);
            EXPECT_EQ(RunTable(m), c.runs);
            ReleaseMemImg(&m);
            ReleaseGraphImage(&g);
        }
    }
}

TEST(MemImg, PremultipliedCopy) {
    GraphImage g = MakeImage32(3, 1, {0xFFFFFFFF, 0x80FF8040, 0x00FFFFFF}, true);
    MEMIMG m32{};
    ASSERT_EQ(CreateMemImg(&m32, 3, 1, -1, 0, 1, 0, 1, 1), 0);
    ASSERT_EQ(TransferImageToMemImg(&g, nullptr, &m32, 0, 0, 3, 1, 0, 0, 0), 0);
    EXPECT_EQ(m32.premulValid, 1);
    uint32_t pm[3];
    std::memcpy(pm, m32.alphaBuffer, 12);
    EXPECT_EQ(pm[0], 0xFFFEFEFEu); // 255 x 255 / 256 = 254
    // Each channel is scaled by alpha 0x80: 0xFF, 0x80 and 0x40 become 0x7F, 0x40 and 0x20, and
    // alpha itself is kept.
    EXPECT_EQ(pm[1], 0x807F4020u);
    EXPECT_EQ(pm[2], 0x00000000u);

    MEMIMG m16{};
    ASSERT_EQ(CreateMemImg(&m16, 3, 1, -1, 0, 0, 0, 1, 1), 0);
    ASSERT_EQ(TransferImageToMemImg(&g, nullptr, &m16, 0, 0, 3, 1, 0, 0, 0), 0);
    uint32_t px[3];
    std::memcpy(px, m16.pixels, 12);
    EXPECT_EQ(px[1], 0xFF80FC08u); // 5:6:5 of (FF, 80, 40), alpha 0x80, spare byte
    std::memcpy(pm, m16.alphaBuffer, 12);
    // Fields scaled in place: 31*255>>8 = 30, 63*255>>8 = 62; (31,32,8)*128>>8 = (15,16,4).
    EXPECT_EQ(pm[0], 0xFFFFF7DEu);
    // Packed 5:6:5, the fields (30, 62, 30) give 0xF7DE and (15, 16, 4) give 0x7A04. The upper
    // half, alpha plus the spare 0xFF byte, passes through unchanged.
    EXPECT_EQ(pm[1], 0xFF807A04u);
    ReleaseMemImg(&m32);
    ReleaseMemImg(&m16);
    ReleaseGraphImage(&g);
}

TEST(MemImg, PaletteTransfer) {
    GraphImage g{};
    SetColorDataPalette8(&g.colorData);
    g.colorData.palette[0] = ColorPaletteEntry{0x10, 0x20, 0x30, 0};
    g.colorData.palette[9] = ColorPaletteEntry{0xFF, 0xFF, 0xFF, 0};
    g.width = 4;
    g.height = 2;
    g.pitch = 4;
    // The pixels use indices up to 9, and the palette count comes out as 10.
    uint8_t px[8] = {0, 9, 3, 0, 1, 2, 0, 0};
    g.pixels = px;
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        MEMIMG m{};
        ASSERT_EQ(CreateMemImg(&m, 4, 2, -1, 0, kind, 1, 0, 1), 0);
        ASSERT_EQ(TransferImageToMemImg(&g, nullptr, &m, 0, 0, 4, 2, 0, 0, 0), 0);
        EXPECT_EQ(m.paletteCount, 10);
        // The index bytes of the first row are copied unchanged; only the palette is converted.
        EXPECT_EQ(std::memcmp(m.pixels, px, 4), 0);
        if (kind == 0) {
            uint16_t e0, e9;
            std::memcpy(&e0, m.palette, 2);
            std::memcpy(&e9, m.palette + 18, 2);
            // The third byte of the source entry lands in the top 5:6:5 field; index 9 is read at
            // byte offset 18, which is 9 entries of 2 bytes.
            EXPECT_EQ(e0, (0x30 & 0xF8) << 8 | (0x20 & 0xFC) << 3 | 0x10 >> 3);
            EXPECT_EQ(e9, 0xFFFF);
            // The palette copy must match all 256 entries: 512 bytes at 2 bytes each, or 1024
            // bytes at 4 bytes each for kind 1.
            EXPECT_EQ(std::memcmp(m.paletteCopy, m.palette, 512), 0);
        } else {
            uint32_t e0, e9;
            std::memcpy(&e0, m.palette, 4);
            std::memcpy(&e9, m.palette + 36, 4);
            EXPECT_EQ(e0, 0x00302010u);
            EXPECT_EQ(e9, 0x00FFFFFFu);
            EXPECT_EQ(std::memcmp(m.paletteCopy, m.palette, 1024), 0);
        }
        // A partial transfer leaves the run table invalid.
        ASSERT_EQ(TransferImageToMemImg(&g, nullptr, &m, 0, 0, 2, 2, 0, 0, 0), 0);
        EXPECT_EQ(m.runTableValid, 0);
        ReleaseMemImg(&m);
    }
}

TEST(MemImg, TransferClipsAndConverts) {
    GraphImage g = MakeImage32(4, 4, std::vector<uint32_t>(16, 0xFF0000), false);
    MEMIMG m{};
    ASSERT_EQ(CreateMemImg(&m, 3, 3, -1, 0, 0, 0, 0, 0), 0);
    FillMemImgRect(&m, nullptr, 0x1111);
    // Written at (2, 2) and clipped there: only one pixel changes.
    ASSERT_EQ(TransferImageToMemImg(&g, nullptr, &m, 0, 0, 4, 4, 2, 2, 0), 0);
    uint16_t v;
    std::memcpy(&v, m.pixels + 2 * m.pitch + 4, 2);
    EXPECT_EQ(v, 0xF800);
    std::memcpy(&v, m.pixels + 2 * m.pitch + 2, 2);
    EXPECT_EQ(v, 0x1111);
    // A target position wholly outside the image still returns success and writes nothing.
    EXPECT_EQ(TransferImageToMemImg(&g, nullptr, &m, 0, 0, 4, 4, 5, 5, 0), 0);
    ReleaseMemImg(&m);
    ReleaseGraphImage(&g);
}

TEST(MemImg, CopiesOutOfMemoryImages) {
    MEMIMG a{}, b{}, alpha{};
    ASSERT_EQ(CreateMemImg(&a, 4, 2, -1, 0, 0, 0, 0, 0), 0);
    ASSERT_EQ(CreateMemImg(&b, 4, 2, -1, 0, 1, 0, 0, 0), 0);
    ASSERT_EQ(CreateMemImg(&alpha, 4, 2, -1, 0, 1, 0, 1, 0), 0);
    FillMemImgRect(&a, nullptr, 0xF800);
    FillMemImgRect(&b, nullptr, 0);
    // Between memory images, clipped at the destination's edge.
    ImageRect r{0, 0, 4, 2};
    // The 4 by 2 source is placed at (2, 1) of the destination, so only columns 2 and 3 of row 1
    // fall inside.
    ASSERT_EQ(ConvertMemImgRect(&b, &a, &r, 2, 1), 0);
    uint32_t v;
    std::memcpy(&v, b.pixels + b.pitch + 3 * 4, 4);
    // The 5:6:5 red 0xF800 widens to 0xF8 in the red byte, with the top byte set to 0xFF.
    EXPECT_EQ(v, 0xFFF80000u);
    std::memcpy(&v, b.pixels + b.pitch + 1 * 4, 4);
    EXPECT_EQ(v, 0u);
    // Into a GraphImage in its own format; images with alpha are not copied.
    GraphImage g{};
    ASSERT_EQ(CreateGraphImageBuffer(3, 1, &g), 0);
    std::memset(g.pixels, 7, static_cast<size_t>(g.pitch));
    // Two pixels go to x = 1 of the 24-bit buffer, stored blue, green, red, so red is the byte 248
    // and pixel 0 keeps its 7s.
    ASSERT_EQ(CopyMemImgToGraphImage(&g, &a, 0, 0, 2, 1, 1, 0), 0);
    EXPECT_EQ(std::vector<uint8_t>(g.pixels, g.pixels + 9),
              (std::vector<uint8_t>{7, 7, 7, 0, 0, 248, 0, 0, 248}));
    // The copy still reports success but writes nothing, as pixel 0 shows.
    ASSERT_EQ(CopyMemImgToGraphImage(&g, &alpha, 0, 0, 1, 1, 0, 0), 0);
    EXPECT_EQ(g.pixels[0], 7);
    ReleaseGraphImage(&g);
    ReleaseMemImg(&a);
    ReleaseMemImg(&b);
    ReleaseMemImg(&alpha);
}

TEST(MemImg, ScreenAndDepthImages) {
    MEMIMG z{};
    ASSERT_EQ(CreateZBufferMemImg(&z, 10, 2), 0);
    EXPECT_EQ(z.kind, 3);
    // The depth image uses 2-byte pixels, so 10 pixels take 20 bytes, padded to a pitch of 32.
    EXPECT_EQ(z.pitch, 32);
    EXPECT_EQ(z.runTable, nullptr);
    ReleaseMemImg(&z);
    // The screen state is shared global state, so it is saved here and restored after the loop to
    // keep the requested depth from leaking into other tests.
    ScreenColorState saved = *GetScreenColorState();
    for (int depth : {16, 32}) {
        GetScreenColorState()->requestedDepth = depth;
        MEMIMG s{};
        ASSERT_EQ(CreateScreenMemImg(&s, 640, 480, -1), 0);
        EXPECT_EQ(s.kind, depth == 16 ? 0 : 1);
        // The pitch equals the width times the pixel size: 640 x 2 = 1280 and 640 x 4 = 2560.
        EXPECT_EQ(s.pitch, depth == 16 ? 1280 : 2560);
        ReleaseMemImg(&s);
    }
    *GetScreenColorState() = saved;
}

} // namespace
