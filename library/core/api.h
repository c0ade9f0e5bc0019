// Public functions of the library core's lock and log (each takes the library lock).
#pragma once

#include <cstdint>

// flag 0: no log file; 1: "Log.txt" is written. Returns 0.
int SetLogOutput(int flag);

// Milliseconds since process start, wrapping modulo 2^32; the argument is not used.
uint32_t GetMilliTime(int unused);

// --- Start-up, the window, the message pump, the clock and input ---

// A local calendar time (month 1..12), as GetLocalDateTime and file finding report it.
struct DateTimeRecord {
    int32_t year;
    int32_t month;
    int32_t day;
    int32_t hour;
    int32_t minute;
    int32_t second;
};

// Starts the library (window, input, sound, graphics). 0, or -1 (the program should end).
int InitLibrary();
// Ends the library and tears the lock down. 0.
int EndLibrary();
// Pumps the window's messages and runs the per-pass jobs: 0, or -1 once the window has closed.
int ProcessMessage();
// flag 1: window mode, 0: full screen. Before InitLibrary only stores the flag.
int ChangeWindowMode(int flag);
// The window title (Shift-JIS). 0.
int SetWindowTitle(const char* title);
// The icon id (the program registers its pixels with RegisterIconImage, library/core/window.h). 0.
int SetWindowIcon(int id);
// Local year, month, day, hour, minute and second. 0, or -1 for a null record.
int GetLocalDateTime(DateTimeRecord* out);
// keys[256]: 1 for each key down by DirectInput key code (library/core/keycodes.h), else 0. 0 / -1.
int GetAllKeyStates(uint8_t* keys);
// Pad id: pad number from 1, plus 0x1000 to merge the keyboard. Bits: 0x1 down, 0x2 left,
// 0x4 right, 0x8 up, 0x10 << b for button b (0..23).
int GetPadInputBits(int padId);
// Stick position -1000..1000 into *x and *y (either may be null). 0.
int GetPadAnalogInput(int* x, int* y, int padId);

// --- Data archives ---

// The extension of archive files, without the point ("dat" for the game; null, empty, or 64
// characters or more: "RDA"). Returns 0.
int SetArchiveExtension(const char* extension);
// The key string archives are scrambled with (its first 12 characters; null: the built-in key).
// Returns 0.
int SetArchiveKeyString(const char* keyString);
