// The window procedure over the translated window messages, ProcessMessage's pump pass, the
// pump thread and the wait while the window is inactive.
#include "library/core/message.h"

#include <cstring>
#include <string>

#include "library/core/init.h"
#include "library/core/input.h"
#include "library/core/lock.h"
#include "library/core/log.h"
#include "library/core/startup_seam.h"
#include "library/core/window.h"
#include "platform/sys/clock.h"
#include "platform/sys/codepage.h"
#include "platform/sys/thread.h"

namespace {

// A program that ends without EndLibrary must not wait forever for the pump thread at exit:
// the end flag goes up before the thread is joined.
struct PumpThreadHolder {
    sys::Thread thread;
    ~PumpThreadHolder() { GetWindowState().endFlag.store(1); }
};
PumpThreadHolder g_pump;
int g_inKeyInput = 0;

void PutChar(int code) {
    if (GetLibrarySeam().PutCharCode) GetLibrarySeam().PutCharCode(char(code));
}

// Typed text arrives as UTF-8; the library's character input is Shift-JIS. A character without
// a Shift-JIS form is dropped.
void PutText(const char* utf8) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p) {
        size_t n = 1;
        if (*p >= 0xF0)
            n = 4;
        else if (*p >= 0xE0)
            n = 3;
        else if (*p >= 0xC0)
            n = 2;
        size_t have = 0;
        while (have < n && p[have]) ++have;
        std::string sjis;
        if (have == n &&
            sys::ConvertCodePage(sys::kCodePageUtf8, sys::kCodePageShiftJis, reinterpret_cast<const char*>(p), n,
                                 &sjis) == 0) {
            for (unsigned char c : sjis) {
                if (c == 10)
                    PutChar(13);
                else if (c >= 0x20)
                    PutChar(c);
            }
        }
        p += have;
    }
}

// The library asks its own window to close, once.
void PostCloseOnce() {
    WindowState& s = GetWindowState();
    if (s.closePosted) return;
    s.closePosted = 1;
    window::InjectClose();
}

bool HasRestoreCallback() {
    LibrarySeam& seam = GetLibrarySeam();
    return seam.HasGraphRestoreCallback ? seam.HasGraphRestoreCallback() != 0 : true;
}

// The desktop changed under a window: the screen is rebuilt for it when it can be drawn on,
// otherwise the program ends.
void OnDisplayChange(int bits, int width, int height) {
    LibrarySeam& seam = GetLibrarySeam();
    int screenWidth = 640, screenHeight = 480, screenBits = 32;
    if (seam.GetScreenSizeAndDepth) seam.GetScreenSizeAndDepth(&screenWidth, &screenHeight, &screenBits);
    if (bits == screenBits && width == screenWidth && height == screenHeight) return;
    const bool canFollow = HasRestoreCallback() && bits != 24 && (bits == screenBits || bits != 8) &&
                           width >= screenWidth && height >= screenHeight;
    if (canFollow) {
        if (seam.ReleaseAllMovies) seam.ReleaseAllMovies();
        if (seam.SetupScreenColorData) seam.SetupScreenColorData();
        if (seam.RestartGraphicsSystem) seam.RestartGraphicsSystem();
        if (seam.PlayAllGraphMovies) seam.PlayAllGraphMovies();
        return;
    }
    LogWrite(SJ("復元関数が登録されていないためか画面が２４ビットカラーに変更されたため終了します\n"));
    LogWrite(SJ("またはスクリーンが小さすぎるためか色ビット数の違いが大きいためか終了します\n"));
    PostCloseOnce();
}

