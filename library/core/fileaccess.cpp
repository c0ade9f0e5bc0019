// The file-access table and its entry functions, the file and memory stream records, memory
// streams, find over plain files, time conversion, temporary files and the linked list.
#include "library/core/fileaccess.h"

#include "library/core/archivefile.h"
#include "library/core/memory.h"
#include "library/core/threadedfile.h"
#include "platform/sys/clock.h"
#include "platform/sys/file.h"
#include "platform/sys/find.h"

#include <cstring>
#include <new>

namespace {

// Threaded plain-file functions fill the open-to-idle slots, then come the plain directory and
// find functions; aggregate initialisation fills slots by position, so this order must match
// FileAccessTable's slot order.
const FileAccessTable kPlainSet = {
    ThreadFileOpen,     ThreadFileClose,    ThreadFileTell,    ThreadFileSeek,
    ThreadFileRead,     ThreadFileEof,      ThreadFileIdleCheck, PlainSetCurrentDir,
    PlainGetCurrentDir, PlainFindFirst,     PlainFindNext,     PlainFindClose,
};

// Every slot here goes through the archive layer; SelectFileFunctions copies one of these two sets
// into g_table.
const FileAccessTable kArchiveSet = {
    OpenFileWithArchive,      CloseFileWithArchive,     TellFileWithArchive,  SeekFileWithArchive,
    ReadFileWithArchive,      EofFileWithArchive,       IdleCheckFileWithArchive, SetCurrentDirWithArchive,
    GetCurrentDirWithArchive, FindFirstWithArchive,     FindNextWithArchive,  FindCloseWithArchive,
};

// The archive-aware set until start-up selects again.
FileAccessTable g_table = kArchiveSet;
// Read only by SelectFileFunctions(null); changing it alone does not swap the installed table.
int g_useArchive = 1;

// Zero-initialised until InitStreamFunctions runs; a null read slot is how the getters tell that
// it has not run yet.
StreamFunctions g_fileStream;
StreamFunctions g_memoryStream;

// Memory-stream handles are the MemoryStream addresses that OpenMemoryStream returns.
MemoryStream* StreamOf(uintptr_t stream) { return reinterpret_cast<MemoryStream*>(stream); }

// Seconds between 1601-01-01 and 1970-01-01.
constexpr int64_t kFileTimeEpochSeconds = 11644473600;
// FILETIME counts 100-nanosecond units, so ten million per second.
constexpr int64_t kFileTimeUnitsPerSecond = 10000000;

void ToDateRecord(const sys::LocalTime& t, DateTimeRecord* out) {
    out->year = t.year;
    out->month = t.month;
    out->day = t.day;
    out->hour = t.hour;
    out->minute = t.minute;
    out->second = t.second;
}

// Copies a fixed 260 bytes of name and forces the last one to zero, so a longer name is cut; the
// 64-bit size is split, e.g. 5 GiB (0x140000000) gives sizeHigh 1 and sizeLow 0x40000000.
void FromSysFindData(const sys::FindData& in, FindData* out) {
    std::memset(out, 0, sizeof(*out));
    std::memcpy(out->name, in.name, sizeof(out->name));
    out->name[sizeof(out->name) - 1] = 0;
    out->directory = (in.attributes & sys::kFileAttributeDirectory) ? 1 : 0;
    out->sizeLow = static_cast<uint32_t>(in.size);
    out->sizeHigh = static_cast<uint32_t>(in.size >> 32);
    UnixTimeToDateRecord(in.creationTime, &out->creationTime);
    UnixTimeToDateRecord(in.lastWriteTime, &out->lastWriteTime);
}

} // namespace

const FileAccessTable& GetArchiveFileAccessSet() { return kArchiveSet; }
const FileAccessTable& GetPlainFileAccessSet() { return kPlainSet; }

// The table is copied by value, so later changes to *table are not seen; every entry function
// below reads g_table at call time, so a swap applies from the next call on.
int SelectFileFunctions(const FileAccessTable* table) {
    if (table) g_table = *table;
    else g_table = g_useArchive ? kArchiveSet : kPlainSet;
    return 0;
}

