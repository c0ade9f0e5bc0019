// Archive-aware file access: which archive holds a path, the table of open archives with their
// reference counts, files and searches inside archives, and the plain-file fallback.
#include "library/core/archivefile.h"

#include "library/core/archive.h"
#include "library/core/log.h"
#include "library/core/memory.h"
#include "library/core/report.h"
#include "library/core/text.h"
#include "library/core/threadedfile.h"
#include "platform/sys/codepage.h"
#include "platform/sys/file.h"
#include "platform/sys/find.h"

#include <cstring>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace {

// Extensions of this length or longer are refused by SetArchiveExtensionUnlocked, which then falls
// back to the default.
constexpr size_t kExtensionLimit = 64;

// One open archive in g_archives. references counts the open files and searches that use it; a
// slot at 0 stays open and can be taken again by key until ReleaseUnusedArchives frees it.
struct ArchiveSlot {
    int references;
    ArchiveState state;
    std::string key; // the archive file's name as the system knows it
};

// Which asynchronous read is in flight on a file: the packed bytes of a whole member, or part of a
// stored member read straight into the caller's buffer.
enum PendingKind { kPendingNone = 0, kPendingPacked = 1, kPendingStored = 2 };

// A file inside an archive. data is non-null only for packed members, which are decoded whole at
// open; stored members are read from the archive file on each read, position being the offset
// within the member. pendingFilePosition is the archive-file offset the pending bytes came from,
// which unscrambling needs.
struct ArchiveFileObject {
    int archive;
    ArchiveEntry entry;
    uint8_t* data;   // decoded data of a packed member
    uint8_t* packed; // while a packed read is pending
    // Set on reaching the end or on failure, cleared by a successful read or a seek.
    uint32_t endFlag;
    uint64_t position;
    int async;
    int pending;
    int64_t pendingFilePosition;
    uint8_t* pendingBuffer;
    size_t pendingLength;
    int failed; // an asynchronous read went wrong: reads give nothing from now on
};

// The record behind a FileHandle; kind selects whether plain or object is live.
struct ArchiveFileRecord {
    int kind; // 1 inside an archive, 0 plain
    FileHandle plain;
    ArchiveFileObject object;
};

// A search inside one archive: directory is the archive directory being listed, index the next
// listing position as FindNextInArchive counts it, pattern upper-case.
struct ArchiveFindState {
    int archive;
    std::string pattern;
    uint32_t directory;
    uint32_t index;
};

// Handed to callers as the FindHandle itself (its address); kind 1 uses state, 0 uses plain.
struct FindRecord {
    int kind;
    FindHandle plain;
    ArchiveFindState state;
};

// Indexed by slot number; g_archiveCount counts the non-null slots.
ArchiveSlot* g_archives[kArchiveLimit];
int g_archiveCount = 0;
// Indexed by the low 28 bits of a handle; g_fileCount counts the non-null records.
ArchiveFileRecord* g_files[kArchiveFileLimit];
int g_fileCount = 0;
std::string g_extension;
// False when no key string was set, so archives open with the default key.
bool g_keyFlag = false;
std::string g_keyString;
// The last resolution: the upper-case folder prefix (components joined by '\') and its archive.
std::string g_cachedPrefix;
size_t g_cachedComponents = 0;
int g_cachedIndex = -1;
// Archive candidates that exist but did not open; each is logged once.
std::set<std::string>* g_refused = nullptr;

