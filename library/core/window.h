// The library's main window: its state, creation and close, window and full-screen styles,
// placement, title, icon, cursor, the second-start check and the getters the library reads.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/sys/thread.h"

struct WindowState {
    // Kept across CreateMainWindow (the public setters' values).
    int windowMode;       // 1 window, 0 full screen
    char title[256];      // Shift-JIS
    char className[256];  // Shift-JIS
    int iconId;
    double windowScale;   // 1.0 when unset or not positive

    // Cleared by CreateMainWindow.
    int hasWindow;        // the main window exists (until CloseMainWindow)
    uint64_t mainThreadId;
    int pumpThreadStarted;
    std::atomic<int> pumpThreadEnded;
    int modeChanging;
    int displayChanged;
    int styleApplied;
    int active;
    uint32_t inactiveWaitStart;
    int inactiveWait;
    int painting;
    std::atomic<int> endFlag;
    int closePosted;
    int windowDestroyed;
    int creating;
    int clientLeft, clientTop, clientRight, clientBottom;
    int cursorWanted;
    int cursorShown;
    int wheelCount;
    int desktopWidth, desktopHeight, desktopBits;
    uint64_t totalMemory, availableMemory;
    int charSet;
    int screenSaverHeld;
    int performanceCounter; // the timer test chose the performance counter
    int instanceLockFd;     // the second-start lock, -1 when not held
};

// The one window state (library globals, touched under the library lock; endFlag also without).
WindowState& GetWindowState();

// Start-up and end (Part of the start-up sequence).
int CreateMainWindow();
int CloseMainWindow();

// Window and full-screen mode.
int ChangeWindowModeUnlocked(int flag);
int SetWindowModeFlag(int flag);
int ApplyWindowStyle();
int PlaceMainWindow();
int UpdateClientRect(int x, int y);
int BringWindowToFront(int topmost);

int SetWindowTitleUnlocked(const char* text);
int SetWindowIconUnlocked(int id);
// The name the second-start check looks for; empty: the title at window creation.
int SetMainWindowClassNameUnlocked(const char* name);
// Icon pixels (0xAARRGGBB) for an icon id; the program registers its own before InitLibrary.
int RegisterIconImage(int id, const uint32_t* argb, int width, int height);
int SetWindowScale(double scale);

int SetCursorVisible(int flag);
int UpdateMenuByMousePosition();

// Getters, each returning the field as stored.
int GetEndFlag();
void SetEndFlag();
void* GetMainWindowHandle();
int GetWindowModeFlag();
int GetWindowActiveFlag();
int GetCloseRequestedFlag();
int GetMenuUseFlag();
int GetDesktopMode(int* width, int* height, int* bits);
double GetWindowScale();
int GetClientRectOnScreen(int rect[4]);
int GetMousePosition(int* x, int* y);
int GetMouseWheelCount();
bool IsMainThread();

// The client-area aspect rule for a window edge being dragged (edge 1 left, 2 right, 3 top,
// 4 top-left, 5 top-right, 6 bottom, 7 bottom-left, 8 bottom-right). rect is the proposed outer
// rectangle (left, top, right, bottom), changed in place; frameW/H the outer minus client size.
// Returns the resulting window scale (client width / screen width).
double ApplySizingAspect(int edge, int rect[4], int frameWidth, int frameHeight, int screenWidth,
                         int screenHeight);

// The second-start lock keyed by class name (a lock file in the user's runtime folder):
// 0 and *fd held, or -1 when another process holds it.
int AcquireInstanceLock(const char* className, int* fd);
void ReleaseInstanceLock(int* fd);
