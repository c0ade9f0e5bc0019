// The screen: the display object, the screen mode with its fallback chain, the output surfaces and
// images, presentation and the vertical blank, the draw-target binding, and graphics start and end.
#pragma once

#include <cstdint>

#include "library/graphics/memimg.h"

namespace display {
struct Surface;
}

struct ScreenState {
    int32_t object;                        // 1 while the display object exists
    int32_t width, height, depth, refresh; // 0 = unset
    int32_t requestedDepth;
    int32_t softwareRender;
    int32_t windowCopyMode;
    int32_t gdiOutput;
    int32_t waitVSync;
    int32_t no3DRequest;
    int32_t ddInitialised;
    int32_t tablesBuilt;
    int32_t modeChanged;
    int32_t graphicsInitialised;
    int32_t screenFormatCode;
    uint32_t lastModeChangeMs;
    int32_t modeChangeCount; // mode sets since start (each one past the first waits)
    int32_t frameTime;       // milliseconds, -1 unknown
    int32_t vblankBudget;    // milliseconds, -1 none
    uint64_t flipCount;
    int32_t frontStale;
    int32_t screensInMemory;
    // Output surfaces (display object path) and images (software rendering).
    display::Surface* primary;
    display::Surface* back;
    display::Surface* work1;
    display::Surface* work2;
    display::Surface* zbuffer;
    MEMIMG frontImage, backImage, zImage;
};
ScreenState& GetScreenState();

// The target binding: what draws go into.
struct DrawTargetBinding {
    display::Surface* surface; // null when the target lives in memory only
    MEMIMG* image;
    MEMIMG* zImage;
    int32_t x, y;
    int32_t inVideoMemory;
};
DrawTargetBinding& GetDrawTargetBinding();

// --- Start, mode, end ---
int InitDirectDraw();
int TerminateDirectDraw();
int SetScreenModeUnlocked(int width, int height, int depth, int refresh);
int ApplyScreenMode(int width, int height, int depth, int force, int refresh);
int SetSoftwareRenderMode(int hardware);
int GetSoftwareRenderFlag();
int IsDirectDrawUsed();
int SetWaitVSync(int flag);
int GetWaitVSync();
int SetNo3DRequest(int flag);
int GetNo3DRequest();
int SetWindowCopyModeEarly(int flag);
int SetGdiOutputMode(int flag);
int GetGdiOutputMode();
int GetScreenSize(int* width, int* height);
int GetRequestedColorBitDepth();
int IsDisplayModeChanged();
// Injectable millisecond clock and sleep of the mode-change pause (tests).
void SetModeChangeClock(uint32_t (*now)(), void (*sleep)(uint32_t));
// For tests that start the library more than once in one process: software rendering and the no-3D
// request it forces are off again, as at program start (nothing in the library switches them off,
// so one start in software rendering would decide the path of every later start). -1 while the
// graphics system runs.
int ResetRenderModeForTest();

// --- Output surfaces ---
int SetupScreenColorData();
int CreateOutputSurfaces();
int ReleaseMainSurfaces();
int RestoreMainSurfaces();
// 0 for 5:6:5, 1 for 5:5:5, 2 for 8:8:8, 3 otherwise.
int ScreenFormatCodeOf(uint32_t red, uint32_t green, uint32_t blue);

// --- Presentation ---
int PresentFrameUnlocked();
int FlipScreen();
int WaitVerticalBlanks(int count);
int WaitVerticalBlankTimed();
int SelectDrawTargetSurface(int target, int old);
int ClearDrawTarget();
int PrepareFrontScreenDraw();
int OutputFrontScreenRect(const int32_t* rect);
// Shows the current screen picture in the window without waiting.
int PaintScreen();
// Replaces the message pump the blank waits call (tests); null restores ProcessMessageUnlocked.
void SetBlankWaitPump(int (*pump)());

// --- Graphics start, restart, end ---
int InitGraphicsSystem();
int TerminateGraphicsSystem();
int InitGraphManage();
int TerminateGraphManage();
int RestartGraphicsSystem();
int RestoreAllGraphsAndFonts();
int RestoreAllGraphSurfaces();
int RestoreGraphSurfaces(int handle);
// Fills the start-up seam of library core and the software renderer's seam.
void RegisterGraphicsSeams();

// --- Calls into the 3D side (filled by the Direct3D back end; until then 3D start fails) ---
int InitDirect3D();
int TerminateDirect3D();
int FlushVertices3D();
int EndScene3D();
int DeleteAllSurfaceData3D(); // 0 when the 3D side is up, -1 otherwise

struct PixelFormatDesc;
const PixelFormatDesc* GetScreenPixelFormatUnlocked();
