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

// --- Screen, graphs and drawing ---

struct PixelFormatDesc;
// The screen's 32-byte pixel format.
const PixelFormatDesc* GetScreenPixelFormat();
// Shows the frame: with the front screen as target and waiting on, one vertical blank. 0, or -1.
int PresentFrame();
// -1 keeps a value. 0, -1 (not as asked), or -2 (fell back to 640 x 480 at 16 bits).
int SetScreenMode(int width, int height, int depth, int refresh);
int DeleteGraphHandle(int graph, int logFlag);
// flag 1: the graph gets no 3D pieces.
int LoadGraphFromFile(const char* path, int flag);
int LoadDivGraphFromFile(const char* path, int total, int across, int down, int width, int height, int* handles,
                         int flag);
int ClearScreen();
int DrawGraphAt(int x, int y, int graph, int transparent);
int DrawGraphRotated(int x, int y, double scale, double angle, int graph, int transparent, int mirror);
int DrawGraphSourceRect(int x, int y, int sx, int sy, int width, int height, int graph, int transparent, int mirror);
int DrawBoxShape(int x1, int y1, int x2, int y2, uint32_t colour, int fill);
int DrawStringWithFontHandle(int x, int y, const char* text, uint32_t colour, int font, uint32_t edgeColour,
                             int vertical);
// Face name null or empty for the default face; -1 asks for the default of any number.
int CreateFontToHandle(const char* faceName, int size, int thickness, int fontType, int charSetIndex, int edgeSize,
                       int italic, int slot, int checkNumber);
int SetDrawSampling(int mode);
// Modes 0 none, 1 alpha, 2 add, 3 subtract, 4 multiply; others -1.
int SetDrawBlend(int mode, int param);
int SetDrawBrightness(int red, int green, int blue);
int SetDrawTarget(int target);
// Without the lock: clips rect (x1, y1, x2, y2) by clip.
int ClipRect(int32_t* rect, const int32_t* clip);
