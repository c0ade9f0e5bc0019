// The library's clocks: milliseconds (32-bit, wrapping), microseconds and the local date and time.
#pragma once

#include <cstdint>

#include "library/core/fileaccess.h"

// Microseconds from the monotonic clock; the flag (use the time-stamp counter) changes nothing here,
// since every branch reads the same clock.
uint64_t GetMicroTime(int useTimeStampFlag);

// Year, month, day, hour, minute and second of the local time into *out. 0, or -1 for a null record.
int GetLocalDateTimeUnlocked(DateTimeRecord* out);
