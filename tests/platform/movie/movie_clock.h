// A clock for the movies that only moves when the test moves it, so that what a movie shows depends
// on the time the test set and not on how fast the decoder thread runs.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/movie/movie.h"

namespace cliptest {

class ManualMovieClock {
  public:
    ManualMovieClock() {
        Micros() = 1000000;
        movie::SetClock(Now);
    }
    ~ManualMovieClock() { movie::SetClock(nullptr); }
    ManualMovieClock(const ManualMovieClock&) = delete;
    ManualMovieClock& operator=(const ManualMovieClock&) = delete;

    // Moves the clock on and wakes the decoders to look at it.
    void Advance(int64_t micros) {
        Micros() += uint64_t(micros);
        movie::ClockMoved();
    }

  private:
    static std::atomic<uint64_t>& Micros() {
        static std::atomic<uint64_t> micros{0};
        return micros;
    }
    static uint64_t Now() { return Micros().load(); }
};

} // namespace cliptest
