// Plain files over POSIX descriptors, path resolution without regard to letter case,
// the current directory and exclusive temporary files.
#include "platform/sys/file.h"

#include "platform/sys/codepage.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace sys {

// Owns one descriptor; CloseFile closes it and deletes the struct.
struct File {
    int fd;
};

namespace {

// Pure ASCII reads the same in Shift-JIS and UTF-8, so callers skip iconv for it.
bool IsAscii(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Shift-JIS path with either separator -> UTF-8 path with '/'. A 0x5C trail byte stays a trail byte.
int ToSystemBytes(const char* path, std::string* out) {
    std::string sjis;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(path); *p; ++p) {
        // A lead byte takes the next byte with it unconverted, so a 0x5C after a lead byte is
        // never turned into '/'. A lead byte at the very end is copied alone.
        if (IsShiftJisLeadByte(*p) && p[1] != 0) {
            sjis.push_back(static_cast<char>(p[0]));
            sjis.push_back(static_cast<char>(p[1]));
            ++p;
        } else {
            // Outside two-byte characters a backslash becomes '/', so "a\b" becomes "a/b".
            sjis.push_back(*p == '\\' ? '/' : static_cast<char>(*p));
        }
    }
    if (IsAscii(sjis)) {
        *out = std::move(sjis);
        return 0;
    }
    out->clear();
    // A character with no UTF-8 form makes this -1, which ResolvePath passes on as a failure.
    return ConvertCodePage(kCodePageShiftJis, kCodePageUtf8, sjis.data(), sjis.size(), out);
}

bool Exists(const std::string& path) {
    struct stat st;
    // lstat does not follow symbolic links, so a link whose target is missing still counts as
    // existing and is not searched for.
    return lstat(path.c_str(), &st) == 0;
}

bool EqualIgnoringAsciiCase(const char* a, const std::string& b) {
    size_t i = 0;
    for (; a[i] && i < b.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        // Only A..Z are folded; bytes of 0x80 and above, such as UTF-8 text, must match exactly.
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
    }
    // Both names must end at the same index, so "ab" does not match "abc".
    return a[i] == 0 && i == b.size();
}

// The entry of dir whose name equals component without regard to case; when several do, the
// smallest name, so the choice does not depend on the directory's order.
bool FindIgnoringCase(const std::string& dir, const std::string& component, std::string* found) {
    // An empty dir stands for the first component of a relative path, which is searched for in the
    // current directory.
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    bool any = false;
    while (dirent* e = readdir(d)) {
        // Keeps the bytewise smallest match: looking for "PLAYER" when "Player" and "player" both
        // exist gives "Player", because 'P' sorts before 'p'.
        if (EqualIgnoringAsciiCase(e->d_name, component) && (!any || *found > e->d_name)) {
            *found = e->d_name;
            any = true;
        }
    }
    closedir(d);
    return any;
}

File* OpenDescriptor(const std::string& path, int flags, bool mustBeFile) {
    // The mode 0644, less the umask, matters only when O_CREAT creates the file; O_CLOEXEC keeps
    // the descriptor out of child processes.
    int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    struct stat st;
    // Read and ReadWrite reject a directory, which open with O_RDONLY would otherwise accept.
    if (mustBeFile && (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))) {
        ::close(fd);
        return nullptr;
    }
    return new File{fd};
}

} // namespace

