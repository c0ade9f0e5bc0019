// The plain-file reader: synchronous reads on the caller's thread, or a reader thread per file
// that runs one command at a time and may fill a read-ahead cache while it is idle.
#include "library/core/threadedfile.h"

#include "library/core/log.h"
#include "library/core/memory.h"
#include "platform/sys/codepage.h"
#include "platform/sys/file.h"
#include "platform/sys/thread.h"

#include <atomic>
#include <cstring>
#include <new>
#include <string>

namespace {

enum Command : uint32_t { kCommandOpen = 0, kCommandClose = 1, kCommandRead = 2, kCommandSeek = 3, kCommandExit = 4 };

// The reader waits this long for a command before it fills the cache.
constexpr uint32_t kCacheIdleMs = 100;

struct ThreadFileControl {
    sys::File* file = nullptr; // synchronous mode
    bool threaded = false;
    bool cacheFlag = false;
    bool asyncFlag = false;
    uint32_t endFlag = 0;
    int64_t position = 0; // kept by the caller's side
    int64_t fileSize = 0;
    int64_t lastReadBytes = 0;

    // Threaded mode. The caller writes the command fields only while done is signalled; the reader
    // reads them after the command event and writes its results before it signals done again.
    sys::Thread thread;
    sys::File* threadFile = nullptr;
    sys::Event command{true, false};
    sys::Event done{true, true};
    uint32_t commandCode = 0;
    std::atomic<bool> openFailed{false};
    std::string path;
    uint8_t* readBuffer = nullptr;
    int64_t readPosition = 0;
    size_t readLength = 0;
    int64_t readDone = 0; // bytes the reader transferred
    int64_t seekPosition = 0;
    // An asynchronous read whose real count has not been taken in yet.
    bool pendingAsyncRead = false;
    size_t pendingRequested = 0;

    uint8_t* cache = nullptr;
    int64_t cachePosition = 0;
    std::atomic<size_t> cacheFill{0}; // read by ThreadFileCachedBytes from the caller's side
};

std::atomic<int> g_liveThreads{0};
std::atomic<void (*)(int)> g_commandHook{nullptr};

ThreadFileControl* ControlOf(FileHandle file) { return reinterpret_cast<ThreadFileControl*>(file); }

void FreeControl(ThreadFileControl* c) {
    if (c->cache) SV_FREE(c->cache);
    c->~ThreadFileControl();
    SV_FREE(c);
}

// Reads the cache's missing bytes behind its valid ones.
void FillCache(ThreadFileControl* c) {
    const size_t fill = c->cacheFill;
    if (!c->threadFile || fill >= kThreadFileCacheSize) return;
    int64_t n = sys::ReadFileAt(c->threadFile, c->cachePosition + static_cast<int64_t>(fill), c->cache + fill,
                                kThreadFileCacheSize - fill);
    if (n > 0) c->cacheFill = fill + static_cast<size_t>(n);
}

void RunRead(ThreadFileControl* c) {
    uint8_t* buffer = c->readBuffer;
    int64_t at = c->readPosition;
    size_t left = c->readLength;
    int64_t done = 0;
    if (c->cache && at == c->cachePosition && c->cacheFill != 0) {
        const size_t fill = c->cacheFill;
        size_t n = left < fill ? left : fill;
        std::memcpy(buffer, c->cache, n);
        buffer += n;
        at += static_cast<int64_t>(n);
        left -= n;
        done += static_cast<int64_t>(n);
        c->cachePosition += static_cast<int64_t>(n);
        c->cacheFill = fill - n;
        std::memmove(c->cache, c->cache + n, fill - n);
    }
    if (left != 0) {
        int64_t n = c->threadFile ? sys::ReadFileAt(c->threadFile, at, buffer, left) : -1;
        if (n > 0) done += n;
        if (c->cache) {
            c->cachePosition = at + (n > 0 ? n : 0);
            c->cacheFill = 0;
        }
    }
    c->readDone = done;
}

void ReaderThread(ThreadFileControl* c) {
    for (;;) {
        if (!c->command.Wait(c->cache ? kCacheIdleMs : sys::kInfinite)) {
            FillCache(c);
            continue;
        }
        c->command.Reset();
        c->done.Reset();
        if (auto hook = g_commandHook.load()) hook(static_cast<int>(c->commandCode));
        switch (c->commandCode) {
        case kCommandOpen:
            c->threadFile = sys::OpenFile(c->path.c_str(), sys::FileMode::Read);
            if (!c->threadFile) {
                c->openFailed = true;
                c->done.Set();
                return;
            }
            break;
        case kCommandClose:
            if (c->threadFile) sys::CloseFile(c->threadFile);
            c->threadFile = nullptr;
            break;
        case kCommandRead:
            RunRead(c);
            break;
        case kCommandSeek:
            if (c->cache) {
                c->cachePosition = c->seekPosition;
                c->cacheFill = 0;
            }
            break;
        case kCommandExit:
            if (c->threadFile) sys::CloseFile(c->threadFile);
            c->threadFile = nullptr;
            c->done.Set();
            return;
        default:
            break;
        }
        c->done.Set();
    }
}

// Waits for the running command and takes in the real count of a finished asynchronous read:
// the position then follows the bytes that actually arrived.
void WaitDone(ThreadFileControl* c) {
    c->done.Wait();
    if (c->pendingAsyncRead) {
        c->pendingAsyncRead = false;
        c->lastReadBytes = c->readDone;
        c->position -= static_cast<int64_t>(c->pendingRequested) - c->readDone;
        // The file ended before the size taken at open: a reading loop must stop here.
        if (c->readDone < static_cast<int64_t>(c->pendingRequested)) c->endFlag = 1;
    }
}

void Issue(ThreadFileControl* c, uint32_t code) {
    c->commandCode = code;
    c->done.Reset();
    c->command.Set();
}

} // namespace

