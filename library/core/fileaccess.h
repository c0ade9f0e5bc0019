// The file-access table that every library reader goes through, the file and memory stream
// records handed to decoders, find data, temporary files and the small linked list.
#pragma once

#include "library/core/api.h"

#include <cstddef>
#include <cstdint>

namespace sys {
struct File;
}

// A file handle of the current table: 0 means failure at open. Wide enough for an address.
using FileHandle = uintptr_t;
// A find handle: -1 means nothing found.
using FindHandle = intptr_t;
constexpr FindHandle kInvalidFindHandle = -1;

// Seek origins.
constexpr int kFileSeekSet = 0;
constexpr int kFileSeekCurrent = 1;
constexpr int kFileSeekEnd = 2;

// The target of a seek that is clamped to 0..size (memory streams, archive members): offset from
// the start (origin 0 and any unknown one), the position (1) or the end (2). Never overflows.
inline int64_t ClampedSeekTarget(int64_t position, int64_t size, int64_t offset, int origin) {
    int64_t base = origin == kFileSeekCurrent ? position : origin == kFileSeekEnd ? size : 0;
    if (offset > 0 && offset > size - base) return size;
    if (offset < 0 && offset < -base) return 0;
    return base + offset;
}

// One entry reported by find first / find next.
struct FindData {
    char name[260];     // zero-terminated, Shift-JIS
    uint32_t directory; // 1 for a directory (attribute 0x10), else 0
    uint32_t sizeLow;
    uint32_t sizeHigh;
    DateTimeRecord creationTime;
    DateTimeRecord lastWriteTime;
};

// The twelve functions every library file access goes through, in slot order.
struct FileAccessTable {
    // path (Shift-JIS), cache flag, reserved (callers pass 1), asynchronous flag -> handle or 0
    FileHandle (*open)(const char* path, int cacheFlag, int reserved, int asyncFlag);
    int (*close)(FileHandle file);                              // 0 / -1
    int64_t (*tell)(FileHandle file);                           // position in bytes, -1 for a bad handle
    int (*seek)(FileHandle file, int64_t offset, int origin);   // 0 / -1
    // Elements read (archive members count bytes; every caller passes element size 1), -1 bad handle.
    int64_t (*read)(void* buffer, size_t elementSize, size_t count, FileHandle file);
    int (*eof)(FileHandle file);                                // -1 once a read met the end, else 0
    int (*idleCheck)(FileHandle file);                          // 1 ready, 0 busy, -1 bad handle
    int (*setCurrentDir)(const char* path);                     // 0 / -1
    int (*getCurrentDir)(char* buffer, size_t size);            // 0 / -1 (empty text then)
    FindHandle (*findFirst)(const char* pattern, FindData* out); // out may be null; -1 when none
    int (*findNext)(FindHandle find, FindData* out);            // 0, or -1 when no further entry
    int (*findClose)(FindHandle find);                          // 0 / -1
};

// The two sets of functions that can stand in the table.
const FileAccessTable& GetArchiveFileAccessSet();
const FileAccessTable& GetPlainFileAccessSet();

// Copies table into the file-access table; null installs the archive-aware set, or the threaded
// plain-file set when the archive-use setting is off. Returns 0.
int SelectFileFunctions(const FileAccessTable* table);
// The table as installed (the find slots are called through it directly).
const FileAccessTable& GetFileAccessTable();
// The archive-use setting (on by default); takes effect at the next SelectFileFunctions(null).
void SetArchiveUseFlag(int flag);
int GetArchiveUseFlag();

// The entry functions: each passes its arguments to its slot of the current table.
FileHandle FileOpen(const char* path, int cacheFlag, int reserved, int asyncFlag);
int FileClose(FileHandle file);
int64_t FileTell(FileHandle file);
int FileSeek(FileHandle file, int64_t offset, int origin);
int64_t FileRead(void* buffer, size_t elementSize, size_t count, FileHandle file);
int FileEof(FileHandle file);
int FileIdleCheck(FileHandle file);
int FileSetCurrentDir(const char* path);
int FileGetCurrentDir(char* buffer, size_t size);

