// Test helpers for drawing tests: the library started windowed and headless in a fresh folder, on
// the DirectDraw path or (with the display's depth buffer refused) in software rendering mode, a
// manual clock under the 60 Hz vertical blank, and the presented frame read back.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gl_pin.h"
#include "library/core/api.h"
#include "library/core/lock.h"
#include "library/graphics/api.h"
#include "library/graphics/graph.h"
#include "library/graphics/screen.h"
#include "platform/d3d/d3d.h"
#include "platform/display/display.h"
#include "start_log.h"
#include "work_folder.h"

namespace screentest {

// A clock that only moves when the library sleeps on it.
inline uint64_t& ManualMicros() {
    static uint64_t now = 1000000;
    return now;
}
inline uint64_t ManualNow() { return ManualMicros(); }
inline void ManualSleep(uint64_t until) {
    if (until > ManualMicros()) ManualMicros() = until;
}
// The mode-change pause on the same clock, in milliseconds.
inline uint32_t ManualMillis() { return uint32_t(ManualMicros() / 1000); }
inline void ManualSleepMillis(uint32_t ms) { ManualMicros() += uint64_t(ms) * 1000; }

// DirectDraw: the 2D display path with the 3D device refused; Direct3D: graphs drawn by the 3D
// device; Software: the library's own renderer with the display refused.
enum class Path { DirectDraw, Direct3D, Software };
inline const char* NameOf(Path path) {
    return path == Path::DirectDraw ? "DirectDraw" : path == Path::Direct3D ? "Direct3D" : "Software";
}
inline const char* PathName(const ::testing::TestParamInfo<Path>& info) { return NameOf(info.param); }
inline void PrintTo(Path path, std::ostream* out) { *out << NameOf(path); }
// The path the running library draws on.
inline Path ActivePath() {
    LibraryLockScope lock;
    if (GetScreenState().softwareRender) return Path::Software;
    return GetGraphManageState().direct3DEnabled ? Path::Direct3D : Path::DirectDraw;
}

class ScreenTest : public ::testing::TestWithParam<Path> {
  protected:
    void SetUp() override {
        // Mesa's software rasteriser draws on the test's own thread: its worker threads can still be
        // starting or ending when the leak checker stops the process at exit, which crashes the checker.
        setenv("LP_NUM_THREADS", "0", 0);
        folder_.Enter("gfx_screen_");
        // The path is this test's own choice, whatever an earlier test of this process ran on.
        ASSERT_EQ(ResetRenderModeForTest(), 0) << "the library's graphics still run from an earlier test";
        display::SetClock(ManualNow, ManualSleep);
        SetModeChangeClock(ManualMillis, ManualSleepMillis);
        display::SetDepthBufferFails(Software());
        d3d::SetFailure(GetParam() == Path::DirectDraw ? d3d::FailPoint::Interface : d3d::FailPoint::None);
        SetLogOutput(1);
        ChangeWindowMode(Windowed() ? 1 : 0);
        const std::string title = std::string("gfx-") +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                                  std::to_string(getpid());
        SetWindowTitle(title.c_str());
        const StartLogCapture log;
        ASSERT_EQ(InitLibrary(), 0);
        ASSERT_EQ(ActivePath(), GetParam()) << log.PathReport(NameOf(GetParam()), NameOf(ActivePath()));
    }
    void TearDown() override {
        PinGlLibraries();
        EndLibrary();
        display::SetDepthBufferFails(false);
        d3d::SetFailure(d3d::FailPoint::None);
        display::SetModeFilter(nullptr);
        display::SetClock(nullptr, nullptr);
        SetModeChangeClock(nullptr, nullptr);
        folder_.Leave();
    }
    bool Software() const { return GetParam() == Path::Software; }
    virtual bool Windowed() const { return true; }

    static void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // The last presented frame (0x00RRGGBB, rows top to bottom).
    static std::vector<uint32_t> Frame(int* width = nullptr, int* height = nullptr) {
        int w = 0, h = 0;
        const uint32_t* p = display::LastFrame(&w, &h);
        if (width) *width = w;
        if (height) *height = h;
        return p ? std::vector<uint32_t>(p, p + size_t(w) * size_t(h)) : std::vector<uint32_t>();
    }
    static uint32_t At(const std::vector<uint32_t>& f, int x, int y) { return f[size_t(y) * 640 + size_t(x)]; }

  private:
    TestFolder folder_;
};

}  // namespace screentest