// A path as components: separators '/' and '\' (not a Shift-JIS trail byte), "." and empty ones
// dropped, ".." removing the one before it (kept at the start of a relative path).
std::vector<std::string> SplitPath(const char* path, bool* absolute) {
    std::vector<std::string> parts;
    *absolute = *path == '/' || *path == '\\';
    std::string current;
    // Example: relative "a/../../b" gives ["..", "b"]; absolute "/x/.." gives no components, since
    // ".." cannot climb above the root.
    auto flush = [&] {
        if (current.empty() || current == ".") {
        } else if (current == "..") {
            if (!parts.empty() && parts.back() != "..") parts.pop_back();
            else if (!*absolute) parts.push_back(current);
        } else {
            parts.push_back(current);
        }
        current.clear();
    };
    for (const char* p = path; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        // A lead byte and its trail are kept as a pair, so a trail byte equal to '\' is not taken
        // for a separator.
        if (IsSjisLeadByte(c) && p[1] != 0) {
            current.push_back(p[0]);
            current.push_back(p[1]);
            ++p;
        } else if (c == '/' || c == '\\') {
            flush();
        } else {
            current.push_back(static_cast<char>(c));
        }
    }
    // The last component has no separator after it.
    flush();
    return parts;
}

// Components [from, to) joined; an empty range gives "".
std::string Join(const std::vector<std::string>& parts, size_t from, size_t to, char separator) {
    std::string out;
    for (size_t i = from; i < to; ++i) {
        if (i > from) out.push_back(separator);
        out += parts[i];
    }
    return out;
}

std::string Upper(std::string s) {
    // Upper-cases in place, Shift-JIS aware; every case-insensitive comparison of folder names
    // here goes through it.
    ToUpperSjis(s.data());
    return s;
}

const char* Extension() { return g_extension.empty() ? "RDA" : g_extension.c_str(); }

ArchiveFileRecord* RecordOf(FileHandle file) {
    // A handle is the table index with the top four bits equal to kArchiveFileHandleBits, e.g.
    // 0xF0000005 is record 5; other handles and out-of-range indexes give null.
    if ((file & ~static_cast<FileHandle>(0x0FFFFFFF)) != kArchiveFileHandleBits) return nullptr;
    FileHandle index = file & 0x0FFFFFFF;
    if (index >= static_cast<FileHandle>(kArchiveFileLimit)) return nullptr;
    return g_files[index];
}

void LogRefusedOnce(const std::string& candidate, const std::string& why) {
    if (!g_refused) g_refused = new std::set<std::string>;
    // The log line is written once per candidate, SayUnreadableFile on every refusal.
    if (g_refused->insert(candidate).second)
        LogPrintf("%s%s", SJ("アーカイブとして読めないファイルです: "), candidate.c_str());
    SayUnreadableFile(candidate.c_str(), why);
}

// Returns the slot holding key with one more reference, opening the archive at libraryPath only
// when no slot holds key; -1 when the table stays full or the archive will not open.
int OpenArchiveCached(int hint, const std::string& key, const std::string& libraryPath) {
    // The hint is tried first so a cache hit skips the scan.
    if (hint >= 0 && hint < kArchiveLimit && g_archives[hint] && g_archives[hint]->key == key) {
        ++g_archives[hint]->references;
        return hint;
    }
    for (int i = 0; i < kArchiveLimit; ++i) {
        if (g_archives[i] && g_archives[i]->key == key) {
            ++g_archives[i]->references;
            return i;
        }
    }
    // A full table first drops the archives nobody references, then gives up if that freed none.
    if (g_archiveCount >= kArchiveLimit) ReleaseUnusedArchives();
    if (g_archiveCount >= kArchiveLimit) return -1;
    ArchiveState state;
    std::string why;
    if (OpenArchiveStreamed(&state, libraryPath.c_str(), g_keyFlag ? g_keyString.c_str() : nullptr, &why) != 0) {
        LogRefusedOnce(libraryPath, why);
        return -1;
    }
    // A free slot exists because g_archiveCount is below kArchiveLimit.
    int index = 0;
    while (g_archives[index]) ++index;
    void* memory = SV_ALLOC(sizeof(ArchiveSlot));
    if (!memory) {
        CloseArchive(&state);
        return -1;
    }
    // Built with placement new in library memory; FreeSlot runs the destructor before freeing it.
    // A new slot starts with the caller's reference.
    g_archives[index] = new (memory) ArchiveSlot{1, state, key};
    ++g_archiveCount;
    return index;
}

