// The file-access table: slot routing, memory streams, the same bytes through every kind of stream,
// time conversion, temporary files and the linked list.
#include "library/core/fileaccess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "archive_fixture.h"
#include "library/core/archivefile.h"
#include "library/core/threadedfile.h"
#include "platform/sys/file.h"

namespace {

// The steps run in order on one stream over the 10 digits; size 10 leaves out the terminating nul.
// In these steps, origin 0 counts from the start, 1 from the current position and 2 from the end.
// The first 4x3 read from 0 returns 2 elements and stops at 8. The next read returns 1 for the
// partial "89" and reaches 10. The last step's size times count overflows, yet it copies the 8
// bytes from 2 to 10 and counts them as one element.
TEST(MemoryStream, ReadSeekAndEndFlag) {
    const char data[] = "0123456789";
    uintptr_t s = OpenMemoryStream(data, 10);
    ASSERT_NE(s, 0u);
    char buf[16];
    struct Step {
        const char* what;
        int op; // 0 read(size, count), 1 seek(offset, origin)
        int64_t a, b;
        int64_t result;
        int64_t position;
        int eof;
        const char* bytes; // read bytes, when a read copies
    } steps[] = {
        {"read 4x3: two whole elements", 0, 4, 3, 2, 8, 0, "01234567"},
        {"read 4x3: the partial element counts as one", 0, 4, 3, 1, 10, 0, "89"},
        {"read at the end sets the flag", 0, 4, 3, 0, 10, 1, nullptr},
        {"seek 0 clears it", 1, 0, 0, 0, 0, 0, nullptr},
        {"seek before the start: 0", 1, -5, 0, 0, 0, 0, nullptr},
        {"seek past the end: the size", 1, 100, 2, 0, 10, 0, nullptr},
        {"seek from the current position", 1, -3, 1, 0, 7, 0, nullptr},
        {"byte reads", 0, 1, 5, 3, 10, 0, "789"},
        {"huge count does not overflow", 1, 2, 0, 0, 2, 0, nullptr},
        {"huge count", 0, 1 << 20, (int64_t(1) << 62), 1, 10, 0, "23456789"},
    };
    for (const Step& st : steps) {
        int64_t r;
        // Clearing buf lets STREQ find a nul just after the copied bytes. Sixteen bytes leave room
        // for the longest copy of 8 plus that nul.
        std::memset(buf, 0, sizeof(buf));
        if (st.op == 0) r = MemoryStreamRead(buf, static_cast<size_t>(st.a), static_cast<size_t>(st.b), s);
        else r = MemoryStreamSeek(s, st.a, static_cast<int>(st.b));
        EXPECT_EQ(r, st.result) << st.what;
        EXPECT_EQ(MemoryStreamTell(s), st.position) << st.what;
        EXPECT_EQ(MemoryStreamEof(s), st.eof) << st.what;
        if (st.bytes) {
            EXPECT_STREQ(buf, st.bytes) << st.what;
        }
    }
    // A memory stream has nothing pending, so its idle check reports 1.
    EXPECT_EQ(MemoryStreamIdleCheck(s), 1);
    EXPECT_EQ(CloseMemoryStream(s), 0);

    // With a zero-size stream, the first read already returns 0 and sets the end flag.
    uintptr_t empty = OpenMemoryStream(data, 0);
    EXPECT_EQ(MemoryStreamRead(buf, 1, 1, empty), 0);
    EXPECT_EQ(MemoryStreamEof(empty), 1);
    CloseMemoryStream(empty);
}

// Every slot records the call that reached it.
std::vector<std::string> g_calls;
FileHandle FakeOpen(const char* p, int c, int r, int a) {
    // The three flags are appended without separators, so "110" means 1, 1 and 0.
    g_calls.push_back(std::string("open ") + p + " " + std::to_string(c) + std::to_string(r) + std::to_string(a));
    return 77;
}
int FakeClose(FileHandle f) { return g_calls.push_back("close " + std::to_string(f)), 1; }
int64_t FakeTell(FileHandle f) { return g_calls.push_back("tell " + std::to_string(f)), 2; }
int FakeSeek(FileHandle f, int64_t o, int w) {
    return g_calls.push_back("seek " + std::to_string(f) + " " + std::to_string(o) + " " + std::to_string(w)), 3;
}
int64_t FakeRead(void* b, size_t s, size_t n, FileHandle f) {
    // The buffer is recorded only as 1 or 0, so its address never makes the string vary.
    return g_calls.push_back("read " + std::to_string(b != nullptr) + " " + std::to_string(s) + " " +
                             std::to_string(n) + " " + std::to_string(f)),
           4;
}
int FakeEof(FileHandle f) { return g_calls.push_back("eof " + std::to_string(f)), 5; }
int FakeIdle(FileHandle f) { return g_calls.push_back("idle " + std::to_string(f)), 6; }
int FakeSetDir(const char* p) { return g_calls.push_back(std::string("setdir ") + p), 7; }
int FakeGetDir(char*, size_t n) { return g_calls.push_back("getdir " + std::to_string(n)), 8; }
// The find fakes record nothing, so only findFirst's return of 9 is checked.
FindHandle FakeFindFirst(const char*, FindData*) { return 9; }
int FakeFindNext(FindHandle, FindData*) { return 10; }
int FakeFindClose(FindHandle) { return 11; }

TEST(FileAccessTable, EntryFunctionsReachTheirSlots) {
    // Aggregate initialisation is positional, so these twelve functions must follow the order in
    // which FileAccessTable declares its slots.
    const FileAccessTable fake = {FakeOpen, FakeClose,  FakeTell,      FakeSeek,     FakeRead,     FakeEof,
                                  FakeIdle, FakeSetDir, FakeGetDir,    FakeFindFirst, FakeFindNext, FakeFindClose};
    SelectFileFunctions(&fake);
    g_calls.clear();
    char buf[8];
    EXPECT_EQ(FileOpen("a/b", 1, 1, 0), 77u);
    EXPECT_EQ(FileClose(70), 1);
    EXPECT_EQ(FileTell(71), 2);
    EXPECT_EQ(FileSeek(72, -9, 2), 3);
    EXPECT_EQ(FileRead(buf, 1, 6, 73), 4);
    EXPECT_EQ(FileEof(74), 5);
    EXPECT_EQ(FileIdleCheck(75), 6);
    EXPECT_EQ(FileSetCurrentDir("d"), 7);
    EXPECT_EQ(FileGetCurrentDir(buf, 8), 8);
    EXPECT_EQ(GetFileAccessTable().findFirst("*", nullptr), 9);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"open a/b 110", "close 70", "tell 71", "seek 72 -9 2",
                                                 "read 1 1 6 73", "eof 74", "idle 75", "setdir d", "getdir 8"}));
    // The file stream record goes through the table too.
    const StreamFunctions* fs = GetFileStreamFunctions();
    // The file stream record's read and close land on FakeRead and FakeClose, which return 4 and
    // 1.
    EXPECT_EQ(fs->read(buf, 1, 2, 5), 4);
    EXPECT_EQ(fs->close(5), 1);

    // With the archive flag on, the default table must match the archive set in every slot, and
    // open must be OpenFileWithArchive.
    SelectFileFunctions(nullptr);
    const FileAccessTable& t = GetFileAccessTable();
    const FileAccessTable& a = GetArchiveFileAccessSet();
    EXPECT_TRUE(t.open == a.open && t.close == a.close && t.tell == a.tell && t.seek == a.seek &&
                t.read == a.read && t.eof == a.eof && t.idleCheck == a.idleCheck &&
                t.setCurrentDir == a.setCurrentDir && t.getCurrentDir == a.getCurrentDir &&
                t.findFirst == a.findFirst && t.findNext == a.findNext && t.findClose == a.findClose);
    EXPECT_EQ(t.open, &OpenFileWithArchive);
    // With the flag off and the table selected again, open and findFirst become the plain threaded
    // and plain find functions.
    SetArchiveUseFlag(0);
    SelectFileFunctions(nullptr);
    EXPECT_EQ(GetFileAccessTable().open, &ThreadFileOpen);
    EXPECT_EQ(GetFileAccessTable().findFirst, &PlainFindFirst);
    // The flag and the default table are restored, so later tests in the run get archive access
    // again.
    SetArchiveUseFlag(1);
    SelectFileFunctions(nullptr);
}

