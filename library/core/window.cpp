// The main window: creation with its system checks, close, window and full-screen styles,
// placement, title, icon, cursor, the second-start lock and the window getters.
#include "library/core/window.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "library/core/clock.h"
#include "library/core/init.h"
#include "library/core/log.h"
#include "library/core/memory.h"
#include "library/core/message.h"
#include "library/core/random.h"
#include "library/core/report.h"
#include "library/core/startup_seam.h"
#include "library/core/text.h"
#include "platform/sys/clock.h"
#include "platform/sys/codepage.h"
#include "platform/sys/sysinfo.h"
#include "platform/window/window.h"

namespace {

// The one window state that every function here reads and writes. The public setters store into it
// before the window exists, and CreateMainWindow keeps what they stored.
WindowState g_state{};

struct IconImage {
    std::vector<uint32_t> pixels;
    int width;
    int height;
};
// Icons are kept by id apart from the window, so an image registered before creation is shown once
// the window opens.
std::map<int, IconImage> g_icons;

// The screen (picture) size that graphics has set; 640 x 480 until graphics says otherwise.
void ScreenSize(int* w, int* h) {
    *w = 640;
    *h = 480;
    // Without the graphics entry the 640 x 480 default stands.
    if (GetLibrarySeam().GetScreenSize) GetLibrarySeam().GetScreenSize(w, h);
}

void ClientSizeOf(int* w, int* h) {
    int sw, sh;
    ScreenSize(&sw, &sh);
    // The scale applies only in window mode. At scale 1.5, 640 x 480 gives 960 x 720, and the int
    // cast truncates.
    const double scale = g_state.windowMode ? GetWindowScale() : 1.0;
    *w = int(sw * scale);
    *h = int(sh * scale);
}

void RefreshClientRect() {
    window::GetClientRect(&g_state.clientLeft, &g_state.clientTop, &g_state.clientRight, &g_state.clientBottom);
}

std::string ToUtf8(const char* sjis) {
    std::string out;
    sys::ShiftJisToUtf8(sjis, &out);
    return out;
}

void ApplyIcon() {
    // An id with no registered image clears the icon.
    auto it = g_icons.find(g_state.iconId);
    if (it == g_icons.end())
        window::SetIcon(nullptr, 0, 0);
    else
        window::SetIcon(it->second.pixels.data(), it->second.width, it->second.height);
}

void CopyBounded(char* destination, size_t size, const char* source) {
    // Copies at most size - 1 bytes and terminates, which requires size of at least 1. A null
    // source gives an empty string, and memmove tolerates overlap.
    const size_t length = source ? strnlen(source, size - 1) : 0;
    if (length) std::memmove(destination, source, length);
    destination[length] = 0;
}

// The timer test: samples both clocks, pumping between samples, until one changed 60 times,
// 1000 ms passed or the pump reported the end.
void TestTimerPrecision() {
    LogWrite(SJ("タイマーの精度を検査します\n"));
    const uint32_t start = sys::MilliTime();
    uint32_t lastMilli = start;
    uint64_t lastMicro = sys::MicroTime();
    int milliChanges = 0, counterChanges = 0;
    while (milliChanges < 60 && counterChanges < 60 && sys::MilliTime() - start < 1000) {
        // A nonzero pump result means the end was requested, so the test stops and compares the
        // counts it has.
        if (ProcessMessageUnlocked() != 0) break;
        const uint32_t milli = sys::MilliTime();
        const uint64_t micro = sys::MicroTime();
        if (milli != lastMilli) ++milliChanges;
        if (micro != lastMicro) ++counterChanges;
        lastMilli = milli;
        lastMicro = micro;
    }
    LogWrite(FormatText(SJ("精度結果 更新回数 マルチメディアタイマー：%d  パフォーマンスカウンター：%d"), milliChanges,
                        counterChanges)
                 .c_str());
    // The millisecond clock is chosen only when it changed strictly more often; a tie such as 60
    // against 60 picks the performance counter.
    if (milliChanges > counterChanges) {
        LogWrite(FormatText(SJ("マルチメディアタイマーを使用します タイマー分解能 : %d.00 ms "), 1).c_str());
        g_state.performanceCounter = 0;
    } else {
        LogWrite(FormatText(SJ("パフォーマンスカウンターを使用します タイマー分解能 : %lf KHz "),
                            double(GetSystemState().performanceFrequency) * 0.001)
                     .c_str());
        g_state.performanceCounter = 1;
    }
}

std::string InstanceLockPath(const char* className) {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    // The runtime directory is used when it is set and non-empty, else /tmp.
    std::string path = (dir && *dir) ? dir : "/tmp";
    path += "/redivuv-";
    // The class name is any Shift-JIS text: keep it one path component, and keep distinct names apart.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(className); *p; ++p) {
        // Only '/' and '%' are escaped, as %2F and %25. Escaping '%' keeps "a/b" (a%2Fb) apart
        // from a literal "a%2Fb" (a%252Fb).
        if (*p == '/' || *p == '%') {
            char esc[4];
            std::snprintf(esc, sizeof esc, "%%%02X", *p);
            path += esc;
        } else {
            path += char(*p);
        }
    }
    path += ".lock";
    return path;
}

} // namespace

