// Colour data: builders, packing and unpacking, pixel-value conversion, standard formats and colour codes.
#include <gtest/gtest.h>

#include <cstring>

#include "library/graphics/api.h"
#include "library/graphics/colordata.h"

namespace {

struct BuildCase {
    const char* name;
    int depth;
    uint32_t r, g, b, a;
    int widths[4];
    int shifts[4];
    uint32_t filler;
};

TEST(ColorData, BuildersDeriveWidthsShiftsAndFiller) {
    // For "mask with a hole", red 0xF00F counts only its lowest run (bits 0 to 3, so width 4 at
    // shift 0) and ignores bits 12 to 15. Filler is the bits below the depth that no channel uses:
    // X8R8G8B8 leaves bits 24 to 31 and X1R5G5B5 leaves bit 15, while A8R3G3B2 and 24-bit fill
    // their depth and get 0.
    const BuildCase cases[] = {
        {"565", 16, 0xF800, 0x07E0, 0x001F, 0, {5, 6, 5, 0}, {11, 5, 0, 0}, 0},
        {"X8R8G8B8", 32, 0xFF0000, 0xFF00, 0xFF, 0, {8, 8, 8, 0}, {16, 8, 0, 0}, 0xFF000000},
        {"X1R5G5B5", 16, 0x7C00, 0x03E0, 0x001F, 0, {5, 5, 5, 0}, {10, 5, 0, 0}, 0x8000},
        {"A2R10G10B10", 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000, {10, 10, 10, 2}, {20, 10, 0, 30}, 0},
        {"A8R3G3B2", 16, 0xE0, 0x1C, 0x3, 0xFF00, {3, 3, 2, 8}, {5, 2, 0, 8}, 0},
        {"mask with a hole counts its lowest run", 16, 0xF00F, 0x0FF0, 0, 0, {4, 8, 0, 0}, {0, 4, 0, 0}, 0},
        {"24-bit", 24, 0xFF0000, 0xFF00, 0xFF, 0, {8, 8, 8, 0}, {16, 8, 0, 0}, 0},
    };
    for (const BuildCase& c : cases) {
        SCOPED_TRACE(c.name);
        ColorData cd{};
        BuildColorDataUnlocked(&cd, c.depth, c.r, c.g, c.b, c.a);
        EXPECT_EQ(cd.bitDepth, c.depth);
        // Whole bytes per pixel: 16 gives 2, 24 gives 3 and 32 gives 4.
        EXPECT_EQ(cd.pixelBytes, c.depth / 8);
        const int w[4] = {cd.redWidth, cd.greenWidth, cd.blueWidth, cd.alphaWidth};
        const int s[4] = {cd.redShift, cd.greenShift, cd.blueShift, cd.alphaShift};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(w[i], c.widths[i]) << i;
            EXPECT_EQ(s[i], c.shifts[i]) << i;
        }
        EXPECT_EQ(cd.fillerMask, c.filler);

        PixelFormatDesc pf{};
        BuildRgbPixelFormatUnlocked(&pf, c.depth, c.r, c.g, c.b, c.a);
        // The builder always writes size 32 and flags 0x40, whatever the masks.
        EXPECT_EQ(pf.size, 32u);
        EXPECT_EQ(pf.flags, 0x40u);
        // Changing flags afterwards must not change the ColorData made from this description.
        pf.flags = 0x1234; // ignored by the builder
        ColorData fromPf{};
        ColorDataFromPixelFormat(&pf, &fromPf);
        // The comparison is byte for byte over the whole struct, palette included, so both objects
        // start zero-filled to match.
        EXPECT_EQ(0, std::memcmp(&fromPf, &cd, sizeof cd));
    }
}

