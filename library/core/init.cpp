// Library start-up and shutdown in their fixed orders, the fatal-error exit, the system report
// written to the log at start-up, and the COM-started flag.
#include "library/core/init.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "library/core/archivefile.h"
#include "library/core/fileaccess.h"
#include "library/core/input.h"
#include "library/core/lock.h"
#include "library/core/log.h"
#include "library/core/memory.h"
#include "library/core/message.h"
#include "library/core/report.h"
#include "library/core/screenlog.h"
#include "library/core/startup_seam.h"
#include "library/core/text.h"
#include "library/core/window.h"
#include "platform/sys/clock.h"
#include "platform/sys/codepage.h"
#include "platform/sys/sysinfo.h"
#include "platform/window/window.h"

namespace {

SystemState g_system{};

// A step of another subsystem that is not there: say so in the log and go on.
int SkippedStep(const char* name) {
    LogWrite(FormatText("%s: not available, skipped\n", name).c_str());
    return 0;
}

#define SEAM_STEP(entry, ...) \
    (GetLibrarySeam().entry ? GetLibrarySeam().entry(__VA_ARGS__) : SkippedStep(#entry))

// The start-up steps after the log is open; -1 after running the end sequence.
int StartFailed() {
    EndLibraryUnlocked();
    g_system.startup = 0;
    return -1;
}

} // namespace

SystemState& GetSystemState() { return g_system; }

int InitLibraryUnlocked() {
    // A running (or starting) library is left as it is: a second start must not tear it down.
    if (g_system.initialised || g_system.startup) {
        LogWrite(SJ("ライブラリは既に初期化されています\n"));
        ClearStartFailure();
        SetStartFailure("it is already running in this process");
        return -1;
    }
    ClearStartFailure();
    ForgetUnreadableFiles();
    // 1.
    g_system.startup = 1;
    // 2.
    if (GetLibrarySeam().GetNo3DRequest && GetLibrarySeam().GetNo3DRequest() == 1)
        SEAM_STEP(SetSoftwareRenderMode, 0);
    // 3.
    InitArchiveFileAccess();
    SelectFileFunctions(nullptr);
    // 4.
    FileGetCurrentDir(g_system.startDirectory, sizeof g_system.startDirectory);
    SetLogDirectory(g_system.startDirectory);
    // 5.
    StartLog();
    // 6. A desktop of 24-bit pixels cannot be drawn on; SDL's 24 colour bits in 32-bit pixels can.
    {
        int bits = 0;
        window::GetDesktopMode(nullptr, nullptr, &bits);
        const int requested = GetLibrarySeam().GetRequestedColorBitDepth ? GetLibrarySeam().GetRequestedColorBitDepth() : 0;
        if ((bits == 24 && GetWindowModeFlag()) || requested == 24) {
            LogWrite(SJ("REdivuvは２４ビットカラーモードに対応していません\n"));
            SetStartFailure(requested == 24 ? "24-bit colour was asked for, which it cannot draw"
                                            : "the desktop has 24-bit pixels, which a window cannot be drawn in");
            g_system.startup = 0;
            return -1;
        }
    }
    // 7. The monotonic clock in microseconds stands for the performance counter.
    g_system.performanceFrequency = 1000000;
    g_system.performanceCounter = 1;
    // 8.
    ReportSystemInfo();
    // 9.
    if (g_system.osCode == 0x108) SEAM_STEP(SetWindowCopyModeEarly, 1);
    // 10.
    InitStreamFunctions();
    // 11.
    SEAM_STEP(ResetGraphRestoreCallback);
    // 12.
    if (StartCom() == -1) {
        SetStartFailure("it was started before and not ended");
        return StartFailed();
    }
    if (CreateMainWindow() == -1) return StartFailed(); // it names its cause
    // 13.
    SEAM_STEP(ClearHttpHandleTable);
    // 14.
    if (InitInputSystem() == -1) {
        SetStartFailure("the keyboard and joypads could not be set up");
        return StartFailed();
    }
    // 15. Its result is not tested: the library runs silent without sound.
    SEAM_STEP(InitializeDirectSound);
    // 16.
    if (SEAM_STEP(InitGraphicsSystem) < 0) {
        SetStartFailure("the screen could not be set up");
        return StartFailed();
    }
    // 17.
    SEAM_STEP(InitCharCodeBuffer);
    // 18.
    g_system.initialised = 1;
    SEAM_STEP(SetWaitVSync, 1);
    // 19.
    if (!GetWindowModeFlag()) BringWindowToFront(1);
    // 20.
    InitScreenLog();
    // 21.
    SEAM_STEP(SetDrawTarget, -2);
    SEAM_STEP(SetDrawTarget, -4);
    // 22.
    SEAM_STEP(RunGraphicsWarmUp);
    // 23.
    g_system.startup = 0;
    return 0;
}

int EndLibraryUnlocked() {
    // 1.
    g_system.endInProgress.store(1);
    // 2.
    EndScreenLog();
    // 3.
    SEAM_STEP(DeleteAllHttpHandles);
    SEAM_STEP(EndNetWork);
    SEAM_STEP(StopMusic);
    SEAM_STEP(TerminateGraphicsSystem);
    TerminateInputSystem();
    SEAM_STEP(TerminateDirectSound);
    CloseMainWindow();
    // 4.
    if (g_system.comStarted) {
        LogWrite(SJ("ＣＯＭを終了... 完了\n"));
        g_system.comStarted = 0;
    }
    // 5.
    g_system.initialised = 0;
    // 6.
    while (ProcessMessageUnlocked() == 0 && !GetEndFlag()) {
    }
    // 7.
    if (g_system.startDirectory[0]) FileSetCurrentDir(g_system.startDirectory);
    // 8.
    TerminateArchiveFileAccess();
    // 9.
    DumpAllocations();
    return 0;
}

void FatalErrorExit(const char* message) {
    LogWrite(message ? message : "");
    LogWrite("\n");
    // The process ends here: its user learns why even with the log off.
    std::string utf8;
    sys::ShiftJisToUtf8(message ? message : "", &utf8);
    SayToUser("cannot go on: " + utf8);
    // From the pump thread, or while the end is already running, the end sequence would wait for
    // the calling thread itself or run twice: end only what needs neither.
    const bool canEnd = g_system.endInProgress.load() != 1 && (!GetWindowState().hasWindow || IsMainThread());
    if (canEnd) {
        EndLibraryUnlocked();
    } else {
        SetEndFlag();
        TerminateInputSystem();
        DumpAllocations();
    }
    while (LibraryLockHeldByCurrentThread()) LeaveLibraryLock();
    TearDownLibraryLock();
    std::fflush(nullptr);
    std::_Exit(255);
}

void FatalErrorExitFmt(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string message = FormatTextV(format, args); // any length, written whole
    va_end(args);
    FatalErrorExit(message.c_str());
}

int ReportSystemInfo() {
    LogWrite(SJ("システムの情報を出力します\n"));
    LogIndentIn();
    LogWrite(FormatText("REdivuv Ver%s\n", "2.24b").c_str());

    sys::SystemInfo info{};
    sys::GetSystemInfo(&info);
    std::snprintf(g_system.info.osText, sizeof g_system.info.osText, "%s %s", info.osName, info.osRelease);
    g_system.osCode = kOsCodeLinux;
    LogWrite(SJ("ＯＳ  "));
    LogWrite(FormatText("%s ( Build %d %s )", g_system.info.osText, 0, "").c_str());

    g_system.timeStampCounter = info.hasCpuid && info.hasTimeStampCounter;
    g_system.info.cpuBrand[0] = 0;
    g_system.info.cpuMHz = 0;
    if (g_system.timeStampCounter) {
        const uint64_t first = sys::ReadTimeStampCounter();
        const uint32_t start = sys::MilliTime();
        while (sys::MilliTime() - start < 100) {
        }
        const uint64_t difference = sys::ReadTimeStampCounter() - first;
        g_system.timeStampPerSecond = difference * 10;
        g_system.info.cpuMHz = int(double(difference) * 0.00001);
        LogWrite(FormatText(SJ("ＣＰＵ動作速度：大体%.2fGHz"), g_system.info.cpuMHz * 0.001).c_str());
    }
    if (!info.hasCpuid) LogWrite(SJ("ＣＰＵＩＤ命令は使えません\n"));
    if (info.hasMmx) {
        LogWrite(SJ("ＭＭＸ命令を使用します\n"));
        g_system.mmx = 1;
    } else {
        LogWrite(SJ("ＭＭＸは使えません\n"));
        g_system.mmx = 0;
    }
    if (info.hasCpuid) {
        LogWrite(SJ("ＣＰＵベンダ："));
        LogWrite(FormatText("%.12s\n", info.cpuVendor).c_str());
        if (info.cpuBrand[0]) {
            std::snprintf(g_system.info.cpuBrand, sizeof g_system.info.cpuBrand, "%s", info.cpuBrand);
            LogWrite(FormatText(SJ("ＣＰＵ名：%s"), g_system.info.cpuBrand).c_str());
        }
    }
    LogIndentOut();
    return 0;
}

int StartCom() {
    if (g_system.comStarted) return -1;
    LogWrite(SJ("ＣＯＭの初期化... "));
    LogWrite(SJ("成功しました\n"));
    g_system.comStarted = 1;
    return 0;
}

const SystemInfoBlock* GetSystemInfoBlock() { return &g_system.info; }
int GetStartupResetFlag() { return g_system.mmx; }
int GetLibraryInitialisedFlag() { return g_system.initialised; }