WindowState& GetWindowState() { return g_state; }

int AcquireInstanceLock(const char* className, int* fd) {
    *fd = -1;
    const std::string path = InstanceLockPath(className);
    // The file is created on first use and left behind afterwards: the lock on it, not its
    // existence, marks a running start. O_CLOEXEC keeps the descriptor out of child processes.
    const int f = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (f < 0) return 0; // without a lock file there is nothing to find: not a second start
    // A non-blocking exclusive lock fails at once while another process holds it. The kernel drops
    // the lock when the holder closes the file or exits.
    if (::flock(f, LOCK_EX | LOCK_NB) != 0) {
        ::close(f);
        // Any flock failure counts as a second start.
        return -1;
    }
    *fd = f;
    return 0;
}

void ReleaseInstanceLock(int* fd) {
    // Setting the descriptor to -1 makes a repeated call do nothing.
    if (*fd >= 0) {
        ::flock(*fd, LOCK_UN);
        ::close(*fd);
    }
    *fd = -1;
}

int CreateMainWindow() {
    WindowState& s = g_state;
    // 1. Clear everything but what the public setters stored.
    {
        // These five values came from the public setters; they are saved here and written back
        // after the reset.
        const int windowMode = s.windowMode;
        const int iconId = s.iconId;
        const double scale = s.windowScale;
        std::string title = s.title, className = s.className;
        s.hasWindow = 0;
        s.mainThreadId = 0;
        s.pumpThreadStarted = 0;
        s.pumpThreadEnded.store(0);
        s.modeChanging = s.displayChanged = s.styleApplied = 0;
        s.active = 0;
        s.inactiveWaitStart = 0;
        s.inactiveWait = s.painting = 0;
        s.endFlag.store(0);
        s.closePosted = s.windowDestroyed = s.creating = 0;
        s.clientLeft = s.clientTop = s.clientRight = s.clientBottom = 0;
        s.cursorWanted = s.cursorShown = s.wheelCount = 0;
        s.desktopWidth = s.desktopHeight = s.desktopBits = 0;
        s.totalMemory = s.availableMemory = 0;
        s.charSet = 0;
        s.screenSaverHeld = 0;
        s.performanceCounter = 0;
        // -1 means no lock is held, so ReleaseInstanceLock does nothing if creation stops before
        // step 9.
        s.instanceLockFd = -1;
        s.windowMode = windowMode;
        s.iconId = iconId;
        s.windowScale = scale;
        CopyBounded(s.title, sizeof s.title, title.c_str());
        CopyBounded(s.className, sizeof s.className, className.c_str());
    }
    // 2. The class name defaults to the title.
    if (s.className[0] == 0) CopyBounded(s.className, sizeof s.className, s.title[0] ? s.title : "V123987U");
    // 3. Main thread and memory.
    s.mainThreadId = sys::CurrentThreadId();
    sys::MemoryStatus memory{};
    sys::GetMemoryStatus(&memory);
    s.totalMemory = memory.totalPhysical;
    s.availableMemory = memory.availablePhysical;
    // The same figures are copied into the system state.
    GetSystemState().info.totalMemory = memory.totalPhysical;
    GetSystemState().info.availableMemory = memory.availablePhysical;
    // Bytes become MB by dividing by 1048576, so 2147483648 bytes logs 2048.00.
    LogWrite(FormatText(SJ("メモリ総量:%.2fMB  空きメモリ領域:%.2fMB "), double(memory.totalPhysical) / 1048576.0,
                        double(memory.availablePhysical) / 1048576.0)
                 .c_str());
    // 4. The desktop.
    window::GetDesktopMode(&s.desktopWidth, &s.desktopHeight, &s.desktopBits);
    // 5, 6. The clocks and the timer test (a performance counter always exists here).
    TestTimerPrecision();
    // 7.
    SeedMersenneTwister(sys::MilliTime());
    // 8. The screen saver is held off once the window (and with it the video system) exists.
    s.screenSaverHeld = 1;
    // 9. Second start.
    LogWrite(SJ("ソフトの二重起動検査... "));
    // This uses the class name that step 2 settled. A second start records the cause and sets the
    // end flag, then returns before any window is opened.
    if (AcquireInstanceLock(s.className, &s.instanceLockFd) != 0) {
        LogWrite(SJ("二重起動されています、ソフトを終了します\n"));
        // SetStartFailure keeps only the first cause, so this text is stored only if nothing
        // failed earlier in this start.
        SetStartFailure("another " + ToUtf8(s.className) + " is already running (its lock file: " +
                        ToUtf8(InstanceLockPath(s.className).c_str()) + ")");
        s.endFlag.store(1);
        return -1;
    }
    LogWrite(SJ("二重起動はされていませんでした\n"));
    // 10. Nothing to register with SDL; the step keeps its log lines.
    s.creating = 1;
    LogWrite(SJ("ウインドウクラスを登録します... "));
    LogWrite(SJ("登録に成功しました\n"));
    // 11.
    if (s.title[0] == 0) CopyBounded(s.title, sizeof s.title, "REdivuv");
    // 12.
    int width, height;
    // Window mode wants a visible cursor and full screen a hidden one; step 15 applies the choice.
    if (s.windowMode) {
        LogWrite(SJ("ウインドウモード起動用のウインドウを作成します\n"));
        s.cursorWanted = 1;
    } else {
        LogWrite(SJ("フルスクリーンモード用のウインドウを作成します\n"));
        s.cursorWanted = 0;
    }
    // Sizes other than 640 x 480 need graphics to have set its screen size before this point.
    ClientSizeOf(&width, &height);
    // 13.
    const std::string title = ToUtf8(s.title);
    window::CreateParams params{};
    params.title = title.c_str();
    params.clientWidth = width;
    params.clientHeight = height;
    params.fullScreen = s.windowMode ? 0 : 1;
    std::string why;
    // The window layer's reason becomes the start failure. The lock from step 9 stays held until
    // CloseMainWindow releases it.
    if (window::Open(params, &why) != 0) {
        LogWrite(SJ("ウインドウの作成に失敗しました\n"));
        SetStartFailure(why);
        s.creating = 0;
        s.endFlag.store(1);
        return -1;
    }
    // The setters check hasWindow to decide whether a change goes to a live window.
    s.hasWindow = 1;
    ApplyIcon();
    window::HoldScreenSaver(1);
    // 14.
    s.active = 1;
    if (!s.windowMode) {
        LogWrite(SJ("カーソルを不可視にしました\n"));
        window::ShowCursor(0);
    }
    LogWrite(SJ("ＩＭＥを無効にしました\n"));
    // In full screen the client rectangle stays zero here until ApplyWindowStyle fills it with the
    // screen size.
    if (s.windowMode) RefreshClientRect();
    // 15.
    s.charSet = 1;
    // cursorShown records the state the window actually has (hidden after step 14 in full screen),
    // so the next call changes nothing unless the wanted state differs.
    s.cursorShown = s.windowMode ? 1 : 0;
    SetCursorVisible(s.cursorWanted);
    GetSystemState().endInProgress.store(0);
    // 16.
    window::Raise();
    // Pumps for up to 200 ms of the wait clock with 1 ms sleeps; a nonzero pump result ends it
    // early.
    const uint32_t pumpStart = WaitClockNow();
    while (WaitClockNow() - pumpStart < 200) {
        if (ProcessMessageUnlocked() != 0) break;
        WaitClockSleep(1);
    }
    // styleApplied is still 0 from step 1, so in window mode this placement also applies the
    // window style once.
    PlaceMainWindow();
    s.creating = 0;
    // 17.
    if (StartPumpThread() != 0)
        LogWrite(SJ("ProcessMessage をひたすら呼びつづけるスレッドの立ち上げに失敗しました\n"));
    // A failed pump thread is only logged; creation still reports success.
    return 0;
}