const FileAccessTable& GetFileAccessTable() { return g_table; }
void SetArchiveUseFlag(int flag) { g_useArchive = flag ? 1 : 0; }
int GetArchiveUseFlag() { return g_useArchive; }

FileHandle FileOpen(const char* path, int cacheFlag, int reserved, int asyncFlag) {
    return g_table.open(path, cacheFlag, reserved, asyncFlag);
}
int FileClose(FileHandle file) { return g_table.close(file); }
int64_t FileTell(FileHandle file) { return g_table.tell(file); }
int FileSeek(FileHandle file, int64_t offset, int origin) { return g_table.seek(file, offset, origin); }
int64_t FileRead(void* buffer, size_t elementSize, size_t count, FileHandle file) {
    return g_table.read(buffer, elementSize, count, file);
}
int FileEof(FileHandle file) { return g_table.eof(file); }
int FileIdleCheck(FileHandle file) { return g_table.idleCheck(file); }
int FileSetCurrentDir(const char* path) { return g_table.setCurrentDir(path); }
int FileGetCurrentDir(char* buffer, size_t size) { return g_table.getCurrentDir(buffer, size); }

void InitStreamFunctions() {
    g_fileStream = {FileTell, FileSeek, FileRead, FileEof, FileIdleCheck, FileClose};
    g_memoryStream = {MemoryStreamTell, MemoryStreamSeek, MemoryStreamRead,
                      MemoryStreamEof,  MemoryStreamIdleCheck, CloseMemoryStream};
}

// Fills both records on first use when start-up has not called InitStreamFunctions.
const StreamFunctions* GetFileStreamFunctions() {
    if (!g_fileStream.read) InitStreamFunctions();
    return &g_fileStream;
}

const StreamFunctions* GetMemoryStreamFunctions() {
    if (!g_memoryStream.read) InitStreamFunctions();
    return &g_memoryStream;
}

// The record is built in tracked, zeroed memory; the data block is only referenced and must
// outlive the stream.
uintptr_t OpenMemoryStream(const void* data, size_t size) {
    void* memory = SV_ALLOC_ZEROED(sizeof(MemoryStream));
    if (!memory) return 0;
    auto* s = new (memory) MemoryStream{static_cast<const uint8_t*>(data), size, 0, 0};
    return reinterpret_cast<uintptr_t>(s);
}

// MemoryStream holds only plain fields, so freeing its memory is the whole close.
int CloseMemoryStream(uintptr_t stream) {
    if (!stream) return -1;
    SV_FREE(StreamOf(stream));
    return 0;
}

int64_t MemoryStreamTell(uintptr_t stream) {
    return stream ? static_cast<int64_t>(StreamOf(stream)->position) : -1;
}

int MemoryStreamSeek(uintptr_t stream, int64_t offset, int origin) {
    MemoryStream* s = StreamOf(stream);
    if (!s) return -1;
    // Example: position 5, size 10, offset 20 from the current position gives base 5; 20 exceeds
    // 10 − 5, so the position becomes 10.
    s->position = static_cast<size_t>(
        ClampedSeekTarget(static_cast<int64_t>(s->position), static_cast<int64_t>(s->size), offset, origin));
    s->endFlag = 0;
    return 0;
}

int64_t MemoryStreamRead(void* buffer, size_t elementSize, size_t count, uintptr_t stream) {
    MemoryStream* s = StreamOf(stream);
    if (!s) return -1;
    // Only a read that starts at or past the end sets the end flag; a read that reaches the end
    // leaves it clear.
    if (s->position >= s->size) {
        s->endFlag = 1;
        return 0;
    }
    if (elementSize == 0 || count == 0) return 0;
    size_t remaining = s->size - s->position;
    // Dividing the remainder avoids overflow in elementSize * count. Example: size 10, position 0,
    // element 4, count 3 gives remaining 10 and count 2, copying 8 bytes.
    if (count > remaining / elementSize) count = remaining / elementSize;
    if (count != 0) {
        std::memcpy(buffer, s->data + s->position, elementSize * count);
        s->position += elementSize * count;
        s->endFlag = 0;
        return static_cast<int64_t>(count);
    }
    // Less than one element left: it is copied and counts as one.
    std::memcpy(buffer, s->data + s->position, remaining);
    // Example: at position 8 of 10 with element size 4, the last 2 bytes are copied, the position
    // moves to 10 and 1 is returned; the next read then sets the end flag.
    s->position = s->size;
    s->endFlag = 0;
    return 1;
}