TEST(ColorData, FixedFormats) {
    ColorData cd{};
    SetColorDataPalette8(&cd);
    EXPECT_EQ(cd.bitDepth, 8);
    // The palette format still reports 8-bit RGB masks and a filler of 0xFF000000.
    EXPECT_EQ(cd.fillerMask, 0xFF000000u);
    EXPECT_EQ(cd.redMask, 0xFF0000u);
    SetColorDataGray8(&cd);
    // Each gray palette entry repeats its index in red and blue and leaves reserved at 0.
    EXPECT_EQ(cd.palette[77].red, 77);
    EXPECT_EQ(cd.palette[77].blue, 77);
    EXPECT_EQ(cd.palette[77].reserved, 0);
    SetColorData32Argb(&cd);
    EXPECT_EQ(cd.alphaMask, 0xFF000000u);
    EXPECT_EQ(cd.alphaShift, 24);
    EXPECT_EQ(cd.fillerMask, 0u);

    // Widths that fill the depth give no filler; otherwise the spare bits.
    ColorData x{};
    BuildColorDataUnlocked(&x, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    // Cleared first, so the check proves RecomputeFillerBits derives the filler from the masks
    // rather than keeping the old value.
    x.fillerMask = 0;
    RecomputeFillerBits(&x);
    EXPECT_EQ(x.fillerMask, 0xFF000000u);
    BuildColorDataUnlocked(&x, 16, 0xF800, 0x7E0, 0x1F, 0);
    x.fillerMask = 0x1234;
    RecomputeFillerBits(&x);
    // 5+6+5 fills 16 bits, so the stale 0x1234 becomes 0.
    EXPECT_EQ(x.fillerMask, 0u);
}

// One format, the components packed into it, the expected packed value, and the components read
// back.
struct PackCase {
    const char* name;
    int depth;
    uint32_t r, g, b, a;
    int cr, cg, cb, ca;
    uint32_t packed;
    int ur, ug, ub, ua; // unpacked again
};

TEST(ColorData, PackAndUnpack) {
    // Example: 0x80 in 565 keeps its top bits, so red 16<<11 plus green 32<<5 plus blue 16 gives
    // 0x8410. Unpacking gives 16 of 31 as 131 and 32 of 63 as 129. For 10-bit red, 255 packs as
    // 0x3FC but reads back as 254. A 16-bit channel holds 0x12 as 0x1200 and reads back 17. Alpha
    // 77 with no alpha mask packs nothing, though filler bits are still set.
    const PackCase cases[] = {
        {"565 white", 16, 0xF800, 0x7E0, 0x1F, 0, 255, 255, 255, 0, 0xFFFF, 255, 255, 255, 0},
        {"X8R8G8B8 white sets the filler", 32, 0xFF0000, 0xFF00, 0xFF, 0, 255, 255, 255, 0, 0xFFFFFFFF, 255,
         255, 255, 0},
        {"X8R8G8B8 black", 32, 0xFF0000, 0xFF00, 0xFF, 0, 0, 0, 0, 77, 0xFF000000, 0, 0, 0, 0},
        {"565 narrows by dropping bits, unpack scales", 16, 0xF800, 0x7E0, 0x1F, 0, 0x80, 0x80, 0x80, 0,
         0x8410, 131, 129, 131, 0},
        {"alpha ignored without an alpha channel", 16, 0x7C00, 0x3E0, 0x1F, 0, 0, 0, 0, 255, 0x8000, 0, 0, 0,
         0},
        {"A8R8G8B8", 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 1, 2, 3, 4, 0x04010203, 1, 2, 3, 4},
        {"10-bit channels widen by shifting", 32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000, 255, 0, 0, 255,
         0xC00003FC, 254, 0, 0, 255},
        {"16-bit depth format", 16, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0x12, 0x12, 0x12, 0x12, 0x1200, 17, 17,
         17, 17},
        {"components above 255 use their low byte", 16, 0xF800, 0x7E0, 0x1F, 0, 0x1FF, 0, 0, 0, 0xF800, 255,
         0, 0, 0},
    };
    for (const PackCase& c : cases) {
        SCOPED_TRACE(c.name);
        ColorData cd{};
        BuildColorDataUnlocked(&cd, c.depth, c.r, c.g, c.b, c.a);
        EXPECT_EQ(PackColor(&cd, c.cr, c.cg, c.cb, c.ca), c.packed);
        int r = -1, g = -1, b = -1, a = -1;
        UnpackColor(&cd, c.packed, &r, &g, &b, &a);
        EXPECT_EQ(r, c.ur);
        EXPECT_EQ(g, c.ug);
        EXPECT_EQ(b, c.ub);
        EXPECT_EQ(a, c.ua);
        // Null outputs must be accepted without writing anything.
        UnpackColor(&cd, c.packed, nullptr, nullptr, nullptr, nullptr);
    }
}

TEST(ColorData, ConvertPixelValueShiftsAndFills) {
    // The second argument selects the alpha variant. For kind 0 with alpha, the 565 masks sit in a
    // 32-bit pixel with alpha at 0xFF0000.
    const ColorData* k565 = GetStandardColorData(0, 0, 0);
    const ColorData* k565a = GetStandardColorData(0, 1, 0);
    const ColorData* xrgb = GetStandardColorData(1, 0, 0);
    const ColorData* argb = GetStandardColorData(1, 1, 0);
    ColorData a2r10{};
    BuildColorDataUnlocked(&a2r10, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000);
    struct Case {
        const char* name;
        const ColorData* dst;
        const ColorData* src;
        uint32_t in, out;
    } cases[] = {
        {"565 white to A8R8G8B8 widens by shifting, opaque", argb, k565, 0xFFFF, 0xFFF8FCF8},
        {"X8R8G8B8 white to 565", k565, xrgb, 0xFFFFFFFF, 0xFFFF},
        {"X8R8G8B8 keeps top bits in 565", k565, xrgb, 0xFF123456, 0x11AA},
        {"A8R8G8B8 alpha 0x80 to 565 with alpha", k565a, argb, 0x80FFFFFF, 0xFF80FFFF},
        {"opaque 16-bit to the 32-bit alpha format", argb, k565, 0x0000, 0xFF000000},
        {"A8R8G8B8 to 10-bit channels", &a2r10, argb, 0x40FF0001, 0x7FC00004},
        {"10-bit to X8R8G8B8 narrows", xrgb, &a2r10, 0x3FF00000, 0xFFFF0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ConvertPixelValue(c.dst, c.src, c.in), c.out);
    }
}

// With the palette flag set, the depth becomes 8 but the masks stay those of the flag-free format.
TEST(ColorData, StandardFormats) {
    struct Case {
        int kind, alpha, palette, depth;
        uint32_t r, g, b, a;
    } cases[] = {
        {0, 0, 0, 16, 0xF800, 0x7E0, 0x1F, 0},
        {0, 0, 1, 8, 0xF800, 0x7E0, 0x1F, 0},
        {0, 1, 0, 32, 0xF800, 0x7E0, 0x1F, 0xFF0000},
        {0, 1, 1, 8, 0xF800, 0x7E0, 0x1F, 0xFF0000},
        {1, 0, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0},
        {1, 0, 1, 8, 0xFF0000, 0xFF00, 0xFF, 0},
        {1, 1, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
        {1, 1, 1, 8, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
        {2, 0, 0, 8, 0xFF, 0xFF, 0xFF, 0xFF},
        {2, 1, 1, 8, 0xFF, 0xFF, 0xFF, 0xFF},
        {3, 0, 0, 16, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
        {3, 1, 0, 16, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
    };
    for (const Case& c : cases) {
        // The three numbers run together in the trace, so kind 0, alpha 1, palette 0 shows as
        // "010".
        SCOPED_TRACE(testing::Message() << c.kind << c.alpha << c.palette);
        const ColorData* cd = GetStandardColorData(c.kind, c.alpha, c.palette);
        ASSERT_NE(cd, nullptr);
        // A repeat call must return the very same object, not a new copy.
        EXPECT_EQ(cd, GetStandardColorData(c.kind, c.alpha, c.palette));
        EXPECT_EQ(cd->bitDepth, c.depth);
        EXPECT_EQ(cd->redMask, c.r);
        EXPECT_EQ(cd->greenMask, c.g);
        EXPECT_EQ(cd->blueMask, c.b);
        EXPECT_EQ(cd->alphaMask, c.a);
        const PixelFormatDesc* pf = GetStandardPixelFormat(c.kind, c.alpha, c.palette);
        ASSERT_NE(pf, nullptr);
        EXPECT_EQ(pf->bitCount, static_cast<uint32_t>(c.depth));
        EXPECT_EQ(pf->alphaMask, c.a);
    }
    EXPECT_EQ(GetStandardColorData(2, 0, 0)->redWidth, 8);
    EXPECT_EQ(GetStandardColorData(3, 0, 0)->alphaWidth, 16);
    // Kinds outside 0 to 3 give null from both getters.
    EXPECT_EQ(GetStandardColorData(4, 0, 0), nullptr);
    EXPECT_EQ(GetStandardPixelFormat(4, 0, 0), nullptr);
    EXPECT_EQ(GetStandardColorData(-1, 0, 0), nullptr);
}

TEST(ColorData, IsSameColorData) {
    ColorData a{}, b{};
    BuildColorDataUnlocked(&a, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    BuildColorDataUnlocked(&b, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    // Palette contents are left out of the comparison.
    b.palette[3].red = 9; // palettes do not count
    EXPECT_EQ(IsSameColorData(&a, &b), 1);
    // Only the alpha mask differs here, and that alone makes the formats unequal.
    BuildColorDataUnlocked(&b, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    EXPECT_EQ(IsSameColorData(&a, &b), 0);
}

// Restores the screen colour state after a test changes it.
class ScreenStateTest : public testing::Test {
  protected:
    // The whole state is copied, so TearDown can put back the palette, the flags and the screen
    // format that each test overwrites.
    void SetUp() override { saved_ = *GetScreenColorState(); }
    void TearDown() override { *GetScreenColorState() = saved_; }
    ScreenColorState saved_{};
};

// With all entries black except 40, 41 and 42, black maps to entry 0. The exact colour at 40 and
// 41 maps to 40, the lower index. (199,101,50) is still nearest to 40.
TEST_F(ScreenStateTest, PaletteScreenCodesTakeTheFirstNearestEntry) {
    ScreenColorState* s = GetScreenColorState();
    s->paletteScreen = 1;
    for (int i = 0; i < 256; ++i)
        s->palette[i][0] = s->palette[i][1] = s->palette[i][2] = 0;
    const uint8_t dup[3] = {200, 100, 50};
    std::memcpy(s->palette[40], dup, 3);
    std::memcpy(s->palette[41], dup, 3);
    s->palette[42][0] = 255;
    EXPECT_EQ(GetColorCodeUnlocked(200, 100, 50), 40u);
    EXPECT_EQ(GetColorCodeUnlocked(199, 101, 50), 40u);
    EXPECT_EQ(GetColorCodeUnlocked(255, 0, 0), 42u);
    EXPECT_EQ(GetColorCodeUnlocked(0, 0, 0), 0u);
    int r = -1, g = -1, b = -1;
    EXPECT_EQ(GetColorComponentsUnlocked(41, &r, &g, &b), 0);
    EXPECT_EQ(r, 200);
    EXPECT_EQ(g, 100);
    EXPECT_EQ(b, 50);
    // A code of 256 or more is out of the palette and returns -1.
    EXPECT_EQ(GetColorComponentsUnlocked(300, &r, &g, &b), -1);
}

TEST_F(ScreenStateTest, DirectScreenCodes) {
    ScreenColorState* s = GetScreenColorState();
    s->paletteScreen = 0;
    s->frontOutput = 0;
    BuildColorDataUnlocked(&s->screen, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    // In a direct format the code is the packed pixel with its filler bits set. A component of
    // 0x112 keeps only its low byte, 0x12.
    EXPECT_EQ(GetColorCodeUnlocked(0x12, 0x34, 0x56), 0xFF123456u);
    EXPECT_EQ(GetColorCodeUnlocked(0x112, 0x34, 0x56), 0xFF123456u);
    // The locking forms must give the same result as the unlocked ones.
    EXPECT_EQ(GetColorCode(0x12, 0x34, 0x56), 0xFF123456u);
    int r, g, b;
    EXPECT_EQ(GetColorComponents(0xFF123456, &r, &g, &b), 0);
    EXPECT_EQ(r, 0x12);
    // Front output: the standard format of the requested depth, whatever the screen's own format.
    s->frontOutput = 1;
    // These settings choose 565 over the 32-bit screen format, so white is 0xFFFF and 0xF800
    // unpacks as full red with no green.
    s->requestedDepth = 16;
    s->screenDepth = 32;
    EXPECT_EQ(GetColorCodeUnlocked(255, 255, 255), 0xFFFFu);
    GetColorComponentsUnlocked(0xF800, &r, &g, &b);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 0);
}

} // namespace
