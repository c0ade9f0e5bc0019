// The plain-file reader: synchronous files, and threaded files that have a reader thread of their
// own driven by a command event and a done event, with an optional read-ahead cache.
#pragma once

#include "library/core/fileaccess.h"

#include <cstddef>
#include <cstdint>

// Size of the read-ahead cache of a file opened with the cache flag.
constexpr size_t kThreadFileCacheSize = 0x20000;

// Opens path for reading. Threaded when the cache flag or the asynchronous flag is set. 0 on failure.
FileHandle ThreadFileOpen(const char* path, int cacheFlag, int reserved, int asyncFlag);
// 0, or -1 for a bad handle or when the system refuses to close a synchronous file.
int ThreadFileClose(FileHandle file);
// The position, or -1 for a bad handle.
int64_t ThreadFileTell(FileHandle file);
// 0; -1 for a bad handle or a target before the start of the file (the position is unchanged then).
// A position past the end is kept; the next read then meets the end.
int ThreadFileSeek(FileHandle file, int64_t offset, int origin);
// Reads whole elements; never a partial element. The position advances by the bytes actually read.
// A waiting call returns the elements actually read; an asynchronous call returns the count asked
// for at once (ThreadFileLastReadBytes gives the real bytes once it has completed). -1 bad handle.
int64_t ThreadFileRead(void* buffer, size_t elementSize, size_t count, FileHandle file);
// -1 once a read met the end (also a read that ended early because the file shrank), else 0. A bad handle gives -1 too, which ends any reading loop.
int ThreadFileEof(FileHandle file);
// 1 when the file is synchronous or its command has finished, 0 while one runs, -1 bad handle.
int ThreadFileIdleCheck(FileHandle file);

// Waits until the file's current command has finished (the blocking form of the idle check).
void ThreadFileWaitIdle(FileHandle file);
// Bytes transferred by the file's last completed read, -1 for a bad handle.
int64_t ThreadFileLastReadBytes(FileHandle file);
// The size taken at open, -1 for a bad handle.
int64_t ThreadFileSize(FileHandle file);

// For tests: reader threads alive now, and a hook every reader thread calls before it runs a
// command (0 open, 1 close, 2 read, 3 seek, 4 exit); nullptr removes it.
int ThreadFileLiveThreads();
// Valid bytes in the read-ahead cache now.
int64_t ThreadFileCachedBytes(FileHandle file);
void SetThreadFileCommandHook(void (*hook)(int command));