void OnActivate(int active, int minimised) {
    WindowState& s = GetWindowState();
    LibrarySeam& seam = GetLibrarySeam();
    s.active = active;
    if (s.creating) return;
    if (active) {
        s.inactiveWait = 0;
        if (seam.OnWindowActivated) seam.OnWindowActivated();
        if (seam.RestoreAllSurface2D) seam.RestoreAllSurface2D();
        if (seam.RestoreAllTextures) seam.RestoreAllTextures();
        if (!s.windowMode) {
            if (GetSystemState().initialised && !minimised && seam.RestartGraphicsSystem) seam.RestartGraphicsSystem();
        } else if (seam.PlayAllGraphMovies) {
            seam.PlayAllGraphMovies();
        }
    } else {
        if (!s.windowMode) {
            const int modeChanged = seam.GetDisplayModeChanged ? seam.GetDisplayModeChanged() : 0;
            const int hasDirectDraw = seam.HasDirectDrawObject ? seam.HasDirectDrawObject() : 0;
            const bool hasCallback = HasRestoreCallback();
            if (modeChanged && !hasDirectDraw) {
                if (seam.ReleaseDirectDrawObject) seam.ReleaseDirectDrawObject();
                window::Minimize();
            } else if (modeChanged && !hasCallback) {
                LogWrite(SJ("復元関数が登録されていないため終了します\n"));
                PostCloseOnce();
            } else if (seam.FlagScreenForRestore) {
                seam.FlagScreenForRestore();
            }
        }
        // Movies pause in both modes, as they play again in both on activation.
        if (seam.PauseAllGraphMovies) seam.PauseAllGraphMovies();
    }
    ReacquireInputDevices();
    ApplyPadVibration();
}

void OnClose() {
    WindowState& s = GetWindowState();
    LogWrite(SJ("ウインドウを閉じようとしています\n"));
    // The window goes off the screen at once; the SDL window itself lives until CloseMainWindow,
    // after graphics has let go of what it draws with. What the destroy message does follows.
    if (!s.windowDestroyed) {
        window::HoldScreenSaver(0);
        window::Hide();
        LogWrite(SJ("ウインドウが破棄されようとしています\n"));
        s.windowDestroyed = 1;
        LogWrite(SJ("ソフトを終了する準備が整いました\n"));
        s.endFlag.store(1);
        WakeLibraryLockWaiters();
    }
    if (GetSystemState().endInProgress.load() == 0) GetSystemState().endInProgress.store(4);
}

// The inactive wait's own jobs: the network and sound keep going while the game is held.
void InactiveJobs() {
    LibrarySeam& seam = GetLibrarySeam();
    if (seam.PumpNetWorkMessages) seam.PumpNetWorkMessages(1);
    if (seam.ProcessHttpHandles) seam.ProcessHttpHandles();
    if (seam.ProcessStreamSounds) seam.ProcessStreamSounds();
    sys::Sleep(1);
}

bool EndFlagSet() { return GetWindowState().endFlag.load() != 0; }

void PumpThreadProc() {
    WindowState& s = GetWindowState();
    while (!EndFlagSet()) {
        if (EnterLibraryLockTimed(EndFlagSet, 1000) != 0) break;
        const int r = ProcessMessageUnlocked();
        LeaveLibraryLock();
        if (r < 0) break;
        sys::Sleep(17);
    }
    s.pumpThreadEnded.store(1);
}

} // namespace