// Only drops a reference; the archive stays open and cached until ReleaseUnusedArchives or a full
// table closes it. Bad indexes and zero counts are ignored.
void ReleaseArchive(int index) {
    if (index >= 0 && index < kArchiveLimit && g_archives[index] && g_archives[index]->references > 0)
        --g_archives[index]->references;
}

// Called only for slots no file or search references: from ReleaseUnusedArchives, and in
// TerminateArchiveFileAccess after every file is closed.
void FreeSlot(int index) {
    ArchiveSlot* slot = g_archives[index];
    CloseArchive(&slot->state);
    slot->~ArchiveSlot();
    SV_FREE(slot);
    g_archives[index] = nullptr;
    --g_archiveCount;
}

// True when the folder named by the first n components of a path is the working directory or one
// of the folders above it. Only a path that is absolute or climbs out with ".." can name one.
bool IsWorkingDirOrAbove(const std::vector<std::string>& parts, size_t n, bool absolute) {
    // A relative path not starting with ".." only names folders below the working directory.
    if (!absolute && parts[0] != "..") return false;
    char buffer[4096];
    if (sys::GetCurrentDir(buffer, sizeof(buffer)) != 0) return false;
    bool ignored;
    // Example: with the working directory /home/u/game, "../game/x" at n = 2 builds home, u, game,
    // equal to the working directory, so "../game.RDA" is not tried.
    std::vector<std::string> cwd = SplitPath(buffer, &ignored);
    std::vector<std::string> folder;
    // Relative parts are applied on top of the working directory to get an absolute folder.
    if (!absolute) folder = cwd;
    for (size_t i = 0; i < n; ++i) {
        if (parts[i] != "..") folder.push_back(parts[i]);
        else if (!folder.empty()) folder.pop_back();
    }
    // Equal or above means folder is a leading part of the working directory, compared without
    // regard to case.
    if (folder.size() > cwd.size()) return false;
    for (size_t i = 0; i < folder.size(); ++i)
        if (Upper(folder[i]) != Upper(cwd[i])) return false;
    return true;
}

// Finds the archive that holds path: the shallowest leading folder F for which "F.<extension>"
// opens as an archive. The folders are the path's own, relative to the working directory, and never
// the working directory itself or a folder above it; each is looked up in its own letter case
// first and without regard to case when that fails.
// The archive's index (one reference taken) and the path inside it ('\'-separated), or -1.
int ResolveArchivePath(const char* path, std::string* inner) {
    bool absolute;
    std::vector<std::string> parts = SplitPath(path, &absolute);
    // A single component is a bare file name with no folder that could stand for an archive.
    if (parts.size() < 2) return -1;
    std::string root = absolute ? "/" : "";

    // The cache applies only when its prefix leaves at least one component for the path inside the
    // archive and its slot is still open.
    if (g_cachedIndex >= 0 && g_cachedComponents < parts.size() && g_archives[g_cachedIndex]) {
        std::string prefix = root + Upper(Join(parts, 0, g_cachedComponents, '\\'));
        if (prefix == g_cachedPrefix) {
            // Takes a new reference on the cached slot; the empty library path is never used
            // because the hint matches.
            int index = OpenArchiveCached(g_cachedIndex, g_archives[g_cachedIndex]->key, "");
            if (index < 0) return -1;
            *inner = Join(parts, g_cachedComponents, parts.size(), '\\');
            return index;
        }
    }
    // n stops before the last component, so a file's own name is never tried as an archive.
    // Example: "Data/img/a.png" tries "Data.RDA", then "Data/img.RDA" with the default extension.
    for (size_t n = 1; n < parts.size(); ++n) {
        if (parts[n - 1] == "..") continue; // a folder above the start is never an archive
        if (IsWorkingDirOrAbove(parts, n, absolute)) continue;
        std::string candidate = root + Join(parts, 0, n, '/') + "." + Extension();
        // Only regular files are candidates; a folder with the archive's name is passed over.
        if (sys::GetPathKind(candidate.c_str()) != sys::kPathFile) continue;
        std::string key;
        // Slots are keyed by the resolved name, so different spellings of one archive share a
        // slot.
        if (sys::ResolvePath(candidate.c_str(), &key) != 0) continue;
        int index = OpenArchiveCached(-1, key, candidate);
        if (index < 0) continue;
        // Stored upper-case with the root, so a later path in the same folder in any letter case
        // hits the cache.
        g_cachedPrefix = root + Upper(Join(parts, 0, n, '\\'));
        g_cachedComponents = n;
        g_cachedIndex = index;
        *inner = Join(parts, n, parts.size(), '\\');
        return index;
    }
    return -1;
}

