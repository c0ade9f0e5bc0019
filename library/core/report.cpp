// Lines for the library's user on standard error: start failures, unreadable data files, fatal
// failures.
#include "library/core/report.h"

#include <errno.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/sys/codepage.h"
#include "platform/sys/file.h"

namespace {

// The set holds each name already reported since the last ForgetUnreadableFiles; startFailure
// holds the first cause named during the current start.
struct ReportState {
    std::mutex guard;
    std::set<std::string> unreadable;
    std::string startFailure;
};

ReportState& State() {
    // Never destroyed: a fatal failure may be said while the process ends.
    static ReportState* state = new ReportState;
    return *state;
}

} // namespace

void SayToUser(const std::string& text) {
    // program_invocation_short_name is the glibc name the process was started under, so each line
    // reads "name: text"; the flush pushes it out at once.
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, text.c_str());
    std::fflush(stderr);
}

void SayUnreadableFile(const char* name, const std::string& reason) {
    // A null name is keyed as the empty string, so all null names share one report.
    const std::string key = name ? name : "";
    {
        ReportState& s = State();
        std::lock_guard<std::mutex> lock(s.guard);
        // insert returns false for a name already in the set, so a repeat returns here silently;
        // the lock is dropped before the conversion and the printing.
        if (!s.unreadable.insert(key).second) return;
    }
    std::string utf8;
    sys::ShiftJisToUtf8(key.c_str(), &utf8);
    SayToUser(utf8 + " could not be read: " + reason);
}

void ForgetUnreadableFiles() {
    ReportState& s = State();
    std::lock_guard<std::mutex> lock(s.guard);
    s.unreadable.clear();
}

std::string OpenFailureReason(const char* name) {
    // errno is cleared first so that a failure which sets no code falls to the generic reason
    // rather than a stale one.
    errno = 0;
    sys::File* file = name ? sys::OpenFile(name, sys::FileMode::Read) : nullptr;
    const int error = errno;
    // A file that opens now gives the system no reason to report, so it is closed again and the
    // generic reason is returned.
    if (file) {
        sys::CloseFile(file);
        return "it could not be opened";
    }
    return error != 0 ? std::strerror(error) : "it could not be opened";
}

const std::string& GetStartFailure() { return State().startFailure; }

void SetStartFailure(const std::string& why) {
    ReportState& s = State();
    // The first cause wins: a later step that fails after it does not overwrite it.
    if (s.startFailure.empty()) s.startFailure = why;
}

void ClearStartFailure() { State().startFailure.clear(); }
