// The library started windowed in a scratch folder for a benchmark, on the display path or in
// software rendering mode, under a clock that never sleeps (so only the work is measured).
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "library/core/api.h"
#include "platform/display/display.h"

class LibraryScene {
  public:
    LibraryScene(const char* prefix, bool software) {
        std::string pattern = std::string("/tmp/") + prefix + "XXXXXX";
        dir_ = mkdtemp(pattern.data());
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        // The second-start lock lives in the runtime folder: each run takes one of its own, so that
        // benchmarks run side by side do not refuse each other.
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        hadRuntime_ = runtime != nullptr;
        if (runtime) oldRuntime_ = runtime;
        setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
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
        std::filesystem::current_path(old_);
        if (hadRuntime_)
            setenv("XDG_RUNTIME_DIR", oldRuntime_.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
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
    std::string dir_;
    std::filesystem::path old_;
    std::string oldRuntime_;
    bool hadRuntime_ = false;
    bool ok_ = false;
};