ArchiveState* StateOf(const ArchiveFileObject& o) { return &g_archives[o.archive]->state; }

// Completes an asynchronous operation once the archive file has finished it: 1 when nothing is
// pending (any more), 0 while the archive file is busy.
int CheckArchiveFileReady(ArchiveFileObject* o) {
    // Synchronous files and files with nothing pending are ready at once.
    if (!o->async || o->pending == kPendingNone) return 1;
    ArchiveState* a = StateOf(*o);
    if (ThreadFileIdleCheck(a->file) == 0) return 0;
    // A short read counts as a failure.
    bool complete = ThreadFileLastReadBytes(a->file) == static_cast<int64_t>(o->pendingLength);
    if (o->pending == kPendingPacked) {
        if (complete) {
            // Unscrambling uses the archive-file offset the bytes came from; the packed bytes then
            // decode into the buffer allocated at open and must come out at exactly the member
            // size.
            ApplyArchiveKey(o->pendingLength, o->packed, static_cast<uint64_t>(o->pendingFilePosition), a->key);
            complete = DecodeArchiveData(o->packed, o->pendingLength, o->data, o->entry.size) == o->entry.size;
        }
        // The packed bytes are freed whether or not decoding worked.
        SV_FREE(o->packed);
        o->packed = nullptr;
    } else if (complete) {
        // Stored bytes are unscrambled in the caller's buffer, which therefore has to stay valid
        // until this runs.
        ApplyArchiveKey(o->pendingLength, o->pendingBuffer, static_cast<uint64_t>(o->pendingFilePosition), a->key);
    } else {
        std::memset(o->pendingBuffer, 0, o->pendingLength); // never stale bytes
    }
    if (!complete) {
        // failed makes every later read return 0 and keeps endFlag set across seeks.
        o->failed = 1;
        o->endFlag = 1;
        LogWrite(SJ("アーカイブ内のファイルの読み込みに失敗しました\n"));
    }
    o->pending = kPendingNone;
    return 1;
}

// Blocks until the pending read, if any, has been taken in.
void WaitArchiveFileReady(ArchiveFileObject* o) {
    while (CheckArchiveFileReady(o) == 0) ThreadFileWaitIdle(StateOf(*o)->file);
}

// Before anything else uses an archive's file, the pending operations on it must be taken in.
void SettleArchive(int archive) {
    // The archive's file has one position and one read in flight, so every file of the archive is
    // waited for, not only the caller's.
    for (ArchiveFileRecord* r : g_files)
        if (r && r->kind == 1 && r->object.archive == archive) WaitArchiveFileReady(&r->object);
}

