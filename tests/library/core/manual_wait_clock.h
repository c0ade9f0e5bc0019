// A manual clock under the library's bounded waits: it moves only when a wait sleeps on it, so a
// test reads how long a wait lasted on the library's own clock, however fast the machine runs.
#pragma once

#include <atomic>
#include <cstdint>

#include "library/core/clock.h"

class ManualWaitClock {
  public:
    ManualWaitClock() {
        Millis() = 1000;
        SetWaitClock(Now, Sleep);
    }
    ~ManualWaitClock() { SetWaitClock(nullptr, nullptr); }
    ManualWaitClock(const ManualWaitClock&) = delete;
    ManualWaitClock& operator=(const ManualWaitClock&) = delete;

    // Milliseconds the waits have slept since the last call.
    uint32_t Waited() {
        const uint32_t now = Millis().load();
        const uint32_t waited = now - mark_;
        mark_ = now;
        return waited;
    }

  private:
    static std::atomic<uint32_t>& Millis() {
        static std::atomic<uint32_t> ms{0};
        return ms;
    }
    static uint32_t Now() { return Millis().load(); }
    static void Sleep(uint32_t ms) { Millis().fetch_add(ms); }
    uint32_t mark_ = 1000;
};