// A null handle reads as at the end; a non-null memory stream is always reported ready.
int MemoryStreamEof(uintptr_t stream) { return stream ? static_cast<int>(StreamOf(stream)->endFlag) : 1; }
int MemoryStreamIdleCheck(uintptr_t stream) { return stream ? 1 : -1; }

int PlainSetCurrentDir(const char* path) { return path ? sys::SetCurrentDir(path) : -1; }
int PlainGetCurrentDir(char* buffer, size_t size) { return sys::GetCurrentDir(buffer, size); }

FindHandle PlainFindFirst(const char* pattern, FindData* out) {
    sys::FindData found;
    sys::FindHandle* h = sys::FindFirst(pattern, &found);
    if (!h) return kInvalidFindHandle;
    if (out) FromSysFindData(found, out);
    return reinterpret_cast<FindHandle>(h);
}

int PlainFindNext(FindHandle find, FindData* out) {
    // Both 0 and kInvalidFindHandle are refused with -1 before reaching sys::FindNext.
    if (find == kInvalidFindHandle || find == 0) return -1;
    sys::FindData found;
    if (sys::FindNext(reinterpret_cast<sys::FindHandle*>(find), &found) != 0) return -1;
    if (out) FromSysFindData(found, out);
    return 0;
}

int PlainFindClose(FindHandle find) {
    if (find == kInvalidFindHandle || find == 0) return -1;
    sys::FindClose(reinterpret_cast<sys::FindHandle*>(find));
    return 0;
}

uint64_t UnixTimeToFileTime(int64_t unixSeconds) {
    // Example: Unix time 0 gives 11644473600 × 10000000 = 116444736000000000.
    return static_cast<uint64_t>((unixSeconds + kFileTimeEpochSeconds) * kFileTimeUnitsPerSecond);
}

// Unsigned division drops the sub-second part: 116444736009999999 gives 11644473600 seconds, hence
// Unix time 0.
int64_t FileTimeToUnixTime(uint64_t fileTime) {
    return static_cast<int64_t>(fileTime / kFileTimeUnitsPerSecond) - kFileTimeEpochSeconds;
}

int UnixTimeToDateRecord(int64_t unixSeconds, DateTimeRecord* out) {
    sys::LocalTime t;
    // On failure the record is zeroed so callers never read stale fields.
    if (sys::UnixTimeToLocalTime(unixSeconds, &t) != 0) {
        std::memset(out, 0, sizeof(*out));
        return -1;
    }
    ToDateRecord(t, out);
    return 0;
}

int FileTimeToDateRecord(uint64_t fileTime, DateTimeRecord* out) {
    return UnixTimeToDateRecord(FileTimeToUnixTime(fileTime), out);
}

sys::File* WriteTempFile(char* nameOut, size_t nameSize) {
    // Without a name buffer, the name goes to a local 4096-byte buffer that is then discarded.
    if (nameOut) return sys::CreateTempFile(nameOut, nameSize);
    char unused[4096];
    return sys::CreateTempFile(unused, sizeof(unused));
}

// The head's previous and the tail's next stay null; Insert and Remove test these links, so
// inserting after the tail or removing the head needs no special case.
int InitLinkList(LinkListNode* head, LinkListNode* tail) {
    *head = {0xFFFFFFFFu, 0, nullptr, tail};
    *tail = {0xFFFFFFFFu, 0, head, nullptr};
    return 0;
}

int InsertLinkListNode(LinkListNode* after, LinkListNode* node, uint32_t id, uintptr_t data) {
    node->id = id;
    node->data = data;
    node->previous = after;
    node->next = after->next;
    // After the tail, after->next is null, and the new node becomes the last.
    if (after->next) after->next->previous = node;
    after->next = node;
    return 0;
}

// Nothing checks that the node is in a list; neighbours that are null (the ends) are skipped.
int RemoveLinkListNode(LinkListNode* node) {
    if (node->previous) node->previous->next = node->next;
    if (node->next) node->next->previous = node->previous;
    return 0;
}
