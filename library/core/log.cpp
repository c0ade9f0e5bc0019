// The library log: line-feed conversion, time stamps and indentation, "Log.txt" and the debug sink.
#include "library/core/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "library/core/text.h"
#include "platform/sys/clock.h"
#include "platform/sys/codepage.h"
#include "platform/sys/file.h"

namespace {

// One instance holds all log state. The defaults mean: the file is on, there is no directory (so
// no file is written), the default sink is used and the platform clock is used.
struct LogState {
    // Nonzero turns off only the file. The debug sink still receives every text.
    int logOff = 0;
    uint32_t startTime = 0;
    unsigned indent = 0;
    // Set when the last written text did not end in LF. The next write then continues that line
    // with no time stamp and no tabs.
    int lineContinues = 0;
    std::string directory;
    LogDebugSink sink = nullptr;
    uint32_t (*clock)() = nullptr;
};

LogState& State() {
    // Never destroyed: the log may be written while the process ends.
    static LogState* state = new LogState;
    return *state;
}

uint32_t Now() {
    LogState& s = State();
    return s.clock != nullptr ? s.clock() : sys::MilliTime();
}

// Converts the Shift-JIS text to UTF-8, then drops the CR of each CR LF pair so the terminal sees
// plain line ends; for example "a\r\n" is written as "a\n".
void StderrSink(const char* text, size_t length) {
    // Read at every write (the log is not per-frame output), so the switch can change at run time.
    const char* v = std::getenv("REDIVUV_DEBUG_LOG");
    if (v == nullptr || v[0] == 0 || std::strcmp(v, "0") == 0) return;
    std::string utf8;
    sys::ConvertCodePage(sys::kCodePageShiftJis, sys::kCodePageUtf8, text, length, &utf8);
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        // A CR not followed by LF is kept as it is.
        if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
        out += utf8[i];
    }
    std::fwrite(out.data(), 1, out.size(), stderr);
}

// Every text meant for the debug sink passes through here, so a sink set with SetLogDebugSink
// replaces the stderr output entirely.
void ToSink(const char* text, size_t length) {
    LogState& s = State();
    (s.sink != nullptr ? s.sink : StderrSink)(text, length);
}

// Every LF not preceded by CR becomes CR LF; the second byte of a double-byte character is never
// taken for a line feed.
std::string ConvertLineFeeds(const char* text, size_t length) {
    std::string out;
    // Only a capacity hint: with length 80 it reserves 92 bytes, room for ten inserted CRs plus
    // two.
    out.reserve(length + length / 8 + 2);
    for (size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A lead byte in the last position has no trail byte, so it falls through and is treated
        // as a single byte.
        if (IsSjisLeadByte(c) && i + 1 < length) {
            out += text[i];
            out += text[++i];
            continue;
        }
        // The test looks at the input's previous byte, so "\r\n" stays as it is and "a\nb" becomes
        // "a\r\nb".
        if (c == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

// Loops because write may take fewer bytes than asked. Any error other than EINTR stops it with
// false, and bytes already written stay in the file.
bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue; // a signal before anything was written
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The system path of "Log.txt": the start directory as the system knows it, the exact name.
bool LogFilePath(std::string* path) {
    LogState& s = State();
    // An empty directory means there is no file: LogWrite then gives the text to the sink only.
    if (s.directory.empty()) return false;
    if (sys::ResolvePath(s.directory.c_str(), path) != 0) return false;
    // Adds the separator only when it is missing; for example "/game" resolves to "/game/Log.txt".
    if (path->empty() || path->back() != '/') *path += '/';
    *path += "Log.txt";
    return true;
}

} // namespace

// The indent, the line flag and the start time are reset even when the log is off, so time stamps
// always count from this call.
int StartLog() {
    LogState& s = State();
    s.indent = 0;
    s.lineContinues = 0;
    s.startTime = Now();
    if (s.logOff) return 1;
    std::string path;
    if (LogFilePath(&path)) {
        ::unlink(path.c_str());
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
    }
    return 1;
}

int LogWrite(const char* text) {
    // Null or empty text writes nothing and sends nothing to the sink.
    if (text == nullptr || text[0] == 0) return -1;
    LogState& s = State();
    const std::string converted = ConvertLineFeeds(text, std::strlen(text));
    std::string path;
    int fd = -1;
    // The file is opened in append mode for each write and closed at the end, so no descriptor is
    // held between calls.
    if (!s.logOff && LogFilePath(&path))
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    // The file could not be opened (log off, no directory, or open failed). The text goes to the
    // sink without a stamp or tabs, and lineContinues keeps its value.
    if (fd < 0) {
        ToSink(converted.data(), converted.size());
        return -1;
    }
    std::string head;
    if (!s.lineContinues) {
        // Milliseconds since StartLog, taken as an unsigned difference; for example a start of
        // 1000 and a current time of 3500 give "2500:".
        head = FormatText("%d:", static_cast<int>(Now() - s.startTime));
        if (s.indent > 0) {
            const std::string tabs(s.indent, '\t');
            head += tabs;
            // The sink gets the tabs but never the time stamp.
            ToSink(tabs.data(), tabs.size());
        }
    }
    WriteAll(fd, head + converted);
    ToSink(converted.data(), converted.size());
    // converted is never empty here, because text was checked to be non-empty.
    s.lineContinues = converted.back() != '\n' ? 1 : 0;
    ::close(fd);
    return -1;
}

int LogPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The LF is added after formatting, so a format that already ends in "\n" leaves an empty
    // line.
    std::string text = FormatTextV(format, args);
    va_end(args);
    text += '\n';
    return LogWrite(text.c_str());
}

int LogIndentIn() {
    ++State().indent;
    return 0;
}

int LogIndentOut() {
    LogState& s = State();
    // The guard keeps the unsigned level from wrapping below zero.
    if (s.indent > 0) --s.indent;
    return 0;
}

int SetLogOutputUnlocked(int flag) {
    // Any nonzero flag turns the file on; only 0 turns it off.
    State().logOff = !flag;
    return 0;
}

int GetLogOutput() {
    return State().logOff ? 0 : 1;
}

void SetLogDirectory(const char* directory) {
    State().directory = directory != nullptr ? directory : "";
}

const char* GetLogDirectory() {
    return State().directory.c_str();
}

void SetLogDebugSink(LogDebugSink sink) {
    State().sink = sink;
}

LogDebugSink GetLogDebugSink() {
    // Never returns null: with no sink set, the default one is reported.
    return State().sink != nullptr ? State().sink : StderrSink;
}

void SetLogClock(uint32_t (*clock)()) {
    State().clock = clock;
}

int GetLogIndent() {
    return static_cast<int>(State().indent);
}
