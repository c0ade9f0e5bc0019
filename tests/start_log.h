// What the library logged while it started, kept for a test that asked for a render path: when the
// library ends up on another one, the lines in which it said what failed or what it fell back to
// tell a fallback from a fault.
#pragma once

#include <string>

#include "library/core/log.h"
#include "platform/sys/codepage.h"

// Keeps every log text while it lives, and passes each on to the sink that was set before.
class StartLogCapture {
  public:
    StartLogCapture() {
        Text().clear();
        Previous() = GetLogDebugSink();
        SetLogDebugSink([](const char* text, size_t length) {
            Text().append(text, length);
            Previous()(text, length);
        });
    }
    ~StartLogCapture() { SetLogDebugSink(Previous()); }
    StartLogCapture(const StartLogCapture&) = delete;
    StartLogCapture& operator=(const StartLogCapture&) = delete;

    // The lines (UTF-8) in which the library reported a failure or chose to do without a device.
    std::string Reasons() const {
        static const char* const kMarks[] = {"失敗", "見つかりませんでした",
                                             "３Ｄグラフィック描画機能は使用しません",
                                             "ソフトウエアレンダリングモード"};
        std::string reasons;
        const std::string& log = Text();
        for (size_t start = 0; start < log.size();) {
            size_t end = log.find('\n', start);
            if (end == std::string::npos) end = log.size();
            const std::string line = log.substr(start, end - start);
            for (const char* mark : kMarks)
                if (line.find(SJ(mark)) != std::string::npos) {
                    const size_t first = line.find_first_not_of('\t');
                    const size_t last = line.find_last_not_of('\r');
                    std::string utf8;
                    sys::ConvertCodePage(sys::kCodePageShiftJis, sys::kCodePageUtf8, line.data() + first,
                                         last + 1 - first, &utf8);
                    reasons += "  " + utf8 + "\n";
                    break;
                }
            start = end + 1;
        }
        return reasons;
    }

    // The failure message of a start that asked for one render path and got another.
    std::string PathReport(const char* asked, const char* got) const {
        const std::string reasons = Reasons();
        return std::string("asked for the ") + asked + " path, the library started on " + got + "; " +
               (reasons.empty() ? "it logged no failure while starting\n"
                                : "it logged while starting:\n" + reasons);
    }

  private:
    static std::string& Text() {
        static std::string text;
        return text;
    }
    static LogDebugSink& Previous() {
        static LogDebugSink previous = nullptr;
        return previous;
    }
};
