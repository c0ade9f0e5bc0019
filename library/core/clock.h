// The library's clocks: milliseconds (32-bit, wrapping), microseconds and the local date and time.
#pragma once

#include <cstdint>

#include "library/core/fileaccess.h"

// Microseconds from the monotonic clock; the flag (use the time-stamp counter) changes nothing here,
// since every branch reads the same clock.
uint64_t GetMicroTime(int useTimeStampFlag);

// The clock the library's bounded waits run on, in milliseconds, and the sleep between two looks:
// the monotonic clock and Sleep, unless a test set a manual clock whose sleep moves it (null
// restores both). The waits: the window's first pumping, its close and its mode change, a
// connection's close, an HTTP request's send.
void SetWaitClock(uint32_t (*now)(), void (*sleep)(uint32_t ms));
uint32_t WaitClockNow();
void WaitClockSleep(uint32_t ms);

// Year, month, day, hour, minute and second of the local time into *out. 0, or -1 for a null record.
int GetLocalDateTimeUnlocked(DateTimeRecord* out);