// The same bytes read as a memory stream, a plain file (synchronous and threaded), a stored member
// and a packed member agree on bytes, tell and end of file.
TEST(StreamData, EveryKindOfStreamAgrees) {
    WorkFolder folder;
    InitArchiveFileAccess();
    SelectFileFunctions(nullptr);
    SetArchiveExtensionUnlocked("dat");
    const std::vector<uint8_t> bytes = GameLikeBytes(1000, 4);
    WriteBytes("Plain/x.bin", bytes);
    ArchivePackNode root;
    root.directory = true;
    root.children = {FileNode("x.bin", bytes)};
    // Stored.dat holds x.bin uncompressed and Packed.dat holds it compressed. The paths below
    // resolve Stored/x.bin and Packed/x.bin into these archives.
    WriteBytes("Stored.dat", BuildImage(root, 2, false, true));
    WriteBytes("Packed.dat", BuildImage(root, 2, true, true));

    std::vector<StreamData> streams;
    // The stream reads bytes in place, and bytes lives until the end of the test.
    uintptr_t memory = OpenMemoryStream(bytes.data(), bytes.size());
    streams.push_back({*GetMemoryStreamFunctions(), memory});
    for (const char* path : {"Plain/x.bin", "Stored/x.bin", "Packed/x.bin"}) {
        FileHandle f = FileOpen(path, 0, 1, 0);
        ASSERT_NE(f, 0u) << path;
        streams.push_back({*GetFileStreamFunctions(), f});
    }
    // This is opened directly with the threaded functions, so it bypasses the archive layer and
    // the table.
    FileHandle threaded = ThreadFileOpen("Plain/x.bin", 1, 1, 0);
    ASSERT_NE(threaded, 0u);
    // This record is also positional: tell, seek, read, eof, idleCheck and close.
    StreamFunctions threadSet = {ThreadFileTell, ThreadFileSeek, ThreadFileRead,
                                 ThreadFileEof,  ThreadFileIdleCheck, ThreadFileClose};
    streams.push_back({threadSet, threaded});

    // Reading 1000 bytes in 3-byte chunks takes 333 full reads and one of 1 byte. Every stream
    // must then show end of file, tell 1000 after seeking to the end, and the first 10 bytes after
    // a rewind. Each stream must also report idle and close with 0.
    for (StreamData& s : streams) {
        std::vector<uint8_t> got;
        uint8_t chunk[3];
        int64_t n;
        while ((n = s.functions.read(chunk, 1, 3, s.handle)) > 0) got.insert(got.end(), chunk, chunk + n);
        EXPECT_EQ(got, bytes);
        EXPECT_NE(s.functions.eof(s.handle), 0);
        EXPECT_EQ(s.functions.seek(s.handle, 0, kFileSeekEnd), 0);
        EXPECT_EQ(s.functions.tell(s.handle), 1000);
        EXPECT_EQ(s.functions.seek(s.handle, 0, kFileSeekSet), 0);
        EXPECT_EQ(s.functions.eof(s.handle), 0);
        uint8_t head[10];
        EXPECT_EQ(s.functions.read(head, 1, 10, s.handle), 10);
        EXPECT_TRUE(std::equal(head, head + 10, bytes.begin()));
        EXPECT_EQ(s.functions.idleCheck(s.handle), 1);
        EXPECT_EQ(s.functions.close(s.handle), 0);
    }
    TerminateArchiveFileAccess();
}

