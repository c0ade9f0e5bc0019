// Test helpers for the library log: captures the debug sink, and a log directory in a fresh
// temporary folder with a clock the test sets.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "library/core/log.h"

// Everything the log sends to its debug sink while the object lives.
class LogCapture {
  public:
    LogCapture() {
        Text().clear();
        SetLogDebugSink([](const char* text, size_t length) { Text().append(text, length); });
    }
    ~LogCapture() { SetLogDebugSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::string& text() const { return Text(); }
    void clear() { Text().clear(); }

  private:
    static std::string& Text() {
        static std::string captured;
        return captured;
    }
};

// The log written to "Log.txt" in a temporary directory, stamped by a clock the test sets.
class LogFileFixture {
  public:
    LogFileFixture() {
        char pattern[] = "/tmp/core_log_XXXXXX";
        dir_ = mkdtemp(pattern);
        SetLogOutputUnlocked(1);
        SetLogDirectory(dir_.c_str());
        SetLogClock([] { return Clock(); });
        Clock() = 0;
    }
    ~LogFileFixture() {
        SetLogDirectory("");
        SetLogClock(nullptr);
        SetLogOutputUnlocked(1);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    LogFileFixture(const LogFileFixture&) = delete;
    LogFileFixture& operator=(const LogFileFixture&) = delete;

    static uint32_t& Clock() {
        static uint32_t now = 0;
        return now;
    }
    std::string path() const { return dir_ + "/Log.txt"; }
    bool exists() const { return std::filesystem::exists(path()); }
    std::string contents() const {
        std::ifstream in(path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

  private:
    std::string dir_;
};
