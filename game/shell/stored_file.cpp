// The whole-file save of the stored files: permission check, temporary file, rename, and the line on
// standard error for every failure.
#include "game/shell/stored_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

bool Refuse(FileSave* save, int error, const char* about = nullptr) {
    SayNotSaved(save->path, about, error);
    return false;
}

// errno after a call that failed, or EIO when the runtime left none.
int LastError() { return errno != 0 ? errno : EIO; }

} // namespace

void SayNotSaved(const char* path, const char* about, int error) { SayNotSaved(path, about, std::strerror(error)); }

void SayNotSaved(const char* path, const char* about, const char* reason) {
    if (about)
        std::fprintf(stderr, "sorvantel: %s not saved: %s: %s\n", path, about, reason);
    else
        std::fprintf(stderr, "sorvantel: %s not saved: %s\n", path, reason);
}

bool BeginFileSave(FileSave* save, const char* path) {
    *save = FileSave{};
    save->path = path;
    std::snprintf(save->tempPath, sizeof save->tempPath, "%s.tmp", path);

    struct stat old {};
    const bool hasOld = ::stat(path, &old) == 0;
    if (hasOld) {
        if (S_ISDIR(old.st_mode)) return Refuse(save, EISDIR);
        // A file made read-only keeps its contents, as a plain overwrite would have failed on it.
        // The bits are read, not only tried: root may write anything, yet the owner's choice stands.
        if ((old.st_mode & S_IWUSR) == 0) return Refuse(save, EACCES);
        if (::access(path, W_OK) != 0) return Refuse(save, LastError());
    }

    // A temporary file left by a save that was killed goes first: O_EXCL then makes a new file of
    // ours, never writing through a leftover (read-only, or a link to elsewhere).
    if (::unlink(save->tempPath) != 0 && errno != ENOENT) return Refuse(save, LastError(), save->tempPath);
    const int fd = ::open(save->tempPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return Refuse(save, LastError(), save->tempPath);
    if (hasOld) {
        // The new file takes the old one's owner where we may give it, and its permissions.
        const bool otherOwner = old.st_uid != ::geteuid() || old.st_gid != ::getegid();
        if (otherOwner && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Not ours to give: the file stays ours, with the old permissions.
        }
        ::fchmod(fd, old.st_mode & 0777);
    }
    save->file = ::fdopen(fd, "wb");
    if (!save->file) {
        const int error = LastError();
        ::close(fd);
        ::unlink(save->tempPath);
        return Refuse(save, error, save->tempPath);
    }
    return true;
}

void WriteFileSave(FileSave* save, const void* bytes, size_t size) {
    if (save->error != 0 || !save->file) return;
    errno = 0;
    if (std::fwrite(bytes, 1, size, save->file) != size) save->error = LastError();
}

void FailFileSave(FileSave* save, int error, const char* about) {
    if (save->error != 0) return;
    save->error = error != 0 ? error : EIO;
    save->errorAbout = about;
}

bool EndFileSave(FileSave* save, const char* keepOldAs) {
    if (save->file) {
        errno = 0;
        if (std::fflush(save->file) != 0 && save->error == 0) save->error = LastError();
        errno = 0;
        if (std::fclose(save->file) != 0 && save->error == 0) save->error = LastError();
        save->file = nullptr;
    }
    if (save->error == 0 && keepOldAs) {
        if (std::rename(save->path, keepOldAs) == 0) {
            std::fprintf(stderr, "sorvantel: %s could not be read; it is kept as %s\n", save->path,
                         keepOldAs);
        } else if (errno != ENOENT) {
            save->error = LastError();
            save->errorAbout = keepOldAs;
        }
    }
    if (save->error == 0 && std::rename(save->tempPath, save->path) != 0) save->error = LastError();
    if (save->error == 0) return true;
    ::unlink(save->tempPath);
    SayNotSaved(save->path, save->errorAbout, save->error);
    return false;
}
