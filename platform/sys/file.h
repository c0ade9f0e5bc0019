// Plain files, the current directory and exclusive temporary files.
// Paths are the library's: Shift-JIS bytes with '/' or '\' as separators (a 0x5C trail byte is
// not a separator). A component whose exact name does not exist is matched without regard to
// letter case, so "Data/sound/player/x.wav" opens "Data/sound/Player/x.wav".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sys {

struct File;

enum class FileMode {
    Read,      // existing file, reading only
    Write,     // created or truncated, writing only
    Append,    // created when missing, every write goes to the end
    ReadWrite, // existing file, reading and writing
};

// nullptr on failure (missing file, a directory, no permission, unusable path).
File* OpenFile(const char* path, FileMode mode);
// Closes and frees the file; 0, or -1 when the system reports an error on close. nullptr is -1.
int CloseFile(File* file);

// Reads up to size bytes at the file position, looping over short reads and interruptions.
// The number of bytes read (0 at the end), or -1 on error.
int64_t ReadFile(File* file, void* buffer, size_t size);
// Reads up to size bytes at offset without moving the file position (a positioned read).
int64_t ReadFileAt(File* file, int64_t offset, void* buffer, size_t size);
// Writes all size bytes; size, or -1 on error.
int64_t WriteFile(File* file, const void* buffer, size_t size);

enum SeekOrigin { kSeekSet = 0, kSeekCur = 1, kSeekEnd = 2 };
// 0, or -1 when the target is negative or the system refuses (the position is then unchanged).
int SeekFile(File* file, int64_t offset, int origin);
// The position, or -1.
int64_t TellFile(File* file);
// The size in bytes, or -1.
int64_t FileSize(File* file);
// 1 when the position is at or past the end, 0 before it, -1 on error.
int FileAtEnd(File* file);

// Turns a library path into the name the system knows: separators become '/', Shift-JIS becomes
// UTF-8, and each component that does not exist as written is looked up without regard to case.
// Components that are found in neither way are kept as written (so a new file can be created).
// 0 on success, -1 when the path cannot be converted.
int ResolvePath(const char* path, std::string* out);

enum PathKind { kPathMissing = 0, kPathFile = 1, kPathDirectory = 2 };
// What the (resolved) path names.
int GetPathKind(const char* path);

// Deletes a file; 0 or -1.
int DeleteFile(const char* path);
// Creates one directory; 0 or -1 (also -1 when it exists).
int CreateDirectory(const char* path);

// The current directory in Shift-JIS, zero-terminated. -1 with an empty string when it does not fit
// in size bytes (or cannot be read).
int GetCurrentDir(char* buffer, size_t size);
// 0 or -1.
int SetCurrentDir(const char* path);

// The directory for temporary files ($TMPDIR when it is set, otherwise /tmp), without a final '/'.
std::string TempDirectory();

// Creates a new, empty file "tmp…" in the temporary directory that did not exist before (created
// atomically, never an existing file), opened for writing. Its absolute Shift-JIS name is written
// to nameOut only on success and only when it fits in nameSize bytes; otherwise the file is removed
// and nullptr returned.
File* CreateTempFile(char* nameOut, size_t nameSize);

} // namespace sys