int ResolvePath(const char* path, std::string* out) {
    if (!path || !out) return -1;
    std::string raw;
    if (ToSystemBytes(path, &raw) != 0) return -1;
    if (raw.empty()) {
        out->clear();
        return 0;
    }
    // An absolute path keeps its leading '/'; a relative one starts empty and is resolved from the
    // current directory.
    std::string result = raw[0] == '/' ? "/" : "";
    bool searching = true; // false once a component was found in neither way
    size_t pos = 0;
    // The <= lets the text after the last '/' be taken too. For "a/b", pos becomes 2, end is then
    // the size, and pos moves past the end.
    while (pos <= raw.size()) {
        size_t end = raw.find('/', pos);
        if (end == std::string::npos) end = raw.size();
        std::string component = raw.substr(pos, end - pos);
        pos = end + 1;
        // Empty pieces from "//" or from a leading or trailing '/' are dropped.
        if (component.empty()) continue;
        std::string candidate = result + component;
        // "." and ".." are kept as written. Once a component is not found, nothing below it can
        // exist, so no further directory is read.
        if (searching && !Exists(candidate) && component != "." && component != "..") {
            std::string found;
            // For "Data/sound/player/x.wav" when only "Player" exists: "Data/" and "Data/sound/"
            // are found, "player" is not, the directory read finds "Player", and "x.wav" is
            // appended after it.
            if (FindIgnoringCase(result, component, &found)) candidate = result + found;
            else searching = false;
        }
        result = candidate + "/";
    }
    // Drops the '/' that each component added, except that a lone "/" stays "/".
    if (result.size() > 1 && result.back() == '/') result.pop_back();
    *out = std::move(result);
    return 0;
}

File* OpenFile(const char* path, FileMode mode) {
    std::string name;
    // An empty path is refused here even though ResolvePath accepts it.
    if (ResolvePath(path, &name) != 0 || name.empty()) return nullptr;
    switch (mode) {
    case FileMode::Read:
        return OpenDescriptor(name, O_RDONLY, true);
    case FileMode::Write:
        return OpenDescriptor(name, O_WRONLY | O_CREAT | O_TRUNC, false);
    case FileMode::Append:
        return OpenDescriptor(name, O_WRONLY | O_CREAT | O_APPEND, false);
    case FileMode::ReadWrite:
        return OpenDescriptor(name, O_RDWR, true);
    }
    return nullptr;
}

int CloseFile(File* file) {
    if (!file) return -1;
    int r = ::close(file->fd);
    // The struct is freed even when close reports an error, so the File must not be used again in
    // either case.
    delete file;
    return r == 0 ? 0 : -1;
}

