// The on-screen log: its font is made at start-up (it takes a font slot before the game's fonts)
// and deleted at the end; its lines are drawn only while its on flag is set, which nothing sets.
#pragma once

// What the on-screen log needs of graphics; graphics sets these before the library starts.
struct ScreenLogServices {
    int (*hasScreen)() = nullptr; // 1 when the screen object and the main window exist
    // A font with the default face: size, thickness, font type (1 = edge); handle or -1.
    int (*createFont)(int size, int thickness, int fontType) = nullptr;
    int (*deleteFont)(int fontHandle) = nullptr;
    int (*screenHeight)() = nullptr;
    int (*colorCode)(int red, int green, int blue) = nullptr;
    int (*drawString)(int x, int y, const char* text, int color, int fontHandle, int edgeColor) = nullptr;
};
void SetScreenLogServices(const ScreenLogServices& services);

constexpr int kScreenLogLines = 80;
constexpr int kScreenLogLineBytes = 255;
constexpr int kScreenLogFontSize = 16;

// 0; -1 without a screen object or main window. Sets the log up once.
int InitScreenLog();
// Makes the font when it is wanted; 0.
int CreateScreenLogFont();
// Draws the lines that fit on the screen (at most 80) from the top left; 0.
int DrawScreenLog();
// Deletes the font (when made) and marks the log as not set up; 0.
int EndScreenLog();
// 1 while the on-screen log is shown.
int GetScreenLogFlag();
// The font handle, -1 until made.
int GetScreenLogFont();
