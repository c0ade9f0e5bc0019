// The window procedure, the message pump (ProcessMessage) and the pump thread that runs the
// per-pass jobs every 17 ms.
#pragma once

#include "platform/window/window.h"

// Acts on one translated window message as the window procedure does.
int MainWindowProc(const window::Message& message);

// One pump pass: window messages (main thread only), then the per-pass jobs. 0, or -1 once the end
// flag is set.
int ProcessMessageUnlocked();

// The pump thread: started last by CreateMainWindow; ended (and waited for) by CloseMainWindow.
int StartPumpThread();
void WaitForPumpThread();

// Called before drawing: while the window is inactive, pumps until it is active again or closes.
int WaitWhileInactive();