int64_t ReadFile(File* file, void* buffer, size_t size) {
    if (!file || (!buffer && size)) return -1;
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(file->fd, static_cast<char*>(buffer) + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        // An error after some bytes were read returns that count, so the error surfaces on the
        // next call.
        if (n < 0) return done ? static_cast<int64_t>(done) : -1;
        // read returning 0 is the end of the file, so fewer than size bytes can come back.
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

int64_t ReadFileAt(File* file, int64_t offset, void* buffer, size_t size) {
    if (!file || offset < 0 || (!buffer && size)) return -1;
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::pread(file->fd, static_cast<char*>(buffer) + done, size - done,
                            static_cast<off_t>(offset + static_cast<int64_t>(done)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return done ? static_cast<int64_t>(done) : -1;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

int64_t WriteFile(File* file, const void* buffer, size_t size) {
    if (!file || (!buffer && size)) return -1;
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(file->fd, static_cast<const char*>(buffer) + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes counts as an error, so the loop cannot spin without making progress.
        if (n <= 0) return -1;
        done += static_cast<size_t>(n);
    }
    // Every byte has been written by this point, so done equals size.
    return static_cast<int64_t>(size);
}

int SeekFile(File* file, int64_t offset, int origin) {
    if (!file) return -1;
    // Unknown origins map to -1 and are refused before lseek is called.
    int whence = origin == kSeekSet ? SEEK_SET : origin == kSeekCur ? SEEK_CUR : origin == kSeekEnd ? SEEK_END : -1;
    if (whence < 0) return -1;
    // lseek refuses negative results itself and leaves the position unchanged then.
    return ::lseek(file->fd, static_cast<off_t>(offset), whence) < 0 ? -1 : 0;
}

int64_t TellFile(File* file) {
    if (!file) return -1;
    off_t pos = ::lseek(file->fd, 0, SEEK_CUR);
    return pos < 0 ? -1 : static_cast<int64_t>(pos);
}

int64_t FileSize(File* file) {
    if (!file) return -1;
    struct stat st;
    if (fstat(file->fd, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

int FileAtEnd(File* file) {
    int64_t pos = TellFile(file);
    int64_t size = FileSize(file);
    if (pos < 0 || size < 0) return -1;
    // A position past the end, reached by seeking beyond the size, also gives 1.
    return pos >= size ? 1 : 0;
}

int GetPathKind(const char* path) {
    std::string name;
    if (ResolvePath(path, &name) != 0 || name.empty()) return kPathMissing;
    struct stat st;
    // stat follows links, so a link to a missing target is kPathMissing.
    if (stat(name.c_str(), &st) != 0) return kPathMissing;
    return S_ISDIR(st.st_mode) ? kPathDirectory : kPathFile;
}

int DeleteFile(const char* path) {
    std::string name;
    if (ResolvePath(path, &name) != 0 || name.empty()) return -1;
    return ::unlink(name.c_str()) == 0 ? 0 : -1;
}

int CreateDirectory(const char* path) {
    std::string name;
    if (ResolvePath(path, &name) != 0 || name.empty()) return -1;
    // The mode 0755 is reduced by the process umask; a path that already exists makes mkdir fail.
    return ::mkdir(name.c_str(), 0755) == 0 ? 0 : -1;
}

// The system's name (UTF-8) as a library name (Shift-JIS); -1 when it has no Shift-JIS form.
static int ToLibraryName(const std::string& utf8, std::string* out) {
    if (IsAscii(utf8)) {
        *out = utf8;
        return 0;
    }
    out->clear();
    return ConvertCodePage(kCodePageUtf8, kCodePageShiftJis, utf8.data(), utf8.size(), out);
}

int GetCurrentDir(char* buffer, size_t size) {
    if (!buffer || size == 0) return -1;
    // Emptied first so that every failure leaves an empty string.
    buffer[0] = 0;
    std::vector<char> cwd(4096);
    while (!getcwd(cwd.data(), cwd.size())) {
        // The buffer doubles from 4096 while getcwd reports ERANGE; the call gives up once a 2 MiB
        // buffer still fails.
        if (errno != ERANGE || cwd.size() > (1u << 20)) return -1;
        cwd.resize(cwd.size() * 2);
    }
    std::string name;
    // The name and its terminating zero must both fit, so "/home" needs 6 bytes.
    if (ToLibraryName(cwd.data(), &name) != 0 || name.size() + 1 > size) return -1;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return 0;
}

int SetCurrentDir(const char* path) {
    std::string name;
    if (ResolvePath(path, &name) != 0 || name.empty()) return -1;
    return ::chdir(name.c_str()) == 0 ? 0 : -1;
}

std::string TempDirectory() {
    const char* env = std::getenv("TMPDIR");
    std::string dir = env && *env ? env : "/tmp";
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    // Trailing slashes have been stripped except from the root: "/tmp//" becomes "/tmp", and "/"
    // stays "/".
    return dir;
}

File* CreateTempFile(char* nameOut, size_t nameSize) {
    if (!nameOut || nameSize == 0) return nullptr;
    std::string dir = TempDirectory();
    // A relative $TMPDIR is joined to the current directory so that the name written out is
    // absolute.
    if (dir[0] != '/') {
        std::vector<char> cwd(4096);
        if (!getcwd(cwd.data(), cwd.size())) return nullptr;
        dir = std::string(cwd.data()) + "/" + dir;
    }
    // With the root as the directory the pattern is "/tmpXXXXXX" rather than "//tmpXXXXXX";
    // mkostemp replaces the six X characters to make a new name.
    std::string pattern = (dir == "/" ? "" : dir) + "/tmpXXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    // mkstemp creates with O_EXCL: the name cannot belong to anyone else's file.
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return nullptr;
    std::string libraryName;
    // When the name has no Shift-JIS form or does not fit in nameOut, the new file is closed and
    // deleted so that nothing is left behind.
    if (ToLibraryName(name.data(), &libraryName) != 0 || libraryName.size() + 1 > nameSize) {
        ::close(fd);
        ::unlink(name.data());
        return nullptr;
    }
    std::memcpy(nameOut, libraryName.c_str(), libraryName.size() + 1);
    return new File{fd};
}

} // namespace sys
