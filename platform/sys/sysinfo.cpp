// System information from uname, cpuid and /proc/meminfo; the time-stamp counter.
#include "platform/sys/sysinfo.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
// On x86 builds this turns on the cpuid queries and rdtsc. On other builds the processor fields
// stay empty and the counter becomes a steady clock.
#define SV_HAVE_CPUID 1
#else
#define SV_HAVE_CPUID 0
#endif

namespace sys {

// snprintf with "%s" cuts the text to size - 1 bytes and always terminates it when size is above
// 0.
static void CopyText(char* dst, size_t size, const char* src) {
    std::snprintf(dst, size, "%s", src);
}

void GetSystemInfo(SystemInfo* info) {
    // Zeroing first leaves every field that is not reached empty or 0, which the early return
    // below depends on.
    std::memset(info, 0, sizeof(*info));
    utsname uts{};
    if (uname(&uts) == 0) {
        CopyText(info->osName, sizeof(info->osName), uts.sysname);
        CopyText(info->osRelease, sizeof(info->osRelease), uts.release);
        CopyText(info->osVersion, sizeof(info->osVersion), uts.version);
        CopyText(info->machine, sizeof(info->machine), uts.machine);
    }
    info->hasMmx = 1;
#if SV_HAVE_CPUID
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // 0 means cpuid gives nothing, so hasCpuid and cpuVendor stay zero.
    unsigned maxLeaf = static_cast<unsigned>(__get_cpuid_max(0, nullptr));
    if (maxLeaf == 0) return;
    info->hasCpuid = 1;
    __cpuid(0, eax, ebx, ecx, edx);
    // Leaf 0 gives the vendor text in the order ebx, edx, ecx.
    std::memcpy(info->cpuVendor + 0, &ebx, 4);
    std::memcpy(info->cpuVendor + 4, &edx, 4);
    std::memcpy(info->cpuVendor + 8, &ecx, 4);
    info->cpuVendor[12] = 0;
    if (maxLeaf >= 1) {
        __cpuid(1, eax, ebx, ecx, edx);
        // Bit 4 of edx in leaf 1 is the time-stamp counter flag.
        info->hasTimeStampCounter = (edx >> 4) & 1;
    }
    // Leaves 0x80000002 to 0x80000004 each give 16 bytes, 48 in all; byte 48 is the terminator.
    if (static_cast<unsigned>(__get_cpuid_max(0x80000000u, nullptr)) >= 0x80000004u) {
        unsigned regs[12];
        for (unsigned i = 0; i < 3; ++i)
            __cpuid(0x80000002u + i, regs[i * 4 + 0], regs[i * 4 + 1], regs[i * 4 + 2], regs[i * 4 + 3]);
        std::memcpy(info->cpuBrand, regs, 48);
        info->cpuBrand[48] = 0;
    }
#endif
}

void GetMemoryStatus(MemoryStatus* status) {
    status->totalPhysical = 0;
    status->availablePhysical = 0;
    // MemAvailable counts reclaimable caches, which is what "free memory" means to a user.
    if (FILE* f = std::fopen("/proc/meminfo", "r")) {
        char line[256];
        while (std::fgets(line, sizeof(line), f)) {
            unsigned long long kb = 0;
            // The file gives kilobytes; for example, MemTotal 16384 kB becomes 16777216 bytes.
            if (std::sscanf(line, "MemTotal: %llu kB", &kb) == 1) status->totalPhysical = kb * 1024ull;
            else if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1)
                status->availablePhysical = kb * 1024ull;
        }
        std::fclose(f);
    }
    // Each field falls back separately. freeram leaves out caches, so it is usually smaller than
    // MemAvailable.
    if (status->totalPhysical == 0 || status->availablePhysical == 0) {
        struct sysinfo si{};
        if (sysinfo(&si) == 0) {
            if (status->totalPhysical == 0)
                status->totalPhysical = static_cast<uint64_t>(si.totalram) * si.mem_unit;
            if (status->availablePhysical == 0)
                status->availablePhysical = static_cast<uint64_t>(si.freeram) * si.mem_unit;
        }
    }
}

// The units differ by build: counter ticks on x86, nanoseconds elsewhere.
uint64_t ReadTimeStampCounter() {
#if SV_HAVE_CPUID
    return __rdtsc();
#else
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
#endif
}

} // namespace sys
