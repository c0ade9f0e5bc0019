// The library lock's uncontended enter and leave beside std::recursive_mutex, and a tracked
// allocate-free pair beside malloc and free.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "library/core/lock.h"
#include "library/core/memory.h"

namespace {

void LibraryLockEnterLeave(benchmark::State& state) {
    for (auto _ : state) {
        EnterLibraryLock();
        LeaveLibraryLock();
    }
}
BENCHMARK(LibraryLockEnterLeave);

void RecursiveMutexLockUnlock(benchmark::State& state) {
    static std::recursive_mutex mutex;
    for (auto _ : state) {
        mutex.lock();
        mutex.unlock();
    }
}
BENCHMARK(RecursiveMutexLockUnlock);

// The same pair with a second, idle thread in the process, as in the running game (message pump,
// audio): neither the library nor the C library can then skip locked instructions.
class IdleThread {
  public:
    IdleThread()
        : thread_([this] {
              while (!stop_.load())
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
          }) {}
    ~IdleThread() {
        stop_ = true;
        thread_.join();
    }

  private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void LibraryLockEnterLeaveThreaded(benchmark::State& state) {
    IdleThread idle;
    for (auto _ : state) {
        EnterLibraryLock();
        LeaveLibraryLock();
    }
}
BENCHMARK(LibraryLockEnterLeaveThreaded);

void RecursiveMutexLockUnlockThreaded(benchmark::State& state) {
    static std::recursive_mutex mutex;
    IdleThread idle;
    for (auto _ : state) {
        mutex.lock();
        mutex.unlock();
    }
}
BENCHMARK(RecursiveMutexLockUnlockThreaded);

void LibraryLockNestedEnterLeave(benchmark::State& state) {
    EnterLibraryLock();
    for (auto _ : state) {
        EnterLibraryLock();
        LeaveLibraryLock();
    }
    LeaveLibraryLock();
}
BENCHMARK(LibraryLockNestedEnterLeave);

void TrackedAllocFree(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        void* block = SV_ALLOC(size);
        benchmark::DoNotOptimize(block);
        SV_FREE(block);
    }
}
BENCHMARK(TrackedAllocFree)->Arg(16)->Arg(4096);

void MallocFree(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        void* block = std::malloc(size);
        benchmark::DoNotOptimize(block);
        std::free(block);
    }
}
BENCHMARK(MallocFree)->Arg(16)->Arg(4096);

} // namespace
