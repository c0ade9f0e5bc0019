// The library lock: one recursive lock for the whole library that hands over to waiting threads
// first come, first served, and the helpers that make a public function out of its worker.
#pragma once

#include <cstdint>
#include <exception>
#include <type_traits>
#include <utility>

// Returns when the calling thread holds the library lock; recursive for the holder.
void EnterLibraryLock();

// Releases one level; at the last level the lock goes to the longest-waiting thread.
// A thread that does not hold the lock changes nothing.
void LeaveLibraryLock();

// The message-pump thread's entry: waits in slices of sliceMs milliseconds and gives up when
// giveUp() returns true (checked before queueing and after every slice or wake-up; it must read
// an atomic flag). On giving up the thread's queue entry is removed and the next waiter may go on.
// 0 when the lock is held, -1 when it gave up.
int EnterLibraryLockTimed(bool (*giveUp)(), uint32_t sliceMs = 1000);

// Wakes every waiting thread so that timed waiters look at their give-up condition at once
// (call after setting the library's end flag).
void WakeLibraryLockWaiters();

// Resets the lock after EndLibrary; the next EnterLibraryLock starts afresh. Does nothing while a
// thread holds the lock or waits for it.
void TearDownLibraryLock();

// State for tests and diagnostics.
int LibraryLockWaiterCount();          // threads queued (or about to queue) for the lock
bool LibraryLockHeldByCurrentThread(); // the caller holds the lock
int LibraryLockDepth();                // the holder's depth (0 when free); meaningful to the holder

// Holds the library lock for the lifetime of the object.
class LibraryLockScope {
  public:
    LibraryLockScope() { EnterLibraryLock(); }
    ~LibraryLockScope() { LeaveLibraryLock(); }
    LibraryLockScope(const LibraryLockScope&) = delete;
    LibraryLockScope& operator=(const LibraryLockScope&) = delete;
};

// Logs a worker that ended by an exception (which must not leave the library).
void LogWorkerException(const char* what);

// The value a public function returns when its worker failed by an exception: -1 for integers,
// null for pointers.
template <class R> R WorkerFailureResult() {
    if constexpr (std::is_void_v<R>)
        return;
    else if constexpr (std::is_pointer_v<R>)
        return nullptr;
    else
        return static_cast<R>(-1);
}

// A public function in one line: take the lock, call the worker, leave, return its result.
//   int DrawGraphAt(int x, int y, int h, int t) { return CallLocked(DrawGraphAtUnlocked, x, y, h, t); }
template <class Worker, class... Args> auto CallLocked(Worker&& worker, Args&&... args) {
    using R = decltype(worker(std::forward<Args>(args)...));
    LibraryLockScope scope;
    try {
        return worker(std::forward<Args>(args)...);
    } catch (const std::exception& e) {
        LogWorkerException(e.what());
    } catch (...) {
        LogWorkerException(nullptr);
    }
    return WorkerFailureResult<R>();
}