// Fills o for member inner: stored members need nothing more, packed ones are decoded whole now
// (synchronous) or started as one read of the packed bytes (asynchronous). Returns 0, or -1 with
// no buffer left allocated.
int OpenFileInArchive(ArchiveFileObject* o, int archive, const std::string& inner, int async) {
    ArchiveState* a = &g_archives[archive]->state;
    // Zeroing leaves data null, position 0 and nothing pending.
    std::memset(o, 0, sizeof(*o));
    o->archive = archive;
    o->async = async ? 1 : 0;
    if (FindArchiveFileEntry(inner.c_str(), a, &o->entry) != 0) return -1;
    int64_t at = ArchiveMemberDataAddress(a, o->entry);
    if (at < 0) return -1;
    if (!IsArchiveEntryPacked(a, o->entry)) return 0;

    SettleArchive(archive);
    // At least one byte, so even an empty packed member has non-null data and reads take the
    // in-memory path.
    o->data = static_cast<uint8_t*>(SV_ALLOC(o->entry.size ? o->entry.size : 1));
    if (!o->data) return -1;
    if (!o->async) {
        if (ReadArchiveMemberData(a, o->entry, o->data) == 0) return 0;
        SV_FREE(o->data);
        o->data = nullptr;
        return -1;
    }
    // The read runs on the threaded file; CheckArchiveFileReady decodes once the file is idle.
    o->packed = static_cast<uint8_t*>(SV_ALLOC(o->entry.packedSize));
    if (!o->packed || ThreadFileSeek(a->file, at, kFileSeekSet) != 0 ||
        ThreadFileRead(o->packed, o->entry.packedSize, 1, a->file) != 1) {
        if (o->packed) SV_FREE(o->packed);
        SV_FREE(o->data);
        o->packed = o->data = nullptr;
        return -1;
    }
    o->pending = kPendingPacked;
    o->pendingFilePosition = at;
    o->pendingLength = o->entry.packedSize;
    return 0;
}

void CloseFileInArchive(ArchiveFileObject* o) {
    // Waits first so no read is still writing into the buffers freed next.
    WaitArchiveFileReady(o);
    if (o->data) SV_FREE(o->data);
    if (o->packed) SV_FREE(o->packed);
    std::memset(o, 0, sizeof(*o));
}

// Returns the bytes read; 0 at the end, on failure or once failed is set.
int64_t ReadFileInArchive(ArchiveFileObject* o, void* buffer, uint64_t bytes) {
    WaitArchiveFileReady(o);
    if (o->endFlag || o->failed) return 0;
    if (o->position >= o->entry.size) {
        o->endFlag = 1;
        return 0;
    }
    uint64_t left = o->entry.size - o->position;
    // Example: a 100-byte member at position 90 asked for 50 bytes gives 10.
    size_t n = static_cast<size_t>(bytes < left ? bytes : left);
    if (n == 0) return 0;
    if (o->data) {
        std::memcpy(buffer, o->data + o->position, n);
    } else {
        ArchiveState* a = StateOf(*o);
        // Other files of the archive may have moved its file position or have a read in flight.
        SettleArchive(o->archive);
        int64_t at = ArchiveMemberDataAddress(a, o->entry) + static_cast<int64_t>(o->position);
        // The seek is skipped when the file already stands at the wanted offset, as for
        // back-to-back reads of one member.
        if (ThreadFileTell(a->file) != at && ThreadFileSeek(a->file, at, kFileSeekSet) != 0) return 0;
        // The read is issued and the position advanced now; the bytes are unscrambled, or zeroed
        // after a short read, when the read completes.
        if (o->async) {
            if (ThreadFileRead(buffer, n, 1, a->file) != 1) return 0;
            o->pending = kPendingStored;
            o->pendingFilePosition = at;
            o->pendingBuffer = static_cast<uint8_t*>(buffer);
            o->pendingLength = n;
        } else if (ReadArchiveKeyed(at, buffer, n, a->key, a->file) != 0) {
            LogWrite(SJ("アーカイブ内のファイルの読み込みに失敗しました\n"));
            return 0;
        }
    }
    o->position += n;
    o->endFlag = 0;
    return static_cast<int64_t>(n);
}

// Closes nothing; callers close the file before freeing its record.
void FreeFileRecord(FileHandle index) {
    ArchiveFileRecord* r = g_files[index];
    SV_FREE(r);
    g_files[index] = nullptr;
    --g_fileCount;
}

void ReportEntry(const ArchiveState* a, const ArchiveEntry& e, FindData* out) {
    std::memset(out, 0, sizeof(*out));
    // Names longer than the field are cut and stay null-terminated after the memset. Only the low
    // size word is filled.
    std::strncpy(out->name, GetArchiveStoredName(a, e), sizeof(out->name) - 1);
    out->directory = (e.attributes & kArchiveAttributeDirectory) ? 1 : 0;
    out->sizeLow = e.size;
    FileTimeToDateRecord(e.creationTime, &out->creationTime);
    FileTimeToDateRecord(e.lastWriteTime, &out->lastWriteTime);
}