// How a decoder reads one kind of stream. Note the order differs from FileAccessTable.
struct StreamFunctions {
    int64_t (*tell)(uintptr_t stream);
    int (*seek)(uintptr_t stream, int64_t offset, int origin);
    int64_t (*read)(void* buffer, size_t elementSize, size_t count, uintptr_t stream);
    int (*eof)(uintptr_t stream);       // non-zero at the end (files -1, memory streams 1)
    int (*idleCheck)(uintptr_t stream); // 1 when ready
    int (*close)(uintptr_t stream);
};

// The block handed to a decoder: the six functions and the stream they read. The stream is closed
// by whoever opened it, never by the decoder.
struct StreamData {
    StreamFunctions functions;
    uintptr_t handle;
};

// The file record (handles from FileOpen) and the memory record (handles from OpenMemoryStream).
const StreamFunctions* GetFileStreamFunctions();
const StreamFunctions* GetMemoryStreamFunctions();
// Stores both records again (library start-up does this before anything reads through them).
void InitStreamFunctions();

// A read-only stream over a block of memory that it does not own.
struct MemoryStream {
    const uint8_t* data;
    size_t size;
    size_t position; // 0..size
    uint32_t endFlag; // 1 after a read found nothing left
};

// A stream handle (a tracked MemoryStream), or 0 when the allocation fails.
uintptr_t OpenMemoryStream(const void* data, size_t size);
int CloseMemoryStream(uintptr_t stream);
int64_t MemoryStreamTell(uintptr_t stream);
// The target is clamped to 0..size; the end flag is cleared; always 0.
int MemoryStreamSeek(uintptr_t stream, int64_t offset, int origin);
// Whole elements; a final partial element is copied and counted as one.
int64_t MemoryStreamRead(void* buffer, size_t elementSize, size_t count, uintptr_t stream);
int MemoryStreamEof(uintptr_t stream);
int MemoryStreamIdleCheck(uintptr_t stream);

// The current directory of the plain set (0 / -1; -1 leaves an empty text when it does not fit).
int PlainSetCurrentDir(const char* path);
int PlainGetCurrentDir(char* buffer, size_t size);

// Find over plain files (the plain set's find slots).
FindHandle PlainFindFirst(const char* pattern, FindData* out);
int PlainFindNext(FindHandle find, FindData* out);
int PlainFindClose(FindHandle find);

// A FILETIME (100 ns units since 1601-01-01 UTC) as local calendar time. -1 (and a zero record)
// when it cannot be shown.
int FileTimeToDateRecord(uint64_t fileTime, DateTimeRecord* out);
// A FILETIME from seconds since 1970-01-01 UTC, and back (rounded toward minus infinity).
uint64_t UnixTimeToFileTime(int64_t unixSeconds);
int64_t FileTimeToUnixTime(uint64_t fileTime);
// Seconds since 1970-01-01 UTC as local calendar time; -1 (and a zero record) when it cannot be shown.
int UnixTimeToDateRecord(int64_t unixSeconds, DateTimeRecord* out);

// Creates a new, empty temporary file "tmp…" open for writing. Its absolute name goes to nameOut
// only on success and only when it fits in nameSize bytes (otherwise the file is removed and
// nullptr returned). Close it with sys::CloseFile.
sys::File* WriteTempFile(char* nameOut, size_t nameSize);

// A doubly linked list: a head and a tail node with id -1 and data 0.
struct LinkListNode {
    uint32_t id;
    uintptr_t data;
    LinkListNode* previous;
    LinkListNode* next;
};
int InitLinkList(LinkListNode* head, LinkListNode* tail);
// Links node directly behind after, with its id and data. Returns 0.
int InsertLinkListNode(LinkListNode* after, LinkListNode* node, uint32_t id, uintptr_t data);
// Links the node's neighbours to each other; the node's own links stay as they were. Returns 0.
int RemoveLinkListNode(LinkListNode* node);
