// Monotonic clocks counted from process start, Sleep and local calendar time.
#include "platform/sys/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace sys {

namespace {

// The function-local static is set once, on the first call, and every later call returns that same
// instant.
std::chrono::steady_clock::time_point ProcessStart() {
    static const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    return start;
}

// Fixes the epoch while the process starts, not at the first reading.
const bool kStartTaken = (ProcessStart(), true);

} // namespace

uint32_t MilliTime() {
    auto elapsed = std::chrono::steady_clock::now() - ProcessStart();
    // Casting through uint64_t and then uint32_t keeps the low 32 bits: after 2^32 ms, about 49.7
    // days, the value wraps back to 0.
    return static_cast<uint32_t>(
        static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
}

uint64_t MicroTime() {
    auto elapsed = std::chrono::steady_clock::now() - ProcessStart();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}

void Sleep(uint32_t ms) {
    // A zero-length sleep_for may return at once without giving up the processor, so yield asks
    // the scheduler to run another thread.
    if (ms == 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

static void FromTm(const std::tm& tm, int milliseconds, LocalTime* out) {
    // tm_year counts from 1900 and tm_mon from 0, so both are shifted to a plain year and a month
    // of 1..12.
    out->year = tm.tm_year + 1900;
    out->month = tm.tm_mon + 1;
    out->dayOfWeek = tm.tm_wday;
    out->day = tm.tm_mday;
    out->hour = tm.tm_hour;
    out->minute = tm.tm_min;
    out->second = tm.tm_sec;
    out->milliseconds = milliseconds;
}

void GetLocalTime(LocalTime* out) {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    time_t seconds = ts.tv_sec;
    localtime_r(&seconds, &tm);
    // Nanoseconds divided by 10^6 give whole milliseconds 0..999, truncated.
    FromTm(tm, static_cast<int>(ts.tv_nsec / 1000000), out);
}

int UnixTimeToLocalTime(int64_t unixSeconds, LocalTime* out) {
    std::tm tm{};
    time_t seconds = static_cast<time_t>(unixSeconds);
    // localtime_r returns null when the time_t cannot be represented as a calendar time.
    if (localtime_r(&seconds, &tm) == nullptr) return -1;
    FromTm(tm, 0, out);
    return 0;
}

} // namespace sys
