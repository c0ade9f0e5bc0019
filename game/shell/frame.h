// The end of frame's parts: the clock and sleep it paces with (a seam that tests replace), the
// frame-rate figure's layout, the sleep rule and the packing of the play keys into a replay frame.
#pragma once

#include <cstdint>

// EndFrame's clock and sleep. Null members use the library's millisecond clock and the platform's
// Sleep; the test harness puts its manual clock here so that nothing really sleeps.
struct FramePacing {
    double (*now)();       // milliseconds from any origin; only differences are used
    void (*sleep)(int ms);
};
extern FramePacing g_framePacing;

// The figure 10000 / average frame time (frames a second times ten), limited to 0..9999.
int FpsFigureFromAverage(double averageMs);

// One glyph of the figure: a white digit image, or the "." text (digit -1).
struct FigureGlyph {
    int digit;
    int x, y;
};
// The glyphs that show a figure 0..9999 as "hh t.u" with a thousands digit in front from 1000 on.
// Returns how many were written (4 or 5).
int LayoutFpsFigure(int figure, FigureGlyph out[5]);

// The sleep before presenting a frame of frameTimeMs of work: -1 for none (10 ms or more, or a
// clock that went back), else the whole milliseconds up to 10.
int PacingSleepMs(double frameTimeMs);

// The replay frame of a key table: A bits 0..3 Up, Down, Left, Right; B bits 0..5 Z, X, Shift
// (either side), V, C, Ctrl (either side).
void PackPlayKeys(const uint8_t keys[256], uint8_t* a, uint8_t* b);
// Sets the twelve play keys of a key table from a replay frame, as playback shows them: a set Shift
// or Ctrl bit holds the left key, the right ones stay released.
void UnpackPlayKeys(uint8_t a, uint8_t b, uint8_t keys[256]);
