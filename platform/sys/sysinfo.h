// System information: operating system from uname, processor from cpuid, memory totals,
// and the processor's time-stamp counter where it has one.
#pragma once

#include <cstdint>

namespace sys {

struct SystemInfo {
    char osName[65];     // uname sysname, e.g. "Linux"
    char osRelease[65];  // uname release, e.g. "6.1.0-18-amd64"
    char osVersion[65];  // uname version
    char machine[65];    // uname machine, e.g. "x86_64"
    int hasCpuid;        // 1 when the processor answers cpuid
    char cpuVendor[13];  // 12 vendor characters from leaf 0, "" without cpuid
    char cpuBrand[49];   // brand text from leaves 0x80000002..4, "" when not reported
    int hasTimeStampCounter;
    // Always 1: the pixel loops give the same result on every machine, so every machine takes them.
    int hasMmx;
};

// Fills info; never fails (unknown fields are empty strings or 0).
void GetSystemInfo(SystemInfo* info);

// Physical memory in bytes: total and currently available. 0 when unknown.
struct MemoryStatus {
    uint64_t totalPhysical;
    uint64_t availablePhysical;
};
void GetMemoryStatus(MemoryStatus* status);

// The time-stamp counter (rdtsc) where the processor has one; otherwise a nanosecond clock.
uint64_t ReadTimeStampCounter();

} // namespace sys
