// The library lock: an owner word taken by compare-and-swap when nobody waits, and a mutex,
// condition variable and queue of waiting threads that hand the lock over in arrival order.
#include "library/core/lock.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "library/core/log.h"
#include "platform/sys/codepage.h"

namespace {

struct LockState {
    // Id of the holding thread, 0 when free. Only the holder writes its own id over 0 and back.
    std::atomic<uint64_t> owner{0};
    // Threads queued or about to queue; a newcomer takes the free lock directly only while this is 0.
    std::atomic<int> waiting{0};
    int depth = 0; // touched by the holder only
    std::mutex guard;
    std::condition_variable changed;
    std::deque<uint64_t> queue; // under guard; the front is served first
};

LockState& Lock() {
    // Never destroyed: a thread may still pass through the lock while the process ends.
    static LockState* state = new LockState;
    return *state;
}

uint64_t ThisThread() {
    static std::atomic<uint64_t> next{1};
    thread_local const uint64_t id = next.fetch_add(1, std::memory_order_relaxed);
    return id;
}

bool TryTake(LockState& s, uint64_t me) {
    uint64_t expected = 0;
    if (!s.owner.compare_exchange_strong(expected, me, std::memory_order_acquire, std::memory_order_relaxed))
        return false;
    s.depth = 1;
    return true;
}

// Waits in the queue; giveUp null means without limit. true when the lock is held.
bool EnterQueued(LockState& s, uint64_t me, bool (*giveUp)(), uint32_t sliceMs) {
    std::unique_lock<std::mutex> hold(s.guard);
    s.waiting.fetch_add(1, std::memory_order_seq_cst);
    s.queue.push_back(me);
    for (;;) {
        if (s.queue.front() == me && s.owner.load(std::memory_order_seq_cst) == 0 && TryTake(s, me)) {
            s.queue.pop_front();
            s.waiting.fetch_sub(1, std::memory_order_seq_cst);
            return true;
        }
        if (giveUp != nullptr && giveUp()) {
            for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
                if (*it == me) {
                    s.queue.erase(it);
                    break;
                }
            }
            s.waiting.fetch_sub(1, std::memory_order_seq_cst);
            s.changed.notify_all(); // a new head may take the free lock now
            return false;
        }
        if (giveUp != nullptr)
            s.changed.wait_for(hold, std::chrono::milliseconds(sliceMs));
        else
            s.changed.wait(hold);
    }
}

} // namespace

void EnterLibraryLock() {
    LockState& s = Lock();
    const uint64_t me = ThisThread();
    if (s.owner.load(std::memory_order_relaxed) == me) {
        ++s.depth;
        return;
    }
    if (s.waiting.load(std::memory_order_seq_cst) == 0 && TryTake(s, me)) return;
    EnterQueued(s, me, nullptr, 0);
}

int EnterLibraryLockTimed(bool (*giveUp)(), uint32_t sliceMs) {
    LockState& s = Lock();
    const uint64_t me = ThisThread();
    if (s.owner.load(std::memory_order_relaxed) == me) {
        ++s.depth;
        return 0;
    }
    if (giveUp != nullptr && giveUp()) return -1;
    if (s.waiting.load(std::memory_order_seq_cst) == 0 && TryTake(s, me)) return 0;
    if (sliceMs == 0) sliceMs = 1;
    return EnterQueued(s, me, giveUp, sliceMs) ? 0 : -1;
}

void LeaveLibraryLock() {
    LockState& s = Lock();
    if (s.owner.load(std::memory_order_relaxed) != ThisThread()) return;
    if (--s.depth > 0) return;
    s.owner.store(0, std::memory_order_seq_cst);
    // A waiter checks the owner under the guard after counting itself, so either it saw the lock
    // free or it is asleep on the condition by the time the guard is ours.
    if (s.waiting.load(std::memory_order_seq_cst) != 0) {
        { std::lock_guard<std::mutex> hold(s.guard); }
        s.changed.notify_all();
        std::this_thread::yield();
    }
}

void WakeLibraryLockWaiters() {
    LockState& s = Lock();
    { std::lock_guard<std::mutex> hold(s.guard); }
    s.changed.notify_all();
}

void TearDownLibraryLock() {
    // Nothing is left to destroy: a free lock with an empty queue is the starting state.
    LockState& s = Lock();
    std::lock_guard<std::mutex> hold(s.guard);
    if (s.owner.load() == 0 && s.queue.empty()) s.depth = 0;
}

int LibraryLockWaiterCount() {
    return Lock().waiting.load();
}

bool LibraryLockHeldByCurrentThread() {
    return Lock().owner.load(std::memory_order_relaxed) == ThisThread();
}

int LibraryLockDepth() {
    LockState& s = Lock();
    return s.owner.load() == ThisThread() ? s.depth : 0;
}

void LogWorkerException(const char* what) {
    LogPrintf("%s%s", SJ("処理中に例外が発生しました: "), what != nullptr ? what : "?");
}
