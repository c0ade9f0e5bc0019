// Monotonic clocks, Sleep and the local calendar time.
// Both clocks count from the first clock call of the process, so a 32-bit float of the
// millisecond clock keeps whole milliseconds for hours of play.
#pragma once

#include <cstdint>

namespace sys {

// Milliseconds since process start, wrapping modulo 2^32 (the timeGetTime of the library).
uint32_t MilliTime();

// Microseconds since process start (the library's performance counter, already in microseconds).
uint64_t MicroTime();

// Blocks the calling thread for ms milliseconds; 0 only yields the processor.
void Sleep(uint32_t ms);

// A calendar time in the local time zone. month 1..12, dayOfWeek 0 (Sunday)..6.
struct LocalTime {
    int year;
    int month;
    int dayOfWeek;
    int day;
    int hour;
    int minute;
    int second;
    int milliseconds;
};

// The current local time.
void GetLocalTime(LocalTime* out);

// Converts seconds since 1970-01-01 UTC to local time; 0 on success, -1 when it cannot be shown.
int UnixTimeToLocalTime(int64_t unixSeconds, LocalTime* out);

} // namespace sys