int MainWindowProc(const window::Message& m) {
    WindowState& s = GetWindowState();
    switch (m.kind) {
    case window::MessageKind::Activate:
        OnActivate(m.a, m.b);
        break;
    case window::MessageKind::Close:
    case window::MessageKind::Quit:
        OnClose();
        break;
    case window::MessageKind::Paint:
        s.painting = 1;
        // Before start-up has finished nothing draws: keep the window black meanwhile.
        if (s.windowMode && !GetSystemState().initialised) window::ClearToBlack();
        if (s.windowMode && GetSystemState().initialised) {
            LibrarySeam& seam = GetLibrarySeam();
            const int target = seam.GetDrawTarget ? seam.GetDrawTarget() : -2;
            if (target == -2 && seam.PaintScreen) seam.PaintScreen();
        }
        s.painting = 0;
        break;
    case window::MessageKind::DisplayChange:
        // During a mode change the change is the library's own doing: it only ends the wait.
        if (s.windowMode && !s.modeChanging) OnDisplayChange(m.a, m.b, m.c);
        s.displayChanged = 1;
        break;
    case window::MessageKind::Move:
        if (s.windowMode && !s.modeChanging) UpdateClientRect(m.a, m.b);
        break;
    case window::MessageKind::Size:
        if (m.c == 0) PlaceMainWindow();
        break;
    case window::MessageKind::KeyDown:
        switch (m.a) {
        case window::kVkDelete: PutChar(16); break;
        case window::kVkLeft: PutChar(29); break;
        case window::kVkRight: PutChar(28); break;
        case window::kVkUp: PutChar(30); break;
        case window::kVkDown: PutChar(31); break;
        default: break;
        }
        break;
    case window::MessageKind::Char:
        if (m.a == 10)
            PutChar(13);
        else if (m.a >= 0x20 || m.a == 8 || m.a == 9 || m.a == 13 || m.a == 16 || m.a == 27)
            PutChar(m.a);
        break;
    case window::MessageKind::Text:
        PutText(m.text);
        break;
    case window::MessageKind::TextEditing:
        if (GetLibrarySeam().HandleImeComposition) GetLibrarySeam().HandleImeComposition(m.text, m.a, m.b);
        break;
    case window::MessageKind::Wheel:
        s.wheelCount += m.a > 0 ? 1 : -1;
        break;
    case window::MessageKind::Mouse:
        if (!s.cursorShown) window::ShowCursor(0);
        break;
    default:
        break;
    }
    return 0;
}

int ProcessMessageUnlocked() {
    WindowState& s = GetWindowState();
    LibrarySeam& seam = GetLibrarySeam();
    if (g_inKeyInput) return 0;
    if (s.hasWindow) {
        const bool mainThread = IsMainThread();
        int dispatched = 0;
        for (;;) {
            if (!s.active && !s.closePosted && !s.windowDestroyed) {
                if (!s.inactiveWait) {
                    s.inactiveWaitStart = sys::MilliTime();
                    s.inactiveWait = 1;
                }
                sys::Sleep(1);
            }
            window::Message m;
            const int got = mainThread && !s.windowDestroyed ? window::PollMessage(&m) : 0;
            if (got == 1) {
                MainWindowProc(m);
                if (EndFlagSet()) break;
                if (++dispatched % 5 != 0) continue;
            }
            // The check, after every fifth message and whenever the queue is empty.
            const bool inactive = !s.active && !s.windowDestroyed;
            if (inactive) InactiveJobs();
            if (EndFlagSet()) break;
            if (!mainThread) break;
            if (got != 1 && !inactive) break;
        }
        if (mainThread) UpdateMenuByMousePosition();
    }
    // The per-pass jobs.
    if (seam.ProcessStreamSounds) seam.ProcessStreamSounds();
    if (seam.RefreshMusicPlayFlags) seam.RefreshMusicPlayFlags();
    UpdatePadVibrationTimers();
    if (seam.PumpNetWorkMessages) seam.PumpNetWorkMessages(1);
    if (seam.ProcessEachHttpHandle) seam.ProcessEachHttpHandle();
    if (seam.ProcessKeyInput) {
        g_inKeyInput = 1;
        seam.ProcessKeyInput();
        g_inKeyInput = 0;
    }
    return EndFlagSet() ? -1 : 0;
}

int StartPumpThread() {
    WindowState& s = GetWindowState();
    s.pumpThreadEnded.store(0);
    if (!g_pump.thread.Start(PumpThreadProc)) return -1;
    s.pumpThreadStarted = 1;
    return 0;
}

void WaitForPumpThread() {
    WindowState& s = GetWindowState();
    if (!s.pumpThreadStarted) return;
    // The thread may be waiting for the lock this thread holds: let it see the end flag.
    WakeLibraryLockWaiters();
    g_pump.thread.Join();
    s.pumpThreadStarted = 0;
}

int WaitWhileInactive() {
    WindowState& s = GetWindowState();
    if (s.hasWindow && !s.active && !s.painting) {
        s.inactiveWaitStart = sys::MilliTime();
        s.inactiveWait = 1;
        while (ProcessMessageUnlocked() == 0 && !s.active) {
        }
        if (GetLibrarySeam().RestoreAllGraphSurfaces) GetLibrarySeam().RestoreAllGraphSurfaces();
    }
    return 0;
}
