// Public functions of the library graphics (each takes the library lock unless it says otherwise).
#pragma once

#include <cstdint>

struct ColorData;
struct PixelFormatDesc;

// --- Colour data and colour codes ---

// The colour code of an RGB colour on the current screen (components 0..255).
uint32_t GetColorCode(int red, int green, int blue);
// The components of a screen colour code; -1 for an 8-bit screen code outside 0..255.
int GetColorComponents(uint32_t code, int* red, int* green, int* blue);
// Pure computations, without the lock: a ColorData from masks, and a 32-byte pixel format.
int BuildColorData(ColorData* cd, int bitDepth, uint32_t redMask, uint32_t greenMask, uint32_t blueMask,
                   uint32_t alphaMask);
int BuildRgbPixelFormat(PixelFormatDesc* pf, int bitCount, uint32_t redMask, uint32_t greenMask,
                        uint32_t blueMask, uint32_t alphaMask);
