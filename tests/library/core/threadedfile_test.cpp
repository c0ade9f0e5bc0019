// The plain-file reader in its three modes (synchronous, threaded, threaded with read-ahead cache),
// asynchronous hand-over, failed opens and the seek and short-read regressions.
#include "library/core/threadedfile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "archive_fixture.h"
#include "log_capture.h"
#include "platform/sys/codepage.h"
#include "platform/sys/thread.h"
#include "wait_until.h"

namespace {

struct Mode {
    const char* name;
    int cache;
    int async;
};
const Mode kModes[] = {{"synchronous", 0, 0}, {"threaded", 0, 1}, {"threaded with cache", 1, 0}};

// Waits for an asynchronous file before its buffer is looked at.
void Settle(FileHandle f) {
    ASSERT_TRUE(WaitUntil([f] { return ThreadFileIdleCheck(f) != 0; })) << "the reader never became idle";
}

TEST(ThreadFile, SameResultsInEveryMode) {
    WorkFolder folder;
    WriteText("ten.bin", "0123456789");
    for (const Mode& m : kModes) {
        SCOPED_TRACE(m.name);
        FileHandle f = ThreadFileOpen("ten.bin", m.cache, 1, m.async);
        ASSERT_NE(f, 0u);
        char buf[16] = {};
        EXPECT_EQ(ThreadFileRead(buf, 4, 3, f), 2); // whole elements only
        Settle(f);
        EXPECT_EQ(std::string(buf, 8), "01234567");
        EXPECT_EQ(ThreadFileTell(f), 8);
        std::memset(buf, 0, sizeof(buf));
        EXPECT_EQ(ThreadFileRead(buf, 4, 3, f), 0); // the last two bytes are never a partial element
        EXPECT_EQ(buf[0], 0);
        EXPECT_EQ(ThreadFileEof(f), -1);
        EXPECT_EQ(ThreadFileSeek(f, 0, 0), 0);
        EXPECT_EQ(ThreadFileEof(f), 0);
        std::string all;
        char c;
        while (ThreadFileRead(&c, 1, 1, f) == 1) {
            Settle(f);
            all += c;
        }
        EXPECT_EQ(all, "0123456789");
        EXPECT_EQ(ThreadFileEof(f), -1);
        EXPECT_EQ(ThreadFileRead(buf, 0, 5, f), 0); // element size 0
        // Seeks: from the end, from the current position, before the start (refused, unchanged),
        // past the end (kept; the next read meets the end and leaves the buffer untouched).
        EXPECT_EQ(ThreadFileSeek(f, -3, 2), 0);
        EXPECT_EQ(ThreadFileTell(f), 7);
        EXPECT_EQ(ThreadFileSeek(f, -1, 1), 0);
        EXPECT_EQ(ThreadFileTell(f), 6);
        EXPECT_EQ(ThreadFileSeek(f, -7, 1), -1);
        EXPECT_EQ(ThreadFileSeek(f, -1, 0), -1);
        EXPECT_EQ(ThreadFileSeek(f, INT64_MAX, 1), -1); // no wrap past the largest position
        EXPECT_EQ(ThreadFileTell(f), 6);
        EXPECT_EQ(ThreadFileSeek(f, 20, 0), 0);
        std::memset(buf, 'z', sizeof(buf));
        EXPECT_EQ(ThreadFileRead(buf, 1, 4, f), 0);
        EXPECT_EQ(ThreadFileEof(f), -1);
        EXPECT_EQ(buf[0], 'z');
        EXPECT_EQ(ThreadFileTell(f), 20);
        // A product of element size and count beyond 64 bits is clamped, not wrapped.
        EXPECT_EQ(ThreadFileSeek(f, 0, 0), 0);
        EXPECT_EQ(ThreadFileRead(buf, size_t(1) << 33, size_t(1) << 33, f), 0);
        EXPECT_EQ(ThreadFileClose(f), 0);
    }
    EXPECT_EQ(ThreadFileLiveThreads(), 0);
    // Bad handles.
    EXPECT_EQ(ThreadFileClose(0), -1);
    EXPECT_EQ(ThreadFileTell(0), -1);
    EXPECT_EQ(ThreadFileIdleCheck(0), -1);
}

TEST(ThreadFile, ShortReadAfterTruncationFollowsTheBytesRead) {
    WorkFolder folder;
    for (const Mode& m : kModes) {
        SCOPED_TRACE(m.name);
        WriteText("cut.bin", "abcdefghij");
        FileHandle f = ThreadFileOpen("cut.bin", m.cache, 1, m.async);
        ASSERT_NE(f, 0u);
        WriteText("cut.bin", "abcd"); // the size taken at open is now too large
        char buf[10] = {};
        int64_t r = ThreadFileRead(buf, 1, 10, f);
        Settle(f);
        if (!m.async) {
            EXPECT_EQ(r, 4);
        }
        EXPECT_EQ(ThreadFileLastReadBytes(f), 4);
        EXPECT_EQ(ThreadFileTell(f), 4); // the position follows the bytes that arrived
        EXPECT_EQ(std::string(buf, 4), "abcd");
        EXPECT_EQ(ThreadFileEof(f), -1); // a reading loop stops: nothing more will come
        int64_t again = ThreadFileRead(buf, 1, 10, f);
        Settle(f);
        if (!m.async) {
            EXPECT_EQ(again, 0);
        }
        EXPECT_EQ(ThreadFileTell(f), 4);
        EXPECT_EQ(ThreadFileEof(f), -1);
        ThreadFileClose(f);
    }
}

// The reader thread stops before each read until the test lets it go.
std::atomic<bool> g_holdReads{false};
sys::Event g_release(true, false);
void HoldReads(int command) {
    if (command == 2 && g_holdReads) g_release.Wait();
}

TEST(ThreadFile, AsynchronousReadHandsOver) {
    WorkFolder folder;
    WriteText("data.bin", "abcdefghijklmnop");
    FileHandle f = ThreadFileOpen("data.bin", 0, 1, 1);
    ASSERT_NE(f, 0u);
    g_release.Reset();
    g_holdReads = true;
    SetThreadFileCommandHook(HoldReads);
    char buf[8] = {};
    EXPECT_EQ(ThreadFileRead(buf, 2, 4, f), 4); // returns at once with the count asked for
    EXPECT_EQ(ThreadFileIdleCheck(f), 0);
    EXPECT_EQ(ThreadFileIdleCheck(f), 0);
    EXPECT_EQ(buf[0], 0);
    g_holdReads = false;
    g_release.Set();
    Settle(f);
    EXPECT_EQ(std::string(buf, 8), "abcdefgh");
    // The next command waits for the one before it.
    char more[4] = {};
    EXPECT_EQ(ThreadFileRead(more, 1, 4, f), 4);
    Settle(f);
    EXPECT_EQ(std::string(more, 4), "ijkl");
    SetThreadFileCommandHook(nullptr);
    ThreadFileClose(f);
}

TEST(ThreadFile, MissingFileLeavesNoThread) {
    WorkFolder folder;
    LogCapture log;
    const int before = ThreadFileLiveThreads();
    for (const Mode& m : kModes) EXPECT_EQ(ThreadFileOpen("missing.bin", m.cache, 1, m.async), 0u) << m.name;
    EXPECT_EQ(ThreadFileLiveThreads(), before);
    // A file that vanishes between the size check and the reader's own open.
    WriteText("gone.bin", "x");
    SetThreadFileCommandHook([](int command) {
        if (command == 0) std::remove("gone.bin");
    });
    EXPECT_EQ(ThreadFileOpen("gone.bin", 0, 1, 1), 0u);
    SetThreadFileCommandHook(nullptr);
    EXPECT_EQ(ThreadFileLiveThreads(), before);
    EXPECT_NE(log.text().find(SJ("ファイルのオープンに失敗しました")), std::string::npos);
}

TEST(ThreadFile, ReadAheadCacheServesReadsUntilASeek) {
    WorkFolder folder;
    std::vector<uint8_t> original(400, 'o');
    WriteBytes("cached.bin", original);
    FileHandle f = ThreadFileOpen("cached.bin", 1, 1, 0);
    ASSERT_NE(f, 0u);
    std::vector<uint8_t> buf(100);
    EXPECT_EQ(ThreadFileRead(buf.data(), 1, 100, f), 100);
    // Idle: the reader fills its cache from position 100 after 100 ms without a command.
    ASSERT_TRUE(WaitUntil([f] { return ThreadFileCachedBytes(f) >= 300; }));
    ASSERT_EQ(ThreadFileCachedBytes(f), 300);
    {
        std::vector<uint8_t> changed(400, 'n');
        std::FILE* out = std::fopen("cached.bin", "r+b");
        std::fwrite(changed.data(), 1, changed.size(), out);
        std::fclose(out);
    }
    EXPECT_EQ(ThreadFileRead(buf.data(), 1, 100, f), 100);
    EXPECT_EQ(buf, std::vector<uint8_t>(100, 'o')); // served from the cache: the old bytes
    EXPECT_EQ(ThreadFileSeek(f, 250, 0), 0);
    EXPECT_EQ(ThreadFileRead(buf.data(), 1, 100, f), 100);
    EXPECT_EQ(buf, std::vector<uint8_t>(100, 'n')); // after a seek: the file again
    ThreadFileClose(f);
}

} // namespace
