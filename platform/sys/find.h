// Find-first/next/close over a directory with the wildcard rules of the library's platform.
#pragma once

#include <cstdint>

namespace sys {

constexpr uint32_t kFileAttributeReadOnly = 0x01;
constexpr uint32_t kFileAttributeDirectory = 0x10;
constexpr uint32_t kFileAttributeNormal = 0x80;

// One entry found. Times are seconds since 1970-01-01 UTC (see UnixTimeToLocalTime in clock.h).
struct FindData {
    char name[260]; // Shift-JIS, zero-terminated
    uint32_t attributes;
    uint64_t size;
    int64_t creationTime; // birth time where the file system keeps it, otherwise the last write
    int64_t lastWriteTime;
};

struct FindHandle;

// Opens the search for pattern: a directory path (resolved like file paths) and a last component
// with wildcards. The first match goes to *data. nullptr when nothing matches or the directory
// cannot be read.
FindHandle* FindFirst(const char* pattern, FindData* data);
// The next match: 0, or -1 when there is none left.
int FindNext(FindHandle* handle, FindData* data);
// Ends the search and frees the handle (nullptr is allowed).
void FindClose(FindHandle* handle);

// The wildcard match of names: '*' matches any run of characters (backtracking, so "*.txt" matches
// "a.b.txt"), '?' one character (a Shift-JIS pair counts as one), letters match regardless of case,
// and "*.*" matches every name, with or without a point. Both texts are Shift-JIS.
bool WildcardMatch(const char* pattern, const char* name);

} // namespace sys