int CloseMainWindow() {
    WindowState& s = g_state;
    if (s.hasWindow) {
        window::HoldScreenSaver(0);
        s.screenSaverHeld = 0;
        window::ShowCursor(1);
        if (!s.windowDestroyed) {
            // The close a user would make: the window procedure destroys the window and sets the
            // end flag. Pump until the pass reports the end, but never without limit.
            if (!s.closePosted) {
                // closePosted is set before the call, so a repeated CloseMainWindow does not send
                // a second close; GetCloseRequestedFlag reports it.
                s.closePosted = 1;
                window::Message close{};
                close.kind = window::MessageKind::Close;
                // The close message goes straight to the window procedure rather than through the
                // queue.
                MainWindowProc(close);
            }
            // Pumps until a pass returns nonzero or 2000 ms have passed, sleeping 1 ms between
            // passes.
            const uint32_t start = WaitClockNow();
            while (ProcessMessageUnlocked() == 0 && WaitClockNow() - start < 2000) WaitClockSleep(1);
        }
    }
    // The window (if any) is gone: release the class's lock and what the window owned.
    ReleaseInstanceLock(&s.instanceLockFd);
    // Skipped when character input left its entry null.
    if (GetLibrarySeam().DeleteAllKeyInputs) GetLibrarySeam().DeleteAllKeyInputs();
    FreeMemoryList();
    s.endFlag.store(1);
    // Only a thread that was started is waited for.
    WaitForPumpThread();
    window::Close();
    s.hasWindow = 0;
    return 0;
}