// The next position of the listing ("." , ".." below the root, then the entries) whose name
// matches the pattern; -1 when none is left.
int FindNextInArchive(ArchiveFindState* s, FindData* out) {
    const ArchiveState* a = &g_archives[s->archive]->state;
    ArchiveDirectory dir;
    GetArchiveDirectory(a, s->directory, &dir);
    // The root has no parent and lists only "."; other directories list "." and "..". Example: a
    // subdirectory with three entries has positions 0 to 4, position 3 being entry 1.
    const uint32_t dots = dir.parent == kArchiveNoParent ? 1 : 2;
    for (; s->index < dots + dir.entryCount; ++s->index) {
        if (s->index < dots) {
            const char* name = s->index == 0 ? "." : "..";
            if (!sys::WildcardMatch(s->pattern.c_str(), name)) continue;
            // out may be null, which only advances the search.
            if (out) {
                std::memset(out, 0, sizeof(*out));
                std::strcpy(out->name, name);
                out->directory = 1;
            }
            ++s->index;
            return 0;
        }
        ArchiveEntry e;
        GetArchiveDirectoryEntry(a, dir, s->index - dots, &e);
        // The pattern is upper-case and is matched against the folded name, so matching ignores
        // letter case.
        if (!sys::WildcardMatch(s->pattern.c_str(), GetArchiveFoldedName(a, e))) continue;
        if (out) ReportEntry(a, e, out);
        ++s->index;
        return 0;
    }
    return -1;
}

// Splits inner at its last '\' or ':' outside a Shift-JIS pair: "img\*.PNG" gives directory "IMG"
// and pattern "*.PNG"; with no separator, all of inner is the pattern in the current directory.
// Returns 0 with the first match in out, -1 on a bad directory or no match.
int FindFirstInArchive(ArchiveFindState* s, int archive, const std::string& inner, FindData* out) {
    ArchiveState* a = &g_archives[archive]->state;
    size_t split = std::string::npos;
    for (size_t i = 0; i < inner.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(inner[i]);
        if (IsSjisLeadByte(c) && i + 1 < inner.size()) ++i;
        else if (c == '\\' || c == ':') split = i;
    }
    std::string dirPart = split == std::string::npos ? "" : Upper(inner.substr(0, split));
    s->archive = archive;
    s->pattern = Upper(split == std::string::npos ? inner : inner.substr(split + 1));
    s->index = 0;
    // The archive's current directory is shared; it is changed only to learn the directory number
    // and put back afterwards.
    const uint32_t previous = a->currentDir;
    if (!dirPart.empty() && ChangeArchiveDir(a, dirPart.c_str(), 1, nullptr) != 0) return -1;
    s->directory = a->currentDir;
    a->currentDir = previous;
    return FindNextInArchive(s, out);
}

} // namespace

int SetArchiveExtensionUnlocked(const char* extension) {
    if (extension && *extension && std::strlen(extension) < kExtensionLimit) g_extension = extension;
    else g_extension.clear();
    // The candidate archive names change, so the cached resolution is dropped.
    g_cachedIndex = -1;
    return 0;
}

int SetArchiveKeyStringUnlocked(const char* keyString) {
    // Archives already open keep their key and are reused by name; only archives opened later use
    // the new one.
    g_keyFlag = keyString != nullptr;
    g_keyString = keyString ? std::string(keyString).substr(0, kArchiveKeySize) : std::string();
    return 0;
}

void InitArchiveFileAccess() {
    // Closing first lets start-up run again after use without leaking files or archives.
    TerminateArchiveFileAccess();
    g_extension.clear();
    g_keyFlag = false;
    g_keyString.clear();
    g_cachedIndex = -1;
    g_cachedComponents = 0;
    g_cachedPrefix.clear();
}