TEST(FileTime, LocalTimeFollowsTheTimeZone) {
    const char* old = std::getenv("TZ");
    std::string saved = old ? old : "";
    // 2023-11-14 22:13:20 UTC as a FILETIME.
    const uint64_t ft = (1700000000ull + 11644473600ull) * 10000000ull + 1234567;
    DateTimeRecord utc, tokyo;
    setenv("TZ", "UTC", 1);
    // tzset is called after each change so that the local-time conversion sees the new zone.
    tzset();
    EXPECT_EQ(FileTimeToDateRecord(ft, &utc), 0);
    setenv("TZ", "Asia/Tokyo", 1);
    tzset();
    EXPECT_EQ(FileTimeToDateRecord(ft, &tokyo), 0);
    // TZ is put back before any check, so later tests run in the original zone.
    if (old) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
    EXPECT_EQ(utc.year, 2023);
    EXPECT_EQ(utc.month, 11);
    EXPECT_EQ(utc.day, 14);
    EXPECT_EQ(utc.hour, 22);
    // Tokyo is 9 hours ahead of UTC, so 22:13:20 on the 14th becomes 07:13:20 on the 15th.
    EXPECT_EQ(tokyo.day, 15);
    EXPECT_EQ(tokyo.hour, 7);
    EXPECT_EQ(tokyo.minute, utc.minute);
    EXPECT_EQ(tokyo.second, utc.second);
    // Whole seconds survive the trip to ticks and back.
    EXPECT_EQ(FileTimeToUnixTime(UnixTimeToFileTime(1700000000)), 1700000000);
}

