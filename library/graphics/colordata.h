// ColorData: the description of one pixel format (bit depth, channel masks, palette), its builders,
// packing and unpacking of colours and the shared standard formats.
#pragma once

#include <cstdint>

// One palette entry as stored in a ColorData: blue, green, red, then a zero byte.
struct ColorPaletteEntry {
    uint8_t blue;
    uint8_t green;
    uint8_t red;
    uint8_t reserved;
};

// Field order and sizes are fixed: the record is 1060 bytes.
struct ColorData {
    uint16_t bitDepth;   // 8, 16, 24 or 32; depth 8 always means a palette format
    uint16_t pixelBytes; // bitDepth / 8
    uint8_t redWidth, greenWidth, blueWidth, alphaWidth; // consecutive mask bits per channel
    uint8_t redShift, greenShift, blueShift, alphaShift; // lowest mask bit per channel
    uint32_t redMask, greenMask, blueMask, alphaMask;
    uint32_t fillerMask; // bits of the pixel in no channel; set in every packed pixel
    ColorPaletteEntry palette[256];
    uint8_t fillerShift;
    uint8_t fillerWidth;
};
static_assert(sizeof(ColorData) == 1060, "ColorData layout");

// The 32-byte pixel-format description of the display layer (size, flags, FourCC, bit count, masks).
struct PixelFormatDesc {
    uint32_t size;
    uint32_t flags;
    uint32_t fourCC;
    uint32_t bitCount;
    uint32_t redMask;
    uint32_t greenMask;
    uint32_t blueMask;
    uint32_t alphaMask;
};
static_assert(sizeof(PixelFormatDesc) == 32, "PixelFormatDesc layout");
constexpr uint32_t kPixelFormatRgb = 0x40;

// Builders. Each returns 0.
int BuildColorDataUnlocked(ColorData* cd, int bitDepth, uint32_t redMask, uint32_t greenMask,
                           uint32_t blueMask, uint32_t alphaMask);
int BuildColorData(ColorData* cd, int bitDepth, uint32_t redMask, uint32_t greenMask, uint32_t blueMask,
                   uint32_t alphaMask);
int ColorDataFromPixelFormat(const PixelFormatDesc* pf, ColorData* cd);
int BuildRgbPixelFormatUnlocked(PixelFormatDesc* pf, int bitCount, uint32_t redMask, uint32_t greenMask,
                                uint32_t blueMask, uint32_t alphaMask);
int BuildRgbPixelFormat(PixelFormatDesc* pf, int bitCount, uint32_t redMask, uint32_t greenMask,
                        uint32_t blueMask, uint32_t alphaMask);
int SetColorDataPalette8(ColorData* cd);
int SetColorData24Rgb(ColorData* cd);
int SetColorData32Argb(ColorData* cd);
int SetColorDataGray8(ColorData* cd);
int RecomputeFillerBits(ColorData* cd);

// 1 when bit depth and the four masks agree.
int IsSameColorData(const ColorData* a, const ColorData* b);

// Components are 8-bit values (only the low 8 bits count). The filler bits are set in the result.
uint32_t PackColor(const ColorData* cd, int red, int green, int blue, int alpha);
// Each output may be null. Returns 0.
int UnpackColor(const ColorData* cd, uint32_t pixel, int* red, int* green, int* blue, int* alpha);
// One pixel from the source format into the destination format, widening and narrowing by shifts.
uint32_t ConvertPixelValue(const ColorData* dst, const ColorData* src, uint32_t pixel);

// The library's standard formats: kind 0 (5:6:5), 1 (X8R8G8B8), 2 (8-bit mask), 3 (16-bit depth),
// with alpha and palette variants. Built once, kept for the process. Kind above 3 gives null.
const ColorData* GetStandardColorData(int kind, int alpha, int palette);
const PixelFormatDesc* GetStandardPixelFormat(int kind, int alpha, int palette);

// The screen's colour state that colour codes are made for. The screen set-up fills it at every
// mode set; until then it describes a 16-bit 5:6:5 screen.
struct ScreenColorState {
    int paletteScreen;       // 1 on an 8-bit screen: codes are indices into palette
    int frontOutput;         // 1 when the screen output goes through the front-output path
    int requestedDepth;      // the colour depth the program asked for
    int screenDepth;         // the depth of the screen's own format
    ColorData screen;        // the screen's pixel format
    uint8_t palette[256][3]; // red, green, blue of the 8-bit screen's palette
};
ScreenColorState* GetScreenColorState();

// The colour code of an RGB colour on the screen (components taken as their low 8 bits).
uint32_t GetColorCodeUnlocked(int red, int green, int blue);
// The components of a screen colour code; -1 for an 8-bit code outside 0..255. Outputs may be null.
int GetColorComponentsUnlocked(uint32_t code, int* red, int* green, int* blue);
