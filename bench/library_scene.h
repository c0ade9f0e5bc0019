// The library started windowed in a scratch folder for a benchmark, on the display path or in
// software rendering mode, under a clock that never sleeps (so only the work is measured).
#pragma once

#include <cstdint>

#include "library/core/api.h"
#include "platform/display/display.h"
#include "tests/work_folder.h"

class LibraryScene {
  public:
    LibraryScene(const char* prefix, bool software) {
        // The folder is the runtime folder too: the second-start lock lives there, so benchmarks
        // run side by side do not refuse each other.
        folder_.Enter(prefix);
        display::SetClock(Now, SleepUntil);
        display::SetDepthBufferFails(software);
        SetLogOutput(0);
        ChangeWindowMode(1);
        ok_ = InitLibrary() == 0;
    }
    ~LibraryScene() {
        EndLibrary();
        display::SetDepthBufferFails(false);
        display::SetClock(nullptr, nullptr);
        folder_.Leave();
    }
    bool ok() const { return ok_; }

  private:
    static uint64_t& Clock() {
        static uint64_t now = 0;
        return now;
    }
    static uint64_t Now() { return Clock(); }
    static void SleepUntil(uint64_t until) {
        if (until > Clock()) Clock() = until;
    }
    TestFolder folder_;
    bool ok_ = false;
};