void TerminateArchiveFileAccess() {
    // Files are closed before archives because closing a file waits on its archive's file and
    // releases its slot.
    for (FileHandle i = 0; i < static_cast<FileHandle>(kArchiveFileLimit); ++i)
        if (g_files[i]) CloseFileWithArchive(i | kArchiveFileHandleBits);
    for (int i = 0; i < kArchiveLimit; ++i)
        if (g_archives[i]) FreeSlot(i);
    g_cachedIndex = -1;
    delete g_refused;
    g_refused = nullptr;
}

void ReleaseUnusedArchives() {
    for (int i = 0; i < kArchiveLimit; ++i) {
        if (g_archives[i] && g_archives[i]->references < 1) {
            // The cache must not name a freed slot that a new archive could take.
            if (g_cachedIndex == i) g_cachedIndex = -1;
            FreeSlot(i);
        }
    }
}

// Returns 0 on failure, otherwise the table index with kArchiveFileHandleBits set: record 3
// becomes 0xF0000003, so even record 0 has a nonzero handle.
FileHandle OpenFileWithArchive(const char* path, int cacheFlag, int, int asyncFlag) {
    if (!path) return 0;
    if (g_fileCount >= kArchiveFileLimit) {
        LogWrite(SJ("同時に開けるファイルの数が限界を超えました\n"));
        return 0;
    }
    FileHandle index = 0;
    while (g_files[index]) ++index;
    void* memory = SV_ALLOC_ZEROED(sizeof(ArchiveFileRecord));
    if (!memory) {
        LogWrite(SJ("ファイルの情報を格納するメモリの確保に失敗しました\n"));
        return 0;
    }
    auto* r = new (memory) ArchiveFileRecord{};
    std::string inner;
    int archive = ResolveArchivePath(path, &inner);
    bool opened;
    if (archive < 0) {
        r->kind = 0;
        r->plain = ThreadFileOpen(path, cacheFlag, 1, asyncFlag);
        opened = r->plain != 0;
    } else {
        r->kind = 1;
        // A path the archive covers is never looked for as a plain file.
        opened = OpenFileInArchive(&r->object, archive, inner, asyncFlag) == 0;
        // Drops the reference ResolveArchivePath took.
        if (!opened) ReleaseArchive(archive);
    }
    if (!opened) {
        SV_FREE(r);
        return 0;
    }
    g_files[index] = r;
    ++g_fileCount;
    return index | kArchiveFileHandleBits;
}

int CloseFileWithArchive(FileHandle file) {
    ArchiveFileRecord* r = RecordOf(file);
    if (!r) return -1;
    if (r->kind == 0) {
        ThreadFileClose(r->plain);
    } else {
        int archive = r->object.archive;
        // The member is closed while its archive is still referenced.
        CloseFileInArchive(&r->object);
        ReleaseArchive(archive);
    }
    // The low 28 bits are the table index.
    FreeFileRecord(file & 0x0FFFFFFF);
    return 0;
}

int64_t TellFileWithArchive(FileHandle file) {
    ArchiveFileRecord* r = RecordOf(file);
    if (!r) return -1;
    if (r->kind == 0) return ThreadFileTell(r->plain);
    // The position already counts a pending read; waiting first takes that read in.
    WaitArchiveFileReady(&r->object);
    return static_cast<int64_t>(r->object.position);
}

int SeekFileWithArchive(FileHandle file, int64_t offset, int origin) {
    ArchiveFileRecord* r = RecordOf(file);
    if (!r) return -1;
    if (r->kind == 0) return ThreadFileSeek(r->plain, offset, origin);
    ArchiveFileObject* o = &r->object;
    WaitArchiveFileReady(o);
    o->position = static_cast<uint64_t>(
        ClampedSeekTarget(static_cast<int64_t>(o->position), o->entry.size, offset, origin));
    // A seek clears the end mark, except once a read has failed.
    o->endFlag = o->failed ? 1 : 0;
    return 0;
}