int SetWindowModeFlag(int flag) {
    // Any nonzero flag is stored as 1.
    g_state.windowMode = flag ? 1 : 0;
    LogWrite(flag ? SJ("ウインドウモードフラグが立てられました\n") : SJ("ウインドウモードフラグが倒されました\n"));
    return 0;
}

int ChangeWindowModeUnlocked(int flag) {
    WindowState& s = g_state;
    LogWrite(SJ("ChangeWindowMode実行 \n"));
    flag = flag ? 1 : 0;
    // Asking for the current mode does nothing, not even logging the flag.
    if (flag == s.windowMode) return 0;
    // Setting styleApplied keeps a later PlaceMainWindow from applying the style a second time.
    s.styleApplied = 1;
    SetWindowModeFlag(flag);
    // Before the window exists only the flag changes, and CreateMainWindow reads it.
    if (!s.hasWindow || s.windowDestroyed) return 0;
    s.modeChanging = 1;
    s.displayChanged = 0;
    ApplyWindowStyle();
    int result = 0;
    // Without the graphics entry the result stays 0; otherwise its result is returned after the
    // wait.
    if (GetLibrarySeam().ApplyScreenMode) result = GetLibrarySeam().ApplyScreenMode(-1, -1, -1, 1, -1);
    // The system reports no mode change here: the mode switch posts the display change itself
    // (window::PostDisplayChange), and a switch that needed none ends the wait after two seconds.
    const uint32_t start = WaitClockNow();
    while (!s.displayChanged && WaitClockNow() - start < 2000) {
        if (ProcessMessageUnlocked() != 0) break;
        WaitClockSleep(1);
    }
    s.modeChanging = 0;
    return result;
}

int ApplyWindowStyle() {
    WindowState& s = g_state;
    int sw, sh;
    ScreenSize(&sw, &sh);
    // Window mode sizes the client from the scale; full screen uses the picture size and sets the
    // client rectangle to (0, 0)-(sw, sh) without asking the window.
    if (s.windowMode) {
        LogWrite(SJ("ウインドウスタイルをウインドウモード用に変更します... "));
        int w, h;
        ClientSizeOf(&w, &h);
        window::ApplyMode(0, w, h);
        RefreshClientRect();
        SetCursorVisible(1);
        LogWrite(SJ("完了\n"));
    } else {
        LogWrite(SJ("ウインドウスタイルをフルスクリーンモード用に変更します... "));
        window::ApplyMode(1, sw, sh);
        s.clientLeft = 0;
        s.clientTop = 0;
        s.clientRight = sw;
        s.clientBottom = sh;
        window::Raise();
        SetCursorVisible(0);
        LogWrite(SJ("完了\n"));
    }
    return 0;
}

