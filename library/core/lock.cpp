// The library lock: one word holds the owner and a "threads are queued" bit. Taking a free lock
// nobody waits for, recursion and leaving without waiters are one atomic step each; everything
// else goes through a mutex, a condition variable and a queue served in arrival order.
#include "library/core/lock.h"

#include <sys/single_threaded.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "library/core/log.h"
#include "platform/sys/codepage.h"

namespace {

constexpr uint64_t kQueuedBit = 1ull << 63;
constexpr uint64_t kOwnerMask = kQueuedBit - 1;

// Owner id (0: free) and kQueuedBit, set exactly while the queue is not empty (changed under the
// guard only). A set bit makes every newcomer's fast attempt fail, so it queues behind the others.
constinit std::atomic<uint64_t> g_word{0};
constinit int g_depth = 0; // touched by the owner only
constinit std::atomic<int> g_queued{0};
constinit std::atomic<uint64_t> g_nextThreadId{1};
constinit thread_local uint64_t t_threadId = 0;

struct Waiting {
    std::mutex guard;
    std::condition_variable changed;
    std::deque<uint64_t> queue; // the front is served first
};

Waiting& Queue() {
    // Never destroyed: a thread may still pass through the lock while the process ends.
    static Waiting* waiting = new Waiting;
    return *waiting;
}

inline uint64_t ThisThread() {
    if (t_threadId == 0) t_threadId = g_nextThreadId.fetch_add(1, std::memory_order_relaxed);
    return t_threadId;
}

inline bool TryFast(uint64_t me) {
    // With one thread in the process nobody can race; the C library skips locked instructions
    // in that case too. A thread started later sees these stores through its creation.
    if (__libc_single_threaded) {
        if (g_word.load(std::memory_order_relaxed) != 0) return false;
        g_word.store(me, std::memory_order_relaxed);
        g_depth = 1;
        return true;
    }
    uint64_t expected = 0;
    if (!g_word.compare_exchange_strong(expected, me, std::memory_order_acquire, std::memory_order_relaxed))
        return false;
    g_depth = 1;
    return true;
}

void RemoveFromQueue(Waiting& w, uint64_t me) {
    for (auto it = w.queue.begin(); it != w.queue.end(); ++it) {
        if (*it == me) {
            w.queue.erase(it);
            break;
        }
    }
    if (w.queue.empty()) g_word.fetch_and(kOwnerMask, std::memory_order_relaxed);
    g_queued.store(static_cast<int>(w.queue.size()));
}

// Queues the caller and waits for its turn; giveUp null waits without limit. true when held.
bool EnterQueued(uint64_t me, bool (*giveUp)(), uint32_t sliceMs) {
    Waiting& w = Queue();
    std::unique_lock<std::mutex> hold(w.guard);
    w.queue.push_back(me);
    g_queued.store(static_cast<int>(w.queue.size()));
    g_word.fetch_or(kQueuedBit, std::memory_order_seq_cst);
    for (;;) {
        if (w.queue.front() == me) {
            // Free with waiters reads exactly kQueuedBit; the bit stays while others still wait.
            uint64_t expected = kQueuedBit;
            const uint64_t taken = me | (w.queue.size() > 1 ? kQueuedBit : 0);
            if (g_word.compare_exchange_strong(expected, taken, std::memory_order_acquire,
                                               std::memory_order_relaxed)) {
                g_depth = 1;
                w.queue.pop_front();
                g_queued.store(static_cast<int>(w.queue.size()));
                return true;
            }
        }
        if (giveUp != nullptr && giveUp()) {
            RemoveFromQueue(w, me);
            w.changed.notify_all(); // a new head may take the free lock now
            return false;
        }
        if (giveUp != nullptr)
            w.changed.wait_for(hold, std::chrono::milliseconds(sliceMs));
        else
            w.changed.wait(hold);
    }
}

} // namespace

void EnterLibraryLock() {
    const uint64_t me = ThisThread();
    if ((g_word.load(std::memory_order_relaxed) & kOwnerMask) == me) {
        ++g_depth;
        return;
    }
    if (TryFast(me)) return;
    EnterQueued(me, nullptr, 0);
}

int EnterLibraryLockTimed(bool (*giveUp)(), uint32_t sliceMs) {
    const uint64_t me = ThisThread();
    if ((g_word.load(std::memory_order_relaxed) & kOwnerMask) == me) {
        ++g_depth;
        return 0;
    }
    if (giveUp != nullptr && giveUp()) return -1;
    if (TryFast(me)) return 0;
    return EnterQueued(me, giveUp, sliceMs == 0 ? 1 : sliceMs) ? 0 : -1;
}

void LeaveLibraryLock() {
    const uint64_t me = ThisThread();
    if ((g_word.load(std::memory_order_relaxed) & kOwnerMask) != me) return;
    if (--g_depth > 0) return;
    if (__libc_single_threaded) {
        g_word.store(0, std::memory_order_relaxed);
        return;
    }
    uint64_t expected = me;
    if (g_word.compare_exchange_strong(expected, 0, std::memory_order_release, std::memory_order_relaxed))
        return;
    // Threads are queued: free the lock for the head, keeping the bit, and wake them.
    Waiting& w = Queue();
    {
        std::lock_guard<std::mutex> hold(w.guard);
        // The queue may have emptied meanwhile (a timed waiter gave up).
        g_word.store(w.queue.empty() ? 0 : kQueuedBit, std::memory_order_release);
    }
    w.changed.notify_all();
    std::this_thread::yield();
}

void WakeLibraryLockWaiters() {
    Waiting& w = Queue();
    { std::lock_guard<std::mutex> hold(w.guard); }
    w.changed.notify_all();
}

void TearDownLibraryLock() {
    // Nothing is left to destroy: a free lock with an empty queue is the starting state.
    Waiting& w = Queue();
    std::lock_guard<std::mutex> hold(w.guard);
    if (g_word.load() == 0) g_depth = 0;
}

int LibraryLockWaiterCount() {
    return g_queued.load();
}

bool LibraryLockHeldByCurrentThread() {
    return (g_word.load(std::memory_order_relaxed) & kOwnerMask) == ThisThread();
}

int LibraryLockDepth() {
    return LibraryLockHeldByCurrentThread() ? g_depth : 0;
}

void LogWorkerException(const char* what) {
    LogPrintf("%s%s", SJ("処理中に例外が発生しました: "), what != nullptr ? what : "?");
}
