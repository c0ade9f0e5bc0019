// The library's microsecond clock and the local date and time.
#include "library/core/clock.h"

#include "platform/sys/clock.h"

uint64_t GetMicroTime(int) { return sys::MicroTime(); }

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