int PlaceMainWindow() {
    WindowState& s = g_state;
    // Any scale that is not positive, NaN included (which the !(x > 0) form catches), becomes 1.0,
    // even without a window.
    if (!(s.windowScale > 0.0)) s.windowScale = 1.0;
    if (!s.hasWindow || s.windowDestroyed) return 0;
    if (s.windowMode) {
        int w, h;
        ClientSizeOf(&w, &h);
        window::SetClientSize(w, h);
        RefreshClientRect();
        // Only the first placement in window mode applies the style.
        if (!s.styleApplied) {
            s.styleApplied = 1;
            ApplyWindowStyle();
        }
    }
    return 0;
}

int UpdateClientRect(int x, int y) {
    WindowState& s = g_state;
    int l, t, r, b;
    // Only the size comes from the window and the position from the arguments: x 100, y 50 with a
    // 640 x 480 client gives (100, 50)-(740, 530).
    if (window::GetClientRect(&l, &t, &r, &b) != 0) return -1;
    s.clientLeft = x;
    s.clientTop = y;
    s.clientRight = x + (r - l);
    s.clientBottom = y + (b - t);
    if (GetLibrarySeam().RefreshDrawArea) GetLibrarySeam().RefreshDrawArea();
    return 0;
}

int BringWindowToFront(int) {
    window::Raise();
    return 0;
}

int SetWindowTitleUnlocked(const char* text) {
    CopyBounded(g_state.title, sizeof g_state.title, text);
    // The title is cut to the buffer and kept even without a window, so creation uses it.
    if (g_state.hasWindow && !g_state.windowDestroyed) window::SetTitle(ToUtf8(g_state.title).c_str());
    return 0;
}

int SetWindowIconUnlocked(int id) {
    g_state.iconId = id;
    if (g_state.hasWindow && !g_state.windowDestroyed) ApplyIcon();
    return 0;
}

// This takes effect at the next CreateMainWindow, which builds the lock path and the second-start
// check from it.
int SetMainWindowClassNameUnlocked(const char* name) {
    CopyBounded(g_state.className, sizeof g_state.className, name);
    return 0;
}

int RegisterIconImage(int id, const uint32_t* argb, int width, int height) {
    // Null pixels are rejected, and so is any side outside 1..1024.
    if (!argb || width <= 0 || height <= 0 || width > 1024 || height > 1024) return -1;
    // The product is computed in size_t, so 1024 x 1024 = 1048576 pixels is copied without int
    // overflow; registering an id again replaces its image.
    IconImage icon{std::vector<uint32_t>(argb, argb + size_t(width) * size_t(height)), width, height};
    g_icons[id] = std::move(icon);
    // The image is applied at once only when it is the icon in use.
    if (g_state.hasWindow && !g_state.windowDestroyed && g_state.iconId == id) ApplyIcon();
    return 0;
}

int SetWindowScale(double scale) {
    // The scale is stored unchecked; GetWindowScale and PlaceMainWindow treat a non-positive value
    // as 1.0.
    g_state.windowScale = scale;
    return 0;
}

int SetCursorVisible(int flag) {
    WindowState& s = g_state;
    s.cursorWanted = flag;
    // Only exactly 1 shows the cursor: 2 hides it, yet 2 is still stored as the wanted value.
    const int show = flag == 1 ? 1 : 0;
    // ShowCursor is called only on a change.
    if (show != s.cursorShown) {
        window::ShowCursor(show);
        s.cursorShown = show;
    }
    return 0;
}

int UpdateMenuByMousePosition() {
    if (g_state.windowMode) return 0;
    LibrarySeam& seam = GetLibrarySeam();
    // The GDI output mode is set again to its current value, when both entries exist.
    if (seam.SetGdiOutputMode && seam.GetGdiOutputMode) seam.SetGdiOutputMode(seam.GetGdiOutputMode());
    SetCursorVisible(g_state.cursorWanted);
    return 0;
}