int64_t ReadFileWithArchive(void* buffer, size_t elementSize, size_t count, FileHandle file) {
    ArchiveFileRecord* r = RecordOf(file);
    if (!r) return -1;
    if (r->kind == 0) return ThreadFileRead(buffer, elementSize, count, r->plain);
    if (elementSize == 0 || count == 0 || !buffer) return 0;
    // The byte count saturates instead of overflowing.
    uint64_t bytes = count > UINT64_MAX / elementSize ? UINT64_MAX : static_cast<uint64_t>(elementSize) * count;
    int64_t n = ReadFileInArchive(&r->object, buffer, bytes);
    // Whole elements only: 10 bytes read with elementSize 4 return 2, though the position has
    // moved by all 10.
    return n / static_cast<int64_t>(elementSize);
}

int EofFileWithArchive(FileHandle file) {
    ArchiveFileRecord* r = RecordOf(file);
    if (!r) return -1;
    if (r->kind == 0) return ThreadFileEof(r->plain);
    WaitArchiveFileReady(&r->object);
    // -1 at the end, 0 otherwise.
    return r->object.endFlag ? -1 : 0;
}

int IdleCheckFileWithArchive(FileHandle file) {
    ArchiveFileRecord* r = RecordOf(file);
    if (!r) return -1;
    if (r->kind == 0) return ThreadFileIdleCheck(r->plain);
    // 1 ready, 0 busy; a completed read is taken in here.
    return CheckArchiveFileReady(&r->object);
}

int SetCurrentDirWithArchive(const char* path) {
    g_cachedIndex = -1; // relative paths now mean other folders
    return path && sys::SetCurrentDir(path) == 0 ? 0 : -1;
}

int GetCurrentDirWithArchive(char* buffer, size_t size) { return sys::GetCurrentDir(buffer, size); }

FindHandle FindFirstWithArchive(const char* pattern, FindData* out) {
    if (!pattern) return kInvalidFindHandle;
    void* memory = SV_ALLOC_ZEROED(sizeof(FindRecord));
    if (!memory) return kInvalidFindHandle;
    auto* f = new (memory) FindRecord{};
    std::string inner;
    // A pattern whose folder has an archive is listed from the archive only.
    int archive = ResolveArchivePath(pattern, &inner);
    bool found;
    if (archive >= 0) {
        f->kind = 1;
        found = FindFirstInArchive(&f->state, archive, inner, out) == 0;
        if (!found) ReleaseArchive(archive);
    } else {
        f->kind = 0;
        f->plain = PlainFindFirst(pattern, out);
        found = f->plain != kInvalidFindHandle;
    }
    if (!found) {
        f->~FindRecord();
        SV_FREE(f);
        return kInvalidFindHandle;
    }
    return reinterpret_cast<FindHandle>(f);
}

int FindNextWithArchive(FindHandle find, FindData* out) {
    // Both the invalid value and 0 are refused.
    if (find == kInvalidFindHandle || find == 0) return -1;
    auto* f = reinterpret_cast<FindRecord*>(find);
    return f->kind == 1 ? FindNextInArchive(&f->state, out) : PlainFindNext(f->plain, out);
}

int FindCloseWithArchive(FindHandle find) {
    if (find == kInvalidFindHandle || find == 0) return -1;
    auto* f = reinterpret_cast<FindRecord*>(find);
    // Releases the reference the search took in FindFirstWithArchive.
    if (f->kind == 1) ReleaseArchive(f->state.archive);
    else PlainFindClose(f->plain);
    f->~FindRecord();
    SV_FREE(f);
    return 0;
}

int GetOpenArchiveCount() { return g_archiveCount; }
int GetOpenArchiveFileCount() { return g_fileCount; }

int GetArchiveReferenceCount(const char* archivePath) {
    std::string key;
    // Resolved the same way archive keys are, so it finds the slot the path's files would use.
    if (!archivePath || sys::ResolvePath(archivePath, &key) != 0) return -1;
    for (ArchiveSlot* slot : g_archives)
        if (slot && slot->key == key) return slot->references;
    return -1;
}
