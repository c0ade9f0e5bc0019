// Find-first/next/close over one directory and the wildcard matcher of names.
#include "platform/sys/find.h"

#include "platform/sys/codepage.h"
#include "platform/sys/file.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace sys {

// Holds every matching entry, already sorted, so FindNext only steps through a vector. next is the
// index FindNext hands out next; FindFirst sets it to 1 because entry 0 goes out with FindFirst
// itself.
struct FindHandle {
    std::vector<FindData> entries;
    size_t next = 0;
};

namespace {

// One character of a Shift-JIS text: its bytes and how many there are (0 at the end).
struct Char {
    unsigned char b[2];
    int n;
};

// A lead byte followed by a non-zero byte gives a two-byte character; anything else gives one
// byte. n is 0 at the terminator, so callers test the end and the character in one step.
Char CharAt(const unsigned char* s) {
    if (s[0] == 0) return {{0, 0}, 0};
    // A lead byte directly before the terminator is taken alone.
    if (IsShiftJisLeadByte(s[0]) && s[1] != 0) return {{s[0], s[1]}, 2};
    return {{s[0], 0}, 1};
}

// Folds only ASCII A to Z; bytes from 0x80 up pass unchanged.
unsigned char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

// Characters of different widths never match. Two-byte characters compare exactly, so folding
// applies only to single-byte letters.
bool SameChar(const Char& a, const Char& b) {
    if (a.n != b.n) return false;
    if (a.n == 2) return a.b[0] == b.b[0] && a.b[1] == b.b[1];
    return Lower(a.b[0]) == Lower(b.b[0]);
}

} // namespace

// Walks both texts one character at a time and keeps one backtrack point, the last star. Trace
// "*.txt" against "a.b.txt": the star first takes nothing, '.' fails against 'a', and the star
// takes 'a'. Then '.' matches, 't' fails against 'b', and the star takes '.' and then 'b'. ".txt"
// then matches the rest and both texts end together.
bool WildcardMatch(const char* pattern, const char* name) {
    if (!pattern || !name) return false;
    // Without this line the loop would need a '.' in the name, so "README" would not match "*.*".
    if (std::strcmp(pattern, "*.*") == 0) return true;
    auto p = reinterpret_cast<const unsigned char*>(pattern);
    auto s = reinterpret_cast<const unsigned char*>(name);
    const unsigned char* starP = nullptr; // just after the last '*'
    const unsigned char* starS = nullptr; // where that star's run currently ends
    for (;;) {
        Char pc = CharAt(p);
        Char sc = CharAt(s);
        // Recording starS at s lets the star try the empty run first. A later star replaces the
        // earlier backtrack point.
        if (pc.n == 1 && pc.b[0] == '*') {
            p += 1;
            starP = p;
            starS = s;
            continue;
        }
        // Only a joint end is success. If the pattern ends while name characters remain, the code
        // falls through to the mismatch path, where the star may absorb more.
        if (sc.n == 0 && pc.n == 0) return true;
        // '?' needs a character to be present, so "a?" does not match "a".
        if (sc.n != 0 && pc.n != 0 && ((pc.n == 1 && pc.b[0] == '?') || SameChar(pc, sc))) {
            p += pc.n;
            s += sc.n;
            continue;
        }
        // Mismatch: let the last star take one more character of the name, or fail.
        if (!starP) return false;
        Char taken = CharAt(starS);
        // The star already holds the whole rest of the name, so no retry is left.
        if (taken.n == 0) return false;
        starS += taken.n;
        p = starP;
        s = starS;
    }
}