TEST(TempFile, NewEmptyFilesWithAbsoluteNames) {
    char a[260], b[260];
    // Each call creates a new empty file, returns it open for writing, and writes its absolute
    // name into the buffer.
    sys::File* fa = WriteTempFile(a, sizeof(a));
    sys::File* fb = WriteTempFile(b, sizeof(b));
    ASSERT_NE(fa, nullptr);
    ASSERT_NE(fb, nullptr);
    EXPECT_STRNE(a, b);
    EXPECT_EQ(a[0], '/');
    EXPECT_EQ(sys::FileSize(fa), 0);
    EXPECT_EQ(sys::WriteFile(fa, "movie", 5), 5);
    sys::CloseFile(fa);
    sys::CloseFile(fb);
    EXPECT_EQ(ReadBytes(a), Bytes("movie"));
    std::remove(a);
    std::remove(b);
    char small[4] = "abc";
    // A 4-byte buffer cannot hold the name, so the call returns nullptr and leaves the buffer as
    // it was.
    EXPECT_EQ(WriteTempFile(small, sizeof(small)), nullptr);
    EXPECT_STREQ(small, "abc");
}

TEST(LinkList, InsertAndRemove) {
    LinkListNode head, tail, a, b;
    // Head and tail become linked sentinels whose outer links are null.
    InitLinkList(&head, &tail);
    EXPECT_EQ(head.id, 0xFFFFFFFFu);
    EXPECT_EQ(head.next, &tail);
    EXPECT_EQ(tail.previous, &head);
    EXPECT_EQ(head.previous, nullptr);
    EXPECT_EQ(tail.next, nullptr);
    // Each insert places the new node after the given one. b.data shows that the fourth argument
    // is kept as data.
    InsertLinkListNode(&head, &a, 1, 100);
    InsertLinkListNode(&a, &b, 2, 200);
    EXPECT_EQ(head.next, &a);
    EXPECT_EQ(a.next, &b);
    EXPECT_EQ(b.next, &tail);
    EXPECT_EQ(tail.previous, &b);
    EXPECT_EQ(b.data, 200u);
    // Removing a node joins its two neighbours directly to each other.
    RemoveLinkListNode(&a);
    EXPECT_EQ(head.next, &b);
    EXPECT_EQ(b.previous, &head);
    EXPECT_EQ(a.next, &b); // the removed node keeps its links
    RemoveLinkListNode(&b);
    EXPECT_EQ(head.next, &tail);
    EXPECT_EQ(tail.previous, &head);
}

} // namespace