FileHandle ThreadFileOpen(const char* path, int cacheFlag, int, int asyncFlag) {
    if (!path) return 0;
    void* memory = SV_ALLOC(sizeof(ThreadFileControl));
    if (!memory) return 0;
    auto* c = new (memory) ThreadFileControl;
    c->cacheFlag = cacheFlag != 0;
    c->asyncFlag = asyncFlag != 0;
    c->threaded = c->cacheFlag || c->asyncFlag;

    sys::File* f = sys::OpenFile(path, sys::FileMode::Read);
    if (!f) {
        FreeControl(c);
        return 0;
    }
    c->fileSize = sys::FileSize(f);
    if (!c->threaded) {
        c->file = f;
        return reinterpret_cast<FileHandle>(c);
    }
    sys::CloseFile(f); // the reader opens it again on its own thread

    if (c->cacheFlag) {
        c->cache = static_cast<uint8_t*>(SV_ALLOC(kThreadFileCacheSize));
        if (!c->cache) {
            FreeControl(c);
            LogWrite(SJ("ファイル読み込みキャッシュ用メモリの確保に失敗しました\n"));
            return 0;
        }
    }
    c->path = path;
    bool started = c->thread.Start([c] {
        ++g_liveThreads;
        ReaderThread(c);
        --g_liveThreads;
    });
    if (!started) {
        FreeControl(c);
        LogWrite(SJ("ファイルアクセス専用スレッドの作成に失敗しました\n"));
        return 0;
    }
    Issue(c, kCommandOpen);
    c->done.Wait();
    if (c->openFailed) {
        c->thread.Join();
        FreeControl(c);
        LogWrite(SJ("ファイルのオープンに失敗しました\n"));
        return 0;
    }
    return reinterpret_cast<FileHandle>(c);
}

int ThreadFileClose(FileHandle file) {
    ThreadFileControl* c = ControlOf(file);
    if (!c) return -1;
    int result = 0;
    if (c->threaded) {
        WaitDone(c);
        Issue(c, kCommandExit);
        c->done.Wait();
        c->thread.Join();
    } else {
        result = sys::CloseFile(c->file) == 0 ? 0 : -1;
    }
    FreeControl(c);
    return result;
}