// Returns false to skip an entry in three cases: its name cannot be converted to Shift-JIS, it
// does not fit in name with its terminator, or statx fails. The name is read as UTF-8 from the
// file system.
static bool FillEntry(const std::string& dir, const char* systemName, FindData* data) {
    std::string libraryName = systemName;
    // Pure ASCII bytes are the same in both code pages, so only other names go through the
    // conversion.
    bool ascii = std::all_of(libraryName.begin(), libraryName.end(),
                             [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) {
        libraryName.clear();
        if (ConvertCodePage(kCodePageUtf8, kCodePageShiftJis, systemName, std::strlen(systemName), &libraryName) != 0)
            return false;
    }
    // One byte must stay free for the terminator, so 259 bytes is the longest name kept.
    if (libraryName.size() >= sizeof(data->name)) return false;
    std::memset(data, 0, sizeof(*data));
    std::memcpy(data->name, libraryName.c_str(), libraryName.size() + 1);

    // statx gets the file system's own name, not the converted one. An empty dir means the current
    // directory, as in opendir.
    std::string full = (dir.empty() ? std::string(".") : dir) + "/" + systemName;
    struct statx sx;
    // Flags 0 follows symbolic links, so a link reports its target.
    if (statx(AT_FDCWD, full.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
    bool isDir = S_ISDIR(sx.stx_mode);
    data->attributes = isDir ? kFileAttributeDirectory : 0;
    // Read-only comes only from the owner's write bit.
    if (!(sx.stx_mode & S_IWUSR)) data->attributes |= kFileAttributeReadOnly;
    // A writable regular file gets 0x80 here; a read-only directory gets 0x10 | 0x01 = 0x11.
    if (data->attributes == 0) data->attributes = kFileAttributeNormal;
    data->size = isDir ? 0 : sx.stx_size;
    data->lastWriteTime = sx.stx_mtime.tv_sec;
    // stx_mask tells whether the file system filled in the birth time.
    data->creationTime = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec;
    return true;
}

// Reads and filters the whole directory at once, so FindNext never sees later changes to it.
FindHandle* FindFirst(const char* pattern, FindData* data) {
    if (!pattern || !data) return nullptr;
    // Split after the last separator; a 0x5C trail byte is not one.
    size_t split = 0;
    size_t len = std::strlen(pattern);
    // Trace "data\*.txt": the separator at index 4 sets split to 5, giving dirPart "data\" and
    // namePattern "*.txt". The ++i skips the trail byte of a pair, so a trail byte of 0x5C never
    // splits.
    for (size_t i = 0; i < len; ++i) {
        unsigned char c = static_cast<unsigned char>(pattern[i]);
        if (IsShiftJisLeadByte(c) && i + 1 < len) {
            ++i;
            continue;
        }
        if (c == '/' || c == '\\') split = i + 1;
    }
    std::string dirPart(pattern, split);
    const char* namePattern = pattern + split;
    // An empty pattern, or one ending in a separator, names no file.
    if (*namePattern == 0) return nullptr;
    std::string dir;
    if (!dirPart.empty() && ResolvePath(dirPart.c_str(), &dir) != 0) return nullptr;

    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return nullptr;
    auto* handle = new FindHandle;
    // "." and ".." are read too and are kept whenever the pattern matches them, for example "*".
    while (dirent* e = readdir(d)) {
        FindData entry;
        if (FillEntry(dir, e->d_name, &entry) && WildcardMatch(namePattern, entry.name))
            handle->entries.push_back(entry);
    }
    closedir(d);
    // The directory's own order differs between file systems; give every machine the same one.
    std::sort(handle->entries.begin(), handle->entries.end(),
              [](const FindData& a, const FindData& b) { return std::strcmp(a.name, b.name) < 0; });
    // No handle is returned for an empty result, so callers only ever hold a handle with a first
    // entry.
    if (handle->entries.empty()) {
        delete handle;
        return nullptr;
    }
    *data = handle->entries[0];
    handle->next = 1;
    return handle;
}

int FindNext(FindHandle* handle, FindData* data) {
    // Once the entries are used up it keeps returning -1 and leaves *data untouched.
    if (!handle || !data || handle->next >= handle->entries.size()) return -1;
    *data = handle->entries[handle->next++];
    return 0;
}

// Deleting nullptr does nothing, so closing a failed search is harmless.
void FindClose(FindHandle* handle) { delete handle; }

} // namespace sys
