// Test helpers for start-up: a fresh working folder per test (the log goes there), the start-up
// seam filled with fakes that record their calls, and windowed, headless start-up.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/core/api.h"
#include "library/core/lock.h"
#include "library/core/window.h"
#include "library/core/startup_seam.h"
#include "log_capture.h"
#include "work_folder.h"
#include "platform/input/input.h"

// Calls of the fake subsystems, in order.
struct SeamTrace {
    static std::vector<std::string>& Calls() {
        static std::vector<std::string> calls;
        return calls;
    }
    static std::mutex& Mutex() {
        static std::mutex m;
        return m;
    }
    static void Add(const char* name) {
        std::lock_guard<std::mutex> lock(Mutex());
        Calls().push_back(name);
    }
    static std::vector<std::string> Take() {
        std::lock_guard<std::mutex> lock(Mutex());
        std::vector<std::string> out;
        out.swap(Calls());
        return out;
    }
    static std::atomic<int>& StreamPasses() {
        static std::atomic<int> n{0};
        return n;
    }
    static int& GraphicsResult() {
        static int r = 0;
        return r;
    }
    static std::string& Chars() {
        static std::string chars;
        return chars;
    }
};

// Fills the start and end steps with recording fakes (the per-pass sound job only counts).
inline void InstallRecordingSeam() {
    ResetLibrarySeam();
    LibrarySeam& s = GetLibrarySeam();
    s.ResetGraphRestoreCallback = [] { SeamTrace::Add("ResetGraphRestoreCallback"); return 0; };
    s.InitGraphicsSystem = [] { SeamTrace::Add("InitGraphicsSystem"); return SeamTrace::GraphicsResult(); };
    s.TerminateGraphicsSystem = [] { SeamTrace::Add("TerminateGraphicsSystem"); return 0; };
    s.SetWaitVSync = [](int) { SeamTrace::Add("SetWaitVSync"); return 0; };
    s.SetDrawTarget = [](int t) { SeamTrace::Add(t == -2 ? "SetDrawTarget(-2)" : "SetDrawTarget(-4)"); return 0; };
    s.RunGraphicsWarmUp = [] { SeamTrace::Add("RunGraphicsWarmUp"); return 0; };
    s.InitializeDirectSound = [] { SeamTrace::Add("InitializeDirectSound"); return 0; };
    s.TerminateDirectSound = [] { SeamTrace::Add("TerminateDirectSound"); return 0; };
    s.StopMusic = [] { SeamTrace::Add("StopMusic"); return 0; };
    s.ProcessStreamSounds = [] { SeamTrace::StreamPasses().fetch_add(1); return 0; };
    s.InitCharCodeBuffer = [] { SeamTrace::Add("InitCharCodeBuffer"); return 0; };
    s.PutCharCode = [](char c) { SeamTrace::Chars().push_back(c); return 0; };
    s.DeleteAllKeyInputs = [] { SeamTrace::Add("DeleteAllKeyInputs"); return 0; };
    s.ClearHttpHandleTable = [] { SeamTrace::Add("ClearHttpHandleTable"); return 0; };
    s.DeleteAllHttpHandles = [] { SeamTrace::Add("DeleteAllHttpHandles"); return 0; };
    s.EndNetWork = [] { SeamTrace::Add("EndNetWork"); return 0; };
}

// Each test starts in a fresh folder (the log file lands there), windowed, with recording fakes,
// and ends with the library ended and the folder removed.
class StartupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The second-start lock files go to the runtime folder: keep this test's in its own folder.
        folder_.Enter("core_start_");
        dir_ = folder_.Path();
        SeamTrace::Take();
        SeamTrace::GraphicsResult() = 0;
        SeamTrace::Chars().clear();
        InstallRecordingSeam();
        input::ClearInjectedKeys();
        SetLogOutput(1);
        ChangeWindowMode(1);
        // Test processes run side by side: each needs a title (and so a class name) of its own.
        const std::string title = std::string("core-") +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                                  std::to_string(getpid());
        SetWindowTitle(title.c_str());
        EnterLibraryLock();
        SetMainWindowClassNameUnlocked(title.c_str());
        SetWindowScale(1.0);
        LeaveLibraryLock();
    }
    void TearDown() override {
        EndLibrary();
        input::ClearInjectedKeys();
        ResetLibrarySeam();
        folder_.Leave();
    }
    std::string LogText() const {
        std::ifstream in(dir_ + "/Log.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string dir_;

  private:
    TestFolder folder_;
};