int64_t ThreadFileTell(FileHandle file) {
    ThreadFileControl* c = ControlOf(file);
    return c ? c->position : -1;
}

int ThreadFileSeek(FileHandle file, int64_t offset, int origin) {
    ThreadFileControl* c = ControlOf(file);
    if (!c) return -1;
    if (c->threaded) WaitDone(c);
    int64_t base = origin == kFileSeekCurrent ? c->position : origin == kFileSeekEnd ? c->fileSize : 0;
    int64_t target;
    if (__builtin_add_overflow(base, offset, &target) || target < 0) return -1;
    if (c->threaded) {
        c->seekPosition = target;
        Issue(c, kCommandSeek); // not waited for: the next command waits
    }
    c->position = target;
    c->endFlag = 0;
    return 0;
}

int64_t ThreadFileRead(void* buffer, size_t elementSize, size_t count, FileHandle file) {
    ThreadFileControl* c = ControlOf(file);
    if (!c) return -1;
    if (elementSize == 0) return 0;
    if (c->threaded) WaitDone(c);
    if (c->position >= c->fileSize) {
        c->endFlag = 1;
        return 0;
    }
    uint64_t remaining = static_cast<uint64_t>(c->fileSize - c->position);
    // Whole elements only, computed without overflow of size x count.
    if (count > remaining / elementSize) count = static_cast<size_t>(remaining / elementSize);
    if (count == 0) {
        c->endFlag = 1;
        return 0;
    }
    size_t bytes = elementSize * count;
    if (!buffer) return 0;
    if (!c->threaded) {
        int64_t n = sys::ReadFileAt(c->file, c->position, buffer, bytes);
        if (n < 0) n = 0;
        c->lastReadBytes = n;
        c->position += n;
        if (n < static_cast<int64_t>(bytes)) c->endFlag = 1; // ended early (or failed): no more to come
        return n / static_cast<int64_t>(elementSize);
    }
    c->readBuffer = static_cast<uint8_t*>(buffer);
    c->readPosition = c->position;
    c->readLength = bytes;
    c->readDone = 0;
    Issue(c, kCommandRead);
    if (c->asyncFlag) {
        c->pendingAsyncRead = true;
        c->pendingRequested = bytes;
        c->position += static_cast<int64_t>(bytes);
        return static_cast<int64_t>(count);
    }
    c->done.Wait();
    c->lastReadBytes = c->readDone;
    c->position += c->readDone;
    if (c->readDone < static_cast<int64_t>(bytes)) c->endFlag = 1;
    return c->readDone / static_cast<int64_t>(elementSize);
}

int ThreadFileEof(FileHandle file) {
    ThreadFileControl* c = ControlOf(file);
    if (!c) return -1;
    return c->endFlag ? -1 : 0;
}

int ThreadFileIdleCheck(FileHandle file) {
    ThreadFileControl* c = ControlOf(file);
    if (!c) return -1;
    if (!c->threaded) return 1;
    if (!c->done.IsSet()) return 0;
    WaitDone(c);
    return 1;
}

void ThreadFileWaitIdle(FileHandle file) {
    ThreadFileControl* c = ControlOf(file);
    if (c && c->threaded) WaitDone(c);
}

int64_t ThreadFileLastReadBytes(FileHandle file) {
    ThreadFileControl* c = ControlOf(file);
    return c ? c->lastReadBytes : -1;
}

int64_t ThreadFileSize(FileHandle file) {
    ThreadFileControl* c = ControlOf(file);
    return c ? c->fileSize : -1;
}

int ThreadFileLiveThreads() { return g_liveThreads.load(); }

int64_t ThreadFileCachedBytes(FileHandle file) {
    ThreadFileControl* c = ControlOf(file);
    return c ? static_cast<int64_t>(c->cacheFill.load()) : -1;
}

void SetThreadFileCommandHook(void (*hook)(int command)) { g_commandHook.store(hook); }