int GetEndFlag() { return g_state.endFlag.load(); }
void SetEndFlag() { g_state.endFlag.store(1); }
// Null before the window is created and after it is closed.
void* GetMainWindowHandle() { return g_state.hasWindow ? static_cast<void*>(window::SdlWindow()) : nullptr; }
int GetWindowModeFlag() { return g_state.windowMode; }
int GetWindowActiveFlag() { return g_state.active; }
int GetCloseRequestedFlag() { return g_state.closePosted; }
int GetMenuUseFlag() { return 0; }

int GetDesktopMode(int* width, int* height, int* bits) {
    if (width) *width = g_state.desktopWidth;
    if (height) *height = g_state.desktopHeight;
    if (bits) *bits = g_state.desktopBits;
    return 0;
}

double GetWindowScale() {
    if (!g_state.windowMode || !(g_state.windowScale > 0.0)) return 1.0;
    return g_state.windowScale;
}

int GetClientRectOnScreen(int rect[4]) {
    rect[0] = g_state.clientLeft;
    rect[1] = g_state.clientTop;
    rect[2] = g_state.clientRight;
    rect[3] = g_state.clientBottom;
    return 0;
}

int GetMousePosition(int* x, int* y) {
    int mx = 0, my = 0;
    window::GetMouse(&mx, &my);
    if (g_state.windowMode) {
        const double scale = GetWindowScale();
        // Window pixels map back to picture pixels: at scale 2.0, window x 300 becomes 150,
        // truncated.
        mx = int(mx / scale);
        my = int(my / scale);
    } else {
        // Full screen shows the picture letterboxed into the desktop.
        int sw, sh, l = 0, t = 0, r = 0, b = 0;
        ScreenSize(&sw, &sh);
        window::GetClientRect(&l, &t, &r, &b);
        int px, py, pw, ph;
        // Example: with a 1920 x 1080 client and a 640 x 480 picture, if the letterbox is at px
        // 240 with pw 1440, mouse x 960 maps to (960 - 240) * 640 / 1440 = 320.
        window::Letterbox(r - l, b - t, sw, sh, &px, &py, &pw, &ph);
        // A zero-sized letterbox leaves the raw coordinates. The result is not clamped, so the
        // black bars give values outside the picture, and int64_t keeps the product from
        // overflowing.
        if (pw > 0 && ph > 0) {
            mx = int(int64_t(mx - px) * sw / pw);
            my = int(int64_t(my - py) * sh / ph);
        }
    }
    if (x) *x = mx;
    if (y) *y = my;
    return 0;
}

int GetMouseWheelCount() { return g_state.wheelCount; }

// False until CreateMainWindow has recorded the main thread.
bool IsMainThread() { return g_state.mainThreadId != 0 && sys::CurrentThreadId() == g_state.mainThreadId; }

// Reshapes a rectangle being dragged so that its client area keeps the screen's aspect ratio, and
// returns the new client width divided by the screen width.
double ApplySizingAspect(int edge, int rect[4], int frameWidth, int frameHeight, int screenWidth,
                         int screenHeight) {
    // A screen with no size leaves the rectangle unchanged and returns 1.0.
    if (screenWidth <= 0 || screenHeight <= 0) return 1.0;
    const int cw = rect[2] - rect[0] - frameWidth;
    const int ch = rect[3] - rect[1] - frameHeight;
    bool widthRules;
    switch (edge) {
    case 1: case 2: widthRules = true; break;
    case 3: case 6: widthRules = false; break;
    // Edges 1 and 2 let the width rule and edges 3 and 6 the height. Otherwise the larger relative
    // change rules: a 640 x 480 screen with an 800 x 500 client compares 500/480 = 1.04 with
    // 800/640 = 1.25, so the width rules.
    default: widthRules = double(ch) / screenHeight < double(cw) / screenWidth; break;
    }
    int clientWidth;
    if (widthRules) {
        // Only the bottom moves: in the example the client height becomes 800 * 480 / 640 = 600,
        // and 1.25 is returned.
        rect[3] = rect[1] + frameHeight + int(int64_t(cw) * screenHeight / screenWidth);
        clientWidth = cw;
    } else {
        clientWidth = int(int64_t(ch) * screenWidth / screenHeight);
        // Only the right edge moves; left and top stay where they were.
        rect[2] = rect[0] + frameWidth + clientWidth;
    }
    return double(clientWidth) / screenWidth;
}
