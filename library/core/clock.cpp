// The library's microsecond clock, the clock of its bounded waits and the local date and time.
#include "library/core/clock.h"

#include <atomic>

#include "platform/sys/clock.h"

// The flag is ignored; every call returns sys::MicroTime.
uint64_t GetMicroTime(int) { return sys::MicroTime(); }

namespace {
// Test hooks for the wait clock, null until SetWaitClock; the two are stored and loaded
// separately, not as one pair.
std::atomic<uint32_t (*)()> g_waitNow{nullptr};
std::atomic<void (*)(uint32_t)> g_waitSleep{nullptr};
}  // namespace

void SetWaitClock(uint32_t (*now)(), void (*sleep)(uint32_t)) {
    g_waitNow.store(now);
    g_waitSleep.store(sleep);
}

uint32_t WaitClockNow() {
    uint32_t (*now)() = g_waitNow.load();
    return now ? now() : sys::MilliTime();
}

void WaitClockSleep(uint32_t ms) {
    void (*sleep)(uint32_t) = g_waitSleep.load();
    // A null hook falls back to sys::Sleep.
    if (sleep)
        sleep(ms);
    else
        sys::Sleep(ms);
}

// Copies the six fields from sys::GetLocalTime; only a null record fails.
int GetLocalDateTimeUnlocked(DateTimeRecord* out) {
    if (!out) return -1;
    sys::LocalTime t{};
    sys::GetLocalTime(&t);
    out->year = t.year;
    out->month = t.month;
    out->day = t.day;
    out->hour = t.hour;
    out->minute = t.minute;
    out->second = t.second;
    return 0;
}
