// Threads, events with timed waits and the recursive critical section.
// Small classes in the shape of the kernel objects the library was written against.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace sys {

// Wait time-out meaning "without limit".
constexpr uint32_t kInfinite = 0xFFFFFFFFu;

// A per-thread id, unique for the life of the process. Never 0 and never 0xFFFFFFFF..., so callers
// may keep 0 or -1 as "no owner".
uint64_t CurrentThreadId();

// A thread of the library. Start runs fn on a new thread; Join waits for its end.
// A Thread still running at destruction is joined, so the process never ends abnormally.
class Thread {
  public:
    Thread() = default;
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // false when the system refuses a thread (nothing runs then).
    bool Start(std::function<void()> fn);
    // Waits for the function to return. Harmless when not started or already joined.
    void Join();
    // True between Start and the return of the function (the "still active" exit code).
    bool Running() const { return running_.load(std::memory_order_acquire); }
    // True between a successful Start and Join.
    bool Joinable() const { return thread_.joinable(); }
    // Id of the started thread as CurrentThreadId gives it there; 0 before it has begun.
    uint64_t Id() const { return id_.load(std::memory_order_acquire); }

  private:
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<uint64_t> id_{0};
};

// An event object: a manual-reset event stays signalled until Reset; an auto-reset event lets
// exactly one waiter through and falls back to unsignalled.
class Event {
  public:
    explicit Event(bool manualReset, bool initiallySignalled = false)
        : manual_(manualReset), signalled_(initiallySignalled) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    // true when the event was signalled within timeoutMs (kInfinite: without limit, 0: only a test).
    bool Wait(uint32_t timeoutMs = kInfinite);
    // The state without waiting and without consuming an auto-reset signal.
    bool IsSet() const;

  private:
    mutable std::mutex mutex_;
    std::condition_variable cond_;
    const bool manual_;
    bool signalled_;
};

// A recursive critical section: the owner thread may enter again; each Enter needs one Leave.
class CriticalSection {
  public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter() { mutex_.lock(); }
    // true when entered without waiting.
    bool TryEnter() { return mutex_.try_lock(); }
    void Leave() { mutex_.unlock(); }

  private:
    std::recursive_mutex mutex_;
};

} // namespace sys
