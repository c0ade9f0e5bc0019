// The start-up seam: the functions of other subsystems (graphics, sound, character input and
// network) that start-up, shutdown, the window procedure and the message pump
// call, as one table of pointers that those subsystems fill while they are being built.
// A null entry is skipped: start and end steps log that they were skipped, per-pass jobs are quiet.
#pragma once

#include <cstddef>

struct LibrarySeam {
    // Graphics: settings read or set at start-up.
    int (*GetNo3DRequest)();
    int (*SetSoftwareRenderMode)(int flag);
    int (*GetRequestedColorBitDepth)();
    int (*SetWindowCopyModeEarly)(int flag);
    int (*ResetGraphRestoreCallback)(); // SetGraphRestoreCallback(null)
    int (*HasGraphRestoreCallback)();
    int (*GetScreenSize)(int* width, int* height);
    int (*GetScreenSizeAndDepth)(int* width, int* height, int* bits);
    // Graphics: start, end and the steps after them.
    int (*InitGraphicsSystem)();
    int (*TerminateGraphicsSystem)();
    int (*SetWaitVSync)(int flag);
    int (*SetDrawTarget)(int target);
    int (*GetDrawTarget)();
    int (*RunGraphicsWarmUp)(); // the three warm-up draws of start-up
    // Graphics: what the window procedure and the mode change call.
    int (*ApplyScreenMode)(int width, int height, int bits, int windowModeChange, int refreshRate);
    int (*PaintScreen)(); // shows the back screen once without waiting for the vertical blank
    int (*RestartGraphicsSystem)();
    int (*RestoreAllGraphSurfaces)();
    int (*RestoreAllSurface2D)();
    int (*RestoreAllTextures)();
    int (*PlayAllGraphMovies)();
    int (*PauseAllGraphMovies)();
    int (*ReleaseAllMovies)();
    int (*SetupScreenColorData)(); // after the desktop's colour format changed
    int (*GetDisplayModeChanged)(); // 1 when the library changed the display mode
    int (*HasDirectDrawObject)();
    int (*ReleaseDirectDrawObject)();
    int (*FlagScreenForRestore)();
    int (*RefreshDrawArea)(); // after the client area moved
    int (*GetGdiOutputMode)();
    int (*SetGdiOutputMode)(int mode);

    // Sound.
    int (*InitializeDirectSound)();
    int (*TerminateDirectSound)();
    int (*StopMusic)();
    int (*ProcessStreamSounds)();
    int (*RefreshMusicPlayFlags)();

    // Character input, key-input handles and the input method.
    int (*InitCharCodeBuffer)();
    int (*PutCharCode)(char code); // 0, or -1 when the ring is full
    int (*ProcessKeyInput)();
    int (*DeleteAllKeyInputs)();
    int (*HandleImeComposition)(const char* utf8, int cursor, int length);
    int (*OnWindowActivated)(); // the input method's reset when the window becomes active

    // Network and HTTP.
    int (*ClearHttpHandleTable)();
    int (*DeleteAllHttpHandles)();
    int (*EndNetWork)();
    int (*PumpNetWorkMessages)(int closeFinished);
    int (*ProcessHttpHandles)();    // every live handle, one step (the inactive wait)
    int (*ProcessEachHttpHandle)(); // the per-pass job: ProcessHttpHandle for each live handle
};

// The table; subsystems set their entries before InitLibrary runs (tests set fakes).
LibrarySeam& GetLibrarySeam();
// Clears every entry (for tests).
void ResetLibrarySeam();
