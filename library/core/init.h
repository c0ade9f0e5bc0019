// Library start-up and shutdown, the fatal-error exit, the system report and the COM flag.
#pragma once

#include <atomic>
#include <cstdint>

struct SystemInfoBlock {
    char osText[256];  // Shift-JIS, as the report writes it
    char cpuBrand[49];
    int cpuMHz;
    uint64_t totalMemory;
    uint64_t availableMemory;
};

struct SystemState {
    int startup;                    // 1 while InitLibraryUnlocked runs
    int initialised;                // 1 between a successful start and the start of the end
    std::atomic<int> endInProgress; // 1 from the first step of the end; 4 after a close request
    int comStarted;
    char startDirectory[256];
    int64_t performanceFrequency;
    int performanceCounter;
    int osCode;
    int mmx;
    int timeStampCounter;
    uint64_t timeStampPerSecond;
    SystemInfoBlock info;
};

// Operating-system code of this system: none of the Windows codes, so no Windows-only step runs.
constexpr int kOsCodeLinux = 0x200;

SystemState& GetSystemState();

int InitLibraryUnlocked();
int EndLibraryUnlocked();
[[noreturn]] void FatalErrorExit(const char* message);
[[noreturn]] void FatalErrorExitFmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
int ReportSystemInfo();
int StartCom();
const SystemInfoBlock* GetSystemInfoBlock();
// The MMX flag (1 on every machine here).
int GetStartupResetFlag();
int GetLibraryInitialisedFlag();
